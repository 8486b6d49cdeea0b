// Why an X display could not be opened: whether anything listens at its socket.
#pragma once

namespace screen::desktop {

// Whether the X display `name` (as in DISPLAY) takes a connection on its
// socket: a server that then refused the connection (no authorisation, no room
// for another client) was reached; a display without one was not.
bool display_socket_answers(const char* name);

}  // namespace screen::desktop
