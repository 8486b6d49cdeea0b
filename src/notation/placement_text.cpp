#include "notation/placement_text.h"

#include <string>

#include "game/state.h"
#include "screen/table.h"

namespace notation {
namespace {

using game::Int;

constexpr char kEmptySquare = '+';

// One piece slot as the placement text reads it: type code, file and rank.
struct Slot {
  Int type, file, rank;
  game::Side side;
};

// The notation letter of a piece type code; the empty text for an unfilled
// slot (0) or any code that names no piece.
std::string letter_of(const Slot& slot) {
  if (!game::names_piece(slot.type)) return "";
  return std::string(1, game::piece_letter(game::PieceType(slot.type), slot.side));
}

// One rank text (eight letters or markers, files a to h) as its rank field:
// letters as they stand, every run of empty squares as its length.
std::string rank_field(const std::string& rank_text) {
  using game::COUNT, game::INDEX;
  std::string field;
  COUNT = 0;
  for (INDEX = 1; INDEX <= 8; ++INDEX) {
    const char c = rank_text[INDEX - 1];
    // A run that reaches file h is written here; COUNT starts again with the next rank.
    if (INDEX == 8 && c == kEmptySquare) {
      ++COUNT;
      field += std::to_string(COUNT);
    }
    if (INDEX < 8 && c == kEmptySquare) ++COUNT;
    // A letter with no run before it; otherwise the run's length, then the letter.
    if (c != kEmptySquare && COUNT == 0) field += c;
    if (c != kEmptySquare && COUNT > 0) {
      field += std::to_string(COUNT);
      field += c;
      COUNT = 0;
    }
  }
  return field;
}

}  // namespace

void build_placement_text() {
  using namespace game;
  // Slot order: White 1, Black 1, White 2, Black 2, ..., Black 4.
  Slot slots[8];
  for (int n = 0; n < 8; ++n) {
    const Side side = n % 2 == 0 ? Side::White : Side::Black;
    const SlotFields f = slot(side, n / 2 + 1);
    slots[n] = {f.type, f.file, f.rank, side};
  }
  std::string letters[8];
  for (int n = 0; n < 8; ++n) letters[n] = letter_of(slots[n]);

  // A later slot on the same square replaces the earlier one's letter; an
  // unfilled slot (file and rank 0) writes into CELL(0, 0), which is never read.
  screen::Table<std::string, 9, 9> CELL;
  for (int n = 0; n < 8; ++n) CELL(slots[n].rank, slots[n].file) = letters[n];

  for (ROW = 1; ROW <= 8; ++ROW)
    for (COL = 1; COL <= 8; ++COL)
      if (CELL(ROW, COL).empty()) CELL(ROW, COL) = std::string(1, kEmptySquare);

  std::string fields[9];
  for (int rank = 1; rank <= 8; ++rank) {
    std::string rank_text;
    for (int file = 1; file <= 8; ++file) rank_text += CELL(rank, file);
    fields[rank] = rank_field(rank_text);
  }

  FEN = fields[8];
  for (int rank = 7; rank >= 1; --rank) FEN += "/" + fields[rank];
}

}  // namespace notation
