/*
 * Implements the key queue that the window thread fills and closes and the program thread pops and
 * waits on, all under one mutex, and the pace of empty polls. The condition variable is notified
 * after the lock is released.
 */
#include "screen/keys.h"

#include <algorithm>
#include <utility>

namespace screen {

bool KeyBuffer::push(std::string key) {
  {
    std::lock_guard lock(mutex_);
    if (key.empty() || keys_.size() >= kCapacity) return false;
    keys_.push_back(std::move(key));
  }
  ready_.notify_all();
  return true;
}

std::string KeyBuffer::pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::size_t KeyBuffer::size() const {
  std::lock_guard lock(mutex_);
  return keys_.size();
}

void KeyBuffer::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, limit, [&] { return !keys_.empty() || closed_; });
}

void KeyBuffer::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

std::chrono::milliseconds KeyPace::empty_poll(std::uint64_t version) {
  if (version != version_) {  // something was drawn since the last poll
    version_ = version;
    next_ = {};
  }
  auto wait = next_;
  // Over a run of empty polls with no drawing the waits are 0, 1, 2, 4, 8, 16, 32, 64, 100, 100
  // ms; a new page version starts the run again from 0.
  next_ = wait == wait.zero() ? kFirst : std::min(2 * wait, kLongest);
  waiting_ = wait != wait.zero();
  return wait;
}

bool KeyPace::key_taken() {
  next_ = {};
  return std::exchange(waiting_, false);
}

bool KeyPace::other_service_called() { return std::exchange(waiting_, false); }

}  // namespace screen
