// Long runs and threads: a thousand games through the scripted host, the
// type-ahead buffer with the window thread and the program thread both at it,
// and the game on a program thread of its own ended by the close button.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game_support.h"
#include "notation/viewer.h"
#include "screen/keys.h"
#include "screen/random.h"

namespace reliability_test {
namespace {

using game_test::run_main_module;
using headless::kEnter;
using headless::kEsc;
using headless::kSpace;
using headless::ScriptedLayer;
using namespace std::chrono_literals;

// The number of pieces a placement text lists, or -1 when it is not eight
// ranks of eight squares with one king of each side (none on an empty board).
int pieces_in(const std::string& placement) {
  int pieces = 0, squares = 0, ranks = 1, white_kings = 0, black_kings = 0;
  for (char c : placement) {
    if (c == '/') {
      if (squares != 8) return -1;
      squares = 0;
      ++ranks;
    } else if (c >= '1' && c <= '8') {
      squares += c - '0';
    } else if (std::string("KQBNRPkqbnrp").find(c) != std::string::npos) {
      ++squares;
      ++pieces;
      white_kings += c == 'K';
      black_kings += c == 'k';
    } else {
      return -1;
    }
  }
  bool kings_right = pieces == 0 ? white_kings + black_kings == 0 : white_kings == 1 && black_kings == 1;
  return ranks == 8 && squares == 8 && kings_right ? pieces : -1;
}

// A thousand games: each picks an adapter, deals the four stages with SPACE,
// makes notation requests in some of the five key loops (the two keys the
// notation screen waits for drawn from every kind, Esc and SPACE included),
// ignores stray keys, and goes back to the menu with Esc. Some games are typed
// slowly, some in bursts that fill the type-ahead buffer. The last Esc ends
// the program from the menu.
TEST(ThousandGames, EveryGameRunsToItsEscAndEveryRequestListsThatGamesPieces) {
  const int kGames = 1000;
  const std::vector<std::string> any_key = {"a", "Z", "0", "9", kSpace, kEnter, kEsc, "\t", std::string(1, '\0'),
                                            screen::scan_key(72), screen::scan_key(59), screen::scan_key(83)};
  const std::vector<std::string> stray = {"8", "1", "q", screen::scan_key(80), screen::scan_key(68), "\b"};
  std::mt19937 pick(2024);
  ScriptedLayer s;
  game::reset_state();
  screen::Random generator;  // a fixed generator keeps the run the same every time
  s.layer.use_random_source([&] { return generator.next(); });

  std::vector<int> expected_pieces;  // for every request, in order
  std::size_t keys_typed = 0;
  for (int g = 0; g < kGames; ++g) {
    std::vector<std::string> keys = {std::string(1, char('1' + g % 7))};
    for (int stage = 0; stage <= 4; ++stage) {  // the opening key loop, then the loop after each stage
      if (pick() % 3 == 0) {
        keys.insert(keys.end(), {kEnter, any_key[pick() % any_key.size()], any_key[pick() % any_key.size()]});
        expected_pieces.push_back(2 * stage);
      }
      if (pick() % 4 == 0) keys.push_back(stray[pick() % stray.size()]);
      if (stage < 4 || pick() % 2) keys.push_back(kSpace);  // after stage 4 SPACE is ignored
    }
    keys.push_back(kEsc);
    keys_typed += keys.size();
    if (pick() % 2) {
      for (auto& k : keys) s.host.batches.push_back({k});
    } else {  // bursts of up to a full buffer, each typed when the buffer is empty
      for (std::size_t at = 0; at < keys.size();) {
        std::size_t n = std::min<std::size_t>(1 + pick() % screen::KeyBuffer::kCapacity, keys.size() - at);
        s.host.batches.emplace_back(keys.begin() + long(at), keys.begin() + long(at + n));
        at += n;
      }
    }
  }
  s.host.type({kEsc});

  ASSERT_EQ(run_main_module(), 0);
  EXPECT_TRUE(s.host.batches.empty()) << "the program ended before its last key";
  EXPECT_TRUE(s.host.questions.empty());
  EXPECT_GT(keys_typed, std::size_t(10 * kGames));
  s.page([](const screen::Page& p) {
    EXPECT_FALSE(p.graphics());
    EXPECT_EQ(p.columns(), 40);
    EXPECT_EQ(p.char_at(2, 6), 0xC9);  // the menu of a later game
  });

  ASSERT_EQ(s.host.clipboard.size(), expected_pieces.size());
  ASSERT_EQ(s.host.shell.size(), expected_pieces.size());
  for (std::size_t i = 0; i < expected_pieces.size(); ++i) {
    const std::string& placement = s.host.clipboard[i];
    ASSERT_EQ(pieces_in(placement), expected_pieces[i]) << "request " << i << ": " << placement;
    ASSERT_EQ(s.host.shell[i], "xdg-open '" + notation::viewer_address(placement) + "'") << "request " << i;
  }
}

// --- the type-ahead buffer across threads --------------------------------------

// The window thread types keys as fast as it can, retrying those the full
// buffer refuses; the program thread polls and waits as the desktop host's key
// poll does. Every key arrives once, in order.
TEST(KeyBufferAcrossThreads, EveryKeyTypedArrivesOnceAndInOrder) {
  const int kKeys = 20000;
  screen::KeyBuffer keys;
  std::atomic<int> refused{0};
  std::thread typist([&] {
    for (int i = 0; i < kKeys; ++i)
      while (!keys.push(std::to_string(i))) {
        ++refused;
        std::this_thread::yield();
      }
  });
  int next = 0;
  while (next < kKeys) {
    std::string key = keys.pop();
    if (key.empty()) {
      keys.wait(10ms);
      continue;
    }
    ASSERT_EQ(key, std::to_string(next)) << "after " << refused << " refusals";
    ++next;
    ASSERT_LE(keys.size(), screen::KeyBuffer::kCapacity);
  }
  typist.join();
  EXPECT_EQ(keys.pop(), "");
}

// A waiting poll wakes when a key comes, and when the window is closed with no
// key waiting: neither waits for its time limit. The limit here is a day, which
// a woken wait never reaches: a wait that nothing ends holds the test until
// CTest's timeout stops it. The window thread's pause gives the wait time to
// begin, so that the key or the close ends a wait already blocked.
TEST(KeyBufferAcrossThreads, AKeyOrTheCloseButtonEndsAWaitAtOnce) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "key");
    screen::KeyBuffer keys;
    std::thread window([&] {
      std::this_thread::sleep_for(20ms);
      if (close)
        keys.close();
      else
        keys.push("x");
    });
    keys.wait(std::chrono::hours(24));
    window.join();
    EXPECT_EQ(keys.pop(), close ? "" : "x");
  }
}

// The desktop host's hand-over in miniature: the key poll waits on the buffer,
// the close button sets a flag and wakes that wait; shell commands and the
// waits the key poll enters are counted.
class ThreadedHost : public headless::ScriptedHost {
 public:
  std::atomic<bool> closed_by_window{false};
  std::atomic<int> shell_commands{0};
  std::atomic<int> key_waits{0};
  bool close_requested() override { return closed_by_window; }
  void await_key(screen::KeyBuffer& keys, std::chrono::milliseconds limit) override {
    ++key_waits;
    keys.wait(limit);
  }
  void run_shell(const std::string&) override { ++shell_commands; }
  void set_clipboard(const std::string&) override {}
};

// The game on a program thread of its own while this thread plays the window:
// it types keys, copies the page out as the presentation does, and finally
// presses the close button while a notation request waits for its second key.
// The program ends with status 0, and nothing of the request runs after the
// close. Each step waits for its event, with no limit of its own: a program
// that never ends holds the test until CTest's timeout stops it.
TEST(GameOnItsOwnThread, PlaysFromKeysOfTheWindowThreadAndEndsAtTheCloseButton) {
  ThreadedHost host;
  screen::Layer layer{host};
  screen::install_layer(&layer);
  game::reset_state();
  std::atomic<int> status{-2};
  std::thread program([&] { status = run_main_module(); });
  auto running = [&] { return status == -2; };

  // One turn of the window thread: the page copied out, as a presentation tick does.
  std::vector<std::uint8_t> picture;
  auto turn = [&] {
    layer.read_page([&](const screen::Page& p) { p.picture(picture); });
    std::this_thread::sleep_for(5ms);
  };
  auto type = [&](std::vector<std::string> keys) {
    for (auto& k : keys)
      while (!layer.keys().push(k) && running()) turn();
  };
  // Turns until `done`, or until the program has ended.
  auto until = [&](auto done) {
    while (!done() && running()) turn();
  };
  for (int game = 0; game < 5; ++game)
    type({std::string(1, char('1' + game)), kSpace, kSpace, kSpace, kSpace, kEnter, "a", "b", kEsc});
  type({"6", kSpace, kEnter, "a"});  // "a" ends the first key wait of the sixth request
  until([&] { return host.shell_commands == 5 && layer.keys().size() == 0; });
  // "a" has been taken; a key wait entered after this point is the second one.
  const int waits_before = host.key_waits;
  until([&] { return host.key_waits > waits_before; });
  const bool ended_before_close = !running();
  host.closed_by_window = true;
  layer.keys().close();
  while (running()) turn();
  program.join();
  screen::install_layer(nullptr);
  EXPECT_FALSE(ended_before_close) << "the program ended before the close, with status " << status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.shell_commands, 5);
  EXPECT_TRUE(host.questions.empty());
}

}  // namespace
}  // namespace reliability_test
