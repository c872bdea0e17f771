// The thread that sounds load on, seen from outside: the threads of this
// process are read from /proc/self/task while waves load through the real
// loader and the real engine.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "engine/audio/sound.h"
#include "platform/audio.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/platform/task_list.h"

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

}  // namespace
