// A scripted minute of stage 1 through the mixer: the fighter's auto-fire,
// full-charge salvos and the explosions they cause over the stage music.
// The mix never sits at full scale, and steady fire is no louder than the
// music it plays over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "engine/audio/sound.h"
#include "engine/input/input.h"
#include "frontend/settings.h"
#include "game/play_results.h"
#include "game/player.h"
#include "platform/mixer.h"
#include "tests/harness/harness.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kAudioPerFrame = plat::kMixRate / kFramesPerSecond;

struct Levels {
  int peak = 0;
  double fullScaleShare = 0.0;
  double rmsDb = -200.0;
};

Levels Measure(const std::vector<int16_t>& mix) {
  Levels l;
  size_t full = 0;
  double sum = 0.0;
  for (int16_t s : mix) {
    const int a = std::abs(static_cast<int>(s));
    l.peak = std::max(l.peak, a);
    full += a >= 32767 ? 1 : 0;
    sum += static_cast<double>(s) * s;
  }
  if (mix.empty()) return l;
  l.fullScaleShare = static_cast<double>(full) / static_cast<double>(mix.size());
  const double rms = std::sqrt(sum / static_cast<double>(mix.size()));
  l.rmsDb = rms > 0.0 ? 20.0 * std::log10(rms / 32768.0) : -200.0;
  return l;
}

// Logic frames with the mix of each rendered after it, as the device would
// play it meanwhile.
void AppendFrameOfMix(std::vector<int16_t>* mix) {
  const size_t at = mix->size();
  mix->resize(at + static_cast<size_t>(kAudioPerFrame) * plat::kMixChannels);
  plat::RenderAudio(mix->data() + at, kAudioPerFrame);
}

void RunWithSound(int frames, std::vector<int16_t>* mix, InputWord (*script)(int)) {
  for (int f = 0; f < frames; ++f) {
    if (script != nullptr) harness::QueueInput({script(f)});
    harness::RunFrames(1);
    AppendFrameOfMix(mix);
  }
}

// Every five seconds: a full charge held, a salvo on release, then auto-fire
// while the fighter sweeps from side to side.
InputWord StageScript(int frame) {
  const int inCycle = frame % (5 * kFramesPerSecond);
  const InputWord sweep = (frame / 45) % 2 == 0 ? kInputLeft : kInputRight;
  if (inCycle < kFullChargeFrames + 10) return kInputButton1;
  return sweep;
}

// Audio alone, with no logic frames: the effects given play at the start of
// their frames.
std::vector<int16_t> RenderFrames(int frames, const std::vector<int>& effectsEverySixthFrame) {
  std::vector<int16_t> mix;
  for (int f = 0; f < frames; ++f) {
    if (f % 6 == 0) {
      for (int sound : effectsEverySixthFrame) PlaySoundEffect(sound);
    }
    AppendFrameOfMix(&mix);
  }
  return mix;
}

void PrintLevels(const char* what, const Levels& l) {
  std::printf("%s: peak %d (%.2f dBFS), %.5f%% of samples at full scale, %.2f dBFS RMS\n", what, l.peak,
              20.0 * std::log10(std::max(l.peak, 1) / 32768.0), 100.0 * l.fullScaleShare, l.rmsDb);
}

class StageMixTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    gStartStage = 0;
    // One frame a second drawn, and the device renders none: the sound comes
    // from the logic frames, which run as they always do.
    gFrameRate = 1;
    harness::LogicWithoutDrawing();
  }
  void TearDown() override {
    gFrameRate = 60;
    harness::GameTest::TearDown();
  }
};

TEST_F(StageMixTest, AMinuteOfStageOneWithSalvosNeverSitsAtFullScale) {
  harness::EnterScene(kScenePlay, kSceneTitle);
  std::vector<int16_t> entry;
  RunWithSound(4 * kFramesPerSecond, &entry, nullptr);  // the fighter flies in
  const int32_t shotDownBefore = gKills;
  std::vector<int16_t> stage;
  RunWithSound(60 * kFramesPerSecond, &stage, StageScript);
  ASSERT_EQ(gCurrentScene, kScenePlay);
  EXPECT_GE(gChargeBombsUsed, 10) << "salvos were fired";
  EXPECT_GT(gKills, shotDownBefore + 10) << "enemies blew up";
  const Levels whole = Measure(stage);
  PrintLevels("stage minute", whole);
  EXPECT_LT(whole.fullScaleShare, 0.0001);
  EXPECT_GT(whole.rmsDb, -30.0) << "the stage is heard";
}

// Steady fire: the fighter's volley every sixth frame, as it fires while the
// button is up.
TEST_F(StageMixTest, SteadyFireIsNoLouderThanTheStageMusic) {
  PlayMusic(kSoundStage1Song);
  const Levels music = Measure(RenderFrames(60 * kFramesPerSecond, {}));
  StopAllSounds();
  RenderFrames(kFramesPerSecond, {});
  const Levels fire = Measure(RenderFrames(20 * kFramesPerSecond, {0}));
  PrintLevels("stage music alone", music);
  PrintLevels("steady fire alone", fire);
  EXPECT_LE(fire.rmsDb, music.rmsDb + 0.5);
  EXPECT_NEAR(music.rmsDb, fire.rmsDb, 3.0);
}

}  // namespace
