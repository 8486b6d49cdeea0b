// King placement, the dealing of stage 1.
#include <cstdlib>

#include "game/placement.h"

namespace game {

void place_kings() {
  SlotFields white = slot(Side::White, 1), black = slot(Side::Black, 1);
  COUNT = 0;
  DC3 = kKing;
  DC6 = kKing;
  for (;;) {
    ++COUNT;
    DC1 = roll_file_or_rank();
    DC2 = roll_file_or_rank();
    DC4 = roll_file_or_rank();
    DC5 = roll_file_or_rank();
    white.square = BOARD(DC2, DC1);
    black.square = BOARD(DC5, DC4);
    if (COUNT > kRetryCap) break;
    // Codes at least 10 apart: never the same or adjacent squares (and, as a
    // side effect of the arithmetic, not some pairs further apart either).
    if (std::abs(white.square - black.square) > 9) break;
  }
  record_dice(1);
}

}  // namespace game
