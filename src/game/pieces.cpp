// Piece-pair placement, the dealing of stages 2 to 4.
#include <array>

#include "game/placement.h"

namespace game {
namespace {

// The eight fields of one piece slot.
struct Slot {
  Int &W, &FW, &FWX, &FWY, &B, &FB, &FBX, &FBY;
};

Slot slot(int n) {
  switch (n) {
    case 2: return {W2, FW2, FW2X, FW2Y, B2, FB2, FB2X, FB2Y};
    case 3: return {W3, FW3, FW3X, FW3Y, B3, FB3, FB3X, FB3Y};
    default: return {W4, FW4, FW4X, FW4Y, B4, FB4, FB4X, FB4Y};
  }
}

// Whether `square` is one of the squares of slots 1 to n - 1, White's first.
bool on_earlier_square(Int square, int n) {
  const std::array<const Int*, 3> white = {&W1, &W2, &W3}, black = {&B1, &B2, &B3};
  for (int k = 0; k < n - 1; ++k)
    if (square == *white[k]) return true;
  for (int k = 0; k < n - 1; ++k)
    if (square == *black[k]) return true;
  return false;
}

bool pawn_on_back_rank(Int type, Int rank) { return type == kPawn && (rank == 1 || rank == 8); }

}  // namespace

void place_piece_pair(int n) {
  Slot s = slot(n);
  COUNT = 0;
  DC1 = roll_file_or_rank();
  DC2 = roll_file_or_rank();
  DC3 = roll_piece_type();
  DC4 = roll_file_or_rank();
  DC5 = roll_file_or_rank();
  DC6 = roll_piece_type();
  // Black's first roll is a provisional square that White's piece keeps clear of.
  s.B = BOARD(DC5, DC4);
  for (;;) {
    ++COUNT;
    DC1 = roll_file_or_rank();
    DC2 = roll_file_or_rank();
    s.W = BOARD(DC2, DC1);
    if (COUNT > kRetryCap) break;
    if (!on_earlier_square(s.W, n) && s.W != s.B && !pawn_on_back_rank(DC3, DC2)) break;
  }
  for (;;) {
    ++COUNT;
    DC4 = roll_file_or_rank();
    DC5 = roll_file_or_rank();
    s.B = BOARD(DC5, DC4);
    if (COUNT > kRetryCap) break;
    bool collides = on_earlier_square(s.W, n) || s.W == s.B || on_earlier_square(s.B, n);
    if (!collides && !pawn_on_back_rank(DC6, DC5)) break;
  }
  s.FWX = DC1;
  s.FWY = DC2;
  s.FW = DC3;
  s.FBX = DC4;
  s.FBY = DC5;
  s.FB = DC6;
}

}  // namespace game
