#include "screen/desktop/x_errors.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "screen/desktop/report.h"

namespace screen::desktop {
namespace {

using namespace std::chrono_literals;

// A server that went away closes every connection at once; a connection whose
// end is not seen within this time after another one's is still open.
constexpr auto kCloseSpread = 100ms;

// A set of connections that the handlers, on whichever thread reads an
// error, look up.
class Connections {
 public:
  void add(Display* display) {
    std::lock_guard lock(mutex_);
    displays_.push_back(display);
  }
  void remove(Display* display) {
    std::lock_guard lock(mutex_);
    displays_.erase(std::remove(displays_.begin(), displays_.end(), display), displays_.end());
  }
  bool holds(Display* display) const {
    std::lock_guard lock(mutex_);
    return std::find(displays_.begin(), displays_.end(), display) != displays_.end();
  }
  std::vector<Display*> all() const {
    std::lock_guard lock(mutex_);
    return displays_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Display*> displays_;
};

Connections open_connections;      // for telling a force-close from a lost server
Connections quiet_about_windows;  // BadWindow expected of other clients' windows
std::atomic<XID> own_window{0};

// Whether the X server still holds `display`'s connection open. Waits only
// when the answer is yes.
bool still_connected(Display* display) {
  pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
  return poll(&connection, 1, int(std::chrono::milliseconds(kCloseSpread).count())) == 0;
}

// Set by the first connection whose loss is being handled.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

// A connection went: end at once instead of hanging or running exit() while
// other threads are still at work. If another of the program's connections is
// still open, the X server is there and another client ended this one (a
// window manager's force-close, xkill), which takes the window away as the
// close button does: status 0. Otherwise the X server went away: status 1.
// A server that went away is noticed by every connection, each on its own
// thread; the first to get here decides, and the others wait for the end it
// makes, so there is one line and one status.
int end_on_lost_connection(Display* lost) {
  if (ending.test_and_set())
    for (;;) pause();
  bool server_there = false;
  for (Display* other : open_connections.all())
    if (other != lost && still_connected(other)) server_there = true;
  if (!server_there) report("lost the connection to the X server");
  std::fflush(nullptr);
  _exit(server_there ? 0 : 1);
}

bool expected(Display* display, const XErrorEvent& error) {
  if ((error.error_code == BadWindow || error.error_code == BadDrawable) && error.resourceid == own_window.load())
    return true;
  return error.error_code == BadWindow && quiet_about_windows.holds(display);
}

// A failed request is worth a line, not the end of the program.
int report_x_error(Display* display, XErrorEvent* error) {
  if (expected(display, *error)) return 0;
  char text[160];
  XGetErrorText(display, error->error_code, text, sizeof text);
  report("X error: %s (request %d)", text, error->request_code);
  return 0;
}

}  // namespace

void handle_x_errors() {
  XSetIOErrorHandler(end_on_lost_connection);
  XSetErrorHandler(report_x_error);
}

void count_connection(Display* display) { open_connections.add(display); }
void forget_connection(Display* display) { open_connections.remove(display); }

void expect_vanishing_windows(Display* display) { quiet_about_windows.add(display); }
void forget_vanishing_windows(Display* display) { quiet_about_windows.remove(display); }

void expect_end_of_window(Window window) { own_window = window; }

}  // namespace screen::desktop
