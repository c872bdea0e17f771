// How many threads Mesa's software rasteriser runs: no more than the
// system lets the game start, checked again once the rasteriser has made
// them, and the game's program started anew where it could not.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/escape.h"
#include "platform/process_start.h"
#include "platform/video_internal.h"

extern char** environ;

namespace plat {

namespace {

// The most raster threads asked for (half the cores, up to this).
constexpr int kRasteriserThreads = 4;
// Mesa runs no more raster threads than this, whatever it is asked.
constexpr int kMesaMostThreads = 32;
// The threads the game starts beside the rasteriser's, which are left room
// for: the one that takes requests to end, the sound device's and its sound
// server's, the sound loader's, the timers' and the CD reader's.
constexpr int kGameThreads = 6;

// Sleeps a millisecond at a time while `still` holds, `ms` milliseconds at
// most.
template <class Still>
void WaitWhile(int ms, Still still) {
  for (int waited = 0; waited < ms && still(); ++waited) {
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
}

// The threads of this process now; -1 when the system does not say.
int CountOwnThreads() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return -1;
  int threads = -1;
  char line[256];
  while (threads < 0 && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Threads: %d", &threads) != 1) threads = -1;
  }
  std::fclose(status);
  return threads;
}

void* WaitForRelease(void* hold) {
  std::lock_guard<std::mutex> released(*static_cast<std::mutex*>(hold));
  return nullptr;
}

// How many more threads can run in this process now, up to `most`: as many
// as start while none of them ends.
int CountThreadsThatCanStart(int most) {
  const int before = CountOwnThreads();
  std::mutex hold;
  std::vector<pthread_t> started;
  hold.lock();
  while (static_cast<int>(started.size()) < most) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, WaitForRelease, &hold) != 0) break;
    started.push_back(thread);
  }
  hold.unlock();
  for (pthread_t thread : started) pthread_join(thread, nullptr);
  // A thread joined still counts against the user's limit for a moment, until
  // it has left the process: the threads that start next must not meet it.
  WaitWhile(1000, [before] { return before > 0 && CountOwnThreads() > before; });
  return static_cast<int>(started.size());
}

// The cores this process may run on, as Mesa counts them: those of its
// affinity mask (taskset narrows it), else every core online.
int CountOwnCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0) return CPU_COUNT(&mask);
  return SDL_GetCPUCount();
}

// The raster threads LP_NUM_THREADS asks Mesa for, read as Mesa reads it:
// a number in C's notation, else Mesa's own choice of one a core.
int RasterThreadsAsked(const char* text, int cores) {
  char* end = nullptr;
  const long asked = std::strtol(text, &end, 0);
  if (end == text) return cores > 1 ? std::min(cores, kMesaMostThreads) : 0;
  // A number below 0 is a very large one to Mesa.
  return asked < 0 ? kMesaMostThreads : static_cast<int>(std::min<long>(asked, kMesaMostThreads));
}

// What LP_NUM_THREADS asks for, as the user wrote it: a count in decimal as
// it stands; anything else ("0x10", "010", "-1", "many") quoted, with what it
// comes to for Mesa.
std::string DescribeThreadsAsked(const char* text, int wanted) {
  const std::string written = text;
  const bool decimal = !written.empty() && written.find_first_not_of("0123456789") == std::string::npos &&
                       (written[0] != '0' || written.size() == 1);
  if (decimal) return written + (written == "1" ? " raster thread" : " raster threads");
  std::string said = "\"";
  said += EscapeControls(written);
  said += "\" (";
  said += std::to_string(wanted);
  said += wanted == 1 ? " raster thread to Mesa)" : " raster threads to Mesa)";
  return said;
}

// The raster threads of this process: Mesa names each "llvmpipe-N".
int CountRasterThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int found = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
    std::FILE* comm = std::fopen(path.c_str(), "re");
    if (comm == nullptr) continue;
    char name[32] = {};
    if (std::fgets(name, sizeof name, comm) != nullptr && std::strncmp(name, "llvmpipe-", 9) == 0) ++found;
    std::fclose(comm);
  }
  closedir(tasks);
  return found;
}

bool gStartAgainAllowed = false;
bool gRasteriserSeenWhole = false;
bool gGivenUpForEnd = false;

// The game's program again in this process, as it was started, with the
// rasteriser on the drawing thread, after the line that says why. Returns
// only where it could not be (errno says why), or where a request to end
// has come in (ECANCELED): the game then ends instead.
void StartAgainWithoutRasterThreads(const std::string& why) {
  std::vector<std::string> arguments;
  if (std::FILE* line = std::fopen("/proc/self/cmdline", "re")) {
    std::string argument;
    for (int c = std::fgetc(line); c != EOF; c = std::fgetc(line)) {
      if (c != 0) {
        argument += static_cast<char>(c);
        continue;
      }
      arguments.push_back(argument);
      argument.clear();
    }
    std::fclose(line);
  }
  if (arguments.empty()) arguments.emplace_back("korvandrake");
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) variables.emplace_back(*e);
  }
  variables.emplace_back("LP_NUM_THREADS=0");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  if (!HoldEndRequestsForExec()) {
    errno = ECANCELED;
    return;
  }
  const std::string program = OwnProgramPath();
  CloseOpenedDescriptorsAtExec();
  std::fprintf(stderr, "%s: the game starts again, drawing on its own thread\n", why.c_str());
  std::fflush(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  const int error = errno;
  ReleaseEndRequests();
  errno = error;
}

}  // namespace

// One raster thread per core, Mesa's default, spends more on waking and
// joining its threads than a 640x480 frame gives them to do; a few threads
// finish a frame's rasterising well within the frame. A GPU driver ignores it.
//
// Mesa makes every raster thread it is asked for, and a second one beside it
// for compute work, and waits for ever on a raster thread it could not make:
// where the system allows fewer threads (a limit on the user's processes), it
// is asked for no more than can run beside the game's own, or for none, when
// it rasterises on the thread that draws. A number the user set is lowered
// alike, in one line.
void ChooseRasteriserThreads() {
  const char* set = std::getenv("LP_NUM_THREADS");
  const int cores = CountOwnCores();
  const int wanted = set != nullptr ? RasterThreadsAsked(set, cores) : std::clamp(cores / 2, 1, kRasteriserThreads);
  if (wanted == 0) return;
  const int room = CountThreadsThatCanStart(2 * wanted + kGameThreads);
  const int threads = std::clamp((room - kGameThreads) / 2, 0, wanted);
  if (set == nullptr) {
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    return;
  }
  if (threads == wanted) return;
  const std::string made = threads == 0 ? "draws on the game's own thread"
                                        : "runs " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
  std::fprintf(stderr, "video: LP_NUM_THREADS asks for %s, more than can be made: the software rasteriser %s\n",
               DescribeThreadsAsked(set, wanted).c_str(), made.c_str());
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

void AllowStartingAgain() { gStartAgainAllowed = true; }

bool DeviceGivenUpForEnd() { return gGivenUpForEnd; }

// Mesa waits for ever, at its first drawing, on a raster thread it could not
// make: the threads counted before video started may be gone by the time
// it makes its own (taken by another program of the same user, or the limit
// lowered). Here, before anything is drawn, the threads it made are
// counted; they name themselves as they start, so they are given a moment.
bool RasteriserHasItsThreads(std::string* why) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (renderer == nullptr || std::strncmp(renderer, "llvmpipe", 8) != 0) return true;
  const char* set = std::getenv("LP_NUM_THREADS");
  const int asked = set != nullptr ? RasterThreadsAsked(set, CountOwnCores()) : 0;
  if (asked == 0) return true;
  int made = -1;
  WaitWhile(2000, [&] {
    made = CountRasterThreads();
    return made >= 0 && made < asked && !AskedToEnd();
  });
  // Asked to end meanwhile: the start-up ends here, with nothing to say.
  gGivenUpForEnd = AskedToEnd();
  if (gGivenUpForEnd) {
    why->clear();
    return false;
  }
  if (made < 0 || made >= asked) {
    gRasteriserSeenWhole = true;
    return true;
  }
  const std::string line = "video: the software rasteriser made " + std::to_string(made) + " of its " +
                           std::to_string(asked) + " raster threads, and no more can be made";
  // Before the game has drawn, nothing is lost by starting it again.
  if (gStartAgainAllowed && !gRasteriserSeenWhole) {
    StartAgainWithoutRasterThreads(line);
    if (errno == ECANCELED) {
      gGivenUpForEnd = true;
      why->clear();
      return false;
    }
    *why = line + ", and the game could not start again (" + EscapeControls(std::strerror(errno)) + ")";
    return false;
  }
  *why = line;
  return false;
}

}  // namespace plat
