// The type-ahead buffer between the window thread, which types, and the program
// thread, which polls.
#pragma once
#include <chrono>
#include <condition_variable>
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
  // Blocks until a key waits, wake() is called or `limit` has passed.
  void wait(std::chrono::milliseconds limit);
  // Ends any wait() at once (window close).
  void wake();

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> keys_;
  bool woken_ = false;
};

// The two-character text of a key without a character: NUL, then the scan code.
inline std::string scan_key(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace screen
