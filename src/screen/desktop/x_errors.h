// What the program does when the X server reports an error or goes away. The
// handlers are process-wide; each connection says what it is to them.
#pragma once
#include <X11/Xlib.h>

namespace screen::desktop {

// Installs the handlers: a lost server ends the process with status 1 and one
// line (a connection that another client ended while the server stays, with
// status 0, as a closed window); a failed request is reported with one line
// on stderr and the program goes on.
void handle_x_errors();

// One of the program's connections, open from now on: while one of them stays
// open when another is lost, the server is still there.
void count_connection(Display* display);
// Forgets `display` again, before it is closed.
void forget_connection(Display* display);

// Errors about windows that no longer exist are expected on `display` and
// pass in silence: other clients' windows that may go at any moment (a paste
// requestor that quit before its answer). Other errors are still reported.
void expect_vanishing_windows(Display* display);
// Forgets `display` again, before it is closed.
void forget_vanishing_windows(Display* display);

// The program's own window: it can only be invalid once another client has
// destroyed it, and the drawing under way at that moment then fails in silence
// (the program is about to end).
void expect_end_of_window(Window window);

}  // namespace screen::desktop
