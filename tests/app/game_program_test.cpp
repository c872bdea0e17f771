// The game's own program, run as a player runs it: in an X server, closed
// from outside (SIGTERM, which the window system turns into a close). It
// ends with status 0, in a sanitizer build too: the sanitizers' suppressions
// for the system libraries' leaks are built into the game as into the tests.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// Whether a window is mapped on the display's screen.
bool WindowShown(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  bool shown = false;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes;
      shown = XGetWindowAttributes(x, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(x);
  return shown;
}

// Waits up to `seconds` for the process to end; its status, or -1.
int WaitForExit(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 20; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(50000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(GameProgramTest, ClosedFromOutsideTheGameEndsWithStatusZero) {
  if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  realwindow::XServer server;
  ASSERT_TRUE(server.Start(1024, 768, false)) << server.error;
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  ASSERT_TRUE(harness::WriteScreenMode(1));
  const std::string errors = harness::WorkDir() + "/stderr.txt";
  std::fflush(nullptr);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(KORVAN_GAME_PROGRAM, KORVAN_GAME_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool shown = false;
  for (int i = 0; i < 1200 && !shown; ++i) {
    usleep(100000);
    shown = WindowShown(server.display);
  }
  EXPECT_TRUE(shown) << "the game's window never appeared";
  kill(game, SIGTERM);
  const int status = WaitForExit(game, 120);
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                                            << text.str();
  EXPECT_EQ(text.str().find("Sanitizer"), std::string::npos) << text.str();
  harness::StopGame();
  server.Stop();
}

}  // namespace
