// Not checks: write the documentation's pictures of the battleship in stage 3
// and of the second mid-boss in stage 2, from the whole game started at that
// stage (run with --gtest_also_run_disabled_tests).
#include <string>

#include "app/app.h"

#include "game/actor_types.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "tests/game/screenshot.h"
#include "tests/harness/harness.h"

namespace {

using SetPieceScreenshotTest = harness::GameTest;

// Starts a game from the title at the stage of the start-stage setting.
void StartFromTheTitle() {
  gSceneThisFrame = kSceneTitle;
  gCurrentScene = kScenePlay;
  gSceneStep = 0;
  TrackSceneChange();
}

// Runs the stage until an actor of `type` has been in its fight step for
// `fightFrames` frames, weaving the fighter about; false if it never does.
bool RunUntilFighting(const ActorType* type, int fightStep, int fightFrames, int limit) {
  int fighting = 0;
  for (int f = 0; f < limit; ++f) {
    if (gCurrentScene != kScenePlay || gPlayerDestroyed) {
      ADD_FAILURE() << "the run ended at frame " << f << " in stage " << gStageIndex + 1;
      return false;
    }
    harness::HoldInput(f / 50 % 2 == 0 ? kInputLeft : kInputRight);
    // A steadier pilot than the weave: the shield is kept topped up.
    if (gShieldGauge != nullptr && gShieldGauge->state == kActorLive) gShieldGauge->hitPoints = 20;
    harness::RunFrames(1);
    const Actor* a = FindActorByType(type);
    if (a != nullptr && a->step == fightStep) ++fighting;
    if (fighting >= fightFrames) return true;
  }
  return false;
}

// Starts a game at `stage`, runs it until the set piece has fought for
// `fightFrames` frames and writes the picture to docs/`file`.
void WriteSetPiece(int32_t stage, const ActorType* type, int fightFrames, int limit, const char* file) {
  const int32_t saved = gStartStage;
  gStartStage = stage;
  StartFromTheTitle();
  const bool fighting = RunUntilFighting(type, 3, fightFrames, limit);
  gStartStage = saved;
  ASSERT_TRUE(fighting);
  harness::HoldInput(0);
  harness::RunFrames(1);
  ASSERT_TRUE(WriteBackBufferPng(std::string(KORVAN_SOURCE_DIR) + "/docs/" + file));
}

TEST_F(SetPieceScreenshotTest, DISABLED_WriteTheBattleshipInStageThree) {
  WriteSetPiece(2, &BattleshipType, 100, 3000, "battleship.png");
}

TEST_F(SetPieceScreenshotTest, DISABLED_WriteTheSecondMidBossInStageTwo) {
  WriteSetPiece(1, &MidBoss2Type, 120, 8000, "mid_boss2.png");
}

}  // namespace
