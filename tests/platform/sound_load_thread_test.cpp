// The thread that sounds load on, seen from outside: the threads of this
// process are read from /proc/self/task while waves load through the real
// loader and the real engine, and forked copies load and play sounds where
// no thread can be made or where a fork meets a load still queued.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sound.h"
#include "platform/audio.h"
#include "platform/mixer.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/platform/task_list.h"
#include "tests/platform/user_processes.h"

namespace {

using tasks::Threads;
using tasks::ThreadsLeftSince;
using tasks::ThreadsSince;

// A second of stereo at half the mix rate: each load has a resampling to run.
constexpr int kWaveFrames = 22050;
constexpr int64_t kConvertedFrames = 44100;

using Segments = std::vector<std::unique_ptr<plat::Segment>>;

// Queues `count` conversions and returns at once, before they have run.
Segments LoadBurst(plat::Loader& loader, int count) {
  const std::vector<uint8_t> wave = soundtest::MakeStereoWave(kWaveFrames, 6000, -2000, kWaveFrames);
  Segments segments;
  for (int i = 0; i < count; ++i) segments.emplace_back(loader.LoadSegmentFromMemory(wave.data(), wave.size()));
  return segments;
}

// How a copy of the test program that runs one test's sounds exits (it
// _exits: no leak check runs in it).
enum CopyStatus {
  kCopyHeard = 1,  // not 0, which a copy that ran no test ends with
  kCopyLimitNotSet = 2,
  kCopyThreadMade = 3,
  kCopyNoAudio = 4,
  kCopyWaveWrong = 5,
  kCopySongSilent = 6,
  kCopyForkFailed = 7,
  kCopyNotStarted = 127,
};

constexpr const char* kCopyVariable = "KORVAN_SOUND_LOAD_COPY";
constexpr int kCopySeconds = 30;

constexpr int kAudible = 200;
constexpr int16_t kWaveLevel = 8000;

// Runs `copy` in a fresh copy of the test program started for the test that
// calls this, in a scratch directory holding a wave (mono at half the mix
// rate: its load resamples it) and a song of one note; the copy's wait
// status. In the copy this runs `copy` and exits with what it returns; an
// alarm ends a copy that hangs.
int StatusOfCopy(int (*copy)() noexcept) {
  if (std::getenv(kCopyVariable) != nullptr) {
    alarm(kCopySeconds);
    _exit(copy());
  }
  // For a copy run by root as a user of its own, which the setting names.
  const tasks::OwnUser own;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  soundtest::ScratchDirectory dir(test->name());
  soundtest::WriteFile(gSoundNames[kSoundBang01a], soundtest::MakeWave(2000, kWaveLevel, 22050));
  soundtest::WriteFile(gSoundNames[kSoundStage1Song], soundtest::MakeSong(500000, 1920, {{0, 960, 60}}));

  const int status =
      soundtest::RunThisTestInCopy(std::string(kCopyVariable) + "=" + std::to_string(own.Id()), "", 2 * kCopySeconds);
  return status < 0 ? kCopyNotStarted << 8 : status;
}

// Plays the wave and the song loaded into their slots; what was heard.
int PlayWaveAndSong() {
  PlaySoundEffect(kSoundBang01a);
  // Two thousand frames at half the mix rate last four thousand.
  const std::vector<int16_t> wave = soundtest::RenderLeft(5000);
  if (std::abs(wave[2000] - kWaveLevel) > kWaveLevel / 100 || soundtest::Peak(wave, 4100, 5000) != 0) {
    return kCopyWaveWrong;
  }
  PlayMusic(kSoundStage1Song);
  if (soundtest::Peak(soundtest::RenderLeft(8000), 0, 8000) <= kAudible) return kCopySongSilent;
  return kCopyHeard;
}

int LoadWaveAndSong() {
  if (OpenAudio() != 1 || LoadSoundSlot(kSoundBang01a, gSoundNames[kSoundBang01a]) != 1 ||
      LoadSoundSlot(kSoundStage1Song, gSoundNames[kSoundStage1Song]) != 1) {
    return kCopyNoAudio;
  }
  return kCopyHeard;
}

void* ProbeThread(void*) { return nullptr; }

// As a user who may start no more processes or threads, the wave and the
// sound font load, and both play. An exception ends the copy as it would end
// the game, not in the test's handler.
int LoadAndPlayWithoutThreads() noexcept {
  // The limit counts every process of the user: root runs the copy as a
  // user of its own (see StatusOfCopy).
  const auto user = static_cast<uid_t>(std::strtoul(std::getenv(kCopyVariable), nullptr, 10));
  if (geteuid() == 0 && (user == 0 || setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
    return kCopyLimitNotSet;
  }
  const rlimit one{1, 1};
  if (setrlimit(RLIMIT_NPROC, &one) != 0) return kCopyLimitNotSet;
  pthread_t probe;
  const int made = pthread_create(&probe, nullptr, ProbeThread, nullptr);
  if (made == 0) pthread_join(probe, nullptr);
  if (made != EAGAIN) return kCopyThreadMade;

  if (LoadWaveAndSong() != kCopyHeard) return kCopyNoAudio;
  const int heard = PlayWaveAndSong();
  CloseAudio();
  return heard;
}

// The font queued, a fork while the forking thread holds the mixer lock (the
// font's load must not need it): the fork returns, and the forked copy plays
// the font without waiting for anything.
int ForkWithTheMixerLockedAndTheFontQueued() noexcept {
  if (LoadWaveAndSong() != kCopyHeard) return kCopyNoAudio;
  std::unique_lock<std::mutex> mixer(plat::MixerLock());
  std::fflush(nullptr);
  const pid_t copy = fork();
  if (copy < 0) return kCopyForkFailed;
  if (copy == 0) {
    alarm(kCopySeconds);
    mixer.unlock();  // the copy's one thread holds it
    _exit(PlayWaveAndSong());
  }
  mixer.unlock();
  int status = 0;
  if (waitpid(copy, &status, 0) != copy) return kCopyForkFailed;
  CloseAudio();
  return WIFEXITED(status) ? WEXITSTATUS(status) : kCopyForkFailed;
}

// True when every segment loaded and converted to a second at the mix rate.
bool AllConverted(const Segments& segments) {
  for (const auto& segment : segments) {
    if (segment == nullptr || segment->LengthFrames() != kConvertedFrames) return false;
  }
  return true;
}

TEST(SoundLoadThreadTest, BurstsOfLoadsShareOneThreadThatEndsWithTheLastLoader) {
  const std::set<pid_t> before = Threads();
  std::set<pid_t> seen;
  {
    plat::Loader loader;
    for (int burst = 0; burst < 12; ++burst) {
      SCOPED_TRACE(burst);
      Segments segments = LoadBurst(loader, 6);
      const std::set<pid_t> during = ThreadsSince(before);
      seen.insert(during.begin(), during.end());
      EXPECT_TRUE(AllConverted(segments));
    }
    // Between bursts the thread waits for work; it does not end.
    EXPECT_EQ(ThreadsSince(before), seen);
  }
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(ThreadsLeftSince(before), std::set<pid_t>{});
}

// Audio shut down while a burst of waves and the sound font are still
// loading: the loads finish first, whatever held them goes, and no thread is
// left; a segment kept past its loader has its whole sound.
TEST(SoundLoadThreadTest, ShuttingDownInTheMiddleOfABurstFinishesItsLoads) {
  soundtest::ScratchDirectory dir("ShuttingDownInTheMiddleOfABurst");
  const std::set<pid_t> before = Threads();
  ASSERT_EQ(OpenAudio(), 1);
  soundtest::WriteFile("dstage01.mid", soundtest::MakeSong(500000, 1920, {{0, 480, 60}}));
  const std::vector<uint8_t> wave = soundtest::MakeStereoWave(kWaveFrames, 6000, -2000, kWaveFrames);
  for (int slot = 0; slot < 8; ++slot) soundtest::WriteFile(gSoundNames[slot], wave);
  ASSERT_EQ(LoadSoundSlot(21, "dstage01.mid"), 1);
  for (int slot = 0; slot < 8; ++slot) ASSERT_EQ(LoadSoundSlot(slot, gSoundNames[slot]), 1);
  CloseAudio();
  EXPECT_EQ(ThreadsLeftSince(before), std::set<pid_t>{});

  Segments kept;
  {
    plat::Loader loader;
    kept = LoadBurst(loader, 8);
  }
  EXPECT_EQ(ThreadsLeftSince(before), std::set<pid_t>{});
  EXPECT_TRUE(AllConverted(kept));
}

// A copy forked in the middle of a burst (as the demo planner forks the game)
// finds every load the burst queued finished; the loader goes on in the
// process that forked.
TEST(SoundLoadThreadTest, AForkInTheMiddleOfABurstFindsItsLoadsFinished) {
  plat::Loader loader;
  Segments segments = LoadBurst(loader, 20);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);  // a load that never finishes ends the copy
    _exit(AllConverted(segments) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(AllConverted(segments));
  EXPECT_TRUE(AllConverted(LoadBurst(loader, 2)));
}

// Where the system makes no thread (a limit on the user's processes), sounds
// load on the thread that asks for them: the game goes on, and every sound
// is there.
TEST(SoundLoadThreadTest, WhereNoThreadCanBeMadeSoundsLoadWhereTheyAreAskedFor) {
  const int status = StatusOfCopy(LoadAndPlayWithoutThreads);
  ASSERT_TRUE(WIFEXITED(status)) << "the copy ended on signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kCopyHeard);
}

// A fork never waits on a load that needs a lock the forking thread holds.
TEST(SoundLoadThreadTest, AForkWithTheMixerLockedAndTheFontQueuedReturnsWithTheFontLoaded) {
  const int status = StatusOfCopy(ForkWithTheMixerLockedAndTheFontQueued);
  ASSERT_TRUE(WIFEXITED(status)) << "the copy ended on signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kCopyHeard);
}

}  // namespace
