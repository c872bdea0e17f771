// The game's own program run by a user who may start only a few processes
// and threads (a limit on the user's processes, as `prlimit --nproc` sets):
// it shows its window, says in one line each what goes on without its
// thread, and ends with status 0 on SIGTERM, leaving nothing of that user
// running. Each case runs as a user of its own that no account has, so that
// nothing else counts against its limit, not even another case run beside it.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"
#include "tests/platform/user_processes.h"

namespace {

// What each part that goes without its thread says: the sounds load on the
// thread that asks for them, and the timers do not run (the debug overlay's
// frame rate stays at 0).
constexpr const char* kTimerLine =
    "clock: no thread to run timers on (Not enough resources to create thread): they do not run\n";
constexpr const char* kBothLines =
    "audio: no thread to load sounds on (Resource temporarily unavailable): they load as they are asked for\n"
    "clock: no thread to run timers on (Not enough resources to create thread): they do not run\n";

struct LimitCase {
  const char* name;
  int processes;            // RLIMIT_NPROC: the game's first thread and this many less one
  const char* rasterAsked;  // LP_NUM_THREADS as the user set it; null: not set
  std::string errors;       // standard error, whole
};

// The line of a number of raster threads the user asked for (`asked`, as
// the line gives it) that cannot be had: the rasteriser draws on the
// game's own thread.
std::string Lowered(const std::string& asked) {
  return "video: LP_NUM_THREADS asks for " + asked +
         ", more than can be made: the software rasteriser draws on the game's own thread\n";
}

// Runs the game as `how` says on `display` until its window shows, then
// asks it to end: it ends with status 0. *text is what it wrote.
void ShowThenEnd(const std::string& display, const realwindow::GameStart& how, std::string* text) {
  realwindow::DisplayWatch watch(display);
  ASSERT_TRUE(watch.Open());
  const std::string errors = harness::WorkDir() + "/stderr.txt";
  realwindow::GameProcess game;
  ASSERT_TRUE(game.Start(display, errors, how));
  int status = 0;
  bool ended = false;
  // A loaded machine may start the game slowly.
  ASSERT_TRUE(realwindow::WaitForWindow(game, watch, errors, &status, &ended, 90));
  game.Send(SIGTERM);
  ended = game.WaitForEnd(&status, 60);
  *text = realwindow::ReadText(errors);
  ASSERT_TRUE(ended) << "the game still runs a minute after the request\n" << *text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << realwindow::DescribeStatus(status);
}

class ThreadLimitTest : public ::testing::TestWithParam<LimitCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the game as another user with a limit of its own";
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }
  void TearDown() override { harness::StopGame(); }  // the working directory
};

TEST_P(ThreadLimitTest, TheGameShowsItsWindowAndEndsOnARequest) {
  const LimitCase& c = GetParam();
  const tasks::OwnUser own;
  const uid_t user = own.Id();
  ASSERT_NE(user, 0u) << "no user id is free for the test";
  realwindow::XServer server;
  ASSERT_TRUE(server.Start(1024, 768, false)) << server.error;
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  ASSERT_TRUE(harness::WriteScreenMode(1));
  realwindow::GameAsUser asUser;
  ASSERT_TRUE(asUser.Prepare(user, harness::WorkDir())) << asUser.error;

  realwindow::GameStart how;
  // The leak check at exit stops the program's threads from a thread of its
  // own, which the limit does not let it make: the sanitizer build's game
  // then ends with the check's failure instead of its own status.
  how.env = {"HOME=" + harness::WorkDir(), realwindow::SanitizerOptionsWith(":detect_leaks=0")};
  how.unset = {"XDG_CACHE_HOME"};
  if (c.rasterAsked != nullptr) {
    how.env.push_back(std::string("LP_NUM_THREADS=") + c.rasterAsked);
  } else {
    how.unset.push_back("LP_NUM_THREADS");  // the test program's own
  }
  asUser.Apply(static_cast<rlim_t>(c.processes), &how);
  std::string text;
  ASSERT_NO_FATAL_FAILURE(ShowThenEnd(server.display, how, &text));
  EXPECT_EQ(text, c.errors);
  EXPECT_EQ(tasks::ProcessesOf(user), std::vector<pid_t>{});
}

// No thread beside the first, one, two and three: the rasteriser draws on
// the game's own thread in each, and what is left goes to the thread that
// takes requests to end first (without it the main thread takes them), then
// to the sound loader (it starts with the first sound), then to the timers.
// A number of raster threads the user asked for is lowered alike.
INSTANTIATE_TEST_SUITE_P(
    Limits, ThreadLimitTest,
    ::testing::Values(LimitCase{"OneProcess", 1, nullptr, kBothLines},
                      LimitCase{"TwoProcesses", 2, nullptr, kBothLines},
                      LimitCase{"ThreeProcesses", 3, nullptr, kTimerLine}, LimitCase{"FourProcesses", 4, nullptr, ""},
                      LimitCase{"FourProcessesAndEightRasterThreadsAsked", 4, "8", Lowered("8 raster threads")},
                      LimitCase{"FourProcessesAndOneRasterThreadAsked", 4, "1", Lowered("1 raster thread")},
                      LimitCase{"FourProcessesAndSixtyFourRasterThreadsAsked", 4, "64", Lowered("64 raster threads")},
                      // A number in another notation is said as it was written, with what Mesa makes of it.
                      LimitCase{"FourProcessesAndSixteenRasterThreadsAskedInHex", 4, "0x10",
                                Lowered("\"0x10\" (16 raster threads to Mesa)")},
                      LimitCase{"FourProcessesAndEightRasterThreadsAskedInOctal", 4, "010",
                                Lowered("\"010\" (8 raster threads to Mesa)")},
                      LimitCase{"FourProcessesAndOneRasterThreadAskedWithMore", 4, "1x",
                                Lowered("\"1x\" (1 raster thread to Mesa)")}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Run on two of the machine's cores (as taskset runs it) with no number of
// raster threads set, the game counts the cores Mesa counts, those it may
// run on: the rasteriser has every thread it is asked for, and the game
// neither says otherwise nor starts again.
class ThreadAffinityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }
  void TearDown() override { harness::StopGame(); }  // the working directory
};

TEST_F(ThreadAffinityTest, TheGameCountsTheCoresItMayRunOn) {
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  if (CPU_COUNT(&own) < 3) GTEST_SKIP() << "the test runs on fewer than three cores";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &own)) CPU_SET(cpu, &two);
  }
  realwindow::XServer server;
  ASSERT_TRUE(server.Start(1024, 768, false)) << server.error;
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  ASSERT_TRUE(harness::WriteScreenMode(1));
  realwindow::GameStart how;
  how.env = {"LP_NUM_THREADS=many"};
  how.beforeExec = [&two]() -> const char* {
    return sched_setaffinity(0, sizeof two, &two) == 0 ? nullptr : "sched_setaffinity";
  };
  std::string text;
  ASSERT_NO_FATAL_FAILURE(ShowThenEnd(server.display, how, &text));
  EXPECT_EQ(text, "");
}

}  // namespace
