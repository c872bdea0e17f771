// The game's own program, in an X server, where its end meets trouble: the
// display that goes away, or stops answering, while the sound plays; a
// data folder that never answers; standard error a full pipe that nobody
// reads, or closed; a request to end while the program is about to start
// itself again. Each end is clean: no crash, no sanitizer report, the
// locks free, the status and the line each case gives.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"

namespace {

using realwindow::DisplayWatch;
using realwindow::GameProcess;
using realwindow::ReadText;

constexpr char kDeadlineLine[] =
    "the game was asked to end 6 s ago and has not ended: it ends now, leaving undone what it was doing\n";

// The preloaded libraries' own environment: the sanitizers' library comes
// after them, and the leak check at exit needs a thread the refusal may not
// give.
std::string PreloadedSanitizerOptions() {
  return realwindow::SanitizerOptionsWith(":detect_leaks=0:verify_asan_link_order=0");
}

// Whether the game's locks are free: the data folder's, which is the
// session's too here (the runtime folder is the working one).
bool LocksFree() {
  const int fd = open((harness::WorkDir() + "/Korvand_Window.lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

double SecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start(1024, 768, false)) << server_.error;
    ASSERT_TRUE(harness::EnterFreshWorkDir());
    ASSERT_TRUE(harness::WriteScreenMode(1));
    errors_ = harness::WorkDir() + "/stderr.txt";
  }
  void TearDown() override {
    server_.Pause(false);
    harness::StopGame();  // the working directory
  }

  // Starts the game and waits until it has drawn into its window.
  ::testing::AssertionResult StartAndWaitForPicture(const realwindow::GameStart& how) {
    DisplayWatch watch(server_.display);
    if (!watch.Open()) return ::testing::AssertionFailure() << "no connection to " << server_.display;
    if (auto started = game_.Start(server_.display, errors_, how); !started) return started;
    int status = 0;
    const bool drawn = realwindow::WaitFor([&] { return watch.WindowDrawn() || game_.Ended(&status); }, 90);
    if (game_.Ended(&status)) {
      return ::testing::AssertionFailure() << "the game ended, " << realwindow::DescribeStatus(status) << "\n"
                                           << ReadText(errors_);
    }
    if (!drawn) return ::testing::AssertionFailure() << "nothing was drawn\n" << ReadText(errors_);
    return ::testing::AssertionSuccess();
  }

  realwindow::XServer server_;
  GameProcess game_;
  std::string errors_;
};

// The X server goes away (the session ends, the server crashes) while the
// sound device's thread mixes, in play or while the start-up failure's box
// is up (an OpenGL the game cannot draw with): the game says so in a line,
// once, and ends with a status that tells it failed, without a crash. The
// box's process, which has a connection of its own, goes without a word.
TEST_F(ProgramEndTest, ALostDisplayEndsTheGameInALineWhileTheSoundPlays) {
  for (const bool atABox : {false, true}) {
    SCOPED_TRACE(atABox ? "at a box" : "in play");
    realwindow::GameStart how;
    how.env = realwindow::SoundPlaying();
    std::string before;
    if (atABox) {
      how.env.emplace_back("MESA_GL_VERSION_OVERRIDE=2.0");
      ASSERT_TRUE(game_.Start(server_.display, errors_, how));
      before = "video: OpenGL 2.1 with framebuffer objects is needed\n解像度が対応していません。強制終了します。\n";
      ASSERT_TRUE(
          realwindow::WaitFor([&] { return realwindow::WithoutDiskDriverNotice(ReadText(errors_)) == before; }, 90))
          << ReadText(errors_);
      // Past the fork of the box's process, which then shows the box.
      usleep(1000000);
      // The server's going ends the box, and the game goes on to its second
      // box, whose line comes before the game finds its own connection lost.
      before += "DirectX の初期化に失敗しました\n";
    } else {
      ASSERT_TRUE(StartAndWaitForPicture(how));
      usleep(1000000);
    }
    const std::string display = server_.display;
    server_.Stop();
    int status = 0;
    ASSERT_TRUE(game_.WaitForEnd(&status, 60)) << "the game still runs a minute after its display went\n"
                                               << ReadText(errors_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << realwindow::DescribeStatus(status);
    EXPECT_EQ(realwindow::WithoutDiskDriverNotice(ReadText(errors_)),
              before + "video: the connection to the display " + display + " is lost: the game ends\n");
    EXPECT_TRUE(LocksFree());
    ASSERT_TRUE(server_.Start(1024, 768, false)) << server_.error;
  }
}

enum class Stall {
  kDisplayInPlay,          // the X server stopped in play
  kDisplayFromTheStart,    // the X server stopped before the game connects
  kDisplayWithErrorsFull,  // in play, standard error a full pipe nobody reads
  kDataFolder,             // the settings' file never opens
};

struct StallCase {
  const char* name;
  Stall stall;
};

class ProgramStallTest : public ProgramEndTest, public ::testing::WithParamInterface<StallCase> {};

// The main thread is held where nothing of the game's runs: in a call to an
// X server that stopped answering (hung, or a forwarded display that
// stalls), or to a file system that does not answer (a network folder
// whose server went away), where no signal handler runs either. A request
// to end still ends the game, a few seconds on, in a line that says so
// where that line can be written, with no lock left held.
TEST_P(ProgramStallTest, ARequestToEndEndsTheGameWhereItsMainThreadIsHeld) {
  const StallCase& c = GetParam();
  realwindow::GameStart how;
  int reader = -1;
  if (c.stall == Stall::kDisplayWithErrorsFull) {
    // Standard error is a pipe, filled up, that the test holds open and
    // never reads.
    errors_ = harness::WorkDir() + "/stderr.fifo";
    ASSERT_EQ(mkfifo(errors_.c_str(), 0600), 0) << std::strerror(errno);
    reader = open(errors_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = open(errors_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_TRUE(reader >= 0 && filler >= 0) << std::strerror(errno);
    const std::string block(4096, 'x');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, "x", 1) > 0) {
    }
    close(filler);
  }
  const std::string stalled = harness::WorkDir() + "/stalled";
  if (c.stall == Stall::kDataFolder) {
    how.env = {"LD_PRELOAD=" KORVAN_STALLED_OPEN, "KORVAN_STALLED_OPEN=setting.dat",
               "KORVAN_STALLED_OPEN_FILE=" + stalled, PreloadedSanitizerOptions()};
  }
  if (c.stall == Stall::kDisplayFromTheStart) {
    server_.Pause(true);
    ASSERT_TRUE(game_.Start(server_.display, errors_, how));
    usleep(1500000);
  } else if (c.stall == Stall::kDataFolder) {
    ASSERT_TRUE(game_.Start(server_.display, errors_, how));
    ASSERT_TRUE(realwindow::WaitFor([&] { return access(stalled.c_str(), F_OK) == 0; }, 90))
        << "the settings' file was not opened\n"
        << ReadText(errors_);
  } else {
    ASSERT_TRUE(StartAndWaitForPicture(how));
    usleep(500000);
    server_.Pause(true);
  }
  timespec asked{};
  clock_gettime(CLOCK_MONOTONIC, &asked);
  game_.Send(SIGTERM);
  // The game's end is its line; the kernel then takes the process down,
  // which for the sanitizer build on a loaded machine takes seconds more.
  // Where the line cannot be written, the end is the process's.
  int status = 0;
  bool ended = false;
  if (reader < 0) {
    realwindow::WaitFor([&] { return ReadText(errors_) == kDeadlineLine; }, 30);
  } else {
    ended = game_.WaitForEnd(&status, 30);
  }
  const double seconds = SecondsSince(asked);
  ended = ended || game_.WaitForEnd(&status, 60);
  server_.Pause(false);
  ASSERT_TRUE(ended) << "the game still runs a minute and a half after the request\n"
                     << (reader < 0 ? ReadText(errors_) : "");
  EXPECT_LT(seconds, reader < 0 ? 10.0 : 30.0) << "the game ended that long after the request";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << realwindow::DescribeStatus(status);
  if (reader < 0) {
    EXPECT_EQ(ReadText(errors_), kDeadlineLine);
  }
  EXPECT_TRUE(LocksFree());
  if (reader >= 0) close(reader);
}

INSTANTIATE_TEST_SUITE_P(Stalls, ProgramStallTest,
                         ::testing::Values(StallCase{"DisplayInPlay", Stall::kDisplayInPlay},
                                           StallCase{"DisplayFromTheStart", Stall::kDisplayFromTheStart},
                                           StallCase{"DisplayWithStandardErrorFull", Stall::kDisplayWithErrorsFull},
                                           StallCase{"DataFolder", Stall::kDataFolder}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Started with standard error closed (`2>&-`), the game's own files do not
// take its place: the line a short settings file brings goes nowhere, not
// into the lock file that the game opens first.
TEST_F(ProgramEndTest, AClosedStandardErrorIsNotTakenByTheGamesFiles) {
  {
    std::ofstream settings(harness::WorkDir() + "/setting.dat", std::ios::binary | std::ios::trunc);
    settings << "abc";
  }
  realwindow::GameStart how;
  how.beforeExec = []() -> const char* { return close(2) == 0 ? nullptr : "close"; };
  ASSERT_TRUE(StartAndWaitForPicture(how));
  game_.Send(SIGTERM);
  int status = 0;
  ASSERT_TRUE(game_.WaitForEnd(&status, 60)) << "the game still runs a minute after the request";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << realwindow::DescribeStatus(status);
  // The session's lock, in the runtime folder, and the data folder's.
  for (const char* lock : {"/run/Korvand_Window.lock", "/Korvand_Window.lock"}) {
    EXPECT_EQ(ReadText(harness::WorkDir() + lock), "") << lock;
  }
  EXPECT_TRUE(LocksFree());
}

struct RestartCase {
  const char* name;
  int request;  // sent while the rasteriser's threads are counted; 0: none
};

class ProgramRestartTest : public ProgramEndTest, public ::testing::WithParamInterface<RestartCase> {
 protected:
  // The descriptors of the game's process above the standard three that
  // are open on /dev/null (the sound device's, with SDL's disk driver).
  int NullDescriptors() const {
    int found = 0;
    const std::string folder = "/proc/" + std::to_string(game_.Pid()) + "/fd/";
    for (int fd = 3; fd < 1024; ++fd) {
      char target[64] = {};
      const ssize_t length = readlink((folder + std::to_string(fd)).c_str(), target, sizeof target - 1);
      if (length > 0 && std::string(target) == "/dev/null") ++found;
    }
    return found;
  }
};

// A descriptor the game is given by whoever starts it, above the ones it
// opens itself.
constexpr int kGivenDescriptor = 200;

// The software rasteriser cannot make its threads (the system refuses
// them), and the game starts its program again, drawing on its own thread.
// It keeps its name, and takes along the descriptors it was given and none
// it opened (the sound device's, opened before the restart, is opened again
// after it). A request to end that comes while the threads are counted,
// with SIGTERM ignored (as a launcher may start it), ends the game instead
// of starting it again.
TEST_P(ProgramRestartTest, TheRestartKeepsTheGamesNameAndARequestBeforeItEndsTheGame) {
  const RestartCase& c = GetParam();
  const std::string refused = harness::WorkDir() + "/refused";
  const std::string given = harness::WorkDir() + "/given";
  { std::ofstream(given.c_str()) << "given"; }
  realwindow::GameStart how;
  how.env = realwindow::SoundPlaying();
  how.env.insert(how.env.end(), {"LP_NUM_THREADS=2", PreloadedSanitizerOptions()});
  int nullsWithoutRestart = 0;
  if (c.request == 0) {
    // The same start with its threads made, for what it opens.
    ASSERT_TRUE(StartAndWaitForPicture(how));
    nullsWithoutRestart = NullDescriptors();
    game_.Send(SIGTERM);
    int status = 0;
    ASSERT_TRUE(game_.WaitForEnd(&status, 60)) << ReadText(errors_);
  }
  how.env.insert(how.env.end(), {"LD_PRELOAD=" KORVAN_THREAD_REFUSAL, "KORVAN_REFUSE_THREADS_OF=_dri.so",
                                 "KORVAN_THREADS_REFUSED_FILE=" + refused});
  const int ignored = c.request != 0 ? SIGTERM : 0;
  how.beforeExec = [given, ignored]() -> const char* {
    if (ignored != 0 && signal(ignored, SIG_IGN) == SIG_ERR) return "signal";
    const int fd = open(given.c_str(), O_RDONLY);
    return fd >= 0 && dup2(fd, kGivenDescriptor) == kGivenDescriptor ? nullptr : "dup2";
  };
  const std::string program = KORVAN_GAME_PROGRAM;
  const std::string name = program.substr(program.rfind('/') + 1).substr(0, 15);
  if (c.request == 0) {
    ASSERT_TRUE(StartAndWaitForPicture(how));
    EXPECT_EQ(realwindow::WithoutDiskDriverNotice(ReadText(errors_)),
              "video: the software rasteriser made 0 of its 2 raster threads, and no more can be made: the game "
              "starts again, drawing on its own thread\n");
    const std::string process = "/proc/" + std::to_string(game_.Pid());
    EXPECT_EQ(ReadText(process + "/comm"), name + "\n");
    EXPECT_EQ(NullDescriptors(), nullsWithoutRestart);
    EXPECT_EQ(ReadText(process + "/fd/" + std::to_string(kGivenDescriptor)), "given");
    game_.Send(SIGTERM);
  } else {
    ASSERT_TRUE(game_.Start(server_.display, errors_, how));
    ASSERT_TRUE(realwindow::WaitFor([&] { return access(refused.c_str(), F_OK) == 0; }, 90))
        << "no raster thread was refused\n"
        << ReadText(errors_);
    game_.Send(c.request);
  }
  int status = 0;
  ASSERT_TRUE(game_.WaitForEnd(&status, 60)) << "the game still runs a minute after the request\n" << ReadText(errors_);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << realwindow::DescribeStatus(status);
  if (c.request != 0) {
    EXPECT_EQ(realwindow::WithoutDiskDriverNotice(ReadText(errors_)), "");
  }
  EXPECT_TRUE(LocksFree());
}

INSTANTIATE_TEST_SUITE_P(Requests, ProgramRestartTest,
                         ::testing::Values(RestartCase{"NoRequest", 0}, RestartCase{"SighupWhileCounting", SIGHUP},
                                           RestartCase{"SigintWhileCounting", SIGINT}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
