// The game's own program, run as a player runs it: in an X server, ended
// from outside by SIGTERM or SIGINT at several moments, from the first
// instant of its start-up on. Each time it ends with status 0, says nothing
// on standard error and leaves nothing running, in a sanitizer build too:
// the sanitizers' suppressions for the system libraries' leaks are built
// into the game as into the tests. Whatever the verdict, the test ends the
// game and its X server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/app/refusing_display.h"
#include "tests/harness/harness.h"

namespace {

using realwindow::DisplayWatch;
using realwindow::GameProcess;
using realwindow::ReadText;

enum class Moment {
  kAtFork,       // as soon as the game's process is forked, before its program runs
  kWindowShown,  // as soon as the window is mapped
  kRunning,      // two seconds after that
};

struct EndCase {
  const char* name;
  int signal;
  Moment moment;
  // A signal the game is started with ignored (as nohup starts it), sent
  // first: it stays ignored, and the game runs on.
  int ignored = 0;
};

class GameProgramTest : public ::testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }
  void TearDown() override { harness::StopGame(); }  // the working directory
};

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
  realwindow::GameStart how;
  how.sentAtFork = c.moment == Moment::kAtFork ? c.signal : 0;
  if (c.ignored != 0) {
    how.beforeExec = [&c]() -> const char* { return signal(c.ignored, SIG_IGN) != SIG_ERR ? nullptr : "signal"; };
  }
  GameProcess game;
  ASSERT_TRUE(game.Start(server.display, errors, how));
  int status = 0;
  bool ended = false;
  bool shown = false;
  if (c.moment != Moment::kAtFork) {
    // A loaded machine may start the game slowly.
    ASSERT_TRUE(realwindow::WaitForWindow(game, watch, errors, &status, &ended, 90));
    shown = true;
    if (c.moment == Moment::kRunning) usleep(2000000);
  }
  if (c.ignored != 0) {
    game.Send(c.ignored);
    EXPECT_FALSE(game.WaitForEnd(&status, 2))
        << "the ignored signal ended the game: " << realwindow::DescribeStatus(status);
  }
  if (c.moment != Moment::kAtFork) game.Send(c.signal);
  ended = realwindow::WaitFor(
      [&] {
        if (c.moment == Moment::kAtFork) shown = shown || watch.WindowShown();
        return game.Ended(&status);
      },
      60);
  const std::string text = ReadText(errors);
  ASSERT_TRUE(ended) << "the game still runs a minute after the request\n" << text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << realwindow::DescribeStatus(status);
  EXPECT_EQ(text, "");
  if (c.moment == Moment::kAtFork) {
    EXPECT_FALSE(shown) << "the start-up went on to make the window";
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, GameProgramTest,
                         ::testing::Values(EndCase{"SigtermAtFork", SIGTERM, Moment::kAtFork},
                                           EndCase{"SigintAtFork", SIGINT, Moment::kAtFork},
                                           EndCase{"SigtermAsTheWindowAppears", SIGTERM, Moment::kWindowShown},
                                           EndCase{"SigtermWhileItRuns", SIGTERM, Moment::kRunning},
                                           EndCase{"SighupWhileItRuns", SIGHUP, Moment::kRunning},
                                           EndCase{"SigtermAfterAnIgnoredHangUp", SIGTERM, Moment::kRunning, SIGHUP}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Where no window can be made the game ends, and says why in the line of
// the box: with no display to show the game on and no video driver named,
// that there is none, what its name points at (what it quotes written as
// escapes) and SDL's reason; with a driver named that cannot start, SDL's
// reason.
TEST(GameProgramNoDisplayTest, TheGameSaysSoInOneLineAndEnds) {
  // A display number no server serves (below the refusing one's).
  int unserved = 1990;
  while (access(("/tmp/.X11-unix/X" + std::to_string(unserved)).c_str(), F_OK) == 0) ++unserved;
  realwindow::RefusingDisplay refusing;
  ASSERT_FALSE(refusing.name.empty()) << "no socket for a display that refuses";
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string said;
  };
  const std::string failed = "ウィンドウの初期化に失敗しました";
  using realwindow::NoDisplayLine;
  const Case cases[] = {
      {"no DISPLAY", {}, NoDisplayLine("DISPLAY is not set")},
      {"a display no server serves",
       {"DISPLAY=:" + std::to_string(unserved)},
       NoDisplayLine("the display :" + std::to_string(unserved) + " does not answer")},
      {"a display whose name holds control characters",
       {"DISPLAY=\x1b]0;X\a\x1b[2J:" + std::to_string(unserved)},
       NoDisplayLine("the display \\x1b]0;X\\x07\\x1b[2J:" + std::to_string(unserved) + " does not answer")},
      {"a server that refuses the game",
       {"DISPLAY=" + refusing.name},
       NoDisplayLine("the display " + refusing.name + " refuses the connection")},
      {"the X11 driver named, with no display", {"SDL_VIDEODRIVER=x11"}, failed + " (x11 not available)\n"},
      {"a driver there is not", {"SDL_VIDEODRIVER=bogus"}, failed + " (bogus not available)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(harness::EnterFreshWorkDir());
    // XDG_RUNTIME_DIR is the work folder's, or Wayland's library says a line of its own.
    EXPECT_EQ(realwindow::LineOfAGameWithoutDisplay(c.env, harness::WorkDir() + "/stderr.txt"), c.said);
    harness::StopGame();
  }
}

}  // namespace
