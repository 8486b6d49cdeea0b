// The main module under scripted keys: start-up, the restart point, the menu
// key loop and the five key loops of the board screen.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "game_support.h"
#include "screen/keys.h"
#include "screen/random.h"

namespace game_test {
namespace {

using game::Int;
using testing_support::kEnter;
using testing_support::kEsc;
using testing_support::kSpace;
using Batches = std::vector<std::vector<std::string>>;

std::array<Int, 32> slot_fields() {
  using namespace game;
  return {W1,   W2,   W3,   W4,   B1,   B2,   B3,   B4,   FW1,  FW2,  FW3,  FW4,  FB1,  FB2,  FB3,  FB4,
          FW1X, FW2X, FW3X, FW4X, FW1Y, FW2Y, FW3Y, FW4Y, FB1X, FB2X, FB3X, FB4X, FB1Y, FB2Y, FB3Y, FB4Y};
}

// What a run leaves: how it ended, the piece slots, the picture, the dice drawn.
struct Outcome {
  int end = 0;
  Int vid = 0;
  std::array<Int, 32> slots{};
  std::vector<std::uint8_t> picture;
  long draws = 0;
  bool operator==(const Outcome&) const = default;
};

// Runs the main module over `batches` with a fixed generator.
Outcome play(const Batches& batches) {
  ScriptedLayer s;
  game::reset_state();
  screen::Random generator;
  Outcome out;
  s.layer.use_random_source([&] {
    ++out.draws;
    return generator.next();
  });
  s.host.batches.assign(batches.begin(), batches.end());
  out.end = run_main_module();
  EXPECT_TRUE(s.host.questions.empty());
  out.vid = game::VID;
  out.slots = slot_fields();
  s.page([&](const screen::Page& p) { p.picture(out.picture); });
  return out;
}

// One key per batch, as typed slowly.
Batches slowly(std::vector<std::string> keys) {
  Batches out;
  for (auto& k : keys) out.push_back({k});
  return out;
}
Batches operator+(Batches a, const Batches& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Slot n (1..4) of both sides holds a piece.
bool slot_filled(const Outcome& o, int n) { return o.slots[8 + n - 1] != 0 && o.slots[12 + n - 1] != 0; }

// Keys that no loop of the board screen knows, two-character ones included.
const std::vector<std::string> kUnknown = {
    "0", "1", "7", "8", "9", "a", "Q", "\t", "\b", "\n", std::string(1, '\0'),
    screen::scan_key(72), screen::scan_key(80), screen::scan_key(75), screen::scan_key(77),  // arrows
    screen::scan_key(59), screen::scan_key(68),                                              // F1, F10
    screen::scan_key(57), screen::scan_key(28), screen::scan_key(1),                         // space, Enter, Esc
    screen::scan_key(32), screen::scan_key(13), screen::scan_key(27)};

// Unknown keys slowly, then 20 at once (five of them dropped by the full buffer).
Batches flood(std::vector<std::string> keys) {
  Batches out = slowly(keys);
  std::vector<std::string> burst;
  for (int i = 0; i < 20; ++i) burst.push_back(keys[i % keys.size()]);
  out.push_back(burst);
  return out;
}

TEST(StartUp, OpensTheWindowFillsTheBoardAndShowsTheFirstMenu) {
  ScriptedLayer s;
  game::reset_state();
  ASSERT_EQ(run_main_module(), -1);
  EXPECT_EQ(s.host.window_waits, 1);
  EXPECT_EQ(s.host.titles, std::vector<std::string>{"Quorvelandine for Chess"});
  EXPECT_EQ(s.host.full_screen_requests, 1);
  for (int rank = 0; rank <= 8; ++rank)
    for (int file = 0; file <= 8; ++file)
      EXPECT_EQ(game::BOARD(rank, file), rank && file ? 100 + 8 * (rank - 1) + file : 0) << rank << file;
  EXPECT_EQ(game::BOARD(1, 8), 108);  // h1
  EXPECT_EQ(game::BOARD(2, 1), 109);  // a2
  EXPECT_EQ(game::BOARD(8, 8), 164);  // h8
  EXPECT_EQ(game::Z, 6);
  s.page([](const screen::Page& p) {
    EXPECT_EQ(p.columns(), 80);
    EXPECT_EQ(p.char_at(2, 26), 0xC9);
  });
}

TEST(MenuKeyLoop, DigitsOneToSevenChooseTheProfile) {
  const int modes[] = {1, 7, 13, 1, 1, 1, 1};
  for (int vid = 1; vid <= 7; ++vid) {
    ScriptedLayer s;
    game::reset_state();
    s.host.type({std::string(1, char('0' + vid))});
    ASSERT_EQ(run_main_module(), -1);
    EXPECT_EQ(game::VID, vid);
    s.page([&](const screen::Page& p) { EXPECT_EQ(p.mode(), modes[vid - 1]); });
  }
}

TEST(MenuKeyLoop, OtherKeysChangeNothingAndEscEnds) {
  const Outcome menu = play({});
  ASSERT_EQ(menu.end, -1);
  auto others = flood({"8", "0", "a", kSpace, kEnter, screen::scan_key(72), screen::scan_key(80),
                       screen::scan_key(59), screen::scan_key(2), screen::scan_key(1), std::string(1, '\0')});
  EXPECT_EQ(play(others), menu);
  // Esc ends at once with status 0: nothing more is drawn.
  Outcome ended = play(others + slowly({kEsc, "1"}));
  EXPECT_EQ(ended.end, 0);
  EXPECT_EQ(ended.picture, menu.picture);
  EXPECT_EQ(ended.vid, 0);
}

TEST(KeyLoops, UnknownKeysChangeNothingInAnyOfTheFiveLoops) {
  for (int stages = 0; stages <= 4; ++stages) {
    SCOPED_TRACE("after stage " + std::to_string(stages));
    std::vector<std::string> keys = {"1"};
    keys.insert(keys.end(), stages, kSpace);
    const Outcome base = play(slowly(keys));
    ASSERT_EQ(base.end, -1);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(slot_filled(base, n), n <= stages) << "slot " << n;
    std::vector<std::string> unknown = kUnknown;
    if (stages == 4) unknown.push_back(kSpace);  // no stage is left to deal
    EXPECT_EQ(play(slowly(keys) + flood(unknown)), base);
  }
}

TEST(KeyLoops, FiveQuickSpacesDealStagesOneToFour) {
  const Outcome slow = play(slowly({"1", kSpace, kSpace, kSpace, kSpace}));
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(slot_filled(slow, n));
  const Outcome quick = play(Batches{{"1"}, {kSpace, kSpace, kSpace, kSpace, kSpace}});
  EXPECT_EQ(quick, slow);
}

TEST(KeyLoops, EachStageShowsOnlyItsOwnDiceAndKeepsEarlierPieces) {
  for (int stages = 1; stages <= 4; ++stages) {
    SCOPED_TRACE("after stage " + std::to_string(stages));
    ScriptedLayer s;
    game::reset_state();
    s.host.type({"2"});
    for (int i = 0; i < stages; ++i) s.host.type({kSpace});
    ASSERT_EQ(run_main_module(), -1);
    const int dice[] = {game::DC1, game::DC2, game::DC3, game::DC4, game::DC5, game::DC6};
    for (int n = 0; n < 6; ++n) expect_area(s, 104 + 23 * n, 3, 10, 10, pips(dice[n]), 10, 0, "die face");
    expect_area(s, 12, 26, 14, 14, covered(silhouette_of(game::DC3)), 10, 0, "White's panel glyph");
    expect_area(s, 293, 26, 14, 14, covered(silhouette_of(game::DC6)), 10, 0, "Black's panel glyph");
    // The kings of stage 1 still stand on their squares (no later piece shares one).
    std::set<std::pair<int, int>> king = covered(silhouette_of(1));
    for (auto [dx, dy] : king) {
      ASSERT_EQ(s.pixel(17 * game::FW1X + 83 + dx, 158 - 17 * game::FW1Y + dy), 15);
      ASSERT_EQ(s.pixel(17 * game::FB1X + 83 + dx, 158 - 17 * game::FB1Y + dy), 0);
    }
  }
}

TEST(KeyLoops, EnterMakesANotationRequestAndTheLoopGoesOn) {
  for (int stages = 0; stages <= 4; ++stages) {
    SCOPED_TRACE("after stage " + std::to_string(stages));
    std::vector<std::string> keys = {"1"};
    keys.insert(keys.end(), stages, kSpace);
    // Two requests in a row, each followed by the two keys the notation screen waits for.
    Batches requests = slowly({kEnter, "x", "y", kEnter, "x", "y"});
    Outcome after = play(slowly(keys) + requests);
    EXPECT_EQ(after.slots, play(slowly(keys)).slots);
    if (stages < 4) {
      Outcome next = play(slowly(keys) + requests + slowly({kSpace}));
      EXPECT_TRUE(slot_filled(next, stages + 1));
    }
    EXPECT_EQ(play(slowly(keys) + requests + slowly({kEsc, kEsc})).end, 0);
  }
}

TEST(KeyLoops, EscTwiceQuicklyGoesBackToTheMenuAndThenEnds) {
  for (int stages = 0; stages <= 4; ++stages) {
    ScriptedLayer s;
    game::reset_state();
    s.host.type({"4"});
    for (int i = 0; i < stages; ++i) s.host.type({kSpace});
    s.host.type_at_once({kEsc, kEsc});
    ASSERT_EQ(run_main_module(), 0);
    s.page([](const screen::Page& p) {
      ASSERT_FALSE(p.graphics());
      EXPECT_EQ(p.columns(), 40);
      EXPECT_EQ(p.char_at(2, 6), 0xC9);
    });
  }
}

TEST(KeyLoops, ANewGameStartsWithEmptySlots) {
  const auto game_one = slowly({"1", kSpace, kSpace, kSpace, kSpace, kEsc});
  Outcome opening = play(game_one + slowly({"2"}));
  EXPECT_EQ(opening.slots, (std::array<Int, 32>{}));
  EXPECT_EQ(opening.vid, 2);
  Outcome first_stage = play(game_one + slowly({"2", kSpace}));
  EXPECT_TRUE(slot_filled(first_stage, 1));
  for (int n = 2; n <= 4; ++n) EXPECT_FALSE(slot_filled(first_stage, n));
}

TEST(KeyLoops, TheFirstGamesDiceComeAfterAReseed) {
  auto deal = [](bool initial_seed) {
    ScriptedLayer s;
    game::reset_state();
    screen::Random unseeded;  // the generator as it stands before any reseed
    if (initial_seed) s.layer.use_random_source([&] { return unseeded.next(); });
    s.host.type({"1", kSpace, kSpace, kSpace, kSpace});
    EXPECT_EQ(run_main_module(), -1);
    return slot_fields();
  };
  EXPECT_NE(deal(false), deal(true));
}

TEST(KeyLoops, RandomKeyFloodsNeverRaiseARunTimeError) {
  std::vector<std::string> pool = kUnknown;
  for (char c = ' '; c <= '~'; ++c) pool.push_back(std::string(1, c));
  for (int i = 0; i < 40; ++i) pool.push_back(kSpace);
  for (int i = 0; i < 10; ++i) pool.push_back(kEnter);
  pool.push_back(kEsc);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 pick(seed);
    Batches batches;
    for (int b = 0; b < 300; ++b) {
      std::vector<std::string> batch(1 + pick() % 20);
      for (auto& k : batch) k = pool[pick() % pool.size()];
      batches.push_back(batch);
    }
    // The scripted host throws on any run-time error dialog.
    Outcome o = play(batches);
    EXPECT_TRUE(o.end == -1 || o.end == 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace game_test
