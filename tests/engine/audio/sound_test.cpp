// Effects and songs through the real performance and mixer, rendered into
// memory with the dummy audio driver.
#include "engine/audio/sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "platform/audio.h"
#include "tests/engine/audio/sound_fixtures.h"

namespace {

using soundtest::FirstLoud;
using soundtest::MakeSong;
using soundtest::MakeStereoWave;
using soundtest::MakeWave;
using soundtest::Peak;
using soundtest::RenderLeft;
using soundtest::RenderStereo;
using soundtest::WriteFile;

constexpr int kBeat120 = 22050;  // frames of a beat at 120 beats a minute
constexpr int kAudible = 200;    // a note is clearly louder than this; silence is 0

class SoundTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OpenAudio(), 1); }
  void TearDown() override { CloseAudio(); }

  soundtest::ScratchDirectory dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(SoundTest, AnEffectPlaysAndOverlapsItself) {
  WriteFile("bang01a.wav", MakeWave(1000, 8000));
  ASSERT_EQ(LoadSoundSlot(0, "bang01a.wav"), 1);
  ASSERT_NE(gSoundSlots[0].segment, nullptr);

  PlaySoundEffect(0);
  std::vector<int16_t> first = RenderLeft(400);
  EXPECT_NEAR(first[0], 8000, 2);
  EXPECT_NEAR(first[399], 8000, 2);

  PlaySoundEffect(0);  // the same sound again, over the first
  std::vector<int16_t> both = RenderLeft(1100);
  EXPECT_NEAR(both[0], 16000, 4);
  EXPECT_NEAR(both[599], 16000, 4);
  EXPECT_NEAR(both[600], 8000, 2);
  EXPECT_NEAR(both[999], 8000, 2);
  EXPECT_EQ(Peak(both, 1000, 1100), 0);
}

// Waves at half the mix rate are resampled; a mono one keeps one channel for
// both sides, a stereo one keeps each.
TEST_F(SoundTest, AMonoWavePlaysOnBothSidesAndAStereoWaveKeepsEachSide) {
  WriteFile("bang01a.wav", MakeWave(1000, 5000, 22050));
  WriteFile("bomb.wav", MakeStereoWave(1000, 8000, -3000, 22050));
  ASSERT_EQ(LoadSoundSlot(0, "bang01a.wav"), 1);
  ASSERT_EQ(LoadSoundSlot(1, "bomb.wav"), 1);
  EXPECT_EQ(gSoundSlots[0].segment->LengthFrames(), 2000);
  EXPECT_EQ(gSoundSlots[1].segment->LengthFrames(), 2000);

  PlaySoundEffect(0);
  std::vector<int16_t> mono = RenderStereo(800);
  for (size_t i = 0; i < 800; ++i) ASSERT_EQ(mono[2 * i], mono[2 * i + 1]) << i;
  EXPECT_NEAR(mono[2 * 400], 5000, 40);  // the resampler takes a little off

  PlaySoundEffect(1);  // over the first one's last 1200 frames
  std::vector<int16_t> both = RenderStereo(2200);
  EXPECT_NEAR(both[2 * 400], 13000, 40);
  EXPECT_NEAR(both[2 * 400 + 1], 2000, 40);
  EXPECT_NEAR(both[2 * 1600], 8000, 40);
  EXPECT_NEAR(both[2 * 1600 + 1], -3000, 40);
  EXPECT_EQ(both[2 * 2100], 0);
  EXPECT_EQ(both[2 * 2100 + 1], 0);
}

// The largest single allocation while `load` runs, through the sanitizer's
// allocation hook (0 when the test program is built without it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
bool gWatchAllocations = false;
size_t gLargestAllocation = 0;
void NoteAllocation(const volatile void*, size_t size) {
  if (gWatchAllocations && size > gLargestAllocation) gLargestAllocation = size;
}
void NoteFree(const volatile void*) {}

template <typename Load>
size_t LargestAllocationDuring(Load load) {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
  if (!installed) return 0;
  gLargestAllocation = 0;
  gWatchAllocations = true;
  load();
  gWatchAllocations = false;
  return gLargestAllocation;
}

TEST_F(SoundTest, AChunkLongerThanTheFileIsRefusedBeforeAnythingIsAllocatedForIt) {
  plat::Loader loader;
  std::vector<uint8_t> wave = MakeWave(96, 1000);  // 236 bytes
  ASSERT_EQ(wave.size(), 236u);
  struct Case {
    const char* what;
    size_t at;  // the length word changed
    uint32_t length;
  } cases[] = {
      {"data of 4 GB", 40, 0xFFFFFFF0u}, {"data one byte past the end", 40, 193}, {"fmt of 4 GB", 16, 0xFFFFFF00u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = wave;
    for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<uint8_t>(c.length >> (8 * i));
    plat::Segment* segment = nullptr;
    const size_t largest =
        LargestAllocationDuring([&] { segment = loader.LoadSegmentFromMemory(bad.data(), bad.size()); });
    EXPECT_EQ(segment, nullptr);
    EXPECT_LT(largest, 64u * 1024u);
    delete segment;
  }
  // The whole file still loads: 96 frames at the file's rate.
  std::unique_ptr<plat::Segment> good(loader.LoadSegmentFromMemory(wave.data(), wave.size()));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->LengthFrames(), 96);
}

TEST_F(SoundTest, AnEmptyDataChunkLoadsAsASilentSound) {
  WriteFile("bang01a.wav", MakeWave(0, 0));
  std::vector<uint8_t> oneByte = MakeWave(1, 0x1234);  // less than one whole sample
  oneByte.resize(oneByte.size() - 1);
  oneByte[40] = 1;
  WriteFile("bomb.wav", oneByte);
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(LoadSoundSlot(slot, slot == 0 ? "bang01a.wav" : "bomb.wav"), 1);
    ASSERT_NE(gSoundSlots[slot].segment, nullptr);
    EXPECT_EQ(gSoundSlots[slot].segment->LengthFrames(), 0);
    PlaySoundEffect(slot);
    EXPECT_EQ(Peak(RenderLeft(500), 0, 500), 0);
  }
}

TEST_F(SoundTest, MissingSoundsLeaveTheirSlotsEmptyAndSilent) {
  WriteFile("bomb.wav", MakeWave(30000, 6000));
  EXPECT_EQ(LoadSounds(), 1);
  EXPECT_EQ(gSoundSlots[0].segment, nullptr);
  ASSERT_NE(gSoundSlots[1].segment, nullptr);
  for (int slot = 2; slot < kSoundSlotCount; ++slot) EXPECT_EQ(gSoundSlots[slot].segment, nullptr) << slot;

  PlaySoundEffect(0);
  PlayMusic(21);
  EXPECT_EQ(Peak(RenderLeft(2000), 0, 2000), 0);

  // Stopping an empty slot stops nothing else.
  PlaySoundEffect(1);
  RenderLeft(1000);
  StopSoundSlot(0);
  StopSoundSlot(21);
  EXPECT_NEAR(RenderLeft(1000)[999], 6000, 2);
  StopSoundSlot(1);
  EXPECT_EQ(Peak(RenderLeft(1000), 0, 1000), 0);
}

TEST_F(SoundTest, TheArchiveWinsOverALooseFileAndLooseFilesComeFromTheirFolders) {
  content::ArchiveWriter sounds;
  sounds.Add("bang01a.wav", MakeWave(500, 3000));
  content::PackWriter pack;
  pack.AddRecord(3, sounds.Build());
  ASSERT_TRUE(pack.WriteFile("KORVAND.DAT"));
  WriteFile("bang01a.wav", MakeWave(500, 9000));
  WriteFile("midi/boss.mid", MakeSong(500000, 960, {{0, 120, 60}}));

  ASSERT_TRUE(OpenPackFile());
  ASSERT_TRUE(MountSoundArchive("data\\snd.dat"));
  EXPECT_EQ(LoadSounds(), 1);
  while (UnmountSoundArchive() != 0) {
  }
  delete gPackStream;
  gPackStream = nullptr;

  PlaySoundEffect(0);
  EXPECT_NEAR(RenderLeft(100)[50], 3000, 2);
  ASSERT_NE(gSoundSlots[kSoundBossFile].segment, nullptr);
  EXPECT_TRUE(gSoundSlots[kSoundBossFile].segment->IsMidi());
}

TEST_F(SoundTest, ASongStartsOnTheNextBeatOfTheSongPlayingAndLoops) {
  // The playing song: 100 beats a minute, silent. The next: one short note
  // at its start, two beats at 120 a minute.
  const int beat100 = 26460;
  WriteFile("dstage01.mid", MakeSong(600000, 480 * 16, {}));
  WriteFile("dstage02.mid", MakeSong(500000, 960, {{0, 120, 72}}));
  WriteFile("bang01a.wav", MakeWave(1000, 5000));
  ASSERT_EQ(LoadSounds(), 1);

  RenderLeft(3000);
  PlayMusic(kSoundStage1Song);  // nothing playing: starts at once, at frame 3000
  RenderLeft(7000);
  PlayMusic(kSoundStage2Song);  // at frame 10000: waits for frame 3000 + one beat
  const int start = 3000 + beat100 - 10000;
  std::vector<int16_t> out = RenderLeft(start + 5 * 2 * kBeat120);
  EXPECT_EQ(Peak(out, 0, start), 0);
  const long onset = FirstLoud(out, 0, kAudible);
  EXPECT_GE(onset, start);
  EXPECT_LT(onset, start + 256);

  // Every pass starts with the note again, an effect in between changes nothing.
  for (int pass = 1; pass < 5; ++pass) {
    const size_t loop = static_cast<size_t>(start + pass * 2 * kBeat120);
    EXPECT_GT(Peak(out, loop, loop + 2000), 10 * Peak(out, loop - 2000, loop)) << "pass " << pass;
  }
  PlaySoundEffect(0);
  std::vector<int16_t> more = RenderLeft(2 * 2 * kBeat120);
  EXPECT_NEAR(more[2], 5000, 5000);  // the effect sounds over the tail of the song
  const size_t next = static_cast<size_t>(start + 5 * 2 * kBeat120) - out.size();
  EXPECT_GT(Peak(more, next, next + 2000), 10 * Peak(more, next - 2000, next));
}

TEST_F(SoundTest, StartingTheSongPlayingRestartsItOnItsNextBeat) {
  WriteFile("dstage02.mid", MakeSong(500000, 480 * 8, {{0, 120, 72}}));
  ASSERT_EQ(LoadSounds(), 1);
  PlayMusic(kSoundStage2Song);
  RenderLeft(kBeat120 + 5000);
  PlayMusic(kSoundStage2Song);  // restarts at beat 2, not at the end of its 8 beats
  std::vector<int16_t> out = RenderLeft(2 * kBeat120);
  const long onset = FirstLoud(out, kBeat120 - 5000 - 2000, kAudible);
  EXPECT_GE(onset, kBeat120 - 5000);
  EXPECT_LT(onset, kBeat120 - 5000 + 256);
}

TEST_F(SoundTest, OnlyLowerOrUpperCaseMidNamesAreSetToLoop) {
  const std::vector<uint8_t> song = MakeSong(500000, 960, {{0, 120, 72}});
  WriteFile("once.Mid", song);
  WriteFile("again.MID", song);
  ASSERT_EQ(LoadSoundSlot(kSoundStage1Song, "once.Mid"), 1);
  ASSERT_EQ(LoadSoundSlot(kSoundStage2Song, "again.MID"), 1);

  for (int slot : {kSoundStage1Song, kSoundStage2Song}) {
    StopAllSounds();
    RenderLeft(3 * kBeat120);  // let any tail die away
    PlayMusic(slot);
    std::vector<int16_t> out = RenderLeft(4 * kBeat120 + 2000);
    EXPECT_GT(Peak(out, 0, 2000), kAudible) << slot;
    const int secondPass = Peak(out, 4 * kBeat120, 4 * kBeat120 + 2000);
    if (slot == kSoundStage1Song) {
      EXPECT_EQ(secondPass, 0);
    } else {
      EXPECT_GT(secondPass, kAudible);
    }
  }
}

TEST_F(SoundTest, StoppingASongOrEverythingIsImmediate) {
  WriteFile("dstage01.mid", MakeSong(500000, 480 * 8, {{0, 3000, 60}}));
  WriteFile("bang01a.wav", MakeWave(40000, 4000));
  ASSERT_EQ(LoadSounds(), 1);
  PlayMusic(kSoundStage1Song);
  PlaySoundEffect(0);
  RenderLeft(5000);
  StopSoundSlot(kSoundStage1Song);
  std::vector<int16_t> out = RenderLeft(3000);
  EXPECT_NEAR(out[2999], 4000, 2);  // the effect goes on alone
  StopAllSounds();
  EXPECT_EQ(Peak(RenderLeft(1000), 0, 1000), 0);
}

TEST(SoundWithoutPerformance, EveryCallDoesNothing) {
  ASSERT_EQ(gPerformance, nullptr);
  EXPECT_EQ(LoadSounds(), 0);
  PlaySoundEffect(0);
  PlayMusic(21);
  StopSoundSlot(0);
  StopAllSounds();
  UnloadSounds();
  CloseAudio();
  CloseAudio();
}

}  // namespace
