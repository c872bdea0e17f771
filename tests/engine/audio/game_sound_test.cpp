// The game's own start-up opens the sound, input and volume devices, loads
// every sound of the generated data set, and its shutdown closes them again.
#include <gtest/gtest.h>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/input/input.h"
#include "platform/audio.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/harness/harness.h"

namespace {

TEST(GameSound, StartUpLoadsEverySoundAndShutdownReleasesTheDevices) {
  ASSERT_TRUE(harness::StartGame());
  ASSERT_NE(gPerformance, nullptr);
  for (int slot = 0; slot < kLoadedSoundCount; ++slot) {
    ASSERT_NE(gSoundSlots[slot].segment, nullptr) << gSoundNames[slot];
    EXPECT_EQ(gSoundSlots[slot].segment->IsMidi(), slot >= kSoundStage1Song) << gSoundNames[slot];
    const uint32_t repeats = slot >= kSoundStage1Song ? plat::kRepeatForever : 0u;
    EXPECT_EQ(gSoundSlots[slot].segment->Repeats(), repeats) << gSoundNames[slot];
  }
  EXPECT_NE(gKeyboardDevice, nullptr);
  EXPECT_EQ(gStartVolumeRead, 1);
  EXPECT_EQ(gStartVolume, 255);

  // A song and an effect of the data set are heard.
  PlayMusic(kSoundStage1File);
  PlaySoundEffect(0);
  const std::vector<int16_t> out = soundtest::RenderLeft(44100);
  EXPECT_GT(soundtest::Peak(out, 0, out.size()), 200);
  StopAllSounds();

  harness::StopGame();
  EXPECT_EQ(gPerformance, nullptr);
  EXPECT_EQ(gLoader, nullptr);
  for (int slot = 0; slot < kSoundSlotCount; ++slot) EXPECT_EQ(gSoundSlots[slot].segment, nullptr);
  EXPECT_EQ(gKeyboardDevice, nullptr);
  EXPECT_EQ(gInputSystem, nullptr);
  EXPECT_EQ(gCdOpen, 0);
}

}  // namespace
