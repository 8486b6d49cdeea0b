// The services over the page: run-time errors and their routing to the host,
// window close, the type-ahead buffer and the random generator.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "headless/scripted_host.h"
#include "screen/layer.h"
#include "screen/table.h"

namespace {

using namespace headless;

// What a refused request must leave as it was: mode, cursor, colour and picture.
auto page_state(const ScriptedLayer& s) {
  return s.page([](const screen::Page& p) {
    std::vector<std::uint8_t> picture;
    p.picture(picture);
    return std::tuple(p.mode(), p.cursor_row(), p.cursor_col(), p.foreground(), picture);
  });
}

TEST(RuntimeErrors, RefusedRequestsAskTheHostWithNumberPlaceAndMessage) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
    int mode = 0;  // the page's mode when the request comes
  };
  screen::Table<int, 9, 9> table;
  const Case cases[] = {
      {"locate row 0", [] { screen::locate(0, 1); }, 5},
      {"locate column 81", [] { screen::locate(1, 81); }, 5},
      {"line in text mode", [] { screen::draw_line(0, 0, 5, 5, 1); }, 5},
      {"box in text mode", [] { screen::draw_box(0, 0, 5, 5, 1); }, 5},
      {"fill in text mode", [] { screen::fill_box(0, 0, 5, 5, 1); }, 5},
      {"pixel in text mode", [] { screen::plot(0, 0, 1); }, 5},
      {"text colour in mode 1", [] { screen::select_color(2); }, 5, 1},
      {"unknown mode", [] { screen::set_mode(2); }, 5},
      {"table row 9", [&] { table(9, 0) = 1; }, 9},
      {"table column -1", [&] { (void)table(0, -1); }, 9},
  };
  for (const Case& c : cases) {
    ScriptedLayer s;
    s.host.answers = {true};
    screen::set_mode(c.mode);
    const auto before = page_state(s);
    c.call();
    ASSERT_EQ(s.host.questions.size(), 1u) << c.what;
    const Question& q = s.host.questions[0];
    EXPECT_EQ(q.code, c.code) << c.what;
    EXPECT_EQ(q.message, c.code == 5 ? "Illegal function call" : "Subscript out of range") << c.what;
    EXPECT_EQ(q.place.rfind("layer_test.cpp:", 0), std::string::npos) << "place keeps the folder";
    EXPECT_NE(q.place.find("layer_test.cpp:"), std::string::npos) << c.what << ": " << q.place;
    // Yes skips the step: the page is as before.
    EXPECT_TRUE(page_state(s) == before) << c.what;
  }
}

TEST(RuntimeErrors, YesGoesOnWithTheNextStepAndNoEndsWithNonZeroStatus) {
  {
    ScriptedLayer s;
    s.host.answers = {true};
    screen::locate(30, 1);
    screen::locate(3, 4);
    EXPECT_EQ(s.page([](const screen::Page& p) { return p.cursor_row(); }), 3);
  }
  {
    ScriptedLayer s;
    s.host.answers = {false};
    try {
      screen::draw_line(0, 0, 1, 1, 1);
      FAIL() << "No must end the program";
    } catch (const ProgramEnded& e) {
      EXPECT_NE(e.status, 0);
    }
  }
}

TEST(RuntimeErrors, AnIndexOutsideATableNeverWritesOutsideIt) {
  ScriptedLayer s;
  s.host.answers = {true, true};
  screen::Table<int, 9, 9> table;
  table(9, 9) = 42;
  table(-1, 0) = 43;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) EXPECT_EQ(table(r, c), 0);
  EXPECT_EQ(s.host.questions.size(), 2u);
}

TEST(WindowClose, TheNextServiceCallEndsWithStatusZero) {
  ScriptedLayer s;
  screen::set_mode(13);
  s.host.closed = true;
  try {
    screen::plot(1, 1, 1);
    FAIL() << "close must end the program";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(s.pixel(1, 1), 0);
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
  ScriptedLayer s;
  auto& keys = s.layer.keys();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keys.push(std::string(1, char('a' + i))));
  EXPECT_FALSE(keys.push("z"));
  EXPECT_FALSE(keys.push(screen::scan_key(72)));
  std::string order;
  for (int i = 0; i < 15; ++i) order += screen::poll_key();
  EXPECT_EQ(order, "abcdefghijklmno");
  EXPECT_TRUE(keys.push(screen::scan_key(72)));
  std::string arrow = screen::poll_key();
  EXPECT_EQ(arrow, std::string("\0H", 2));
  EXPECT_THROW(screen::poll_key(), ScriptEnded);  // nothing waits and no key is scripted
}

TEST(KeyBuffer, AnEmptyPollReturnsTheEmptyText) {
  ScriptedLayer s;
  s.host.batches = {{}};
  EXPECT_EQ(screen::poll_key(), "");
  EXPECT_EQ(s.host.empty_polls, 1);
}

// Empty polls typed in by the script: each returns "" and records its wait.
std::vector<std::chrono::milliseconds> empty_polls(ScriptedLayer& s, int count) {
  s.host.waits.clear();
  for (int i = 0; i < count; ++i) {
    s.host.batches.push_back({});
    EXPECT_EQ(screen::poll_key(), "");
  }
  return s.host.waits;
}

TEST(KeyPoll, ARunOfEmptyPollsWaitsLongerEachTimeUpToACapOfAboutATenthOfASecond) {
  using namespace std::chrono_literals;
  ScriptedLayer s;
  auto waits = empty_polls(s, 30);
  ASSERT_EQ(waits.size(), 30u);
  EXPECT_EQ(waits[0], 0ms) << "the first empty poll returns at once";
  std::size_t grown = 1;
  while (grown < waits.size() && waits[grown] > waits[grown - 1]) ++grown;
  ASSERT_LT(grown, 20u) << "the waits reach their cap within 20 polls";
  auto cap = waits[grown - 1];
  EXPECT_GE(cap, 50ms);
  EXPECT_LE(cap, 100ms);
  for (std::size_t i = grown; i < waits.size(); ++i) EXPECT_EQ(waits[i], cap) << "poll " << i;
  EXPECT_EQ(s.host.ended_waits, 0);
}

// After a key or a drawing the next empty poll returns at once; anything else
// between two empty polls leaves the wait growing.
TEST(KeyPoll, AKeyOrADrawingMakesTheNextEmptyPollReturnAtOnce) {
  using namespace std::chrono_literals;
  struct Case {
    const char* between;
    std::function<void(ScriptedLayer&)> act;
    bool at_once;
  };
  const Case cases[] = {
      {"a key waiting before the poll", [](ScriptedLayer& s) {
         s.layer.keys().push("a");
         EXPECT_EQ(screen::poll_key(), "a");
       }, true},
      {"a key typed during the poll's wait", [](ScriptedLayer& s) {
         s.host.type({kSpace});
         EXPECT_EQ(screen::poll_key(), kSpace);
       }, true},
      {"a pixel", [](ScriptedLayer&) { screen::plot(5, 5, 3); }, true},
      {"a text", [](ScriptedLayer&) { screen::print("x"); }, true},
      {"a clear screen", [](ScriptedLayer&) { screen::clear_screen(); }, true},
      {"a random number", [](ScriptedLayer&) { screen::random_number(); }, false},
      {"a title", [](ScriptedLayer&) { screen::set_title("t"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ScriptedLayer s;
    screen::set_mode(13);
    auto before = empty_polls(s, 6).back();
    ASSERT_GT(before, 0ms);
    c.act(s);
    auto after = empty_polls(s, 2);
    if (c.at_once) {
      EXPECT_EQ(after[0], 0ms);
      EXPECT_GT(after[1], 0ms) << "the run of waits starts again";
    } else {
      EXPECT_GT(after[0], before);
    }
  }
}

// The host hears when a run of waits ends (the desktop host then has its
// window look for drawing again): at a key or the next other service, once.
TEST(KeyPoll, TheHostHearsOnceWhenTheProgramStopsWaiting) {
  ScriptedLayer s;
  screen::set_mode(13);
  empty_polls(s, 1);  // returns at once: no wait to end
  screen::plot(1, 1, 1);
  EXPECT_EQ(s.host.ended_waits, 0);
  empty_polls(s, 3);
  EXPECT_EQ(s.host.ended_waits, 0);
  screen::plot(1, 1, 2);
  screen::plot(1, 1, 3);
  EXPECT_EQ(s.host.ended_waits, 1);
  empty_polls(s, 3);
  s.host.type({"k"});
  EXPECT_EQ(screen::poll_key(), "k");
  EXPECT_EQ(s.host.ended_waits, 2);
}

TEST(RandomGenerator, ValuesAreMultiplesOfTwoToTheMinus24InZeroToOne) {
  screen::Random r;
  r.reseed(12345.5);
  std::set<int> die;
  for (int i = 0; i < 200000; ++i) {
    double v = r.next();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    double k = v * 16777216.0;
    ASSERT_EQ(k, std::floor(k));
    die.insert(static_cast<int>(8 * v + 1));
  }
  EXPECT_EQ(die, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RandomGenerator, ReseedingMakesTheSequenceAFunctionOfTheSeed) {
  auto first_ten = [](double seed) {
    screen::Random r;
    r.reseed(seed);
    std::vector<double> v;
    for (int i = 0; i < 10; ++i) v.push_back(r.next());
    return v;
  };
  EXPECT_EQ(first_ten(4000.25), first_ten(4000.25));
  EXPECT_NE(first_ten(4000.25), first_ten(4000.26));  // two games within one second
  EXPECT_NE(first_ten(4000.25), first_ten(4001.25));
}

TEST(RandomGenerator, TheTickClockCountsSecondsSinceMidnight) {
  ScriptedLayer s;
  double a = screen::tick_clock();
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 86400.0);
  // Readings a few milliseconds apart differ: the clock carries the fraction of its second.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  double b = screen::tick_clock();
  EXPECT_NE(a, b);
  EXPECT_TRUE(b > a || b < 1.0);  // or midnight passed
}

TEST(Services, PlatformTagNamesTheSystemAndWordSize) {
  // The word size as this test program's own ELF header states it (its class byte).
  std::ifstream self("/proc/self/exe", std::ios::binary);
  char header[5] = {};
  ASSERT_TRUE(self.read(header, sizeof header));
  ASSERT_EQ(std::string(header, 4), "\x7f" "ELF");
  const std::map<int, std::string> tags = {{1, "[LINUX][32BIT]"}, {2, "[LINUX][64BIT]"}};
  ASSERT_TRUE(tags.count(header[4])) << "ELF class " << int(header[4]);
  EXPECT_EQ(screen::platform_tag(), tags.at(header[4]));
}

}  // namespace
