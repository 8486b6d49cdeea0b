// Dealing: the king separation rule, the collision tests, the pawn rank rule,
// the shared retry cap and the order in which the dice are rolled.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "game/placement.h"
#include "game_support.h"

namespace game_test {
namespace {

using game::Int;
using game::Side;
using game::square_code;
using game::kKing, game::kQueen, game::kBishop, game::kKnight, game::kRook, game::kPawn;

struct PlacementTest : ::testing::Test {
  ScriptedLayer s;
  Dice dice;
  void SetUp() override {
    start_up(s);
    s.layer.use_random_source(dice.source());
  }
};

// Slot n of both sides and the dice DC1..DC6 hold White's piece of type wt on
// (wf, wr) and Black's of type bt on (bf, br).
void expect_slot(int n, int wf, int wr, int wt, int bf, int br, int bt) {
  const struct {
    Side side;
    const char* name;
    int file, rank, type;
  } wanted[] = {{Side::White, "White's", wf, wr, wt}, {Side::Black, "Black's", bf, br, bt}};
  for (const auto& want : wanted) {
    SCOPED_TRACE(std::string(want.name) + " slot " + std::to_string(n));
    const game::SlotFields got = game::slot(want.side, n);
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.rank, want.rank);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.square, square_code(want.file, want.rank));
  }
  EXPECT_EQ((std::array<Int, 6>{game::DC1, game::DC2, game::DC3, game::DC4, game::DC5, game::DC6}),
            (std::array<Int, 6>{Int(wf), Int(wr), Int(wt), Int(bf), Int(br), Int(bt)}));
}

// ---- Kings ----

void expect_kings(int wf, int wr, int bf, int br) { expect_slot(1, wf, wr, kKing, bf, br, kKing); }

// Which pairs are accepted is checked over all pairs below; here, what an
// accepted and a rejected pass leave in slot 1, the dice and COUNT.
TEST_F(PlacementTest, KingPairsAcceptedAndRejected) {
  struct Case {
    const char* name;
    int wf, wr, bf, br;
    bool accepted;
  };
  const Case cases[] = {{"e1 e8", 5, 1, 5, 8, true}, {"d4 e5", 4, 4, 5, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dice.square(c.wf, c.wr).square(c.bf, c.br).square(2, 2).square(7, 7);  // then b2 and g7
    game::place_kings();
    if (c.accepted) {
      EXPECT_EQ(game::COUNT, 1);
      expect_kings(c.wf, c.wr, c.bf, c.br);
      EXPECT_EQ(dice.left(), 4u);
      dice.clear();
    } else {
      EXPECT_EQ(game::COUNT, 2);
      expect_kings(2, 2, 7, 7);
      EXPECT_EQ(dice.left(), 0u);
    }
  }
}

// The rule in board terms, written apart from the arithmetic on square codes.
bool rejected_in_board_terms(int wf, int wr, int bf, int br) {
  int files = std::abs(wf - bf), ranks = std::abs(wr - br);
  if (files <= 1 && ranks <= 1) return true;  // one square or adjacent
  if (ranks == 0) return files <= 7;          // one rank, 2 to 7 files apart
  int lower_file = wr < br ? wf : bf, upper_file = wr < br ? bf : wf;
  if (ranks == 1) return lower_file - upper_file >= 2;  // the lower king 2 or more files to the right
  if (ranks == 2) return lower_file == 8 && upper_file == 1;
  return false;
}

TEST_F(PlacementTest, KingRuleOverAllOrderedPairs) {
  int rejected = 0;
  for (int w = 0; w < 64; ++w)
    for (int b = 0; b < 64; ++b) {
      int wf = w % 8 + 1, wr = w / 8 + 1, bf = b % 8 + 1, br = b / 8 + 1;
      dice.square(wf, wr).square(bf, br).square(5, 1).square(5, 8);
      game::place_kings();
      bool was_rejected = game::COUNT == 2;
      EXPECT_EQ(was_rejected, rejected_in_board_terms(wf, wr, bf, br)) << wf << wr << " " << bf << br;
      rejected += was_rejected;
      dice.clear();
    }
  EXPECT_EQ(rejected, 64 + 420 + 336 + 294 + 12);
}

TEST_F(PlacementTest, KingRetryCapTestsPass8000AndNotPass8001) {
  // 7999 rejected passes, then an accepted pair at pass 8000.
  for (int i = 0; i < 7999 * 2; ++i) dice.square(4, 4);
  dice.square(1, 1).square(8, 8);
  game::place_kings();
  EXPECT_EQ(game::COUNT, 8000);
  expect_kings(1, 1, 8, 8);

  // 8000 rejected passes: pass 8001 stands with both kings on one square.
  for (int i = 0; i < 8000 * 2; ++i) dice.square(4, 4);
  dice.square(3, 6).square(3, 6);
  game::place_kings();
  EXPECT_EQ(game::COUNT, 8001);
  expect_kings(3, 6, 3, 6);
  EXPECT_EQ(dice.left(), 0u);
}

TEST_F(PlacementTest, DiceStayInRangeAtTheGeneratorsExtremes) {
  const double largest = 1.0 - 1.0 / 16777216.0;
  s.layer.use_random_source([&] { return largest; });
  EXPECT_EQ(game::roll_file_or_rank(), 8);
  EXPECT_EQ(game::roll_piece_type(), kPawn);
  s.layer.use_random_source([] { return 0.0; });
  EXPECT_EQ(game::roll_file_or_rank(), 1);
  EXPECT_EQ(game::roll_piece_type(), kQueen);
}

// ---- Piece pairs ----

// Kings on e1 and e8, earlier slots as given.
void put_kings() {
  game::slot(Side::White, 1).square = square_code(5, 1);
  game::slot(Side::Black, 1).square = square_code(5, 8);
}

TEST_F(PlacementTest, PiecePairTakesItsRandomNumbersInOrder) {
  put_kings();
  dice.square(1, 1).piece_type(kQueen).square(3, 3).piece_type(kRook);  // first roll: a1, c3
  dice.square(3, 3);                                            // White on Black's provisional c3
  dice.square(4, 4);                                            // White on d4
  dice.square(4, 4).square(5, 1).square(6, 6);                  // Black on d4, on e1, then f6
  game::place_piece_pair(2);
  EXPECT_EQ(game::COUNT, 5);
  expect_slot(2, 4, 4, kQueen, 6, 6, kRook);
  EXPECT_EQ(dice.left(), 0u);
}

TEST_F(PlacementTest, NewPiecesAvoidEveryEarlierSquare) {
  // Earlier slots on distinct squares: kings e1/e8, then a2/h7, then b3/g6.
  const int earlier[][2] = {{5, 1}, {1, 2}, {2, 3}, {5, 8}, {8, 7}, {7, 6}};  // White's squares, then Black's
  for (int n = 2; n <= 4; ++n) {
    for (int k = 1; k <= 3; ++k) {
      game::slot(Side::White, k).square = square_code(earlier[k - 1][0], earlier[k - 1][1]);
      game::slot(Side::Black, k).square = square_code(earlier[3 + k - 1][0], earlier[3 + k - 1][1]);
    }
    std::vector<std::pair<int, int>> taken;
    for (int k = 0; k < n - 1; ++k) taken.push_back({earlier[k][0], earlier[k][1]});
    for (int k = 0; k < n - 1; ++k) taken.push_back({earlier[3 + k][0], earlier[3 + k][1]});
    for (auto [f, r] : taken) {
      SCOPED_TRACE("stage " + std::to_string(n) + " square " + std::to_string(square_code(f, r)));
      // White draws the taken square, then d4; Black draws the taken square, d4, then d5.
      dice.square(8, 8).piece_type(kBishop).square(8, 8).piece_type(kKnight);
      dice.square(f, r).square(4, 4);
      dice.square(f, r).square(4, 4).square(4, 5);
      game::place_piece_pair(n);
      EXPECT_EQ(game::COUNT, 5);
      expect_slot(n, 4, 4, kBishop, 4, 5, kKnight);
      EXPECT_EQ(dice.left(), 0u);
    }
    // A square of a later slot is not an earlier square: with n = 2, b3 is free.
    if (n == 2) {
      dice.square(8, 8).piece_type(kBishop).square(8, 8).piece_type(kKnight).square(2, 3).square(7, 6);
      game::place_piece_pair(2);
      EXPECT_EQ(game::COUNT, 2);
    }
  }
}

TEST_F(PlacementTest, PawnsKeepOffRanksOneAndEight) {
  put_kings();
  struct Case {
    int white_type, black_type;
    std::vector<int> white_ranks, black_ranks;  // on files c and f; the last of each is kept
  };
  const Case cases[] = {
      {kPawn, kPawn, {1, 8, 7}, {8, 1, 2}},
      {kPawn, kQueen, {8, 2}, {1}},
      {kKnight, kPawn, {1}, {8, 8, 1, 7}},
      {kRook, kBishop, {8}, {1}},
  };
  for (const Case& c : cases) {
    dice.square(8, 4).piece_type(c.white_type).square(8, 5).piece_type(c.black_type);
    for (int r : c.white_ranks) dice.square(3, r);
    for (int r : c.black_ranks) dice.square(6, r);
    game::place_piece_pair(3);
    EXPECT_EQ(game::COUNT, int(c.white_ranks.size() + c.black_ranks.size()));
    expect_slot(3, 3, c.white_ranks.back(), c.white_type, 6, c.black_ranks.back(), c.black_type);
    EXPECT_EQ(dice.left(), 0u);
  }
}

TEST_F(PlacementTest, RetryCapIsSharedByBothLoops) {
  put_kings();
  struct Case {
    const char* name;
    int white_on_king;         // White's draws on e1 before its last one
    std::pair<int, int> white;  // White's last draw
    int black_on_king;         // Black's draws on e8 before its last one
    std::pair<int, int> black;  // Black's last draw
    int count;
  };
  const Case cases[] = {
      // 8000 tested passes on e1; pass 8001 stands on e1, and Black's one pass on e8 stands untested.
      {"White's loop at the cap", 8000, {5, 1}, 0, {5, 8}, 8002},
      // White needs 3 passes, so Black may test 7997 draws; the one after stands on e1.
      {"Black's loop at the cap", 2, {4, 4}, 7997, {5, 1}, 8001},
      // The draw of the pass that brings COUNT to 8000 is still tested, and passes.
      {"last tested pass", 2, {4, 4}, 7996, {6, 6}, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dice.square(1, 1).piece_type(kQueen).square(2, 2).piece_type(kBishop);
    dice.repeat(c.white_on_king, 5, 1).square(c.white.first, c.white.second);
    dice.repeat(c.black_on_king, 5, 8).square(c.black.first, c.black.second);
    game::place_piece_pair(2);
    EXPECT_EQ(game::COUNT, c.count);
    expect_slot(2, c.white.first, c.white.second, kQueen, c.black.first, c.black.second, kBishop);
    EXPECT_EQ(dice.left(), 0u);
  }
}

// ---- Many deals with the real generator ----

TEST(Dealing, ManyDealsWithTheRealGenerator) {
  ScriptedLayer s;
  start_up(s);
  screen::reseed(20240611);
  constexpr int kDeals = 20000;
  long passes = 0;
  std::array<long, 7> types{};
  for (int deal = 0; deal < kDeals; ++deal) {
    game::place_kings();
    passes += game::COUNT;
    for (int n = 2; n <= 4; ++n) {
      game::place_piece_pair(n);
      ++types[game::DC3];
      ++types[game::DC6];
    }
    std::vector<game::SlotFields> slots;
    for (Side side : {Side::White, Side::Black})
      for (int n = 1; n <= 4; ++n) slots.push_back(game::slot(side, n));
    for (std::size_t i = 0; i < slots.size(); ++i)
      for (std::size_t j = i + 1; j < slots.size(); ++j) ASSERT_NE(slots[i].square, slots[j].square) << "deal " << deal;
    for (const game::SlotFields& piece : slots) {
      if (piece.type == kPawn) {
        ASSERT_TRUE(piece.rank >= 2 && piece.rank <= 7) << "pawn on rank " << piece.rank;
      }
    }
  }
  double rejected = double(passes - kDeals) / double(passes);
  EXPECT_NEAR(rejected, 1126.0 / 4096.0, 0.012);
  EXPECT_EQ(types[0] + types[1], 0);
  for (int t = kQueen; t <= kPawn; ++t) EXPECT_NEAR(types[t] / (6.0 * kDeals), 0.2, 0.01) << "type " << t;
}

}  // namespace
}  // namespace game_test
