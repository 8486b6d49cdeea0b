// The type-ahead buffer between the window thread, which types, and the program
// thread, which polls.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace screen {

class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Queues a key (one character, or NUL and a scan code); a key typed while
  // 15 are waiting is dropped. Returns whether it was queued.
  bool push(std::string key);
  // Takes the oldest waiting key, or returns "" when none waits.
  std::string pop();
  std::size_t size() const;
  // Blocks until a key waits, the buffer is closed or `limit` has passed.
  void wait(std::chrono::milliseconds limit);
  // Ends any wait() at once, and every later one (the window has closed).
  void close();

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> keys_;
  bool closed_ = false;
};

// Paces a program that polls for keys in a loop. An empty poll right after a
// key or a change of the page returns at once, so a loop that empties the
// buffer or draws between polls never pauses; each further empty poll waits
// longer than the last, up to kLongest, so a program that waits for the user
// wakes rarely. A key or the close button ends any wait at once, so the pace
// never delays a key. Used by the program thread only.
class KeyPace {
 public:
  static constexpr std::chrono::milliseconds kFirst{1}, kLongest{100};

  // How long an empty poll that sees page version `version` waits.
  std::chrono::milliseconds empty_poll(std::uint64_t version);
  // A poll returned a key: the next empty poll returns at once. Returns
  // whether the program was in a run of waits until then.
  bool key_taken();
  // The program calls another service. Returns whether it was in a run of
  // waits until then; the pace itself goes on (only drawing resets it).
  bool other_service_called();

 private:
  std::chrono::milliseconds next_{0};
  std::uint64_t version_ = 0;
  bool waiting_ = false;
};

// The two-character text of a key without a character: NUL, then the scan code.
inline std::string scan_key(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace screen
