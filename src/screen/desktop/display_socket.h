// Why an X display could not be opened, looked at once Xlib has failed to open it.
#pragma once

#include <chrono>

namespace screen::desktop {

// Nothing answers at the display's socket (or its name means none); a server
// answered and refused the connection (no authorisation, no room for another
// client); or the server has no screen of the number the name asks for.
struct DisplayFault {
  enum Kind { unreachable, refused, no_screen } kind;
  int screen;  // the screen number in the name, 0 when it names none
};

// A display on another host gets this long to take a TCP connection. One that
// answered Xlib a moment ago answers again in far less; one that did not is
// given up on here instead of being waited for as long as Xlib waited.
constexpr std::chrono::milliseconds kAnswerBound{2000};

// For the X display `name` (as in DISPLAY) that Xlib could not open: the name
// is read by libxcb's own parser, a host is first tried with a TCP connection
// that gives up after `bound`, and then libxcb's own connection tells the
// cause by its error code and by whether the server gave a reason for its
// refusal (which Xlib has already written on stderr, and is kept off it now).
DisplayFault why_display_failed(const char* name, std::chrono::milliseconds bound = kAnswerBound);

}  // namespace screen::desktop
