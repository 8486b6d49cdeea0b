#include "screen/desktop/x_errors.h"

#include "screen/desktop/desktop.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace screen::desktop {
namespace {

// The connections that expect vanishing windows: the clipboard's and the window
// watcher's; a lost connection also looks at them to tell a force-close from a
// lost server. A handler runs on whichever thread reads the error, so these are atomics.
std::atomic<Display*> quiet_displays[4];
std::atomic<XID> own_window{0};

// Whether the X server still holds `display`'s connection open. A server that
// went away closes every connection at once; waiting a moment covers the
// closes that are still on their way. Waits only when the answer is yes.
bool still_connected(Display* display) {
  pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
  return poll(&connection, 1, 100) == 0;
}

// A connection went: end at once instead of hanging or running exit() while
// other threads are still at work. If another of the program's connections is
// still open, the X server is there and another client ended this one (a
// window manager's force-close, xkill), which takes the window away as the
// close button does: status 0. Otherwise the X server went away: status 1.
int end_on_lost_connection(Display* lost) {
  bool server_there = false;
  for (auto& quiet : quiet_displays) {
    Display* other = quiet.load();
    if (other && other != lost && still_connected(other)) server_there = true;
  }
  if (!server_there) std::fprintf(stderr, "%s: lost the connection to the X server\n", program_name());
  std::fflush(nullptr);
  _exit(server_there ? 0 : 1);
}

bool expected(Display* display, const XErrorEvent& error) {
  if ((error.error_code == BadWindow || error.error_code == BadDrawable) && error.resourceid == own_window.load())
    return true;
  if (error.error_code != BadWindow) return false;
  for (auto& quiet : quiet_displays)
    if (quiet.load() == display) return true;
  return false;
}

// A failed request is worth a line, not the end of the program.
int report_x_error(Display* display, XErrorEvent* error) {
  if (expected(display, *error)) return 0;
  char text[160];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error: %s (request %d)\n", program_name(), text, error->request_code);
  return 0;
}

}  // namespace

void handle_x_errors() {
  XSetIOErrorHandler(end_on_lost_connection);
  XSetErrorHandler(report_x_error);
}

void expect_vanishing_windows(Display* display) {
  for (auto& quiet : quiet_displays) {
    Display* none = nullptr;
    if (quiet.compare_exchange_strong(none, display)) return;
  }
}

void expect_end_of_window(Window window) { own_window = window; }

void forget_vanishing_windows(Display* display) {
  for (auto& quiet : quiet_displays) {
    Display* expected_display = display;
    quiet.compare_exchange_strong(expected_display, nullptr);
  }
}

}  // namespace screen::desktop
