// A display that listens and shuts every client out, as a server does a
// client without its cookie: for the lines of a game that finds no display
// to show on.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace realwindow {

class RefusingDisplay {
 public:
  enum Where {
    kAbstractSocket,  // the abstract socket where Xlib looks first: ":N"
    kIpv6Loopback,    // port 6000 + N of the IPv6 loopback address: "[::1]:N"
  };

  // The first display number from `from` on that is free there.
  explicit RefusingDisplay(Where where = kAbstractSocket, int from = 2090) {
    for (int n = from; n < from + 100 && fd_ < 0; ++n) {
      const int fd = where == kAbstractSocket ? BindAbstract(n) : BindIpv6Loopback(n);
      if (fd < 0) continue;
      if (listen(fd, 8) != 0) {
        close(fd);
        continue;
      }
      fd_ = fd;
      number = n;
      // (Built with snprintf: GCC 12 takes a concatenation here at -O3 for
      // an overlapping copy.)
      char display[16];
      std::snprintf(display, sizeof display, where == kAbstractSocket ? ":%d" : "[::1]:%d", n);
      name = display;
    }
    if (fd_ >= 0) {
      doorman_ = std::thread([this] {
        for (;;) {
          const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
          if (client < 0) return;  // shut down
          close(client);
        }
      });
    }
  }
  ~RefusingDisplay() {
    if (fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    doorman_.join();
    close(fd_);
  }
  RefusingDisplay(const RefusingDisplay&) = delete;
  RefusingDisplay& operator=(const RefusingDisplay&) = delete;

  // A TCP socket bound at port 6000 + n of the IPv6 loopback address (and
  // not its IPv4 one): -1 where it cannot be.
  static int BindIpv6Loopback(int n) {
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<uint16_t>(6000 + n));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::string name;  // empty where none could be set up
  int number = -1;

 private:
  // The abstract socket of display n, where no server has its socket file.
  static int BindAbstract(int n) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    if (access(path.c_str(), F_OK) == 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  int fd_ = -1;
  std::thread doorman_;
};

}  // namespace realwindow
