// A run recorded into the replay buffer and played back: the same input words
// give the same frames, the same score, damage and random draws, and the
// playback ends with its verdict in the replay browser.
#include <cstdlib>
#include <vector>

#include "engine/input/input.h"
#include "engine/system/random.h"
#include "frontend/replay_browser.h"
#include "game/actor_types.h"
#include "game/enemies/enemy_kit.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/player_shots.h"
#include "game/scoring.h"
#include "tests/game/play_harness.h"

namespace {

// A target that pays 500 points when shot down.
void UpdateScoringTarget() {
  Actor* a = gCurrentActor;
  if (a->hitPoints == 0) {
    AwardScore(500, &a->position, nullptr, a->Word(kWordMultiplier) > 0 ? a->Word(kWordMultiplier) : 1);
    a->state = kActorRelease;
  }
}
const ActorType ScoringTargetType = {.category = kCategoryEnemy,
                                     .hitPoints = 30,
                                     .damage = 10,
                                     .sphereRadius = 6.0f,
                                     .mass = 1000.0f,
                                     .handler = UpdateScoringTarget};

// A homing mine that hits the fighter when it reaches it.
void UpdateHomingMine() {
  Actor* a = gCurrentActor;
  const Actor* ship = gPlayerActor;
  if (ship == nullptr || ship->state != kActorLive) {
    a->state = kActorRelease;
    return;
  }
  Vec3 to = ship->position - a->position;
  if (Vec3Length(to) < 4.0f) {
    if (ship->flashTimer == 0) HitPlayer();
    a->state = kActorRelease;
    return;
  }
  const float wobble = static_cast<float>(NextRandom() % 3 - 1) * 0.5f;
  to = Vec3Normalize(to) * 3.0f;
  a->position += to + Vec3{wobble, 0.0f, 0.0f};
}
const ActorType HomingMineType = {.category = kCategoryNone, .handler = UpdateHomingMine};

struct FrameTrace {
  int32_t score, damage, draws;
  bool operator==(const FrameTrace&) const = default;
};

InputWord ScriptedInput(uint32_t frame) {
  InputWord word = 0;
  const uint32_t phase = frame / 50 % 4;
  if (phase == 0) word |= kInputLeft;
  if (phase == 2) word |= kInputRight;
  if (frame / 70 % 3 == 1) word |= kInputUp;
  if (frame % 90 == 10) word |= 0x2;             // B: the angle toggle
  if (frame % 120 < 3) word |= 0x1;              // a tap of A: one bomb
  if (frame >= 600 && frame < 720) word |= 0x1;  // a full charge
  return word;
}

class ReplayTest : public PlayHarness {
 protected:
  // Runs stage 1 with the scripted world until the scene is left; `live`
  // gives the live input word of each frame.
  std::vector<FrameTrace> Run(InputWord (*live)(uint32_t)) {
    std::vector<FrameTrace> trace;
    const uint32_t start = frames;
    for (int i = 0; i < 3000; ++i) {
      const uint32_t f = frames - start;
      if (gPlayerActor != nullptr && gPlayerActor->state == kActorLive && gSceneStep == kPlayFrame) {
        const Vec3 p = gPlayerActor->position;
        if (f % 40 == 0) SpawnActor(&ScoringTargetType, p.x, p.y, p.z - 40.0f, nullptr, nullptr);
        if (f % 150 == 0) SpawnActor(&HomingMineType, p.x + 40.0f, p.y, p.z - 40.0f, nullptr, nullptr);
        if (f == 900) gStageClock = gStageTimeLimits[0];
      }
      const SceneId scene = gCurrentScene;
      Frame(live(f));
      trace.push_back({gTotalScore, gShieldDamage, gRandomCallCount});
      if (gCurrentScene != scene) break;
    }
    return trace;
  }
};

InputWord NoisyLiveInput(uint32_t frame) { return static_cast<InputWord>((frame * 2654435761u) >> 20) & 0x3FFF; }

TEST_F(ReplayTest, APlayedBackRunRepeatsEveryFrameAndEndsInTheBrowserWithAMatch) {
  harness::LogicWithoutDrawing();  // the run's figures alone
  EnterPlay(kScenePlay, kSceneTitle);
  const std::vector<FrameTrace> recorded = Run(ScriptedInput);
  ASSERT_EQ(gCurrentScene, kSceneTitle);  // a total below 0 ends the run at the report
  const int32_t score = gTotalScore;
  const int32_t damage = gShieldDamage;
  EXPECT_GT(damage, 0);
  EXPECT_GT(gKills, 1);
  EXPECT_GT(gChargeBombsUsed, 0);
  EXPECT_LT(score, 0);

  gSelectedReplayHeader = {};
  gSelectedReplayHeader.score = score;
  gSelectedReplayHeader.shieldDamage = damage;
  gReplayPlayback = 1;
  EnterPlay(kScenePlay, kSceneReplayBrowser);
  const std::vector<FrameTrace> replayed = Run(NoisyLiveInput);
  ASSERT_EQ(replayed.size(), recorded.size());
  // From the stage set-up on (the first frame only switches the screen and
  // still shows the count of the run before).
  for (size_t i = 1; i < recorded.size(); ++i) {
    ASSERT_EQ(replayed[i], recorded[i]) << "frame " << i;
  }
  EXPECT_EQ(gCurrentScene, kSceneReplayBrowser);
  EXPECT_EQ(gReplayResult, kReplayResultMatch);
  EXPECT_EQ(gReplayPlayback, 0);
}

TEST_F(ReplayTest, EscapeDuringPlaybackAbortsToTheBrowser) {
  gReplayPlayback = 1;
  EnterPlay(kScenePlay, kSceneReplayBrowser);
  Frames(30);
  EXPECT_TRUE(TextQueued("REPLAY") || gFrameCounter % 60 >= 30);
  gEscapeRequest = 1;
  RunUntilSceneChanges(20);
  EXPECT_EQ(gCurrentScene, kSceneReplayBrowser);
  EXPECT_EQ(gReplayResult, kReplayResultAborted);
  EXPECT_EQ(gReplayPlayback, 0);
  EXPECT_EQ(gEscapeRequest, 0);
}

}  // namespace
