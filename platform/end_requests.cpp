#include "platform/end_requests.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "platform/escape.h"
#include "platform/sdl_internal.h"

namespace plat {

namespace {

// The signals that ask the game to end.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A request to end (a signal, SDL's quit) that has come in and not been
// taken yet. Set from the signal handler, which may run on any thread: a
// lock-free atomic is safe there and across threads.
std::atomic<int> gEndRequest{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Whether a signal has asked the game to end at all, taken or not: from
// then on no box is shown.
std::atomic<int> gEndAsked{0};

// The thread about to start the program again (exec), while it is.
std::atomic<pid_t> gExecThread{0};
sigset_t gMaskBeforeExec;

// The signals the game takes as requests to end: those it was not started
// with ignored. Set once, before any request can come in.
sigset_t gTakenSignals;

// The signal of the deadline's timer.
int DeadlineSignal() { return SIGRTMIN + 2; }

// What the thread that takes requests waits for: the requests, and the
// deadline.
sigset_t WatchedSignals() {
  sigset_t watched = gTakenSignals;
  sigaddset(&watched, DeadlineSignal());
  return watched;
}

// The timer that ends the process kEndGraceSeconds after the first request,
// and the line it writes then; made ready before any request can come in.
timer_t gEndTimer{};
bool gEndTimerMade = false;
std::atomic<int> gEndTimerArmed{0};
char gEndLine[160];
size_t gEndLineLength = 0;

// SDL shows a box in a process of its own, forked from the thread that asks
// for it, and waits for that process to end, through any signal; where it
// cannot fork it shows the box in this process. The box's process would be
// a copy of the game with the game's handler and both lock files open, so
// while a box is on show the fork is watched: the forked process sets
// itself up as the box's alone (SetUpBoxProcess) and says its id through a
// page shared with the game, and a request to end that comes in meanwhile
// ends the box's process, so that the box returns and the game ends.
struct BoxShare {
  std::atomic<pid_t> process;  // the box's process once set up, else 0
  std::atomic<int> ended;      // a request to end has come in since the box was asked for
};
static_assert(std::atomic<pid_t>::is_always_lock_free);

BoxShare* gBoxShare = nullptr;  // null where no shared page could be made
// A box is on show, asked for by thread gBoxThread of process gBoxGame
// (both set before this is).
std::atomic<int> gBoxShown{0};
// The box's fork failed: SDL shows the box in this process. Until then a
// process of the box's is made, or about to be, and ends itself on a request.
std::atomic<int> gBoxForkRefused{0};
pid_t gBoxGame = 0;
pthread_t gBoxThread{};

void NoteEndRequest(int);

bool IsBoxThread() { return gBoxShown.load() != 0 && pthread_equal(pthread_self(), gBoxThread) != 0; }

// Async-signal-safe, from the handler.
void EndShownBox() {
  if (gBoxShown.load() == 0) return;
  // A process forked from the game a moment ago, before its set-up: it ends.
  if (getpid() != gBoxGame) _exit(1);
  if (gBoxShare != nullptr) {
    gBoxShare->ended.store(1);
    const pid_t box = gBoxShare->process.load();
    if (box > 0) {
      kill(box, SIGKILL);
      return;
    }
    // A process forked now, or forked and not yet set up, sees `ended` (set
    // before the process is looked for, as it says its id before it looks)
    // and goes, and SDL's wait returns.
    if (gBoxForkRefused.load() == 0) return;
  }
  // SDL shows the box here, where nothing can end its wait. The main thread
  // is in the box, so nothing of the game's is being written or saved (saves
  // are the main thread's), and the game's boxes say why its start-up
  // failed, after which it ends: it ends here as it would then, with 0.
  _exit(0);
}

// Before every fork of the box's thread while a box is on show. errno is 0
// from here to the parent's handler unless the fork fails.
void NoteBoxFork() {
  if (IsBoxThread()) errno = 0;
}

// In the game, after the fork, failed or not: async-signal-safe calls only.
void NoteBoxForked() {
  if (!IsBoxThread()) return;
  gBoxForkRefused.store(errno != 0 ? 1 : 0);
  // Asked to end before the fork: the box would be shown here now, to no
  // one who wants it.
  if (errno != 0 && gBoxShare != nullptr && gBoxShare->ended.load() != 0) _exit(0);
}

// In every process forked while a box is on show, before fork returns
// there: async-signal-safe calls only. A fork from another thread is not
// the box's.
void SetUpBoxProcess() {
  if (!IsBoxThread()) return;
  // A request to end ends the box's process as it ends any other.
  sigset_t ends;
  sigemptyset(&ends);
  for (const int number : kEndSignals) {
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) != 0 || action.sa_handler != NoteEndRequest) continue;
    action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigaddset(&ends, number);
  }
  sigprocmask(SIG_UNBLOCK, &ends, nullptr);
  // It goes with the game, however the game ends, even before this line.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gBoxGame) _exit(1);
  // The locks belong to the open files, which the fork shares: closed here,
  // they stay the game's alone (unlocking would take them from the game).
  CloseHeldLocks();
  if (gBoxShare != nullptr) {
    gBoxShare->process.store(getpid());
    if (gBoxShare->ended.load() != 0) _exit(1);
  }
  gBoxShown.store(0);  // a process this one forks is not a box's
}

// Made ready at the first box: false where the forks cannot be watched.
bool WatchBoxForks() {
  static const bool ready = [] {
    void* page = mmap(nullptr, sizeof(BoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) gBoxShare = new (page) BoxShare{};
    return pthread_atfork(NoteBoxFork, NoteBoxForked, SetUpBoxProcess) == 0;
  }();
  return ready;
}

// Writes the deadline's line where that needs no wait: standard error may be
// a pipe nobody reads, or a terminal stopped with Ctrl-S. A pipe, FIFO or
// terminal is opened anew as a file of its own, which may be made
// non-blocking without touching the one shared with whoever started the
// game; a socket is sent to without waiting; a file is written to. A
// reader gone (SIGPIPE) does not change how the game ends. Async-signal-safe.
void WriteEndLine() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  struct stat info {};
  if (fstat(STDERR_FILENO, &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    (void)!write(STDERR_FILENO, gEndLine, gEndLineLength);
  } else if (S_ISSOCK(info.st_mode)) {
    (void)!send(STDERR_FILENO, gEndLine, gEndLineLength, MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    const int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!write(fd, gEndLine, gEndLineLength);
    close(fd);
  }
}

// The grace after the first request is over and the process is still
// here: its main thread waits where no request reaches it. Ending the
// process closes every file it has open, the locks' too; the box's process,
// if any, was ended by the request, and would go with the game anyway.
void EndNow(int) {
  WriteEndLine();
  _exit(0);
}

void NoteEndRequest(int number) {
  const int saved = errno;
  gEndRequest.store(1);
  gEndAsked.store(1);
  // The program is about to start again in this process: the request is
  // left pending on the thread that starts it, where it is blocked, and
  // which the new program takes it from. (That thread looks at gEndAsked
  // once it has said it is the one, so one of the two sees the other.)
  if (const pid_t exec = gExecThread.load(); exec != 0) {
    if (exec != static_cast<pid_t>(syscall(SYS_gettid))) syscall(SYS_tgkill, getpid(), exec, number);
    errno = saved;
    return;
  }
  if (gEndTimerArmed.exchange(1) == 0 && gEndTimerMade) {
    itimerspec grace{};
    grace.it_value.tv_sec = kEndGraceSeconds;
    timer_settime(gEndTimer, 0, &grace, nullptr);
  }
  EndShownBox();
  errno = saved;
}

// The timer runs on a signal of its own, so that the alarm stays free for
// whatever else uses it.
void MakeEndTimer() {
  if (gEndTimerMade) return;
  gEndLineLength = static_cast<size_t>(
      std::snprintf(gEndLine, sizeof gEndLine,
                    "the game was asked to end %d s ago and has not ended: it ends now, leaving undone what it was "
                    "doing\n",
                    kEndGraceSeconds));
  struct sigaction action {};
  action.sa_handler = EndNow;
  sigemptyset(&action.sa_mask);
  if (sigaction(DeadlineSignal(), &action, nullptr) != 0) return;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = DeadlineSignal();
  gEndTimerMade = timer_create(CLOCK_MONOTONIC, &event, &gEndTimer) == 0;
}

// The thread that takes the requests to end and the deadline's signal. All
// the other threads, the main one among them, keep those blocked: the main
// thread may wait where no signal handler of its runs (on a file system
// that does not answer, a wait only SIGKILL ends), and the other threads'
// libraries block them anyway.
void* TakeEndRequests(void*) {
  const sigset_t watched = WatchedSignals();
  for (;;) {
    const int number = sigwaitinfo(&watched, nullptr);
    if (number == DeadlineSignal()) EndNow(number);
    if (number > 0) NoteEndRequest(number);
  }
}

}  // namespace

bool HoldEndRequestsForExec() {
  const auto thread = static_cast<pid_t>(syscall(SYS_gettid));
  gExecThread.store(thread);
  pthread_sigmask(SIG_BLOCK, &gTakenSignals, &gMaskBeforeExec);
  // A request taken already is one to end, not to start again.
  if (gEndAsked.load() == 0) return true;
  ReleaseEndRequests();
  return false;
}

void ReleaseEndRequests() {
  gExecThread.store(0);
  pthread_sigmask(SIG_SETMASK, &gMaskBeforeExec, nullptr);
}

bool TakeEndRequestFlag() { return gEndRequest.exchange(0) != 0; }
void NoteQuitEvent() { gEndRequest.store(1); }
void DropEndRequest() { gEndRequest.store(0); }

// ---- Requests to end ----

void CatchEndRequests() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  MakeEndTimer();
  sigemptyset(&gTakenSignals);
  for (const int number : kEndSignals) {
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = NoteEndRequest;
    sigemptyset(&action.sa_mask);
    // The game's reads and writes go on where the signal finds them.
    action.sa_flags = SA_RESTART;
    if (sigaction(number, &action, nullptr) == 0) sigaddset(&gTakenSignals, number);
  }
  // Blocked from here on in this thread and every thread it starts; the
  // thread of their own takes them. Without it (no thread can be made) the
  // handlers take them, on the main thread.
  const sigset_t watched = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &watched, nullptr);
  // A request sent before now (the process was started with it blocked,
  // or started again with one pending) is taken here and now, so that the
  // start-up, which looks for one next, sees it.
  const timespec now{0, 0};
  while (true) {
    const int number = sigtimedwait(&gTakenSignals, nullptr, &now);
    if (number <= 0) break;
    NoteEndRequest(number);
  }
  if (pthread_t taker; pthread_create(&taker, nullptr, TakeEndRequests, nullptr) == 0) {
    pthread_detach(taker);
    return;
  }
  pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
}

bool EndRequested() { return gEndRequest.load() != 0; }

bool AskedToEnd() { return gEndAsked.load() != 0; }

// ---- Boxes ----

void ShowMessageBox(Window* owner, const char* text, const char* why) {
  const std::string& noDisplay = WhyNoDisplay();
  std::string line = text;
  if (why != nullptr && why[0] != '\0') line += std::string(" (") + why + ")";
  if (!noDisplay.empty()) line += " (no display to show it on: " + noDisplay + ")";
  std::fprintf(stderr, "%s\n", EscapeControls(line).c_str());
  std::fflush(stderr);
  // No box without a display, none once a request to end has come in, and
  // none whose process could not be watched (it could keep the locks).
  if (VideoIsHeadless() || !noDisplay.empty() || gEndAsked.load() != 0 || !WatchBoxForks()) return;
  if (gBoxShare != nullptr) {
    gBoxShare->process.store(0);
    gBoxShare->ended.store(0);
  }
  gBoxForkRefused.store(0);
  gBoxGame = getpid();
  gBoxThread = pthread_self();
  gBoxShown.store(1);
  // Again, for a request that came in just before the watch began.
  if (gEndAsked.load() == 0) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "", text, SdlWindowOf(owner));
  }
  gBoxShown.store(0);
}

}  // namespace plat
