// The program-wide state: every variable the game, the notation and the flow
// share, by the program's own names. All integers are 16-bit signed;
// reset_state() gives the start values of a run (all 0, FEN empty), so a test
// can start from fresh.
#pragma once
#include <string>

#include "game/chess.h"
#include "screen/table.h"

namespace game {

// The square codes, filled at start-up: BOARD(rank, file) = square_code(file, rank)
// for rank, file 1..8.
inline screen::Table<Int, 9, 9> BOARD;

inline Int VID, Z;          // adapter profile 1..7; menu column 26, then 6
inline Int C1, C2, C3, C4;  // board background, grid, light squares, outline
inline Int X, Y, C;         // drawing state of the glyph and die-face routines
inline Int I, J;            // board-drawing loop counters
inline Int ROW, COL, INDEX, COUNT;  // working counters

// Dice of the current stage: White's file, rank, type, then Black's.
inline Int DC1, DC2, DC3, DC4, DC5, DC6;

// Piece slots 1..4 of each side: square code, piece type code, file, rank.
// Everything but slot() reaches them through slot().
inline Int W1, W2, W3, W4, B1, B2, B3, B4;
inline Int FW1, FW2, FW3, FW4, FB1, FB2, FB3, FB4;
inline Int FW1X, FW2X, FW3X, FW4X, FW1Y, FW2Y, FW3Y, FW4Y;
inline Int FB1X, FB2X, FB3X, FB4X, FB1Y, FB2Y, FB3Y, FB4Y;

inline constexpr int kSlotsPerSide = 4;

// The four variables of one piece slot, by reference: for White's slot 2,
// W2, FW2, FW2X and FW2Y. All four are 0 while the slot is unfilled.
struct SlotFields {
  Int &square, &type, &file, &rank;
};

// Slot n (1..kSlotsPerSide) of `side`.
SlotFields slot(Side side, int n);

// Every piece slot back to unfilled.
void empty_piece_slots();

// The placement text of the last notation request.
inline std::string FEN;

// Every variable back to its start value.
void reset_state();

}  // namespace game
