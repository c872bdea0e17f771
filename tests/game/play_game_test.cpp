// Play in the whole game: the real start-up with the generated data set, the
// fighter's models from the model cache, the stage drawn into the back buffer.
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/model_cache.h"
#include "game/play_scene.h"
#include "game/player.h"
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
  ASSERT_EQ(gPlayerActor->step, player_words::kShipPlay);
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

TEST_F(PlayGameTest, AStageAtAnotherResolutionSwitchesTheScreenAndBack) {
  gResolution = kResolution1280x960;
  harness::EnterScene(kScenePlay, kSceneTitle);
  harness::RunFrames(3);
  EXPECT_EQ(gScreenWidth, 1280.0f);
  EXPECT_EQ(gScaleX, 2.0f);
  ASSERT_NE(gDevice, nullptr);
  EXPECT_EQ(gDevice->BackBufferWidth(), 1280u);
  ASSERT_EQ(gModelsLoaded, 1);  // loaded again after the device was made anew
  ASSERT_NE(gPlayerActor, nullptr);
  EXPECT_NE(gPlayerActor->mesh, nullptr);

  gStageState = kStageEnding;
  harness::RunFrames(1);
  ASSERT_GE(gReportPanelSprite, 0);
  const Sprite& panel = gSpriteList->sprites[gReportPanelSprite];
  EXPECT_EQ(panel.state, kAnimPlaying);
  EXPECT_FLOAT_EQ(panel.frames->width, 864.0f);
  EXPECT_FLOAT_EQ(panel.x, 208.0f);

  gEscapeRequest = 1;
  harness::RunFrames(12);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gScreenWidth, 640.0f);
  EXPECT_EQ(gScaleX, 1.0f);
  EXPECT_EQ(gDevice->BackBufferWidth(), 640u);
  gResolution = kResolution640x480;
}

}  // namespace
