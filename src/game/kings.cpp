// King placement, the dealing of stage 1.
#include <cstdlib>

#include "game/placement.h"

namespace game {

void place_kings() {
  COUNT = 0;
  DC3 = kKing;
  DC6 = kKing;
  for (;;) {
    ++COUNT;
    DC1 = roll_file_or_rank();
    DC2 = roll_file_or_rank();
    DC4 = roll_file_or_rank();
    DC5 = roll_file_or_rank();
    W1 = BOARD(DC2, DC1);
    B1 = BOARD(DC5, DC4);
    if (COUNT > kRetryCap) break;
    // Codes at least 10 apart: never the same or adjacent squares (and, as a
    // side effect of the arithmetic, not some pairs further apart either).
    if (std::abs(W1 - B1) > 9) break;
  }
  FW1X = DC1;
  FW1Y = DC2;
  FB1X = DC4;
  FB1Y = DC5;
  FW1 = DC3;
  FB1 = DC6;
}

}  // namespace game
