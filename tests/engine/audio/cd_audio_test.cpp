// CD audio from a disc image made by the fixtures: three short tracks, each a
// constant level, so that the mix shows which track plays and where the play
// ends.
#include "engine/audio/cd_audio.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "engine/audio/sound.h"
#include "platform/window.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/platform/task_list.h"
#include "tests/platform/user_processes.h"

namespace {

using soundtest::kTrackLevels;
using soundtest::Peak;
using soundtest::RenderLeft;
using soundtest::TrackFrames;
using soundtest::WriteDiscImage;

class CdAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteDiscImage();
    // The game's own window procedure receives the CD notices.
    gWindow = plat::OpenWindow("Korvand Window", "Korvandrake", 640, 480, MainWindowProc);
    ASSERT_NE(gWindow, nullptr);
    SetCdAudioSource((dir_.Path() / "disc.cue").c_str());
    ASSERT_EQ(OpenCdAudio(), 1);
    ASSERT_EQ(gCdOpen, 1);
  }
  void TearDown() override {
    CloseCdAudio();
    SetCdAudioSource(nullptr);
    plat::CloseWindow(gWindow);
    gWindow = nullptr;
    gCurrentCdTrack = 0;
    gCdTrackCount = 0;
  }
  // The CD notices waiting, dispatched to the window in order.
  static std::vector<intptr_t> DispatchNotices() {
    std::vector<intptr_t> codes;
    plat::Message message;
    while (plat::PeekMessage(&message, true)) {
      if (message.kind != plat::kMsgCdNotify) continue;
      codes.push_back(message.wParam);
      plat::DispatchMessage(message);
    }
    return codes;
  }

  soundtest::ScratchDirectory dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(CdAudioTest, ATrackPlaysToTheStartOfTheNextAndTheLastToTheEndOfTheDisc) {
  EXPECT_EQ(gCdTrackCount, 3);
  for (int track : {2, 3}) {
    ASSERT_EQ(PlayCdTrack(track), 1);
    std::vector<int16_t> out = RenderLeft(TrackFrames(track) + 1000);
    EXPECT_NEAR(out[0], kTrackLevels[track - 1], 1) << track;
    EXPECT_NEAR(out[TrackFrames(track) - 1], kTrackLevels[track - 1], 1) << track;
    EXPECT_EQ(Peak(out, TrackFrames(track), out.size()), 0) << track;
    StopCdAudio();
    DispatchNotices();
  }
}

TEST_F(CdAudioTest, ATrackBeyondTheDiscDoesNothing) {
  EXPECT_EQ(PlayCdTrack(4), 1);
  EXPECT_EQ(gCurrentCdTrack, 4);
  EXPECT_EQ(Peak(RenderLeft(2000), 0, 2000), 0);
  EXPECT_TRUE(DispatchNotices().empty());
  EXPECT_EQ(PlayCdTrack(0), 0);  // no such track: the device refuses
}

TEST_F(CdAudioTest, AFinishedTrackStartsAgainOnItsNotice) {
  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(TrackFrames(1) + 500);
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifySuccessful});
  std::vector<int16_t> again = RenderLeft(TrackFrames(1));
  EXPECT_NEAR(again[0], kTrackLevels[0], 1);
  EXPECT_NEAR(again[TrackFrames(1) - 1], kTrackLevels[0], 1);
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifySuccessful});
  EXPECT_NEAR(RenderLeft(100)[50], kTrackLevels[0], 1);
}

TEST_F(CdAudioTest, AStoppedOrReplacedTrackIsNotRepeated) {
  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(1000);
  StopCdAudio();
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifyAborted});
  EXPECT_EQ(Peak(RenderLeft(TrackFrames(1)), 0, TrackFrames(1)), 0);

  ASSERT_EQ(PlayCdTrack(1), 1);
  RenderLeft(1000);
  ASSERT_EQ(PlayCdTrack(2), 1);  // the first play is superseded
  EXPECT_EQ(DispatchNotices(), std::vector<intptr_t>{plat::kCdNotifyAborted});
  EXPECT_NEAR(RenderLeft(100)[50], kTrackLevels[1], 1);
}

TEST(CdAudioWithoutDrive, TheDeviceDoesNotOpenAndPlayingDoesNothing) {
  soundtest::ScratchDirectory dir("nodisc");
  SetCdAudioSource("missing.cue");
  EXPECT_EQ(OpenCdAudio(), 0);
  EXPECT_EQ(gCdOpen, 0);
  EXPECT_EQ(gCdTrackCount, 0);
  EXPECT_EQ(PlayCdTrack(2), 1);
  EXPECT_EQ(gCurrentCdTrack, 2);
  StopCdAudio();
  CloseCdAudio();
  SetCdAudioSource(nullptr);
  gCurrentCdTrack = 0;
}

// ---- The CD and the sound device with no thread to run on ---------------------

// The user of a case is this plus the case's threads: a user that no account
// has, for that case alone, so that nothing else counts against its limit,
// not even another case run beside it.
constexpr const char* kCopyVariable = "KORVAN_CD_THREAD_COPY";
constexpr int kCopySeconds = 30;

// How the copy that opens the sounds and the disc ends (it _exits: no leak
// check runs in it, which would need a thread of its own).
enum CopyStatus {
  kCopyAsExpected = 1,  // not 0, which a copy that ran no test ends with
  kCopyLimitNotSet = 2,
  kCopyCdOpened = 3,
  kCopyNotStarted = 127,
};

struct RoomCase {
  const char* name;
  int threads;         // how many more threads the copy may start
  const char* errors;  // the copy's standard error, whole
};

void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

// As a user who may start `threads` more threads, the sounds open on SDL's
// disk driver, whose device takes a thread, then the disc. An exception ends
// the copy as it would end the game, not in the test's handler.
int OpenSoundsAndDisc(uid_t user, int threads) noexcept {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  SDL_LogSetOutputFunction(DropSdlLog, nullptr);  // the disk driver's notices
  // The thread checker starts a thread of its own with the first one the
  // program starts: one started and gone here leaves it in the count below.
  pid_t first = 0;
  std::thread([&first] { first = gettid(); }).join();
  while (tasks::Threads().count(first) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A change of user drops the signal that ends the copy with the test
  // program: it is asked for again.
  const pid_t parent = getppid();
  if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) return kCopyLimitNotSet;
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) return kCopyLimitNotSet;
  const auto most = static_cast<rlim_t>(tasks::Threads().size() + static_cast<size_t>(threads));
  const rlimit limit{most, most};
  if (setrlimit(RLIMIT_NPROC, &limit) != 0) return kCopyLimitNotSet;
  OpenAudio();
  SetCdAudioSource("disc.cue");
  const int opened = OpenCdAudio();
  // The CD is then as no CD at all: no tracks, nothing plays.
  const bool silent = opened == 0 && gCdOpen == 0 && gCdTrackCount == 0 && PlayCdTrack(1) == 1;
  CloseCdAudio();
  CloseAudio();
  return silent ? kCopyAsExpected : kCopyCdOpened;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CdAudioWithoutThreads : public testing::TestWithParam<RoomCase> {};

// Each runs in a fresh copy of the test program (whatever threads the tests
// before left running, it has its first alone), started for this case; its
// standard error goes to a file. Neither ends the copy, the CD is silent,
// and what could not run is said once.
TEST_P(CdAudioWithoutThreads, TheCdIsSilentAndWhyIsSaidOnce) {
  const RoomCase& c = GetParam();
  // The copy runs as the user its setting names.
  if (const char* copy = std::getenv(kCopyVariable); copy != nullptr) {
    alarm(kCopySeconds);  // a copy that hangs ends
    _exit(OpenSoundsAndDisc(static_cast<uid_t>(std::strtoul(copy, nullptr, 10)), c.threads));
  }
  if (geteuid() != 0) GTEST_SKIP() << "only root can open the disc as another user with a limit of its own";
  const tasks::OwnUser own;
  const uid_t user = own.Id();
  ASSERT_NE(user, 0u) << "no user id is free for the test";
  soundtest::ScratchDirectory dir(std::string("CdWithoutThreads") + c.name);
  WriteDiscImage();
  const std::string errors = (dir.Path() / "stderr.txt").string();

  const int status =
      soundtest::RunThisTestInCopy(std::string(kCopyVariable) + "=" + std::to_string(user), errors, 2 * kCopySeconds);
  ASSERT_NE(status, -1) << "the copy could not start";
  const std::string text = ReadText(errors);
  ASSERT_TRUE(WIFEXITED(status)) << "the copy ended on signal " << WTERMSIG(status) << "\n" << text;
  EXPECT_EQ(WEXITSTATUS(status), kCopyAsExpected);
  EXPECT_EQ(text, c.errors);
  EXPECT_EQ(tasks::ProcessesOf(user), std::vector<pid_t>{});
}

// Room for the device's thread alone: the sounds play and the disc's reader
// has none. No room at all: the sounds have no device, and the CD, which
// would play through it, tries it again without a second line.
INSTANTIATE_TEST_SUITE_P(
    Room, CdAudioWithoutThreads,
    testing::Values(
        RoomCase{"ForTheDeviceAlone", 1,
                 "cd: no thread to read the disc on (Resource temporarily unavailable): the CD stays silent\n"},
        RoomCase{"ForNoThread", 0,
                 "audio: no output device: Couldn't create audio thread\n"
                 "error: DirectMusicPerformance8の初期化に失敗 (-1)\n"}),
    [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

}  // namespace
