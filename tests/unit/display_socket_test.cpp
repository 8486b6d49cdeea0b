// Why a display could not be opened, told from TCP listeners on the loopback
// that stand in for X servers: one that answers every connection's set-up with
// a refusal, one whose queue is full (it drops the connection's packets, so a
// connect hangs), and a port where nothing listens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen/desktop/display_socket.h"

namespace {

using screen::desktop::DisplayFault;
using screen::desktop::why_display_failed;

// A TCP socket on a free loopback port, listening with a queue of `backlog`
// connections or, with none, only bound (the port then turns connections
// away); closed at the end of the test. Nothing accepts: every connection
// taken stays in the queue.
struct Port {
  int fd = -1;
  int number = 0;

  Port(int family, int backlog) {
    fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_storage address{};
    socklen_t length;
    if (family == AF_INET6) {
      auto* six = reinterpret_cast<sockaddr_in6*>(&address);
      six->sin6_family = AF_INET6;
      six->sin6_addr = in6addr_loopback;
      length = sizeof *six;
    } else {
      auto* four = reinterpret_cast<sockaddr_in*>(&address);
      four->sin_family = AF_INET;
      four->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *four;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || (backlog > 0 && listen(fd, backlog - 1) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close(fd);
      fd = -1;
      return;
    }
    number = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  ~Port() {
    if (fd >= 0) close(fd);
  }
  // The X display whose TCP port this is (ephemeral ports lie above 6000).
  int display() const { return number - 6000; }
};

// An X server that refuses every client: it reads each connection's set-up
// request and answers "Failed", with a reason, in the client's byte order
// (this machine's: only little-endian clients are answered right).
class RefusingServer {
 public:
  explicit RefusingServer(const Port& port) : port_(port), thread_([this] { serve(); }) {}
  ~RefusingServer() {
    shutdown(port_.fd, SHUT_RDWR);  // accept() returns: the thread ends
    thread_.join();
  }

 private:
  void serve() {
    for (int client; (client = accept(port_.fd, nullptr, nullptr)) >= 0; close(client)) {
      std::uint8_t request[12];
      if (recv(client, request, sizeof request, MSG_WAITALL) != sizeof request) continue;
      // Failed, a reason of 4 bytes, protocol 11.0, then 1 unit of 4 bytes: the reason.
      const std::uint8_t failed[] = {0, 4, 11, 0, 0, 0, 1, 0, 'n', 'o', 'p', 'e'};
      (void)!send(client, failed, sizeof failed, MSG_NOSIGNAL);
    }
  }

  const Port& port_;
  std::thread thread_;
};

// The one connection that a queue of one holds: the queue is full from then
// on, and the system drops the next connections' first packets instead of
// refusing them.
int fill_queue(const Port& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<unsigned short>(port.number));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

const char* kind_name(DisplayFault::Kind kind) {
  switch (kind) {
    case DisplayFault::unreachable: return "unreachable";
    case DisplayFault::refused: return "refused";
    case DisplayFault::no_screen: return "no screen";
  }
  return "?";
}

TEST(DisplayFault, EachFormOfTcpNameIsToldByWhatAnswersAtItsPort) {
  Port room(AF_INET, 16), full(AF_INET, 1), closed(AF_INET, 0), room_six(AF_INET6, 16);
  ASSERT_GE(room.fd, 0);
  RefusingServer refusing(room);
  ASSERT_GE(full.fd, 0);
  ASSERT_GE(closed.fd, 0);
  int filler = fill_queue(full);
  ASSERT_GE(filler, 0);

  struct Case {
    std::string name;
    DisplayFault::Kind kind;
    int screen;
  };
  std::vector<Case> cases = {
      {"127.0.0.1:" + std::to_string(room.display()), DisplayFault::refused, 0},
      {"tcp/127.0.0.1:" + std::to_string(room.display()) + ".0", DisplayFault::refused, 0},
      // A host that never answers: the attempt gives up at its bound.
      {"127.0.0.1:" + std::to_string(full.display()), DisplayFault::unreachable, 0},
      {"127.0.0.1:" + std::to_string(closed.display()) + ".2", DisplayFault::unreachable, 2},
      // A protocol libxcb has no socket for, and names its parser refuses.
      {"decnet/127.0.0.1:" + std::to_string(room.display()), DisplayFault::unreachable, 0},
      {"127.0.0.1", DisplayFault::unreachable, 0},
      {"127.0.0.1:1.x", DisplayFault::unreachable, 0},
  };
  std::optional<RefusingServer> refusing_six;
  if (room_six.fd >= 0) {
    refusing_six.emplace(room_six);
    cases.push_back({"[::1]:" + std::to_string(room_six.display()), DisplayFault::refused, 0});
  } else {
    std::printf("no IPv6 loopback here: the bracketed address is not tried\n");
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayFault fault = why_display_failed(c.name.c_str());
    EXPECT_STREQ(kind_name(fault.kind), kind_name(c.kind));
    EXPECT_EQ(fault.screen, c.screen);
  }
  close(filler);
}

}  // namespace
