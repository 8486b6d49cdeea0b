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

// Writes `slots` into the program's piece slots; the square codes are left alone.
inline void record(const Slots& slots) {
  for (int n = 0; n < 8; ++n) {
    game::SlotFields fields = game::slot(is_white(n) ? game::Side::White : game::Side::Black, n / 2 + 1);
    fields.type = slots[n].type;
    fields.file = slots[n].file;
    fields.rank = slots[n].rank;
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
