// The placement text built from the eight piece slots.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "game/state.h"
#include "headless/scripted_host.h"
#include "notation/placement_text.h"
#include "unit/notation_slots.h"

namespace {

using namespace notation_testing;

// Gtest builds a new fixture for each test, so the state reset below runs before every test.
class PlacementText : public ::testing::Test {
 protected:
  // Its scripted host answers the question raised for an off-board square and records the
  // questions asked.
  headless::ScriptedLayer screen_layer;

  PlacementText() {
    // These are spoiled after reset_state, so a builder that relied on reset values would fail
    // here.
    game::reset_state();
    // Leftovers of earlier users of the working counters must not matter.
    game::ROW = 7, game::COL = 3, game::INDEX = 5, game::COUNT = 6;
  }

  // record writes all eight slots, unfilled ones as zeros, so each call fully replaces the
  // previous position; the builder leaves its text in game::FEN.
  std::string placement_of(const Slots& slots) {
    record(slots);
    notation::build_placement_text();
    return game::FEN;
  }
};

struct Case {
  const char* what;
  Slots slots;
  const char* placement;
};

// Runs of empty squares become their count, so a lone king on e8 gives 4k3. A slot with file 0 is
// skipped, and where two slots name one square the later slot's letter wins.
const Case kCases[] = {
    {"no slot filled", {}, "8/8/8/8/8/8/8/8"},
    {"the kings only", {on(K, 'e', 1), on(K, 'e', 8)}, "4k3/8/8/8/8/8/8/4K3"},
    {"six pieces",
     {on(K, 'g', 1), on(K, 'b', 8), on(R, 'a', 1), on(P, 'h', 7), on(N, 'c', 3), on(Q, 'd', 5)},
     "1k6/7p/8/3q4/8/2N5/8/R5K1"},
    {"Black's queen on the square of White's rook",
     {on(K, 'g', 1), on(K, 'b', 8), on(R, 'a', 1), on(P, 'h', 7), on(N, 'c', 3), on(Q, 'a', 1)},
     "1k6/7p/8/8/8/2N5/8/q5K1"},
    {"eight pieces, each alone on its rank: the longest text",
     {on(K, 'b', 1), on(K, 'b', 8), on(Q, 'c', 2), on(B, 'd', 3), on(N, 'e', 4), on(R, 'f', 5), on(P, 'g', 6),
      on(P, 'c', 7)},
     "1k6/2p5/6P1/5r2/4N3/3b4/2Q5/1K6"},
    {"files a and h, the later slots unfilled", {on(K, 'a', 1), on(K, 'h', 8)}, "7k/8/8/8/8/8/8/K7"},
    {"neighbouring files", {on(K, 'd', 4), on(K, 'e', 4), on(Q, 'f', 4)}, "8/8/8/8/3KkQ2/8/8/8"},
    {"a full rank, and the letters of kings, queens, bishops and knights",
     {on(K, 'a', 1), on(K, 'b', 1), on(Q, 'c', 1), on(Q, 'd', 1), on(B, 'e', 1), on(B, 'f', 1), on(N, 'g', 1),
      on(N, 'h', 1)},
     "8/8/8/8/8/8/8/KkQqBbNn"},
    {"the letters of rooks and pawns",
     {on(K, 'e', 1), on(K, 'e', 8), on(R, 'a', 1), on(R, 'h', 8), on(P, 'd', 2), on(P, 'e', 7)},
     "4k2r/4p3/8/8/8/8/3P4/R3K3"},
    {"White's later slot on Black's king", {on(K, 'a', 1), on(K, 'h', 8), on(Q, 'h', 8)}, "7Q/8/8/8/8/8/8/K7"},
    {"Black's last slot on White's king", {on(K, 'd', 4), on(K, 'h', 8), unfilled, unfilled, unfilled, unfilled, unfilled, on(P, 'd', 4)},
     "7k/8/8/8/3p4/8/8/8"},
    {"unfilled slots between filled ones",
     {on(K, 'e', 1), on(K, 'e', 8), unfilled, on(R, 'a', 8), on(N, 'b', 2), unfilled, unfilled, on(P, 'h', 7)},
     "r3k3/7p/8/8/8/8/1N6/4K3"},
    {"unfilled king slots before filled ones", {unfilled, unfilled, on(Q, 'a', 8), on(Q, 'h', 1)}, "Q7/8/8/8/8/8/8/7q"},
};

TEST_F(PlacementText, EncodesThePiecesOfTheSlots) {
  for (const Case& c : kCases) EXPECT_EQ(placement_of(c.slots), c.placement) << c.what;
}

// The squares of a placement text, board[rank][file] with ' ' for an empty one;
// fails the test on anything that is not a well-formed placement field.
using Board = std::array<std::array<char, 9>, 9>;
// Indexed from 1, so row and column 0 stay unused. Each '/' needs file at 9, meaning the rank
// covered exactly eight squares: in 4k3 the 4 moves file to 5, k lands on e, and the 3 moves file
// from 6 to 9.
Board decode(const std::string& placement) {
  Board board{};
  for (auto& rank : board) rank.fill(' ');
  static const std::regex kForm("([KQBNRPkqbnrp1-8]{1,8}/){7}[KQBNRPkqbnrp1-8]{1,8}");
  EXPECT_TRUE(std::regex_match(placement, kForm)) << placement;
  int rank = 8, file = 1;
  bool after_digit = false;
  for (char c : placement) {
    if (c == '/') {
      EXPECT_EQ(file, 9) << "rank " << rank << " of " << placement;
      --rank, file = 1, after_digit = false;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Standard form merges adjacent empty squares into one count, so a 2 followed by a 1 fails.
      EXPECT_FALSE(after_digit) << "two runs side by side in " << placement;
      file += c - '0', after_digit = true;
    } else {
      // EXPECT failures do not stop the loop, so a malformed text could push rank or file off the
      // board; this check keeps writes inside the array.
      if (rank >= 1 && file <= 8) board[rank][file] = c;
      ++file, after_digit = false;
    }
  }
  EXPECT_EQ(file, 9) << "rank 1 of " << placement;
  return board;
}

TEST_F(PlacementText, RandomSlotsGiveTheirSquaresInStandardForm) {
  // The fixed seed makes a failing trial repeat.
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 2000; ++trial) {
    const Slots slots = random_slots(rng);
    // What the squares should show: the letter of the last slot naming each one.
    Board expected{};
    for (auto& rank : expected) rank.fill(' ');
    for (int n = 0; n < 8; ++n) {
      const Slot& s = slots[n];
      if (s.file == 0) continue;
      // Later slots overwrite earlier ones, and a filled slot whose code is outside 1 to 6 blanks
      // its square. The letter strings assume codes 1 to 6 run king, queen, bishop, knight, rook,
      // pawn.
      const bool piece = s.type >= 1 && s.type <= 6;
      expected[s.rank][s.file] = piece ? (is_white(n) ? "KQBNRP" : "kqbnrp")[s.type - 1] : ' ';
    }
    const std::string placement = placement_of(slots);
    ASSERT_EQ(decode(placement), expected) << placement;
    // An empty board is eight 8s and seven slashes, 15 characters. Eight pieces, each alone inside
    // its rank, give eight three-character ranks: 24 plus 7 slashes is 31.
    EXPECT_GE(placement.size(), 15u);
    EXPECT_LE(placement.size(), 31u);
  }
}

TEST_F(PlacementText, ASquareOffTheBoardIsSubscriptOutOfRange) {
  for (const Slot& off_board : {Slot{K, 9, 1}, Slot{Q, 1, -1}}) {
    screen_layer.host.answers = {true};  // Yes: the write is skipped
    // Cleared on each pass so the count below covers this call only.
    screen_layer.host.questions.clear();
    // The off-board slot is White's second; with the write skipped, the result equals the
    // kings-only text.
    EXPECT_EQ(placement_of({on(K, 'e', 1), on(K, 'e', 8), off_board}), "4k3/8/8/8/8/8/8/4K3");
    ASSERT_EQ(screen_layer.host.questions.size(), 1u);
    EXPECT_EQ(screen_layer.host.questions[0].code, 9);
    // rfind with position 0 tests that place starts with notation/.
    EXPECT_EQ(screen_layer.host.questions[0].place.rfind("notation/", 0), 0u) << screen_layer.host.questions[0].place;
  }
}

}  // namespace
