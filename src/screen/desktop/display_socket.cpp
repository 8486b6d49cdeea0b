#include "screen/desktop/display_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace screen::desktop {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A non-blocking connect, waited for until `deadline`: a host that drops the
// connection's packets costs what is left of the bound, not the system's
// minutes of retries.
bool takes_connection(const addrinfo& address, Clock::time_point deadline) {
  int fd = socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = connect(fd, address.ai_addr, address.ai_addrlen) == 0;
  if (!taken && errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int ready;
    do {
      auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
      ready = poll(&wait, 1, left > 0 ? int(left) : 0);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    taken = ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(fd);
  return taken;
}

// Whether some address of `host` takes a TCP connection at the display's
// port within `bound`. Brackets hold an IPv6 address.
bool tcp_host_answers(std::string host, int display, milliseconds bound) {
  addrinfo wanted{}, *found = nullptr;
  wanted.ai_socktype = SOCK_STREAM;
  wanted.ai_flags = AI_NUMERICSERV;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (getaddrinfo(host.c_str(), std::to_string(6000 + display).c_str(), &wanted, &found) != 0) return false;
  auto deadline = Clock::now() + bound;
  bool answered = false;
  for (addrinfo* each = found; each && !answered; each = each->ai_next) answered = takes_connection(*each, deadline);
  freeaddrinfo(found);
  return answered;
}

// A name of a display on another host, reached over TCP; the others are
// local sockets, which answer or fail at once.
bool names_a_tcp_host(const char* name, const std::string& host) {
  return !host.empty() && host != "unix" && name[0] != '/' && std::strncmp(name, "unix/", 5) != 0;
}

// What libxcb's own connection to `name` ends in: its error code, and whether
// it wrote a server's refusal reason on descriptor 2. That goes into a pipe
// here: Xlib's connection a moment ago has already written it there once.
// No window is open yet: the program thread still waits for one and writes
// nothing meanwhile. Nothing, without descriptors to spare for the pipe.
struct Answer {
  int error = 0;
  bool refused_with_reason = false;
};
std::optional<Answer> connect_with_libxcb(const char* name) {
  int reasons[2];
  if (pipe2(reasons, O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
  int kept = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (kept < 0 || dup2(reasons[1], 2) < 0) {
    for (int fd : {reasons[0], reasons[1], kept})
      if (fd >= 0) close(fd);
    return std::nullopt;
  }
  Answer answer;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(name, &screen);
  answer.error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  dup2(kept, 2);
  close(kept);
  char reason[256];
  answer.refused_with_reason = read(reasons[0], reason, sizeof reason) > 0;
  close(reasons[0]);
  close(reasons[1]);
  return answer;
}

}  // namespace

DisplayFault why_display_failed(const char* name, milliseconds bound) {
  char* parsed_host = nullptr;
  int display = 0, screen = 0;
  if (!xcb_parse_display(name, &parsed_host, &display, &screen)) return {DisplayFault::unreachable, 0};
  std::string host = parsed_host;
  std::free(parsed_host);
  // libxcb's connection would wait at a silent host as long as Xlib's did.
  if (names_a_tcp_host(name, host) && !tcp_host_answers(host, display, bound))
    return {DisplayFault::unreachable, screen};
  std::optional<Answer> answer = connect_with_libxcb(name);
  if (!answer) return {DisplayFault::unreachable, screen};
  if (answer->error == XCB_CONN_CLOSED_INVALID_SCREEN) return {DisplayFault::no_screen, screen};
  // Taken this time: the server refused Xlib's connection a moment ago (it was full, say).
  if (answer->error == 0 || answer->refused_with_reason) return {DisplayFault::refused, screen};
  return {DisplayFault::unreachable, screen};
}

}  // namespace screen::desktop
