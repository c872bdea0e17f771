// Play in the whole game: the real start-up with the generated data set, the
// fighter's models from the model cache, the stage drawn into the back buffer.
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "game/actor_types.h"
#include "game/model_cache.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "tests/game/screenshot.h"
#include "tests/harness/harness.h"

namespace {

using PlayGameTest = harness::GameTest;

int CountLive(const ActorType* type) {
  int n = 0;
  for (const Actor& a : gActors) n += a.state == kActorLive && a.type == type ? 1 : 0;
  return n;
}

TEST_F(PlayGameTest, TheFighterEntersMovesAndFires) {
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(3);
  ASSERT_EQ(gModelsLoaded, 1);
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_NE(gPlayerActor->mesh, nullptr);  // the fighter's model from the cache
  EXPECT_GT(gPlayerActor->boxMax.x, 0.0f);
  harness::RunFrames(200);
  ASSERT_EQ(gPlayerActor->step, 5);
  EXPECT_GT(CountLive(&PlayerShotType), 0);

  const Vec3 before = gPlayerActor->position;
  harness::HoldInput(kInputLeft);
  harness::RunFrames(10);
  harness::HoldInput(0);
  EXPECT_LT(gPlayerActor->position.x, before.x - 15.0f);

  // Something was drawn: the back buffer is not a single colour.
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(gDevice->ReadBackBuffer(&pixels, &w, &h));
  ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
  int differing = 0;
  for (uint32_t p : pixels) differing += (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF) ? 1 : 0;
  EXPECT_GT(differing, static_cast<int>(pixels.size() / 50));
}

}  // namespace

namespace {

// Not a check: writes the documentation's screenshots of a stage and of a
// report (run with --gtest_also_run_disabled_tests).
TEST_F(PlayGameTest, DISABLED_WriteDocumentationScreenshots) {
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(240);
  harness::HoldInput(kInputLeft | kInputUp);
  harness::RunFrames(25);
  harness::HoldInput(kInputRight);
  harness::RunFrames(20);
  harness::HoldInput(0);
  harness::RunFrames(1);
  ASSERT_TRUE(WriteBackBufferPng(std::string(KORVAN_SOURCE_DIR) + "/docs/stage.png"));
  gStageState = kStageEnding;  // as a stage boss does when it has left
  harness::RunFrames(1 + 200);
  ASSERT_EQ(gStageState, kStageReport);
  ASSERT_TRUE(WriteBackBufferPng(std::string(KORVAN_SOURCE_DIR) + "/docs/report.png"));
}

}  // namespace
