#include "game/stage_display.h"

#include <cstdlib>
#include <string>

#include "game/glyphs/glyphs.h"
#include "game/state.h"
#include "screen/layer.h"

namespace game {
namespace {

constexpr Int kFaceColour = 10, kWhite = 15, kBlack = 0;

// A die value or piece type code without a picture draws nothing.
void draw(Drawing drawing) {
  if (drawing) drawing();
}

// Prints `first` + value - 1 ("A".."H" or "1".."8") at text row Y, column X.
void print_panel_text(Int value, char first) {
  if (value < 1 || value > 8) return;
  screen::locate(Y, X);
  screen::print(std::string(1, char(first + value - 1)));
}

void draw_piece_on_board(Int file, Int rank, Int type, Int colour) {
  X = 17 * file + 83;
  Y = std::abs(17 * rank - 200) - 42;
  C = colour;
  draw(glyph_of(type));
}

}  // namespace

void show_stage() {
  const Int dice[6] = {DC1, DC2, DC3, DC4, DC5, DC6};
  for (int n = 0; n < 6; ++n) {
    X = 104 + 23 * n;
    Y = 3;
    C = kFaceColour;
    draw(face_of(dice[n]));
  }
  X = 12; Y = 26; C = kFaceColour;
  draw(glyph_of(DC3));
  X = 293; Y = 26; C = kFaceColour;
  draw(glyph_of(DC6));
  // In the text colour the board screen left.
  X = 3; Y = 8;
  print_panel_text(DC1, 'A');
  X = 3; Y = 11;
  print_panel_text(DC2, '1');
  X = 38; Y = 8;
  print_panel_text(DC4, 'A');
  X = 38; Y = 11;
  print_panel_text(DC5, '1');
  draw_piece_on_board(DC1, DC2, DC3, kWhite);
  draw_piece_on_board(DC4, DC5, DC6, kBlack);
}

}  // namespace game
