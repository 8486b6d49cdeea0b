#include "game/state.h"

namespace game {

void reset_state() {
  BOARD.fill(0);
  for (Int* v : {&VID, &Z, &C1, &C2, &C3, &C4, &X, &Y, &C, &I, &J, &ROW, &COL, &INDEX, &COUNT,
                 &DC1, &DC2, &DC3, &DC4, &DC5, &DC6,
                 &W1, &W2, &W3, &W4, &B1, &B2, &B3, &B4,
                 &FW1, &FW2, &FW3, &FW4, &FB1, &FB2, &FB3, &FB4,
                 &FW1X, &FW2X, &FW3X, &FW4X, &FW1Y, &FW2Y, &FW3Y, &FW4Y,
                 &FB1X, &FB2X, &FB3X, &FB4X, &FB1Y, &FB2Y, &FB3Y, &FB4Y})
    *v = 0;
  FEN.clear();
}

}  // namespace game
