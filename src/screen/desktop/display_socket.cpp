#include "screen/desktop/display_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace screen::desktop {
namespace {

using std::chrono::milliseconds;

// What one address of the display did with a connection: took it, turned it
// away (nothing listens there), or gave no answer within the bound.
enum class Attempt { taken, turned_away, no_answer };

// A non-blocking connect, waited for at most `bound`: a host that drops the
// connection's packets costs the bound, not the system's minutes of retries.
Attempt attempt(int family, const sockaddr* address, socklen_t length, milliseconds bound) {
  int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Attempt::turned_away;
  Attempt outcome = Attempt::turned_away;
  if (connect(fd, address, length) == 0) {
    outcome = Attempt::taken;
  } else if (errno == EINPROGRESS) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    pollfd wait{fd, POLLOUT, 0};
    int ready;
    do {
      auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      ready = poll(&wait, 1, left.count() > 0 ? int(left.count()) : 0);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    if (ready == 0)
      outcome = Attempt::no_answer;
    else if (ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
      outcome = Attempt::taken;
  }
  close(fd);
  return outcome;
}

// Whether some address took the connection, and whether one was waited for
// to the bound first (a second connection in libxcb would then wait there
// again, for as long as Xlib did).
struct Reach {
  bool taken = false;
  bool waited = false;

  void add(Attempt outcome) {
    taken = taken || outcome == Attempt::taken;
    waited = waited || outcome == Attempt::no_answer;
  }
};

// The addresses are libxcb's: its port is 6000 + display as a 16-bit number,
// an empty host is "localhost", and brackets hold an IPv6 address.
void reach_by_tcp(std::string host, int display, milliseconds bound, Reach& reach) {
  addrinfo wanted{}, *found = nullptr;
  wanted.ai_socktype = SOCK_STREAM;
  wanted.ai_flags = AI_NUMERICSERV;
  if (host.empty()) host = "localhost";
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    wanted.ai_flags |= AI_NUMERICHOST;
    wanted.ai_family = AF_INET6;
  }
  std::string port = std::to_string(static_cast<unsigned short>(6000 + display));
  if (getaddrinfo(host.c_str(), port.c_str(), &wanted, &found) != 0) return;
  for (addrinfo* each = found; each && !reach.taken; each = each->ai_next)
    reach.add(attempt(each->ai_family, each->ai_addr, each->ai_addrlen, bound));
  freeaddrinfo(found);
}

// A local server listens on the abstract socket, the socket file, or both.
void reach_locally(int display, milliseconds bound, Reach& reach) {
  std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, path.data(), path.size());
  auto abstract_length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  reach.add(attempt(AF_UNIX, reinterpret_cast<sockaddr*>(&address), abstract_length, bound));
  if (reach.taken) return;
  std::memset(address.sun_path, 0, sizeof address.sun_path);
  std::memcpy(address.sun_path, path.data(), path.size());
  reach.add(attempt(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address, bound));
}

// The sockets that libxcb would try for the name, in its order. Its parser
// hands out no protocol ("tcp/host:0"): that is what comes before the last
// slash. A local display with no protocol named falls back to TCP.
Reach reach(const char* name, const std::string& host, int display, milliseconds bound) {
  Reach reach;
  const char* slash = std::strrchr(name, '/');
  std::optional<std::string> protocol;
  if (slash) protocol.emplace(name, slash);
  bool local_protocol = protocol == "unix";
  if (!local_protocol && !host.empty() && host != "unix") {
    if (!protocol || protocol == "tcp" || protocol == "inet" || protocol == "inet6")
      reach_by_tcp(host, display, bound, reach);
    return reach;
  }
  if (protocol && !local_protocol) return reach;
  reach_locally(display, bound, reach);
  if (!reach.taken && !protocol && host.empty()) reach_by_tcp(host, display, bound, reach);
  return reach;
}

// Whether libxcb, connecting again, finds that the server has no such screen.
// Its connection writes a server's refusal reason straight to descriptor 2,
// and Xlib's has already written it there once: descriptor 2 is /dev/null
// meanwhile. No window is open yet, so the program thread still waits for
// one and writes nothing there: no other line is lost.
bool has_no_such_screen(const char* name) {
  int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return false;
  int kept = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (nowhere != 2) {
    dup2(nowhere, 2);
    close(nowhere);
  }
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(name, &screen);
  bool missing = xcb_connection_has_error(connection) == XCB_CONN_CLOSED_INVALID_SCREEN;
  xcb_disconnect(connection);
  if (kept >= 0) {
    dup2(kept, 2);
    close(kept);
  } else {
    close(2);
  }
  return missing;
}

}  // namespace

DisplayFault why_display_failed(const char* name, milliseconds bound) {
  char* parsed_host = nullptr;
  int display = 0, screen = 0;
  if (!xcb_parse_display(name, &parsed_host, &display, &screen)) return {DisplayFault::unreachable, 0};
  std::string host = parsed_host;
  std::free(parsed_host);
  Reach found = reach(name, host, display, bound);
  if (!found.taken) return {DisplayFault::unreachable, screen};
  // Every server has a screen 0; any other may be missing, which only the
  // server's own answer tells. libxcb's connection is asked only when it
  // reaches the server without a wait of its own.
  if (screen > 0 && !found.waited && has_no_such_screen(name)) return {DisplayFault::no_screen, screen};
  return {DisplayFault::refused, screen};
}

}  // namespace screen::desktop
