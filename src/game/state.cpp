/*
 * Binds each side's four piece slots to the program-wide variables, and clears either the slots
 * alone at each restart or the whole state.
 */
#include "game/state.h"

#include <cassert>

namespace game {

SlotFields slot(Side side, int n) {
  assert(n >= 1 && n <= kSlotsPerSide);
  static Int* const kFields[2][kSlotsPerSide][4] = {
      {{&W1, &FW1, &FW1X, &FW1Y}, {&W2, &FW2, &FW2X, &FW2Y}, {&W3, &FW3, &FW3X, &FW3Y}, {&W4, &FW4, &FW4X, &FW4Y}},
      {{&B1, &FB1, &FB1X, &FB1Y}, {&B2, &FB2, &FB2X, &FB2Y}, {&B3, &FB3, &FB3X, &FB3Y}, {&B4, &FB4, &FB4X, &FB4Y}},
  };
  // Row 0 of the table is White and row 1 Black. Slot n is entry n - 1, so n outside
  // 1..kSlotsPerSide would index past the table.
  Int* const* f = kFields[side == Side::White ? 0 : 1][n - 1];
  return {*f[0], *f[1], *f[2], *f[3]};
}

void empty_piece_slots() {
  for (Side side : {Side::White, Side::Black})
    for (int n = 1; n <= kSlotsPerSide; ++n) {
      SlotFields s = slot(side, n);
      s.square = s.type = s.file = s.rank = 0;
    }
}

void reset_state() {
  BOARD.fill(0);
  for (Int* v : {&VID, &Z, &C1, &C2, &C3, &C4, &X, &Y, &C, &I, &J, &ROW, &COL, &INDEX, &COUNT,
                 &DC1, &DC2, &DC3, &DC4, &DC5, &DC6})
    *v = 0;
  empty_piece_slots();
  FEN.clear();
}

}  // namespace game
