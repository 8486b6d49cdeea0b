// The notation request: the notation screen with its two key waits, the
// clipboard hand-over and the viewer command, on the headless page.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/state.h"
#include "headless/scripted_host.h"
#include "notation/notation.h"
#include "notation/viewer.h"
#include "screen/keys.h"
#include "screen/layer.h"
#include "unit/notation_slots.h"

namespace {

using namespace notation_testing;
using screen::Page;
using headless::kEnter, headless::kEsc, headless::kSpace;
using headless::ScriptEnded;

const Slots kKings = {on(K, 'e', 1), on(K, 'e', 8)};
const std::string kKingsText = "4k3/8/8/8/8/8/8/4K3";
// Every piece alone on its rank: 31 characters, from column 8 to column 38.
const Slots kEightPieces = {on(K, 'b', 1), on(K, 'b', 8), on(Q, 'c', 2), on(B, 'd', 3),
                            on(N, 'e', 4), on(R, 'f', 5), on(P, 'g', 6), on(P, 'c', 7)};
const std::string kEightPiecesText = "1k6/2p5/6P1/5r2/4N3/3b4/2Q5/1K6";

const std::string kPromptFirstLine = "Press any key to display", kPromptSecondLine = "the Forsyth-Edwards notation";
const std::string kBlank(28, ' ');

std::string viewer_command(const std::string& placement) {
  return "xdg-open 'https://" + std::string(notation::kViewerHost) + "/?fen=" + placement + "'";
}

// A scripted host that also logs the clipboard and shell hand-overs in one
// sequence, with the page's version at each.
struct HandoverHost : headless::ScriptedHost {
  std::vector<std::string> handovers;
  std::vector<std::uint64_t> page_versions;

  void set_clipboard(const std::string& text) override {
    log("clipboard " + text);
    ScriptedHost::set_clipboard(text);
  }
  void run_shell(const std::string& command) override {
    log("shell " + command);
    ScriptedHost::run_shell(command);
  }

 private:
  void log(std::string handover) {
    handovers.push_back(std::move(handover));
    page_versions.push_back(screen::layer().version());
  }
};

// Text rows 1 and 2 are pixel rows 0 to 15, the band of the dice row.
constexpr int kBandBottom = 15;

struct Print {
  int row, col;
  std::string text;
};

// A page in `mode` whose band is filled with `band_colour`, with `prints` on it in `colour`.
Page band_with(int band_colour, const std::vector<Print>& prints, int mode = 1, int colour = 3) {
  Page page;
  page.set_mode(mode);
  page.select_color(colour);
  page.fill_box(0, 0, screen::kGraphicsWidth - 1, kBandBottom, band_colour);
  for (const Print& p : prints) {
    page.locate(p.row, p.col);
    page.print({p.text});
  }
  return page;
}

// Whether pixel rows `top` to `bottom` of two pages agree; names the first difference.
::testing::AssertionResult same_rows(const Page& actual, const Page& expected, int top, int bottom) {
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < screen::kGraphicsWidth; ++x)
      if (actual.pixel(x, y) != expected.pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.pixel(x, y)
                                             << ", expected " << expected.pixel(x, y);
  return ::testing::AssertionSuccess();
}
::testing::AssertionResult same_band(const Page& actual, const Page& expected) {
  return same_rows(actual, expected, 0, kBandBottom);
}

// The first and last x of pixel row y that differ from `untouched`, or {-1, -1}
// when those pixels do not form one run.
std::pair<int, int> painted_span(const Page& page, int y, int untouched) {
  int first = -1, last = -1, count = 0;
  for (int x = 0; x < screen::kGraphicsWidth; ++x)
    if (page.pixel(x, y) != untouched) {
      if (first < 0) first = x;
      last = x, ++count;
    }
  if (count != last - first + 1) return {-1, -1};
  return {first, last};
}

class NotationRequest : public ::testing::Test {
 protected:
  HandoverHost host;
  screen::Layer layer{host};

  NotationRequest() {
    screen::install_layer(&layer);
    game::reset_state();
    screen::set_mode(1);
  }
  ~NotationRequest() override { screen::install_layer(nullptr); }

  Page page() const {
    return layer.read_page([](const Page& p) { return p; });
  }
  // Runs a request that the key script leaves waiting at one of its key waits.
  void run_until_a_key_wait() { EXPECT_THROW(notation::NOTATION(), ScriptEnded); }

  // What a request touches or must leave alone, at the board screen's places in
  // its frame colour 3: the dice frames with a face in each, the panel frames
  // with their cells in use, the board outline with a8 filled, and a line just
  // below the band.
  static void draw_board_screen_parts() {
    for (int k = 0; k < 6; ++k) {
      screen::draw_box(101 + 23 * k, 0, 116 + 23 * k, 15, 3);
      screen::fill_box(104 + 23 * k, 3, 113 + 23 * k, 12, 2);
    }
    for (int j = 0; j < 3; ++j)
      for (int x : {10, 291}) {
        screen::draw_box(x, 24 + 26 * j, x + 17, 41 + 26 * j, 3);
        screen::fill_box(x + 2, 26 + 26 * j, x + 15, 39 + 26 * j, 2);
      }
    screen::draw_box(97, 19, 235, 157, 3);
    screen::fill_box(99, 21, 114, 36, 1);
    screen::draw_line(0, kBandBottom + 1, screen::kGraphicsWidth - 1, kBandBottom + 1, 1);
  }
};

TEST_F(NotationRequest, PromptPaintsExactlyItsCells) {
  screen::fill_box(0, 0, screen::kGraphicsWidth - 1, kBandBottom, 1);
  record(kEightPieces);
  run_until_a_key_wait();

  const Page now = page();
  for (int y = 0; y <= 7; ++y) EXPECT_EQ(painted_span(now, y, 1), std::pair(72, 263)) << "pixel row " << y;
  for (int y = 8; y <= 15; ++y) EXPECT_EQ(painted_span(now, y, 1), std::pair(56, 279)) << "pixel row " << y;
  EXPECT_TRUE(same_band(now, band_with(1, {{1, 10, kPromptFirstLine}, {2, 8, kPromptSecondLine}})));
}

TEST_F(NotationRequest, BlankingClearsBothRowsAndTheTextFollowsOnRow2) {
  struct {
    const Slots& slots;
    const std::string& text;
    int last_x;  // of the blanking, or of a text longer than 28 characters
  } cases[] = {{kKings, kKingsText, 279}, {kEightPieces, kEightPiecesText, 303}};
  for (const auto& c : cases) {
    screen::fill_box(0, 0, screen::kGraphicsWidth - 1, kBandBottom, 1);
    record(c.slots);
    host.type({"a"});
    run_until_a_key_wait();

    const Page now = page();
    for (int y = 0; y <= 7; ++y) EXPECT_EQ(painted_span(now, y, 1), std::pair(56, 279)) << "pixel row " << y;
    for (int y = 8; y <= 15; ++y) EXPECT_EQ(painted_span(now, y, 1), std::pair(56, c.last_x)) << "pixel row " << y;
    EXPECT_TRUE(same_band(now, band_with(1, {{1, 8, kBlank}, {2, 8, kBlank}, {2, 8, c.text}}))) << c.text;
  }
}

TEST_F(NotationRequest, LeavesThePanelFramesAndTheBoardButNoDiceFrames) {
  draw_board_screen_parts();
  record(kEightPieces);
  Page expected_below_band = page();
  for (int j = 0; j < 3; ++j) {
    expected_below_band.fill_box(12, 26 + 26 * j, 25, 39 + 26 * j, 0);
    expected_below_band.fill_box(293, 26 + 26 * j, 306, 39 + 26 * j, 0);
  }
  host.type({"a", "b"});
  notation::NOTATION();

  // The band holds the placement text alone: frames, faces and prompt are gone.
  const Page now = page();
  EXPECT_TRUE(same_band(now, band_with(0, {{2, 8, kEightPiecesText}})));
  EXPECT_TRUE(same_rows(now, expected_below_band, kBandBottom + 1, screen::kGraphicsHeight - 1));
}

TEST_F(NotationRequest, ASecondRequestPromptsBesideThePreviousTextsTail) {
  record(kEightPieces);
  host.type({"a", "b"});
  notation::NOTATION();
  run_until_a_key_wait();

  // Columns 36 to 38 of row 2 still hold the end of the first request's text.
  const Page now = page();
  EXPECT_TRUE(same_band(
      now, band_with(0, {{2, 8, kEightPiecesText}, {1, 10, kPromptFirstLine}, {2, 8, kPromptSecondLine}})));
  int tail_pixels = 0;
  for (int y = 8; y <= 15; ++y)
    for (int x = 280; x <= 303; ++x) tail_pixels += now.pixel(x, y) != 0;
  EXPECT_GT(tail_pixels, 0);
}

TEST_F(NotationRequest, HandsTheTextToTheClipboardThenOpensTheViewer) {
  record(kKings);
  host.type({"a", "b", "c", "d"});
  notation::NOTATION();
  notation::NOTATION();  // a second ENTER in the same key loop runs it all again

  EXPECT_EQ(game::FEN, kKingsText);
  const std::vector<std::string> once = {"clipboard " + kKingsText, "shell " + viewer_command(kKingsText)};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(host.handovers, twice);
  // Nothing is drawn once the text is handed over, so no message follows the opener.
  EXPECT_EQ(host.page_versions.back(), layer.version());
  EXPECT_EQ(host.page_versions[0], host.page_versions[1]);
}

TEST_F(NotationRequest, AKeyAlreadyWaitingEndsTheFirstWait) {
  record(kKings);
  layer.keys().push(kEnter);
  run_until_a_key_wait();

  // Waiting at the second key wait: the text is shown, nothing handed over yet.
  EXPECT_EQ(host.empty_polls, 1);
  EXPECT_TRUE(same_band(page(), band_with(0, {{2, 8, kKingsText}})));
  EXPECT_TRUE(host.handovers.empty());
}

TEST_F(NotationRequest, AnyKeyOnlyEndsItsWait) {
  record(kKings);
  const std::pair<std::string, std::string> waits[] = {
      {kEsc, kEsc}, {screen::scan_key(72), screen::scan_key(59)}, {kSpace, kEnter}};
  for (const auto& [first, second] : waits) {
    host.handovers.clear();
    host.type_at_once({first, second, "x"});
    EXPECT_NO_THROW(notation::NOTATION());
    EXPECT_EQ(host.handovers.size(), 2u);
    EXPECT_EQ(layer.keys().pop(), "x") << "one key per wait, the rest left for the key loop";
  }
}

TEST_F(NotationRequest, AnEmptyPollDoesNotEndAWait) {
  record(kKings);
  host.batches = {{}, {}, {"a"}, {}, {"b"}};
  notation::NOTATION();
  EXPECT_EQ(host.empty_polls, 5);
  EXPECT_EQ(host.handovers.size(), 2u);
}

TEST_F(NotationRequest, PrintsInTheColourInForce) {
  screen::set_mode(7);
  screen::select_color(10);
  record(kKings);
  host.type({"a", "b"});
  notation::NOTATION();
  EXPECT_TRUE(same_band(page(), band_with(0, {{2, 8, kKingsText}}, 7, 10)));
  EXPECT_EQ(page().foreground(), 10);
}

TEST_F(NotationRequest, TheAddressEndsInLettersDigitsAndSlashesOnly) {
  const std::string empty = viewer_command(""), prefix = empty.substr(0, empty.size() - 1);
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    record(random_slots(rng));
    host.type({"a", "b"});
    notation::NOTATION();
    const std::string& command = host.shell.back();
    ASSERT_EQ(command.rfind(prefix, 0), 0u) << command;
    ASSERT_EQ(command.back(), '\'') << command;
    const std::string placement = command.substr(prefix.size(), command.size() - prefix.size() - 1);
    EXPECT_TRUE(std::regex_match(placement, std::regex("[A-Za-z0-9/]+"))) << placement;
    EXPECT_EQ(placement, game::FEN);
    EXPECT_EQ(host.clipboard.back(), game::FEN);
  }
}

TEST(ViewerCommands, EachPlatformTagInTheStringAddsItsCommand) {
  const struct {
    const char* tag;
    std::vector<std::string> commands;
  } cases[] = {
      {"[LINUX][64BIT]", {"xdg-open 'A'"}},
      {"[LINUX][32BIT]", {"xdg-open 'A'"}},
      {"[WINDOWS][32BIT]", {"A"}},
      {"[MACOSX][64BIT]", {"open -a safari 'A'"}},
      {"[MACOSX][LINUX][WINDOWS]", {"A", "xdg-open 'A'", "open -a safari 'A'"}},
      {"[linux][LINUX", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(notation::viewer_commands(c.tag, "A"), c.commands) << c.tag;
}

}  // namespace
