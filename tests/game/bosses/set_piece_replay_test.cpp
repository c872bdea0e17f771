// Runs through the set pieces recorded into the replay buffer and played back:
// the big helicopters of stage 1, and a run on into stage 3 through the
// battleship's entry and fight. Every frame of the
// playback repeats the score, the damage and the random count of the
// recording, and the playback ends with a match.
#include <vector>

#include "engine/input/input.h"
#include "engine/system/random.h"
#include "game/actor_types.h"
#include "game/bosses/battleship.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/replay_header.h"
#include "tests/game/play_harness.h"

namespace {

struct FrameTrace {
  int32_t score, damage, draws, stage;
  bool operator==(const FrameTrace&) const = default;
};

InputWord Weave(uint32_t frame) {
  InputWord word = frame / 60 % 2 == 0 ? kInputLeft : kInputRight;
  if (frame / 90 % 3 == 1) word |= kInputUp;
  if (frame / 90 % 3 == 2) word |= kInputDown;
  return word;
}

InputWord NoisyLiveInput(uint32_t frame) { return static_cast<InputWord>((frame * 2654435761u) >> 20) & 0x3FFF; }

struct Seen {
  bool bigHelicopter = false;
  bool battleshipFighting = false;
  bool turrets = false;
};

class SetPieceReplayTest : public PlayHarness {
 protected:
  // Plays until the scene is left; each stage is cut short once its clock
  // reaches its entry of `cuts`, with a bonus that keeps the total above 0
  // so that the run goes on to the next stage.
  std::vector<FrameTrace> Run(InputWord (*live)(uint32_t), const int (&cuts)[3], Seen* seen) {
    std::vector<FrameTrace> trace;
    const uint32_t start = frames;
    for (int i = 0; i < 12000; ++i) {
      if (gSceneStep == kPlayFrame && gStageState == kStagePlaying && gStageClock >= cuts[gStageIndex]) {
        gStageClock = gStageTimeLimits[gStageIndex];
        gTotalScore += 1000000;
      }
      const SceneId scene = gCurrentScene;
      Frame(live(frames - start));
      trace.push_back({gTotalScore, gShieldDamage, gRandomCallCount, gStageIndex});
      if (seen != nullptr) {
        seen->bigHelicopter |= CountActorsOfType(&BigHelicopterType) > 0;
        const Actor* ship = FindActorByType(&BattleshipType);
        seen->battleshipFighting |= ship != nullptr && ship->step == battleship_words::kFight;
        seen->turrets |= CountActorsOfType(&BattleshipLaserTurretType) == 1;
      }
      if (gCurrentScene != scene) break;
    }
    return trace;
  }

  void RecordAndPlayBack(const int (&cuts)[3], Seen* seen) {
    // Drawn at 15 frames a second (the lowest setting), and the device
    // renders none of them: the run is the same logic in less time.
    const int32_t rate = gFrameRate;
    gFrameRate = 15;
    harness::LogicWithoutDrawing();
    RunBoth(cuts, seen);
    gFrameRate = rate;
  }

  void RunBoth(const int (&cuts)[3], Seen* seen) {
    EnterPlay(kScenePlay, kSceneTitle);
    const std::vector<FrameTrace> recorded = Run(Weave, cuts, seen);
    ASSERT_NE(gCurrentScene, kScenePlay);
    gSelectedReplayHeader = {};
    gSelectedReplayHeader.score = gTotalScore;
    gSelectedReplayHeader.shieldDamage = gShieldDamage;
    gReplayPlayback = 1;
    EnterPlay(kScenePlay, kSceneReplayBrowser);
    const std::vector<FrameTrace> replayed = Run(NoisyLiveInput, cuts, nullptr);
    ASSERT_EQ(replayed.size(), recorded.size());
    // From the stage set-up on (the first frame still shows the run before).
    for (size_t i = 1; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "frame " << i;
    EXPECT_EQ(gCurrentScene, kSceneReplayBrowser);
    EXPECT_EQ(gReplayResult, kReplayResultMatch);
    EXPECT_EQ(gReplayPlayback, 0);
  }
};

TEST_F(SetPieceReplayTest, StageOneWithItsBigHelicoptersPlaysBackToAMatch) {
  Seen seen;
  RecordAndPlayBack({1500, 0, 0}, &seen);
  EXPECT_TRUE(seen.bigHelicopter);
}

TEST_F(SetPieceReplayTest, ARunIntoStageThreeThroughTheBattleshipPlaysBackToAMatch) {
  Seen seen;
  RecordAndPlayBack({60, 60, 1200}, &seen);
  EXPECT_TRUE(seen.battleshipFighting);
  EXPECT_TRUE(seen.turrets);
  EXPECT_TRUE(seen.bigHelicopter);
}

}  // namespace
