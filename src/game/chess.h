// The chess terms the program counts in: its integer, the two sides, the piece
// type codes of the dice and the piece slots, and the square codes of BOARD.
// Every value is stored as an Int, under the program's own variable names.
#pragma once
#include <cstdint>

namespace game {

// All of the program's integers are 16-bit signed.
using Int = std::int16_t;

enum class Side { White, Black };

// Piece type codes. The type die rolls kQueen to kPawn; only stage 1 deals kings.
enum PieceType : Int { kKing = 1, kQueen, kBishop, kKnight, kRook, kPawn };

// Whether `code` is a piece type code; an unfilled slot holds 0.
constexpr bool names_piece(Int code) { return code >= kKing && code <= kPawn; }

// The letter of a piece in the placement text: upper case for White, lower for Black.
constexpr char piece_letter(PieceType type, Side side) {
  constexpr char kWhite[] = "KQBNRP", kBlack[] = "kqbnrp";
  return (side == Side::White ? kWhite : kBlack)[type - kKing];
}

// The square code of (file, rank), both 1..8: 100 + 8 (rank - 1) + file, so a1
// is 101, h1 108, a2 109 and h8 164.
constexpr Int square_code(Int file, Int rank) { return Int(100 + 8 * (rank - 1) + file); }

}  // namespace game
