// The game's own program with the system refusing its threads from the Nth
// it asks for on, for every N across its start-up (a preloaded library
// refuses them, as a limit on the user's processes reached at that moment
// would): the rasteriser's among them, which it makes after the game has
// counted what room there is. Each start shows its window and draws, and
// ends with status 0 on a request to end, having said in a line each what
// goes on without its thread. The Ns are shared out among a few cases,
// which a parallel run runs side by side.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// The lines a start may say, each about a thread that could not be made.
const std::regex kAllowedLine(
    "video: the software rasteriser made [0-9]+ of its [0-9]+ raster threads, and no more can be made: the game "
    "starts again, drawing on its own thread|"
    "clock: no thread to run timers on \\(Not enough resources to create thread\\): they do not run|"
    "audio: no thread to load sounds on \\(Resource temporarily unavailable\\): they load as they are asked for|"
    "audio: no output device: Couldn't create audio thread|"
    "cd: no thread to read the disc on \\(Resource temporarily unavailable\\): the CD stays silent");

// One start of the game, in an X server and a working folder of its own.
struct Start {
  int refusedFrom = 0;  // 0: nothing refused
  realwindow::XServer server;
  std::unique_ptr<realwindow::DisplayWatch> watch;
  realwindow::GameProcess game;
  std::string folder;
  std::string errors;
  std::string calls;  // how many threads the game asked for
  bool shown = false;
  bool ended = false;
  int status = 0;
};

// Starts the game in a copy of the data set in `folder`.
::testing::AssertionResult Launch(Start* s) {
  if (!s->server.Start(640, 480, false)) return ::testing::AssertionFailure() << s->server.error;
  s->watch = std::make_unique<realwindow::DisplayWatch>(s->server.display);
  if (!s->watch->Open()) return ::testing::AssertionFailure() << "no connection to " << s->server.display;
  std::error_code error;
  fs::create_directories(s->folder + "/run", error);
  fs::copy(KORVAN_TEST_DATA_DIR, s->folder, fs::copy_options::recursive, error);
  fs::copy_file(harness::WorkDir() + "/setting.dat", s->folder + "/setting.dat", error);
  if (error) return ::testing::AssertionFailure() << "the folder " << s->folder << ": " << error.message();
  s->errors = s->folder + "/stderr.txt";
  s->calls = s->folder + "/threads.txt";
  realwindow::GameStart how;
  // The leak check at exit needs a thread of its own; the sanitizers'
  // library comes after the preloaded one.
  how.env = {"HOME=" + s->folder, "XDG_RUNTIME_DIR=" + s->folder + "/run", "LD_PRELOAD=" KORVAN_THREAD_REFUSAL,
             "KORVAN_THREAD_CALLS_FILE=" + s->calls,
             realwindow::SanitizerOptionsWith(":detect_leaks=0:verify_asan_link_order=0")};
  if (s->refusedFrom > 0) how.env.push_back("KORVAN_REFUSE_THREADS_FROM=" + std::to_string(s->refusedFrom));
  how.unset = {"XDG_CACHE_HOME", "LP_NUM_THREADS"};
  const std::string folder = s->folder;
  how.beforeExec = [folder]() -> const char* { return chdir(folder.c_str()) == 0 ? nullptr : "chdir"; };
  return s->game.Start(s->server.display, s->errors, how);
}

// Waits for the game to draw into its window, or to end by itself.
void WaitForPictureOrEnd(Start* s, int seconds) {
  s->shown = realwindow::WaitFor(
      [&] {
        if (s->watch->WindowDrawn()) return true;
        s->ended = s->game.Ended(&s->status);
        return s->ended;
      },
      seconds);
  s->shown = s->shown && !s->ended;
}

int ReadCount(const std::string& path) {
  std::ifstream in(path);
  int count = 0;
  in >> count;
  return count;
}

// The cases the Ns are shared out among: each takes its part of them, in
// order, whatever the count, which depends on the cores the rasteriser is
// given.
constexpr int kParts = 7;

class ThreadRefusalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(harness::EnterFreshWorkDir());
    ASSERT_TRUE(harness::WriteScreenMode(1));
  }
  void TearDown() override { harness::StopGame(); }  // the working folder, and the starts' within it
};

TEST_P(ThreadRefusalTest, EveryStartShowsItsWindowAndEndsOnARequest) {
  // A start with every thread made says how many it asks for, up to its
  // first frames: each case learns it for itself.
  int asked = 0;
  {
    Start s;
    s.folder = harness::WorkDir() + "/all";
    ASSERT_TRUE(Launch(&s));
    WaitForPictureOrEnd(&s, 90);
    ASSERT_TRUE(s.shown) << realwindow::ReadText(s.errors);
    usleep(3000000);
    asked = ReadCount(s.calls);
    s.game.Send(SIGTERM);
    ASSERT_TRUE(s.game.WaitForEnd(&s.status, 60));
    ASSERT_GT(asked, 0);
  }
  // This case's part of the Ns from the first thread to one past the last,
  // a few at once.
  const int count = asked + 1;
  ASSERT_GE(count, kParts) << "the game asks for " << asked << " threads: too few for every case to have an N";
  const int part = GetParam();
  const int last = (part + 1) * count / kParts;
  constexpr int kAtOnce = 4;
  for (int first = 1 + part * count / kParts; first <= last; first += kAtOnce) {
    std::vector<std::unique_ptr<Start>> starts;
    for (int n = first; n <= last && n < first + kAtOnce; ++n) {
      auto s = std::make_unique<Start>();
      s->refusedFrom = n;
      s->folder = harness::WorkDir() + "/from" + std::to_string(n);
      ASSERT_TRUE(Launch(s.get()));
      starts.push_back(std::move(s));
    }
    for (auto& s : starts) WaitForPictureOrEnd(s.get(), 60);
    // Past the start-up, into its frames, the game is asked to end.
    usleep(1000000);
    for (auto& s : starts) {
      if (!s->ended) s->game.Send(SIGTERM);
    }
    for (auto& s : starts) {
      SCOPED_TRACE("threads refused from the " + std::to_string(s->refusedFrom) + "th on");
      if (!s->ended) s->ended = s->game.WaitForEnd(&s->status, 60);
      const std::string text = realwindow::ReadText(s->errors);
      EXPECT_TRUE(s->shown) << "nothing was drawn\n" << text;
      ASSERT_TRUE(s->ended) << "the game still runs a minute after the request\n" << text;
      EXPECT_TRUE(WIFEXITED(s->status) && WEXITSTATUS(s->status) == 0) << realwindow::DescribeStatus(s->status);
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, kAllowedLine)) << "said: " << line;
      }
    }
  }
}

// Part1of7 to Part7of7.
INSTANTIATE_TEST_SUITE_P(Parts, ThreadRefusalTest, ::testing::Range(0, kParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = "Part";
                           name += std::to_string(info.param + 1);
                           name += "of";
                           name += std::to_string(kParts);
                           return name;
                         });

}  // namespace
