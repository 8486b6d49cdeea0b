// Piece-pair placement, the dealing of stages 2 to 4.
#include "game/placement.h"

namespace game {
namespace {

// Whether `square` is one of the squares of slots 1 to n - 1, White's first.
bool on_earlier_square(Int square, int n) {
  for (Side side : {Side::White, Side::Black})
    for (int k = 1; k < n; ++k)
      if (square == slot(side, k).square) return true;
  return false;
}

bool pawn_on_back_rank(Int type, Int rank) { return type == kPawn && (rank == 1 || rank == 8); }

}  // namespace

void place_piece_pair(int n) {
  SlotFields white = slot(Side::White, n), black = slot(Side::Black, n);
  COUNT = 0;
  DC1 = roll_file_or_rank();
  DC2 = roll_file_or_rank();
  DC3 = roll_piece_type();
  DC4 = roll_file_or_rank();
  DC5 = roll_file_or_rank();
  DC6 = roll_piece_type();
  // Black's first roll is a provisional square that White's piece keeps clear of.
  black.square = BOARD(DC5, DC4);
  for (;;) {
    ++COUNT;
    DC1 = roll_file_or_rank();
    DC2 = roll_file_or_rank();
    white.square = BOARD(DC2, DC1);
    if (COUNT > kRetryCap) break;
    if (!on_earlier_square(white.square, n) && white.square != black.square && !pawn_on_back_rank(DC3, DC2)) break;
  }
  for (;;) {
    ++COUNT;
    DC4 = roll_file_or_rank();
    DC5 = roll_file_or_rank();
    black.square = BOARD(DC5, DC4);
    if (COUNT > kRetryCap) break;
    bool collides = on_earlier_square(white.square, n) || white.square == black.square ||
                    on_earlier_square(black.square, n);
    if (!collides && !pawn_on_back_rank(DC6, DC5)) break;
  }
  record_dice(n);
}

}  // namespace game
