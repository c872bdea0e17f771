// The master volume is the gain of our own mixer: it follows SetMasterVolume
// on the 0..255 scale and never goes above the level found at start-up.
#include <gtest/gtest.h>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "platform/mixer.h"
#include "tests/engine/audio/sound_fixtures.h"

namespace {

using soundtest::MakeWave;
using soundtest::RenderLeft;
using soundtest::WriteFile;

// The mixer's control value for a level of the 0..255 scale.
uint32_t ControlValueOf(int level) { return static_cast<uint32_t>(level) * plat::kMasterVolumeMax / 255u; }

// Closes the mixer device and forgets what was read from it. The game opens
// it once for its whole run, so a game run earlier in the same test program
// leaves it open.
void ForgetMixerDevice() {
  delete gMixer;
  gMixer = nullptr;
  gVolumeControlId = kNoVolumeControl;
  gStartVolumeRead = 0;
  gStartVolume = 0;
}

// Starts with the system's master volume at `startLevel` and a long effect
// of level 8000 playing, so that every rendered frame shows the gain.
class MasterVolumeTest : public testing::Test {
 protected:
  void SetUp() override { ForgetMixerDevice(); }
  void StartAt(int startLevel) {
    plat::MixerDevice* device = plat::MixerDevice::Open(0);
    ASSERT_TRUE(device->SetControlValue(plat::kMasterVolumeControlId, ControlValueOf(startLevel)));
    delete device;
    ASSERT_EQ(OpenMixer(), 1);
    WriteFile("bang01a.wav", MakeWave(200000, 8000));
    ASSERT_EQ(OpenAudio(), 1);
    ASSERT_EQ(LoadSoundSlot(0, "bang01a.wav"), 1);
    PlaySoundEffect(0);
  }
  void TearDown() override {
    CloseAudio();
    ForgetMixerDevice();
    plat::MixerDevice* device = plat::MixerDevice::Open(0);
    device->SetControlValue(plat::kMasterVolumeControlId, plat::kMasterVolumeMax);
    delete device;
  }
  static int Level() {
    int level = -1;
    EXPECT_EQ(GetMasterVolume(&level), 1);
    return level;
  }
  static int Output() { return RenderLeft(100)[50]; }

  soundtest::ScratchDirectory dir_{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(MasterVolumeTest, TheGainFollowsTheLevelAndNeverRisesAboveTheStart) {
  StartAt(128);
  EXPECT_EQ(gStartVolume, 128);
  const int atStart = Output();
  EXPECT_NEAR(atStart, 8000 * 128 / 255, 3);

  EXPECT_EQ(SetMasterVolume(200), 0);
  EXPECT_EQ(Level(), 128);
  EXPECT_EQ(Output(), atStart);

  EXPECT_EQ(SetMasterVolume(100), 1);
  EXPECT_EQ(Level(), 100);
  EXPECT_NEAR(Output(), 8000 * 100 / 255, 3);

  EXPECT_EQ(SetMasterVolume(0), 1);
  EXPECT_EQ(Output(), 0);

  RestoreMasterVolume();
  EXPECT_EQ(Level(), 128);
  EXPECT_EQ(Output(), atStart);

  LowerMasterVolume(28);
  EXPECT_EQ(Level(), 100);
  LowerMasterVolume(1000);
  EXPECT_EQ(Level(), 0);
}

TEST_F(MasterVolumeTest, AClosingFadeOnlyStartsToLowerTheVolumeAtTheStartLevel) {
  StartAt(200);
  for (int fade = 0; fade >= -255; fade -= 5) {
    const int level = 255 + fade;
    EXPECT_EQ(SetMasterVolume(level), level <= 200 ? 1 : 0) << fade;
    EXPECT_EQ(Level(), level <= 200 ? level : 200) << fade;
  }
  EXPECT_EQ(Output(), 0);
  RestoreMasterVolume();
  EXPECT_EQ(Level(), 200);
}

TEST_F(MasterVolumeTest, NothingChangesUnlessTheStartLevelWasRead) {
  StartAt(128);
  gStartVolumeRead = 0;  // as when the start-up read failed
  const int before = Output();
  EXPECT_EQ(SetMasterVolume(0), 0);
  RestoreMasterVolume();
  LowerMasterVolume(100);
  EXPECT_EQ(Level(), 128);
  EXPECT_EQ(Output(), before);
}

TEST_F(MasterVolumeTest, AControlWithoutARangeIsRefused) {
  StartAt(128);
  gVolumeMin = gVolumeMax = 4096;  // a control whose bounds are equal
  int level = -1;
  EXPECT_EQ(GetMasterVolume(&level), 0);
  EXPECT_EQ(level, -1);
  EXPECT_EQ(SetMasterVolume(10), 0);
  EXPECT_EQ(FindMasterVolumeControl(), 0);
}

TEST(MasterVolumeWithoutMixer, EveryOperationFails) {
  ForgetMixerDevice();
  int level = -1;
  EXPECT_EQ(GetMasterVolume(&level), 0);
  EXPECT_EQ(SetMasterVolume(0), 0);
  RestoreMasterVolume();
  EXPECT_EQ(level, -1);
}

}  // namespace
