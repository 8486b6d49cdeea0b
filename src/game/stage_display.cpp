#include "game/stage_display.h"

#include <cstdlib>
#include <string>

#include "game/glyphs/glyphs.h"
#include "game/state.h"
#include "screen/layer.h"

namespace game {
namespace {

constexpr Int kFaceColour = 10, kWhite = 15, kBlack = 0;

void draw_die_face(Int value) {
  switch (value) {
    case 1: return DICE1();
    case 2: return DICE2();
    case 3: return DICE3();
    case 4: return DICE4();
    case 5: return DICE5();
    case 6: return DICE6();
    case 7: return DICE7();
    case 8: return DICE8();
  }
}

// By piece type code; stage 1's kings come out as KING through their code 1.
void draw_piece_glyph(Int type) {
  switch (type) {
    case 1: return KING();
    case 2: return QUEEN();
    case 3: return BISHOP();
    case 4: return KNIGHT();
    case 5: return ROOK();
    case 6: return PAWN();
  }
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
  draw_piece_glyph(type);
}

}  // namespace

void show_stage() {
  const Int dice[6] = {DC1, DC2, DC3, DC4, DC5, DC6};
  for (int n = 0; n < 6; ++n) {
    X = 104 + 23 * n;
    Y = 3;
    C = kFaceColour;
    draw_die_face(dice[n]);
  }
  X = 12; Y = 26; C = kFaceColour;
  draw_piece_glyph(DC3);
  X = 293; Y = 26; C = kFaceColour;
  draw_piece_glyph(DC6);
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
