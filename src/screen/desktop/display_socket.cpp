#include "screen/desktop/display_socket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace screen::desktop {
namespace {

bool connects(int domain, const sockaddr* address, socklen_t length) {
  int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool done = connect(fd, address, length) == 0;
  close(fd);
  return done;
}

// A local server listens on an abstract socket, a socket file, or both.
bool local_socket_answers(const std::string& path, bool abstract_too) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() + 1 >= sizeof address.sun_path) return false;
  if (abstract_too) {
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (connects(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length)) return true;
    std::memset(address.sun_path, 0, sizeof address.sun_path);
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return connects(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

bool tcp_socket_answers(const char* host, int display) {
  addrinfo wanted{}, *found = nullptr;
  wanted.ai_socktype = SOCK_STREAM;
  std::string port = std::to_string(6000 + display);
  if (getaddrinfo(host, port.c_str(), &wanted, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* each = found; each && !answered; each = each->ai_next)
    answered = connects(each->ai_family, each->ai_addr, each->ai_addrlen);
  freeaddrinfo(found);
  return answered;
}

}  // namespace

bool display_socket_answers(const char* name) {
  char* host = nullptr;
  int display = 0;
  if (!xcb_parse_display(name, &host, &display, nullptr)) return false;
  bool answered;
  if (!*host || std::strcmp(host, "unix") == 0)
    answered = local_socket_answers("/tmp/.X11-unix/X" + std::to_string(display), true);
  else if (host[0] == '/')
    answered = local_socket_answers(host, false);  // a socket named by its path
  else
    answered = tcp_socket_answers(host, display);
  std::free(host);
  return answered;
}

}  // namespace screen::desktop
