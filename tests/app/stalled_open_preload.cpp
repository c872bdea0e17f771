// Preloaded into the game's program by the tests of its end: opening a
// file named KORVAN_STALLED_OPEN (in whatever folder) never returns, as on a file
// system that has stopped answering (a network folder whose server went
// away), where the kernel holds the thread and no signal handler of its
// runs; only the process's end (SIGKILL, or an exit from another thread)
// ends the wait. KORVAN_STALLED_OPEN_FILE names a file made as the wait
// begins.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool Stalls(const char* path) {
  const char* tail = std::getenv("KORVAN_STALLED_OPEN");
  if (tail == nullptr || tail[0] == '\0' || path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, tail) == 0;
}

void StallIf(const char* path) {
  if (!Stalls(path)) return;
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  if (const char* mark = std::getenv("KORVAN_STALLED_OPEN_FILE")) {
    using Open = int (*)(const char*, int, ...);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    if (open != nullptr) {
      const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) close(fd);
    }
  }
  for (;;) pause();
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

#define KORVAN_STALLED_OPEN_AT(name)                                                                         \
  extern "C" __attribute__((visibility("default"))) int name(int folder, const char* path, int flags, ...) { \
    va_list arguments;                                                                                       \
    va_start(arguments, flags);                                                                              \
    const mode_t mode = ModeOf(flags, arguments);                                                            \
    va_end(arguments);                                                                                       \
    StallIf(path);                                                                                           \
    using Next = int (*)(int, const char*, int, ...);                                                        \
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, #name));                                \
    return next(folder, path, flags, mode);                                                                  \
  }

#define KORVAN_STALLED_OPEN_PATH(name)                                                           \
  extern "C" __attribute__((visibility("default"))) int name(const char* path, int flags, ...) { \
    va_list arguments;                                                                           \
    va_start(arguments, flags);                                                                  \
    const mode_t mode = ModeOf(flags, arguments);                                                \
    va_end(arguments);                                                                           \
    StallIf(path);                                                                               \
    using Next = int (*)(const char*, int, ...);                                                 \
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, #name));                    \
    return next(path, flags, mode);                                                              \
  }

KORVAN_STALLED_OPEN_AT(openat)
KORVAN_STALLED_OPEN_AT(openat64)
KORVAN_STALLED_OPEN_PATH(open)
KORVAN_STALLED_OPEN_PATH(open64)
