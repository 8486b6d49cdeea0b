/*
 * Prints the adapter menu as 22 fixed text rows of box-drawing characters, from text row 2 down,
 * each converted to the screen's code page and placed at column Z. The caller chooses Z: 26 after
 * start-up for the first menu, 6 for every later one.
 */
#include "game/menu.h"

#include <array>
#include <string>

#include "game/state.h"
#include "screen/cp437.h"
#include "screen/layer.h"

namespace game {
namespace {

constexpr int kFirstRow = 2;
constexpr int kTitleRows = 3;  // rows 2 to 4 in white, the rest in light grey

// Rows 2 to 23, each 31 characters wide.
constexpr std::array<const char*, 22> kRows = {
    "╔═════════════════════════════╗",
    "║        Quorvelandine        ║",
    "╚═════════════════════════════╝",
    "╔═════════════════════════════╗",
    "║   Select graphics adapter   ║",
    "╠═════╦═══════════════════════╣",
    "║  1  ║   CGA, Amstrad, PGC   ║",
    "╠═════╬═══════════════════════╣",
    "║  2  ║        EGA, AX        ║",
    "╠═════╬═══════════════════════╣",
    "║  3  ║    MCGA, VGA, 8514    ║",
    "╠═════╬═══════════════════════╣",
    "║  4  ║          TGA          ║",
    "╠═════╬═══════════════════════╣",
    "║  5  ║  DCGA, Olivetti, GDC  ║",
    "╠═════╬═══════════════════════╣",
    "║  6  ║     OGA, HGC, HICC    ║",
    "╠═════╬═══════════════════════╣",
    "║  7  ║ Plantronics Colorplus ║",
    "╠═════╬═══════════════════════╣",
    "║ Esc ║         Exit          ║",
    "╚═════╩═══════════════════════╝",
};

}  // namespace

void draw_adapter_menu() {
  for (int i = 0; i < int(kRows.size()); ++i) {
    if (i == 0) screen::select_color(15);
    // Colour 15 holds for indices 0 to 2 (text rows 2 to 4); from index 3 (text row 5) the last 19
    // rows print in colour 7.
    if (i == kTitleRows) screen::select_color(7);
    screen::locate(kFirstRow + i, Z);
    screen::print(screen::to_cp437(kRows[i]));
  }
}

}  // namespace game
