#include "screen/desktop/desktop_host.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "screen/desktop/clipboard.h"
#include "screen/desktop/report.h"
#include "screen/desktop/error_dialog.h"
#include "screen/desktop/shell.h"
#include "screen/keys.h"
#include "screen/layer.h"

namespace screen::desktop {
namespace {

using namespace std::chrono_literals;

constexpr auto kWindowCheck = 100ms;

}  // namespace

DesktopHost::DesktopHost(std::chrono::milliseconds full_screen_limit)
    : full_screen_limit_(full_screen_limit), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
DesktopHost::~DesktopHost() { close(wake_fd_); }

// Looks every 100 ms, and is woken at once when the window opens.
void DesktopHost::wait_for_window() {
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, kWindowCheck, [&] { return window_exists_ || closed_; })) {
  }
}

void DesktopHost::set_title(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    title_ = title;
  }
  wake_window();
}

void DesktopHost::request_full_screen() {
  {
    std::lock_guard lock(mutex_);
    full_screen_request_ = true;
    ++full_screen_asked_;
  }
  wake_window();
}

void DesktopHost::set_clipboard(const std::string& text) {
  if (!clipboard_) clipboard_ = std::make_unique<Clipboard>();
  if (!clipboard_->set(text)) report("could not take the clipboard");
}

void DesktopHost::run_shell(const std::string& command) {
  bool was_full_screen = change_full_screen_and_wait(false);
  if (closed_) return;  // closed while leaving full screen: the program ends without starting the command
  run_through_shell(command);
  if (was_full_screen) change_full_screen_and_wait(true);
}

// What the window was is read back by the window thread when it takes the
// request, so a change the window manager made a moment ago counts. Asked
// even when the window already shows it: an Alt+Enter change still under way
// must not undo it. The wait ends when the change has settled: shown, or
// answered otherwise (the same size, a manager that did something else).
bool DesktopHost::change_full_screen_and_wait(bool on) {
  std::unique_lock lock(mutex_);
  full_screen_request_ = on;
  std::uint64_t ticket = ++full_screen_asked_;
  wake_window();
  auto limit = std::chrono::steady_clock::now() + full_screen_limit_;
  bool taken = changed_.wait_until(lock, limit, [&] { return closed_ || full_screen_taken_ >= ticket; });
  bool before = taken ? full_screen_at_taking_ : full_screen_;
  changed_.wait_until(lock, limit, [&] { return closed_ || full_screen_settled_ >= ticket; });
  return before;
}

bool DesktopHost::ask_continue(int code, const std::string& place, const std::string& message) {
  unsigned long parent;
  {
    std::lock_guard lock(mutex_);
    parent = x_window_;
  }
  show_drawn_page();
  dialog_open_ = true;
  bool yes = ask_in_dialog(parent, code, place, message, [this] { return closed_.load(); });
  dialog_open_ = false;
  if (closed_) end_program(0);  // the window went while the dialog was up
  return yes;
}

void DesktopHost::end_program(int status) {
  // No destructors, no atexit handlers, no freeglut teardown: the window thread
  // and the clipboard thread are still running, and nothing needs saving.
  std::fflush(nullptr);
  _exit(status);
}

bool DesktopHost::close_requested() { return closed_; }

void DesktopHost::await_key(KeyBuffer& keys, std::chrono::milliseconds limit) {
  show_drawn_page();
  if (limit == limit.zero()) return;
  // Set after the page was announced: the window shows it, then sleeps until X or a wake.
  waiting_for_key_ = true;
  keys.wait(limit);
}

void DesktopHost::key_wait_ended() {
  // The window may sleep without looking for a changed page: wake it so that it looks again.
  if (waiting_for_key_.exchange(false)) wake_window();
}

void DesktopHost::wake_window() {
  std::uint64_t one = 1;
  // Cannot fail short of a counter near 2^64; a full one is readable anyway.
  (void)!write(wake_fd_, &one, sizeof one);
}

void DesktopHost::show_drawn_page() {
  const Layer* layer = layer_.load();
  if (!layer || layer->version() == announced_version_) return;
  announced_version_ = layer->version();
  page_shown_ = true;
  wake_window();
}

void DesktopHost::take_wake() {
  std::uint64_t count;
  (void)!read(wake_fd_, &count, sizeof count);
}

void DesktopHost::window_opened(unsigned long x_window) {
  {
    std::lock_guard lock(mutex_);
    window_exists_ = true;
    x_window_ = x_window;
  }
  changed_.notify_all();
}

WindowRequests DesktopHost::take_requests() {
  std::lock_guard lock(mutex_);
  WindowRequests requests;
  requests.title.swap(title_);
  requests.full_screen.swap(full_screen_request_);
  requests.full_screen_ticket = full_screen_asked_;
  return requests;
}

void DesktopHost::full_screen_taken(std::uint64_t ticket, bool on) {
  {
    std::lock_guard lock(mutex_);
    full_screen_taken_ = ticket;
    full_screen_at_taking_ = full_screen_ = on;
  }
  changed_.notify_all();
}

void DesktopHost::full_screen_shown(bool on, bool settled) {
  {
    std::lock_guard lock(mutex_);
    bool now_settled = settled && full_screen_settled_ < full_screen_taken_;
    if (full_screen_ == on && !now_settled) return;
    full_screen_ = on;
    if (now_settled) full_screen_settled_ = full_screen_taken_;
  }
  changed_.notify_all();
}

void DesktopHost::window_closed(KeyBuffer& keys) {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  keys.close();
  changed_.notify_all();
}

}  // namespace screen::desktop
