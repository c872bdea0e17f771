// Video's start: on a display, or on a driver named, and why there is no
// display where none was found.
#include <SDL.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/escape.h"
#include "platform/sdl_internal.h"

namespace plat {

namespace {

// Why no window can be shown, when video found no display to start on.
std::string gNoDisplay;

// How long a display that does not answer is waited on, at its name's
// lookup and at each connection.
constexpr int kDisplayWaitMs = 2000;

// The addresses of a host's name and a port, looked up on a thread of its
// own and waited on kDisplayWaitMs at most: a resolver that does not answer
// in that time (one that answers never, or after its own timeouts of many
// seconds), or no thread to ask it on, is no address. Null where none was
// found; else freeaddrinfo's to free.
addrinfo* LookUpWithin(const std::string& host, const std::string& port, const addrinfo& hints) {
  struct Lookup {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    addrinfo* found = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, port, hints] {
      addrinfo* found = nullptr;
      if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
      std::lock_guard<std::mutex> held(lookup->lock);
      if (lookup->abandoned) {
        if (found != nullptr) freeaddrinfo(found);
        return;
      }
      lookup->found = found;
      lookup->done = true;
      lookup->answered.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  std::unique_lock<std::mutex> held(lookup->lock);
  if (!lookup->answered.wait_for(held, std::chrono::milliseconds(kDisplayWaitMs), [&] { return lookup->done; })) {
    lookup->abandoned = true;  // the thread frees what it finds, if ever
    return nullptr;
  }
  return lookup->found;
}

// Whether something listens where an X display's name points (a server
// that then refused the client, for want of its cookie, say), as against
// nothing there at all. Names take the forms [unix/]:N[.S], /path:N[.S]
// (a socket's path) and [tcp/]host:N[.S] (port 6000 + N), where the host
// may be an IPv6 address in brackets, read as Xlib reads them.
bool XServerListens(const std::string& name) {
  std::string where = name;
  std::string protocol;
  if (const size_t slash = where.find('/'); slash != std::string::npos && slash != 0) {
    protocol = where.substr(0, slash);
    where = where.substr(slash + 1);
  }
  const size_t colon = where.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = where.substr(0, colon);
  // A host's name of other characters would only be sent to be looked up.
  if (host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_:[]/") !=
      std::string::npos) {
    return false;
  }
  const char* digits = where.c_str() + colon + 1;
  char* end = nullptr;
  const long number = std::strtol(digits, &end, 10);
  if (end == digits || number < 0 || number > 59535) return false;
  auto reaches = [](int fd, const sockaddr* address, socklen_t length) {
    // A stalled host is not waited on for long.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool reached = connect(fd, address, length) == 0;
    if (!reached && errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      reached =
          poll(&wait, 1, kDisplayWaitMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
    return reached;
  };
  if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix" || host[0] == '/'))) {
    const std::string path = host.empty() || host == "unix" ? "/tmp/.X11-unix/X" + std::to_string(number) : host;
    for (const bool abstract : {true, false}) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const size_t offset = abstract ? 1 : 0;
      if (path.size() + offset >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path + offset, path.data(), path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
      if (reaches(fd, reinterpret_cast<const sockaddr*>(&address), length)) return true;
    }
    return false;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  std::string lookedUp = host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    lookedUp = host.substr(1, host.size() - 2);
    hints.ai_family = AF_INET6;
    hints.ai_flags = AI_NUMERICHOST;
  }
  addrinfo* found = LookUpWithin(lookedUp, std::to_string(6000 + number), hints);
  if (found == nullptr) return false;
  bool listens = false;
  for (addrinfo* a = found; a != nullptr && !listens; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0) listens = reaches(fd, a->ai_addr, a->ai_addrlen);
  }
  freeaddrinfo(found);
  return listens;
}

}  // namespace

bool VideoIsHeadless() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    return true;
  }
  return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

const std::string& WhyNoDisplay() { return gNoDisplay; }

bool StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  ChooseRasteriserThreads();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Where no display answers, SDL goes on to a driver that shows nothing,
  // unless one was named: the game would play on unseen, and never end.
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // or SDL_VIDEODRIVER
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((named == nullptr || named[0] == '\0') && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
       std::strcmp(driver, "evdev") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool xNamed = x != nullptr && x[0] != '\0';
    const bool waylandNamed = !xNamed && wayland != nullptr && wayland[0] != '\0';
    // SDL says nothing of the display it could not open as it goes on to
    // the next driver: its own reason comes from the display's driver asked
    // for by name, which may also find a server that has come up since.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, waylandNamed ? "wayland" : "x11", SDL_HINT_OVERRIDE);
    SDL_ClearError();
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string sdlReason = started ? "" : SDL_GetError();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
      if (xNamed) {
        gNoDisplay =
            "the display " + EscapeControls(x) + (XServerListens(x) ? " refuses the connection" : " does not answer");
      } else if (waylandNamed) {
        gNoDisplay = "the display " + EscapeControls(wayland) + " does not answer";
      } else {
        gNoDisplay = "DISPLAY is not set";
      }
      if (!sdlReason.empty()) gNoDisplay += ": " + EscapeControls(sdlReason);
      SDL_SetError("no display to show the game on (%s)", gNoDisplay.c_str());
      return false;
    }
  }
  gNoDisplay.clear();
  // Video, and the GL library with it, stay up once started, so that a
  // later window in the same process finds the same driver.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

}  // namespace plat
