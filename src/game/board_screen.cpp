#include "game/board_screen.h"

#include <array>
#include <string>

#include "game/state.h"
#include "screen/layer.h"

namespace game {
namespace {

struct Profile {
  Int mode;
  Int background, grid, light_squares, outline;  // C1, C2, C3, C4
  Int frame;
  bool hatch;       // dark squares cross-hatched
  bool text_in_10;  // legend and later texts in colour 10, else the mode's default
};

// Profiles 1..7 in menu order. The coordinate labels always come out in the
// mode's default colour.
constexpr std::array<Profile, 7> kProfiles = {{
    {1, 2, 0, 1, 3, 3, false, false},   // CGA, Amstrad, PGC
    {7, 6, 0, 3, 7, 2, false, true},    // EGA, AX
    {13, 6, 0, 3, 7, 2, false, true},   // MCGA, VGA, 8514
    {1, 2, 0, 1, 3, 3, false, false},   // TGA
    {1, 0, 0, 1, 1, 1, true, false},    // DCGA, Olivetti, GDC
    {1, 0, 0, 1, 1, 1, true, false},    // OGA, HGC, HICC
    {1, 2, 0, 1, 3, 3, false, false},   // Plantronics Colorplus
}};

const Profile& profile() { return kProfiles[VID - 1]; }

constexpr int kHatchColour = 1;

// Profiles 5 and 6 show the dark squares as a lattice of lines in colour 1:
// lines at offsets 1, 4, ..., 16 from each dark square's grid corner, first the
// horizontal ones of both square sets, then the vertical ones.
void hatch_dark_squares() {
  for (Y = 0; Y <= 102; Y += 34)  // files a, c, e, g on ranks 7, 5, 3, 1
    for (X = 0; X <= 102; X += 34)
      for (int m = 0; m < 6; ++m) screen::draw_line(99 + X, 38 + Y + 3 * m, 114 + X, 38 + Y + 3 * m, kHatchColour);
  for (Y = 0; Y <= 102; Y += 34)  // files b, d, f, h on ranks 8, 6, 4, 2
    for (X = 0; X <= 102; X += 34)
      for (int m = 0; m < 6; ++m) screen::draw_line(116 + X, 21 + Y + 3 * m, 131 + X, 21 + Y + 3 * m, kHatchColour);
  for (X = 0; X <= 102; X += 34)
    for (Y = 0; Y <= 102; Y += 34)
      for (int m = 0; m < 6; ++m) screen::draw_line(116 + X + 3 * m, 21 + Y, 116 + X + 3 * m, 36 + Y, kHatchColour);
  for (X = 0; X <= 102; X += 34)
    for (Y = 0; Y <= 102; Y += 34)
      for (int m = 0; m < 6; ++m) screen::draw_line(99 + X + 3 * m, 38 + Y, 99 + X + 3 * m, 53 + Y, kHatchColour);
}

// File letters below the board, rank digits left of it, in the mode's default colour.
void print_coordinate_labels() {
  for (int file = 0; file < 8; ++file) {
    screen::locate(21, 14 + 2 * file);
    screen::print(std::string(1, char('A' + file)));
  }
  for (int rank = 0; rank < 8; ++rank) {
    screen::locate(19 - 2 * rank, 12);
    screen::print(std::string(1, char('1' + rank)));
  }
}

}  // namespace

void set_up_adapter() {
  const Profile& p = profile();
  screen::set_mode(p.mode);
  C1 = p.background;
  C2 = p.grid;
  C3 = p.light_squares;
  C4 = p.outline;
  X = 3;
  Y = -1;
}

void draw_board_screen() {
  screen::fill_box(X + 95, Y + 21, X + 231, Y + 157, C1);
  // Each 18 x 18 box covers a light square with its grid lines; pairs run
  // diagonally, from g2 and h1 up to a8 and b7.
  for (J = Y + 123; J >= Y + 21; J -= 34)
    for (I = X + 197; I >= X + 95; I -= 34) {
      screen::fill_box(I, J, I + 17, J + 17, C3);
      screen::fill_box(I + 17, J + 17, I + 34, J + 34, C3);
    }
  for (I = X + 95; I <= X + 231; I += 17) screen::draw_line(I, Y + 21, I, Y + 157, C2);
  for (J = Y + 21; J <= Y + 157; J += 17) screen::draw_line(X + 95, J, X + 231, J, C2);
  screen::draw_box(X + 94, Y + 20, X + 232, Y + 158, C4);
  if (profile().hatch) hatch_dark_squares();
  print_coordinate_labels();
  if (profile().text_in_10) screen::select_color(10);
  // 40 characters that fill row 23 exactly, so the line end neither wraps nor scrolls.
  screen::locate(23, 1);
  screen::print({"SPACE - next", " ENTER - notation", " ESC - exit"});
  C = profile().frame;
  for (X = 0; X <= 115; X += 23) screen::draw_box(X + 101, 0, X + 116, 15, C);
  for (Y = 0; Y <= 52; Y += 26) screen::draw_box(10, Y + 24, 27, Y + 41, C);
  for (Y = 0; Y <= 52; Y += 26) screen::draw_box(291, Y + 24, 308, Y + 41, C);
}

void clear_dice_and_panels() {
  for (X = 0; X <= 115; X += 23) screen::fill_box(X + 103, 2, X + 114, 13, 0);
  for (Y = 0; Y <= 52; Y += 26) screen::fill_box(12, Y + 26, 25, Y + 39, 0);
  for (Y = 0; Y <= 52; Y += 26) screen::fill_box(293, Y + 26, 306, Y + 39, 0);
}

}  // namespace game
