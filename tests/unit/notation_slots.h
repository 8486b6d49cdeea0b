// Positions for the notation tests: the eight piece slots written into the
// program-wide state, and random slot contents for sweeps.
#pragma once
#include <array>
#include <random>

#include "game/state.h"

namespace notation_testing {

using game::Int;

using Piece = game::PieceType;
inline constexpr Piece K = game::kKing, Q = game::kQueen, B = game::kBishop, N = game::kKnight, R = game::kRook,
                       P = game::kPawn;

// One piece slot: piece type code, file (1 = a) and rank; all 0 when unfilled.
struct Slot {
  Int type = 0, file = 0, rank = 0;
};
// The eight slots in slot order: White 1, Black 1, White 2, Black 2, ..., Black 4.
using Slots = std::array<Slot, 8>;
inline constexpr Slot unfilled{};

// A filled slot on a square named by its file letter and rank, e.g. on(K, 'e', 1).
inline Slot on(Piece type, char file, Int rank) { return {type, Int(file - 'a' + 1), rank}; }

inline bool is_white(int slot_order) { return slot_order % 2 == 0; }

// Writes `slots` into FW1..FB4Y; the square codes are left alone.
inline void record(const Slots& slots) {
  using namespace game;
  Int* fields[8][3] = {
      {&FW1, &FW1X, &FW1Y}, {&FB1, &FB1X, &FB1Y}, {&FW2, &FW2X, &FW2Y}, {&FB2, &FB2X, &FB2Y},
      {&FW3, &FW3X, &FW3Y}, {&FB3, &FB3X, &FB3Y}, {&FW4, &FW4X, &FW4Y}, {&FB4, &FB4X, &FB4Y},
  };
  for (int n = 0; n < 8; ++n) {
    *fields[n][0] = slots[n].type;
    *fields[n][1] = slots[n].file;
    *fields[n][2] = slots[n].rank;
  }
}

// Slots with squares on the board and type codes also outside 1..6 (codes that
// name no piece); about a quarter are left unfilled.
inline Slots random_slots(std::mt19937& rng) {
  std::uniform_int_distribution<int> type(-2, 9), square(1, 8), unfilled(0, 3);
  Slots slots;
  for (Slot& s : slots)
    if (unfilled(rng) != 0) s = {Int(type(rng)), Int(square(rng)), Int(square(rng))};
  return slots;
}

}  // namespace notation_testing
