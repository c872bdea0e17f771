// The game's own program, run as a player runs it: in an X server, ended
// from outside by SIGTERM or SIGINT at several moments, from the first
// instant of its start-up on. Each time it ends with status 0, says nothing
// on standard error and leaves nothing running, in a sanitizer build too:
// the sanitizers' suppressions for the system libraries' leaks are built
// into the game as into the tests. Whatever the verdict, the test ends the
// game and its X server.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// SDL makes and drops windows of its own while it starts: one may go between
// the listing of the windows and the look at it. Xlib's own handler would
// end the test program there, the game still running.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One connection to the X server, kept for the test, to see whether a
// window is mapped on its screen.
class DisplayWatch {
 public:
  explicit DisplayWatch(const std::string& display) {
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(display.c_str());
  }
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;
  ~DisplayWatch() {
    if (x_ != nullptr) XCloseDisplay(x_);
  }
  bool Open() const { return x_ != nullptr; }

  bool WindowShown() {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        shown = XGetWindowAttributes(x_, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
      }
      if (children != nullptr) XFree(children);
    }
    return shown;
  }

 private:
  Display* x_ = nullptr;
};

// The game's process, in the X server's display, its standard error in a
// file. Ended (SIGKILL) and reaped when the guard goes, on every way out of
// the test; the kernel kills it as well should the test program die first.
class GameProcess {
 public:
  GameProcess() = default;
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  // Starts the game with SIGTERM and SIGINT at their default actions. A
  // signal `sentAtFork` (0: none) is sent to the child as soon as it is
  // forked, before the game's program runs: blocked in the child from its
  // fork on, it waits in the kernel until the game lets it through. Returns
  // once the game's program has replaced the child (false when it could not
  // start).
  bool Start(const std::string& display, const std::string& errors, int sentAtFork) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
          entry.rfind("SDL_AUDIODRIVER=", 0) != 0) {
        env.push_back(entry);
      }
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int started[2];
    if (fd < 0 || pipe2(started, O_CLOEXEC) != 0) return false;
    sigset_t ends, before;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ends, &before);
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      realwindow::EndWithParent(parent, SIGKILL);
      dup2(fd, 2);
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      sigaction(SIGTERM, &standard, nullptr);
      sigaction(SIGINT, &standard, nullptr);
      if (sentAtFork == 0) sigprocmask(SIG_UNBLOCK, &ends, nullptr);
      execle(KORVAN_GAME_PROGRAM, KORVAN_GAME_PROGRAM, static_cast<char*>(nullptr), envp.data());
      const char failed = 1;
      (void)!write(started[1], &failed, 1);
      _exit(127);
    }
    if (pid_ > 0 && sentAtFork != 0) kill(pid_, sentAtFork);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(fd);
    close(started[1]);
    // The pipe closes with the exec; a byte says the exec failed.
    char failed = 0;
    ssize_t got = 0;
    while ((got = read(started[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return pid_ > 0 && got == 0;
  }

  // Reaps the game if it has ended: true then, with its wait status.
  bool Ended(int* status) {
    if (pid_ <= 0 || waitpid(pid_, status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  void Send(int number) const { kill(pid_, number); }

 private:
  pid_t pid_ = -1;
};

enum class Moment {
  kAtFork,       // as soon as the game's process is forked, before its program runs
  kWindowShown,  // as soon as the window is mapped
  kRunning,      // two seconds after that
};

struct EndCase {
  const char* name;
  int signal;
  Moment moment;
};

class GameProgramTest : public ::testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }
  void TearDown() override { harness::StopGame(); }  // the working directory
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A request to end sent at the case's moment ends the game as closing its
// window does. One sent as the process is forked is held by the kernel
// until the game's handler is in place and takes it, which ends the
// start-up before any window is made.
TEST_P(GameProgramTest, ARequestToEndEndsTheGameWithStatusZero) {
  const EndCase& c = GetParam();
  realwindow::XServer server;
  ASSERT_TRUE(server.Start(1024, 768, false)) << server.error;
  DisplayWatch watch(server.display);
  ASSERT_TRUE(watch.Open());
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  ASSERT_TRUE(harness::WriteScreenMode(1));
  const std::string errors = harness::WorkDir() + "/stderr.txt";
  GameProcess game;
  ASSERT_TRUE(game.Start(server.display, errors, c.moment == Moment::kAtFork ? c.signal : 0));
  int status = 0;
  bool ended = false;
  bool shown = false;
  if (c.moment != Moment::kAtFork) {
    // A loaded machine may start the game slowly.
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (!shown && !ended && Clock::now() < deadline) {
      shown = watch.WindowShown();
      ended = !shown && game.Ended(&status);
      if (!shown) usleep(2000);
    }
    ASSERT_TRUE(shown) << (ended ? "the game ended before its window appeared, status " + std::to_string(status)
                                 : std::string("the game's window never appeared"));
    if (c.moment == Moment::kRunning) usleep(2000000);
  }
  if (c.moment != Moment::kAtFork) game.Send(c.signal);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!ended && Clock::now() < deadline) {
    ended = game.Ended(&status);
    if (!ended && c.moment == Moment::kAtFork) shown = shown || watch.WindowShown();
    if (!ended) usleep(20000);
  }
  const std::string text = ReadText(errors);
  ASSERT_TRUE(ended) << "the game still runs a minute after the request\n" << text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "status " + std::to_string(WEXITSTATUS(status)));
  EXPECT_EQ(text, "");
  if (c.moment == Moment::kAtFork) {
    EXPECT_FALSE(shown) << "the start-up went on to make the window";
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, GameProgramTest,
                         ::testing::Values(EndCase{"SigtermAtFork", SIGTERM, Moment::kAtFork},
                                           EndCase{"SigintAtFork", SIGINT, Moment::kAtFork},
                                           EndCase{"SigtermAsTheWindowAppears", SIGTERM, Moment::kWindowShown},
                                           EndCase{"SigtermWhileItRuns", SIGTERM, Moment::kRunning}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
