// The game's own program with a message box up, in an X server: an OpenGL
// version the game cannot draw with brings up the start-up failure's boxes
// ("解像度が対応していません。強制終了します。", then "DirectX の初期化に失敗しました"),
// each in a process of its own that SDL forks, or in the game's own process
// where it cannot fork. A request to end, to the game or to the box's
// process, or the game killed, ends the game and its box, leaves nothing of
// the game's running or holding its locks, and a copy started next reaches
// the same box. Whatever the verdict, the test ends every process it made or
// that the game left behind (the test takes the game's orphans as its own).
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/real_window.h"
#include "tests/harness/harness.h"
#include "tests/platform/user_processes.h"

namespace {

using realwindow::DescribeStatus;
using realwindow::DisplayWatch;
using realwindow::GameProcess;
using realwindow::GameStart;
using realwindow::ReadText;
using realwindow::WaitFor;

constexpr char kNoGl[] = "video: OpenGL 2.1 with framebuffer objects is needed\n";
constexpr char kResolutionBox[] = "解像度が対応していません。強制終了します。\n";
constexpr char kDirectXBox[] = "DirectX の初期化に失敗しました\n";

enum class End {
  kSignalToTheGame,  // `signal` to the game
  kSigtermToTheBox,  // SIGTERM to each box's process as it comes up
};

struct BoxCase {
  const char* name;
  End end;
  int signal;
  // As another user who may make no process or thread: SDL cannot fork,
  // and shows the box in the game's process.
  bool boxInTheGame;
  int killedBy;  // 0: the game exits with status 0
  bool secondBoxLine;
  // The sound device's thread mixing without a pause (SDL's disk driver
  // writing to /dev/null), as on a machine whose sound plays: the game's
  // end must stop it before the data it mixes from goes.
  bool soundPlaying = false;
};

// The processes the game has made (threads aside).
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return children;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/children");
    pid_t child = 0;
    while (in >> child) children.push_back(child);
  }
  closedir(dir);
  return children;
}

// Whether a process of the game's has ended: an orphan comes to the test,
// which reaps it here; one the game reaped is no more.
bool Gone(pid_t pid) {
  const pid_t got = waitpid(pid, nullptr, WNOHANG);
  if (got == pid) return true;
  if (got == 0) return false;
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// The boxes' processes met, killed and reaped at the end of the test if
// they are still there: declared before the games, it goes after them.
class Leftovers {
 public:
  Leftovers() = default;
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;
  ~Leftovers() {
    for (const pid_t pid : pids) {
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  std::vector<pid_t> pids;
};

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {
 protected:
  void SetUp() override {
    if (!realwindow::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    if (GetParam().boxInTheGame && geteuid() != 0) GTEST_SKIP() << "only root can run the game as another user";
    // The game's processes left without it come to the test.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    harness::StopGame();  // the working directory
  }

  GameStart How(const realwindow::GameAsUser& asUser) const {
    GameStart how;
    how.env = {"MESA_GL_VERSION_OVERRIDE=2.0"};
    if (GetParam().soundPlaying) {
      how.env.insert(how.env.end(), realwindow::SoundPlaying().begin(), realwindow::SoundPlaying().end());
    }
    if (GetParam().boxInTheGame) {
      // No thread either: the rasteriser draws on the calling one.
      how.env.emplace_back("LP_NUM_THREADS=0");
      asUser.Apply(1, &how);
    }
    return how;
  }

  // Waits until the box of `line` (on standard error, in `errors`, as the
  // box is asked for) is shown, by a process other than those in `seen`
  // unless the box is in the game's: that process, or 0 for the game's.
  // Fails when the game ended first or no box came.
  ::testing::AssertionResult WaitForBox(GameProcess& game, DisplayWatch& watch, const std::string& errors,
                                        const char* line, const std::vector<pid_t>& seen, pid_t* box) {
    *box = 0;
    int status = 0;
    bool ended = false;
    // A loaded machine may start the game slowly.
    const bool shown = WaitFor(
        [&] {
          ended = game.Ended(&status);
          if (ended) return true;
          if (ReadText(errors).find(line) == std::string::npos) return false;
          if (!GetParam().boxInTheGame) {
            for (const pid_t child : Children(game.Pid())) {
              if (std::find(seen.begin(), seen.end(), child) == seen.end()) *box = child;
            }
            if (*box == 0) return false;
          }
          return watch.UnnamedWindowShown();
        },
        90);
    if (ended)
      return ::testing::AssertionFailure() << "the game ended before its box appeared, " << DescribeStatus(status);
    if (!shown) return ::testing::AssertionFailure() << "no box appeared";
    return ::testing::AssertionSuccess();
  }
};

// The request, or the kill, at a box that is shown.
TEST_P(MessageBoxTest, AnEndWhileABoxIsUpEndsTheGameAndItsBoxAndLeavesNoLock) {
  const BoxCase& c = GetParam();
  realwindow::XServer server;
  ASSERT_TRUE(server.Start(1024, 768, false)) << server.error;
  DisplayWatch watch(server.display);
  // SDL maps windows of its own, and the game's, as it starts: the box is
  // the window shown without a name (its caption is empty).
  DisplayWatch boxes(server.display);
  ASSERT_TRUE(watch.Open() && boxes.Open());
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  ASSERT_TRUE(harness::WriteScreenMode(1));
  const tasks::OwnUser own;  // for the game with its box in it
  realwindow::GameAsUser asUser;
  if (c.boxInTheGame) {
    // The working and runtime folders (the data set, the settings, the
    // locks) are the other user's, and the program a copy that user reaches.
    ASSERT_NE(own.Id(), 0u) << "no user id is free for the test";
    ASSERT_TRUE(asUser.Prepare(own.Id(), harness::WorkDir())) << asUser.error;
  }
  const std::string errors = harness::WorkDir() + "/stderr.txt";
  const std::string nextErrors = harness::WorkDir() + "/next-stderr.txt";
  Leftovers leftovers;
  GameProcess game;
  ASSERT_TRUE(game.Start(server.display, errors, How(asUser)));

  pid_t box = 0;
  ASSERT_TRUE(WaitForBox(game, boxes, errors, kResolutionBox, leftovers.pids, &box)) << ReadText(errors);
  if (c.boxInTheGame) {
    EXPECT_TRUE(Children(game.Pid()).empty()) << "the box is not in the game's process";
  } else {
    leftovers.pids.push_back(box);
  }
  if (c.end == End::kSignalToTheGame) {
    game.Send(c.signal);
  } else {
    // The box's process ends as a box closed does; the game goes on to its
    // second box, whose process ends the same way, and then ends itself.
    kill(box, SIGTERM);
    ASSERT_TRUE(WaitForBox(game, boxes, errors, kDirectXBox, leftovers.pids, &box)) << ReadText(errors);
    leftovers.pids.push_back(box);
    kill(box, SIGTERM);
  }
  int status = 0;
  const bool ended = WaitFor([&] { return game.Ended(&status); }, 60);
  ASSERT_TRUE(ended) << "the game still runs a minute after its end\n" << ReadText(errors);
  if (c.killedBy != 0) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.killedBy) << DescribeStatus(status);
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
  }
  EXPECT_EQ(realwindow::WithoutDiskDriverNotice(ReadText(errors)),
            std::string(kNoGl) + kResolutionBox + (c.secondBoxLine ? kDirectXBox : ""));
  for (const pid_t pid : leftovers.pids) {
    EXPECT_TRUE(WaitFor([&] { return Gone(pid); }, 60)) << "the box's process " << pid << " still runs";
  }
  EXPECT_TRUE(WaitFor([&] { return !watch.WindowShown(); }, 60)) << "a window is still shown";

  // The next copy is not refused: it reaches the same box.
  GameProcess next;
  ASSERT_TRUE(next.Start(server.display, nextErrors, How(asUser)));
  pid_t nextBox = 0;
  EXPECT_TRUE(WaitForBox(next, boxes, nextErrors, kResolutionBox, leftovers.pids, &nextBox));
  if (nextBox != 0) leftovers.pids.push_back(nextBox);
  EXPECT_EQ(realwindow::WithoutDiskDriverNotice(ReadText(nextErrors)), std::string(kNoGl) + kResolutionBox);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MessageBoxTest,
    ::testing::Values(
        BoxCase{"SigtermToTheGame", End::kSignalToTheGame, SIGTERM, false, 0, true},
        BoxCase{"SigintToTheGame", End::kSignalToTheGame, SIGINT, false, 0, true},
        BoxCase{"SigtermToEachBox", End::kSigtermToTheBox, SIGTERM, false, 0, true},
        BoxCase{"SigkillToTheGame", End::kSignalToTheGame, SIGKILL, false, SIGKILL, false},
        BoxCase{"SigtermToTheGameWithTheBoxInIt", End::kSignalToTheGame, SIGTERM, true, 0, false},
        BoxCase{"SigtermToTheGameWithTheSoundPlaying", End::kSignalToTheGame, SIGTERM, false, 0, true, true},
        BoxCase{"SigtermToEachBoxWithTheSoundPlaying", End::kSigtermToTheBox, SIGTERM, false, 0, true, true}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
