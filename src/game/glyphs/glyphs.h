// The piece glyphs and die faces of the board screen. Each routine paints one
// fixed pattern in colour C with its top-left corner at (X, Y), and nothing
// behind it: pixels the pattern does not cover keep their colour.
#pragma once

#include "game/chess.h"

namespace game {

// One glyph or die-face routine.
using Drawing = void (*)();

// The glyph of a piece type code, nullptr for a code that names no piece.
Drawing glyph_of(Int type);
// The face of a die value 1..8, nullptr for any other value.
Drawing face_of(Int value);

// 14 x 14 piece silhouettes.
void KING();
void QUEEN();
void BISHOP();
void KNIGHT();
void ROOK();
void PAWN();

// 10 x 10 die faces, one to eight pips on a 3 x 3 grid.
void DICE1();
void DICE2();
void DICE3();
void DICE4();
void DICE5();
void DICE6();
void DICE7();
void DICE8();

}  // namespace game
