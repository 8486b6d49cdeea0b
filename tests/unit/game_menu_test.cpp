// The adapter menu, cell by cell, in the 80-column grid of the first game and
// the 40-column grid of every later one.
#include <gtest/gtest.h>

#include "game_support.h"
#include "screen/cp437.h"

namespace game_test {
namespace {

using headless::kEsc;

// Works on whole strings, so n counts characters: each box-drawing character is several UTF-8
// bytes.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
std::string blanks(int n) { return std::string(n, ' '); }

// The menu rows 2 to 23, built from their parts.
std::vector<std::string> menu_rows() {
  // The divider is 31 cells wide: 1 + 5 for the key column + 1 + 23 for the label column + 1.
  auto rule = [](const char* left, const char* cross, const char* right) {
    return std::string(left) + repeat("═", 5) + cross + repeat("═", 23) + right;
  };
  // Callers pick before and after so that the text fills 29 cells, for example 8 + 13 + 8 for the
  // title.
  auto wide = [](int before, const std::string& text, int after) {
    return "║" + blanks(before) + text + blanks(after) + "║";
  };
  // The key takes 5 cells and before + label + after must come to 23, for example 3 + 17 + 3 for
  // the first adapter.
  auto key_row = [](const std::string& key, int before, const std::string& label, int after) {
    return "║" + key + "║" + blanks(before) + label + blanks(after) + "║";
  };
  std::string top = "╔" + repeat("═", 29) + "╗";
  std::vector<std::string> rows = {top, wide(8, "Quorvelandine", 8), "╚" + repeat("═", 29) + "╝", top,
                                   wide(3, "Select graphics adapter", 3), rule("╠", "╦", "╣")};
  struct Label {
    const char* text;
    int before, after;
  };
  const Label labels[] = {{"CGA, Amstrad, PGC", 3, 3},   {"EGA, AX", 8, 8},        {"MCGA, VGA, 8514", 4, 4},
                          {"TGA", 10, 10},               {"DCGA, Olivetti, GDC", 2, 2}, {"OGA, HGC, HICC", 5, 4},
                          {"Plantronics Colorplus", 1, 1}};
  // Two rows per adapter make 14; with 6 header rows and 2 closing rows that gives the 22 checked
  // below.
  for (int k = 1; k <= 7; ++k) {
    rows.push_back(key_row("  " + std::to_string(k) + "  ", labels[k - 1].before, labels[k - 1].text,
                           labels[k - 1].after));
    rows.push_back(rule("╠", "╬", "╣"));
  }
  rows.push_back(key_row(" Esc ", 9, "Exit", 10));
  rows.push_back(rule("╚", "╩", "╝"));
  return rows;
}

// The whole text page: the menu at column `z`, blanks everywhere else.
void expect_menu_at(const ScriptedLayer& s, int z, int columns) {
  auto rows = menu_rows();
  ASSERT_EQ(rows.size(), 22u);
  s.page([&](const screen::Page& p) {
    ASSERT_FALSE(p.graphics());
    ASSERT_EQ(p.columns(), columns);
    for (int row = 1; row <= 25; ++row) {
      std::string want = blanks(columns);
      if (row >= 2 && row <= 23) {
        // to_cp437 turns each multi-byte character into one byte, so a correct row is exactly 31
        // bytes.
        std::string text = screen::to_cp437(rows[row - 2]);
        ASSERT_EQ(text.size(), 31u) << "row " << row;
        // z is 1-based, so the menu spans columns z to z + 30: 26 to 56 of 80, or 6 to 36 of 40.
        want.replace(z - 1, 31, text);
      }
      for (int col = 1; col <= columns; ++col) {
        EXPECT_EQ(p.char_at(row, col), static_cast<unsigned char>(want[col - 1])) << "row " << row << " col " << col;
        if (want[col - 1] != ' ') {
          // Only non-blank cells have their colour checked: 15 for the title box in rows 2 to 4,
          // and 7 below.
          EXPECT_EQ(p.color_at(row, col), row <= 4 ? 15 : 7) << "row " << row;
        }
      }
    }
    // The cursor is left on the row just below row 23, the menu's last.
    EXPECT_EQ(p.cursor_row(), 24);
    EXPECT_EQ(p.cursor_col(), 1);
    EXPECT_EQ(p.foreground(), 7);
  });
}

TEST(AdapterMenu, FirstMenuStandsAtColumn26OfThe80ColumnGrid) {
  ScriptedLayer s;
  start_up(s);
  expect_menu_at(s, 26, 80);
  EXPECT_EQ(game::Z, 6);
}

TEST(AdapterMenu, LaterMenusStandAtColumn6OfThe40ColumnGrid) {
  for (const char* adapter : {"1", "2", "3", "5"}) {
    ScriptedLayer s;
    game::reset_state();
    // A game, back to the menu, another game with the same adapter, back again.
    s.host.type({adapter, " ", kEsc, adapter, kEsc});
    // As in start_up, -1 is expected once the scripted keys run out in the menu's key loop.
    ASSERT_EQ(run_main_module(), -1);
    expect_menu_at(s, 6, 40);
    EXPECT_EQ(game::Z, 6);
  }
}

}  // namespace
}  // namespace game_test
