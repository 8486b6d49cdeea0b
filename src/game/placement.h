// Dealing the pieces of a stage: the kings of stage 1 and one more piece per
// side in stages 2 to 4. The dice and the piece slots are the only output.
#pragma once

#include "game/state.h"
#include "screen/layer.h"

namespace game {

// Passes a stage may test; the pass after them stands untested.
inline constexpr Int kRetryCap = 8000;

// A file or rank die, 1..8. The sum is taken in double precision: in single
// precision the largest random value would round up to 9.
inline Int roll_file_or_rank() { return static_cast<Int>(8.0 * screen::random_number() + 1.0); }
// A piece type die, 2..6 (kQueen to kPawn).
inline Int roll_piece_type() { return static_cast<Int>(5.0 * screen::random_number() + 2.0); }

// Copies the stage's dice into slot n of both sides: White's file, rank and
// type from DC1..DC3, Black's from DC4..DC6. The square codes are the dealing's.
inline void record_dice(int n) {
  SlotFields white = slot(Side::White, n), black = slot(Side::Black, n);
  white.file = DC1;
  white.rank = DC2;
  white.type = DC3;
  black.file = DC4;
  black.rank = DC5;
  black.type = DC6;
}

// Stage 1: both kings re-drawn together until their square codes differ by
// more than 9; records slot 1.
void place_kings();

// Stage n (2, 3 or 4): White's new piece, then Black's, each re-drawn until it
// avoids the earlier squares (and a pawn ranks 1 and 8); records slot n.
void place_piece_pair(int n);

}  // namespace game
