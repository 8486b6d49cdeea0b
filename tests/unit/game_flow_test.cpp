// The main module under scripted keys: start-up, the restart point, the menu
// key loop and the five key loops of the board screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <random>

#include "game_support.h"
#include "screen/keys.h"
#include "screen/random.h"

namespace game_test {
namespace {

using game::Int;
using headless::kEnter;
using headless::kEsc;
using headless::kSpace;
using Batches = std::vector<std::vector<std::string>>;

// Square, type, file and rank of White's slots 1 to 4, then of Black's.
using SlotContents = std::array<std::array<Int, 4>, 8>;

SlotContents slot_contents() {
  SlotContents out;
  for (int i = 0; i < 8; ++i) {
    const game::SlotFields f = game::slot(i < 4 ? game::Side::White : game::Side::Black, i % 4 + 1);
    out[i] = {f.square, f.type, f.file, f.rank};
  }
  return out;
}

// Slot n (1..4) of both sides holds a piece.
bool slot_filled(const SlotContents& slots, int n) { return slots[n - 1][1] != 0 && slots[4 + n - 1][1] != 0; }

// What a run leaves: how it ended, the piece slots, the picture, the dice drawn,
// the clipboard texts and shell commands of its notation requests.
struct Outcome {
  int end = 0;
  Int vid = 0;
  SlotContents slots{};
  std::vector<std::uint8_t> picture;
  long draws = 0;
  std::vector<std::string> clipboard, shell;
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
  out.slots = slot_contents();
  s.page([&](const screen::Page& p) { p.picture(out.picture); });
  out.clipboard = s.host.clipboard;
  out.shell = s.host.shell;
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

bool slot_filled(const Outcome& o, int n) { return slot_filled(o.slots, n); }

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
  // The title and the full-screen request only once the window exists, in this order.
  EXPECT_EQ(s.host.window_calls,
            (std::vector<std::string>{"wait for window", "title Quorvelandine for Chess", "full screen"}));
  for (int rank = 0; rank <= 8; ++rank)
    for (int file = 0; file <= 8; ++file)
      EXPECT_EQ(game::BOARD(rank, file), rank && file ? game::square_code(file, rank) : 0) << rank << file;
  EXPECT_EQ(game::BOARD(1, 8), 108);  // h1
  EXPECT_EQ(game::BOARD(2, 1), 109);  // a2
  EXPECT_EQ(game::BOARD(8, 8), 164);  // h8
  EXPECT_EQ(game::Z, 6);
  s.page([](const screen::Page& p) {
    EXPECT_EQ(p.columns(), 80);
    EXPECT_EQ(p.char_at(2, 26), 0xC9);
  });
}

TEST(StartUp, SquareCodesCountFrom101OnA1AlongEachRankTo164OnH8) {
  int next = 101;
  for (int rank = 1; rank <= 8; ++rank)
    for (int file = 1; file <= 8; ++file) EXPECT_EQ(game::square_code(file, rank), next++) << file << rank;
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
    std::set<std::pair<int, int>> king = covered(silhouette_of(game::kKing));
    const game::SlotFields white = game::slot(game::Side::White, 1), black = game::slot(game::Side::Black, 1);
    for (auto [dx, dy] : king) {
      ASSERT_EQ(s.pixel(17 * white.file + 83 + dx, 158 - 17 * white.rank + dy), 15);
      ASSERT_EQ(s.pixel(17 * black.file + 83 + dx, 158 - 17 * black.rank + dy), 0);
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
    // Each request put the same placement text on the clipboard and ran a viewer
    // command: eight ranks, two letters per stage dealt.
    ASSERT_EQ(after.clipboard.size(), 2u);
    EXPECT_EQ(after.clipboard[0], after.clipboard[1]);
    EXPECT_EQ(after.shell.size(), 2u);
    const std::string& text = after.clipboard[0];
    EXPECT_EQ(std::count(text.begin(), text.end(), '/'), 7) << text;
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(c); }), 2 * stages) << text;
    if (stages == 0) {
      EXPECT_EQ(text, "8/8/8/8/8/8/8/8");
    }
    if (stages < 4) {
      Outcome next = play(slowly(keys) + requests + slowly({kSpace}));
      EXPECT_TRUE(slot_filled(next, stages + 1));
    }
    EXPECT_EQ(play(slowly(keys) + requests + slowly({kEsc, kEsc})).end, 0);
  }
}

// The band of the dice row (pixel rows 0 to 15) as a notation request leaves
// it, `text` on text row 2 from column 8, after the next stage: its six dice
// boxes emptied if `cleared`, then its die faces (colour 10, shown as 2 in the
// 4-colour mode of profile 1) without frames.
screen::Page band_after_stage(const std::string& text, bool cleared, const std::array<int, 6>& dice) {
  screen::Page band;
  band.set_mode(1);
  band.locate(2, 8);
  band.print({text});
  for (int k = 0; k < 6; ++k) {
    if (cleared) band.fill_box(103 + 23 * k, 2, 114 + 23 * k, 13, 0);
    for (auto [dx, dy] : pips(dice[k])) band.plot(104 + 23 * k + dx, 3 + dy, 2);
  }
  return band;
}

TEST(KeyLoops, TheNotationTextStaysOutsideTheBoxesTheNextStageClears) {
  struct Case {
    const char* name;
    int requests;  // the request is made in the key loop before the last stage
    std::string text;
    bool cleared;
    std::array<int, 6> dice;
  };
  // Kings on e1 and e8 (stage 1, which runs no clear), then a White queen on d4
  // and a Black rook on a8.
  const Case cases[] = {
      {"request in the opening key loop, then stage 1", 0, "8/8/8/8/8/8/8/8", false, {5, 1, 1, 5, 8, 1}},
      {"request after stage 1, then stage 2", 1, "4k3/8/8/8/8/8/8/4K3", true, {4, 4, 2, 1, 8, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLayer s;
    game::reset_state();
    Dice dice;
    dice.square(5, 1).square(5, 8);
    dice.square(4, 4).piece_type(2).square(1, 8).piece_type(5).square(4, 4).square(1, 8);
    s.layer.use_random_source(dice.source());
    s.host.type({"1"});
    for (int i = 0; i < c.requests; ++i) s.host.type({kSpace});
    s.host.type({kEnter, "x", "y", kSpace});
    ASSERT_EQ(run_main_module(), -1);
    ASSERT_EQ(s.host.clipboard, std::vector<std::string>{c.text});
    const screen::Page band = band_after_stage(c.text, c.cleared, c.dice);
    int wrong = 0;
    for (int y = 0; y <= 15; ++y)
      for (int x = 0; x < 320; ++x)
        if (s.pixel(x, y) != band.pixel(x, y) && ++wrong <= 3)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << s.pixel(x, y) << ", expected " << band.pixel(x, y);
    EXPECT_EQ(wrong, 0);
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
  EXPECT_EQ(opening.slots, SlotContents{});
  EXPECT_EQ(opening.vid, 2);
  Outcome first_stage = play(game_one + slowly({"2", kSpace}));
  EXPECT_TRUE(slot_filled(first_stage, 1));
  for (int n = 2; n <= 4; ++n) EXPECT_FALSE(slot_filled(first_stage, n));
}

TEST(KeyLoops, EveryGameStartsWithAReseedFromTheClock) {
  auto deal = [](bool initial_seed) {
    ScriptedLayer s;
    game::reset_state();
    screen::Random unseeded;  // the generator as it stands before any reseed
    if (initial_seed) s.layer.use_random_source([&] { return unseeded.next(); });
    s.host.type({"1", kSpace, kSpace, kSpace, kSpace});
    EXPECT_EQ(run_main_module(), -1);
    return slot_contents();
  };
  EXPECT_NE(deal(false), deal(true));

  // Three games: each restart point reseeds once, after the previous game's
  // dice and before its own, with the clock's reading.
  ScriptedLayer s;
  game::reset_state();
  screen::Random generator;
  long draws = 0;
  std::vector<std::pair<double, long>> reseeds;  // the seed, and the dice drawn before it
  s.layer.use_random_source(
      [&] {
        ++draws;
        return generator.next();
      },
      [&](double seed) {
        reseeds.push_back({seed, draws});
        generator.reseed(seed);
      });
  s.host.type({"1", kSpace, kSpace, kSpace, kSpace, kEsc, "2", kSpace, kEsc, "3", kSpace});
  const double before = screen::clock_seconds();
  ASSERT_EQ(run_main_module(), -1);
  const double after = screen::clock_seconds();
  ASSERT_EQ(reseeds.size(), 3u);
  EXPECT_EQ(reseeds[0].second, 0);
  EXPECT_GT(reseeds[1].second, reseeds[0].second);
  EXPECT_GT(reseeds[2].second, reseeds[1].second);
  EXPECT_GT(draws, reseeds[2].second);
  if (before <= after) {  // unless midnight passed
    for (auto [seed, _] : reseeds) {
      EXPECT_GE(seed, before);
      EXPECT_LE(seed, after);
    }
  }
}

// Where a run stands after `batches` by the rules of the six loops and the
// notation screen's two waits; the buffer keeps the first 15 keys of a batch.
struct Standing {
  enum { Menu, Board, FirstWait, SecondWait, Ended } where = Menu;
  int vid = 0, stages = 0, games = 1, requests = 0;
};
Standing standing_after(const Batches& batches) {
  Standing st;
  for (const auto& batch : batches)
    for (std::size_t i = 0; i < batch.size() && i < screen::KeyBuffer::kCapacity; ++i) {
      const std::string& key = batch[i];
      switch (st.where) {
        case Standing::Menu:
          if (key.size() == 1 && key[0] >= '1' && key[0] <= '7') {
            st.vid = key[0] - '0';
            st.stages = 0;
            st.where = Standing::Board;
          } else if (key == kEsc) {
            st.where = Standing::Ended;
            return st;
          }
          break;
        case Standing::Board:
          if (key == kSpace && st.stages < 4) ++st.stages;
          if (key == kEnter) st.where = Standing::FirstWait;
          if (key == kEsc) {
            ++st.games;
            st.where = Standing::Menu;
          }
          break;
        case Standing::FirstWait: st.where = Standing::SecondWait; break;
        case Standing::SecondWait:
          ++st.requests;
          st.where = Standing::Board;
          break;
        case Standing::Ended: break;
      }
    }
  return st;
}

TEST(KeyLoops, RandomKeyFloodsLeaveTheProgramWhereTheKeysLead) {
  std::vector<std::string> pool = kUnknown;
  for (char c = ' '; c <= '~'; ++c) pool.push_back(std::string(1, c));
  for (int i = 0; i < 40; ++i) pool.push_back(kSpace);
  for (int i = 0; i < 10; ++i) pool.push_back(kEnter);
  pool.push_back(kEsc);
  const int modes[] = {1, 7, 13, 1, 1, 1, 1};
  std::set<int> places_reached;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 pick(seed);
    Batches batches(1 + pick() % 300);
    for (auto& batch : batches) {
      batch.resize(1 + pick() % 20);
      for (auto& k : batch) k = pool[pick() % pool.size()];
    }
    // Some floods end with a notation request, still waiting for one key or two.
    if (seed % 3 == 1) batches.push_back({kEnter});
    if (seed % 3 == 2) batches.push_back({kEnter, "x"});
    const Standing want = standing_after(batches);
    places_reached.insert(want.where);

    ScriptedLayer s;
    game::reset_state();
    screen::Random generator;
    s.layer.use_random_source([&] { return generator.next(); });
    s.host.batches.assign(batches.begin(), batches.end());
    // The scripted host throws on any run-time error dialog.
    ASSERT_EQ(run_main_module(), want.where == Standing::Ended ? 0 : -1);
    EXPECT_EQ(s.host.clipboard.size(), std::size_t(want.requests));
    EXPECT_EQ(s.host.shell.size(), std::size_t(want.requests));
    if (want.where == Standing::Ended) continue;
    EXPECT_EQ(game::VID, want.vid);
    const SlotContents slots = slot_contents();
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(slot_filled(slots, n), want.where != Standing::Menu && n <= want.stages) << "slot " << n;
    s.page([&](const screen::Page& p) {
      if (want.where == Standing::Menu) {
        // The menu box's top left corner, at column 26 in the first game's 80-column grid, else 6 of 40.
        EXPECT_EQ(p.mode(), 0);
        EXPECT_EQ(p.columns(), want.games == 1 ? 80 : 40);
        EXPECT_EQ(p.char_at(2, want.games == 1 ? 26 : 6), 0xC9);
      } else {
        EXPECT_EQ(p.mode(), modes[want.vid - 1]);
      }
    });
    if (want.where == Standing::Menu) continue;
    const int text = want.vid == 2 || want.vid == 3 ? 10 : 3;
    EXPECT_TRUE(cell_shows(s, 23, 1, 'S', text)) << "the key legend";
    // The prompt's first line while the first wait waits; blanked from the second on.
    EXPECT_TRUE(cell_shows(s, 1, 10, want.where == Standing::FirstWait ? 'P' : ' ', text));
  }
  EXPECT_EQ(places_reached.size(), 5u) << "the floods end in every kind of place";
}

}  // namespace
}  // namespace game_test
