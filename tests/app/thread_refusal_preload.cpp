// Preloaded into the game's program by the thread refusal test: from the
// Nth thread the process asks for on (KORVAN_REFUSE_THREADS_FROM=N), the
// system is made to refuse it, as it does where the user's processes are at
// their limit (EAGAIN). With KORVAN_REFUSE_THREADS_OF=NAME only the threads
// whose code is in a library whose file's name holds NAME are refused (the
// software rasteriser's, say), and KORVAN_THREADS_REFUSED_FILE names a file
// made at the first refusal. With KORVAN_THREAD_CALLS_FILE, the number of
// threads asked for so far is kept in that file.
//
// And by the display name test: from the Nth lookup of a host's name on
// (KORVAN_STALL_LOOKUPS_FROM=N), the resolver never answers, as one does
// that waits on a name server that is gone.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> gCalls{0};
std::atomic<int> gLookups{0};

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using LookUp = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                     const pthread_attr_t* attributes,
                                                                     void* (*run)(void*), void* argument) {
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const int call = gCalls.fetch_add(1) + 1;
  if (const char* path = std::getenv("KORVAN_THREAD_CALLS_FILE")) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char text[16];
      const int length = std::snprintf(text, sizeof text, "%-8d\n", call);
      (void)!pwrite(fd, text, static_cast<size_t>(length), 0);
      close(fd);
    }
  }
  const char* from = std::getenv("KORVAN_REFUSE_THREADS_FROM");
  bool refused = from != nullptr && call >= std::atoi(from);
  if (const char* of = std::getenv("KORVAN_REFUSE_THREADS_OF")) {
    Dl_info where{};
    refused = dladdr(reinterpret_cast<void*>(run), &where) != 0 && where.dli_fname != nullptr &&
              std::strstr(where.dli_fname, of) != nullptr;
  }
  if (refused) {
    if (const char* path = std::getenv("KORVAN_THREADS_REFUSED_FILE")) {
      const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) close(fd);
    }
    return EAGAIN;
  }
  if (next == nullptr) return ENOSYS;
  return next(thread, attributes, run, argument);
}

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* host, const char* service,
                                                                  const addrinfo* hints, addrinfo** found) {
  static const auto next = reinterpret_cast<LookUp>(dlsym(RTLD_NEXT, "getaddrinfo"));
  const int call = gLookups.fetch_add(1) + 1;
  const char* from = std::getenv("KORVAN_STALL_LOOKUPS_FROM");
  if (from != nullptr && call >= std::atoi(from)) {
    for (;;) pause();
  }
  if (next == nullptr) return EAI_SYSTEM;
  return next(host, service, hints, found);
}
