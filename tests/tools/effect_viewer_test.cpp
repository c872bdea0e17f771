// The effect viewer, run headless: leaving, the orbit camera's kinematics,
// the endless explosion, the grid's vertices and what reaches the screen.
#include <cmath>
#include <vector>

#include "app/app.h"
#include "engine/graphics/camera.h"
#include "game/actor.h"
#include "game/actor_types.h"
#include "game/stage_floor.h"
#include "platform/video.h"
#include "tests/harness/harness.h"
#include "tools/effect_viewer.h"

namespace {

class EffectViewerTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    harness::EnterScene(kSceneEffectViewer, kSceneTestMenu);
    harness::RunFrames(1);  // set-up
  }
  static InputWord Mask(int button) { return gButtonMasks.masks[button]; }
};

int LiveExplosions() {
  int n = 0;
  for (const Actor& a : gActors) n += a.state != kActorFree && a.type == &ExplosionType;
  return n;
}

TEST_F(EffectViewerTest, LeavesOnlyOnExactlyABC) {
  const InputWord abc = Mask(kButtonA) | Mask(kButtonB) | Mask(kButtonC);
  ASSERT_EQ(abc, 7);
  const struct {
    InputWord held;
    bool leaves;
  } cases[] = {{7, true}, {7 | 0x400, false}, {7 | 64, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    harness::EnterScene(kSceneEffectViewer, kSceneTestMenu);
    harness::HoldInput(0);
    harness::RunFrames(3);
    harness::HoldInput(c.held);
    harness::RunFrames(2);  // seen, then the leave step
    if (c.leaves) {
      EXPECT_EQ(gCurrentScene, kSceneTestMenu);
      EXPECT_EQ(gGridVertexBuffer, nullptr);
    } else {
      EXPECT_EQ(gCurrentScene, kSceneEffectViewer);
      EXPECT_NE(gGridVertexBuffer, nullptr);
    }
    harness::HoldInput(0);
  }
}

// L zooms in with inertia: 0.016 more per frame up to 0.64, down to 0.2.
TEST_F(EffectViewerTest, ZoomAcceleratesToItsLimitAndStopsAtTheNearClamp) {
  harness::LogicWithoutDrawing();  // the camera's figures alone
  harness::HoldInput(Mask(kButtonL));
  harness::RunFrames(40);  // 40 camera frames
  EXPECT_NEAR(gEffectViewerZoomVelocity, -0.64f, 1e-4f);
  EXPECT_NEAR(gEffectViewerDistance, 100.0f - 0.016f * 40 * 41 / 2, 1e-3f);
  harness::RunFrames(5);
  EXPECT_NEAR(gEffectViewerZoomVelocity, -0.64f, 1e-4f);
  harness::RunFrames(200);
  EXPECT_EQ(gEffectViewerDistance, 0.2f);
  EXPECT_EQ(gEffectViewerZoomVelocity, 0.0f);
  EXPECT_NEAR(gCameraEye.z - gCameraTarget.z, 0.2f, 1e-4f);

  // Out again, then let go: the speed falls by 0.016 a frame to rest.
  harness::HoldInput(Mask(kButtonR));
  harness::RunFrames(10);
  EXPECT_NEAR(gEffectViewerZoomVelocity, 0.16f, 1e-4f);
  harness::HoldInput(0);
  harness::RunFrames(1);
  EXPECT_NEAR(gEffectViewerZoomVelocity, 0.144f, 1e-4f);
  harness::RunFrames(20);
  EXPECT_EQ(gEffectViewerZoomVelocity, 0.0f);
}

TEST_F(EffectViewerTest, PitchClampsAt89AndClearsItsVelocity) {
  harness::HoldInput(0x800);  // down
  harness::RunFrames(40);
  EXPECT_NEAR(gEffectViewerCameraAngles.x, 82.0f, 1e-3f);
  harness::RunFrames(2);
  EXPECT_EQ(gEffectViewerCameraAngles.x, 89.0f);
  EXPECT_EQ(gEffectViewerPitchVelocity, 0.0f);
  harness::HoldInput(0x400);  // up, all the way
  harness::RunFrames(80);
  EXPECT_EQ(gEffectViewerCameraAngles.x, -89.0f);
}

TEST_F(EffectViewerTest, YawWrapsFrom180ToMinus180WithoutAJump) {
  harness::HoldInput(0x2000);  // right
  float previous = 0.0f;
  int wraps = 0;
  for (int f = 0; f < 120; ++f) {
    harness::RunFrames(1);
    const float yaw = gEffectViewerCameraAngles.y;
    ASSERT_LE(yaw, 180.0f);
    ASSERT_GE(yaw, -180.0f);
    if (yaw < previous) {
      ++wraps;
      EXPECT_NEAR(yaw + 360.0f - previous, gEffectViewerYawVelocity, 1e-3f);
    }
    previous = yaw;
  }
  EXPECT_EQ(wraps, 1);
}

// A held from the first camera frame, when eye and target coincide: the pan
// basis is zero, nothing moves and nothing turns into NaN; after that A with
// right pans by distance x 0.006 and the turning speeds decay.
TEST_F(EffectViewerTest, PanWithAFromTheFirstFrameAndTurnDecay) {
  harness::HoldInput(Mask(kButtonA) | 0x2000);
  harness::RunFrames(1);
  EXPECT_TRUE(std::isfinite(gCameraTarget.x) && std::isfinite(gCameraEye.z));
  EXPECT_EQ(gCameraTarget, Vec3(0.0f, 0.0f, 0.0f));
  harness::RunFrames(1);
  EXPECT_NEAR(gCameraTarget.x, 0.6f, 1e-5f);
  EXPECT_NEAR(gCameraEye.x, 0.6f, 1e-5f);
  EXPECT_EQ(gEffectViewerYawVelocity, 0.0f);

  harness::HoldInput(0x2000);
  harness::RunFrames(10);
  EXPECT_NEAR(gEffectViewerYawVelocity, 1.0f, 1e-4f);
  harness::HoldInput(Mask(kButtonA) | 0x2000);
  harness::RunFrames(1);
  EXPECT_NEAR(gEffectViewerYawVelocity, 0.9f, 1e-4f);
}

TEST_F(EffectViewerTest, OneExplosionIsLiveEveryFrameAndIsRespawned) {
  harness::LogicWithoutDrawing();  // the actors alone
  harness::RunFrames(1);           // fills the grid; the first spawn comes next
  int respawns = 0;
  int lastAge = -1;
  for (int f = 0; f < 600; ++f) {
    harness::RunFrames(1);
    ASSERT_EQ(LiveExplosions(), 1) << "frame " << f;
    ASSERT_NE(gEffectViewerActor, nullptr);
    if (gEffectViewerActor->age < lastAge) ++respawns;
    lastAge = gEffectViewerActor->age;
  }
  EXPECT_GE(respawns, 1);
}

TEST_F(EffectViewerTest, GridHoldsThirtyOneLinesEachWay) {
  harness::RunFrames(1);
  ASSERT_NE(gGridVertexBuffer, nullptr);
  const auto* v = static_cast<const GroundVertex*>(gGridVertexBuffer->Lock());
  ASSERT_NE(v, nullptr);
  std::vector<GroundVertex> grid(v, v + kViewerGridVertices);
  gGridVertexBuffer->Unlock();
  for (int i = 0; i <= 30; ++i) {
    SCOPED_TRACE(i);
    const float at = -150.0f + 10.0f * static_cast<float>(i);
    const uint32_t color = i == 15 ? 0xFF707070u : 0xFF303030u;
    const GroundVertex* q = &grid[4 * i];
    const float expected[4][3] = {{-150.0f, 0.0f, at}, {150.0f, 0.0f, at}, {at, 0.0f, -150.0f}, {at, 0.0f, 150.0f}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(q[k].x, expected[k][0]);
      EXPECT_EQ(q[k].y, 0.0f);
      EXPECT_EQ(q[k].z, expected[k][2]);
      EXPECT_EQ(q[k].diffuse, color);
      EXPECT_EQ(q[k].specular, 0u);
      EXPECT_EQ(q[k].u, 0.0f);
      EXPECT_EQ(q[k].v, 0.0f);
    }
  }
  EXPECT_EQ(gEffectViewerGridSpacing, 10.0f);
}

// Looking down on the origin: the dark grid lines and the bright explosion.
TEST_F(EffectViewerTest, ScreenShowsTheGridAndTheExplosion) {
  harness::HoldInput(0x800);
  harness::RunFrames(25);  // pitch about 32 degrees
  harness::HoldInput(0);
  harness::RunFrames(50);  // the turn runs out
  harness::RunFrames(2);
  uint32_t w = 0, h = 0;
  const std::vector<uint32_t> pixels = harness::ReadPixels(&w, &h);
  ASSERT_FALSE(pixels.empty());
  int gridPixels = 0, brightPixels = 0, background = 0;
  for (uint32_t y = h / 4; y < 3 * h / 4; ++y) {
    for (uint32_t x = w / 4; x < 3 * w / 4; ++x) {
      const uint32_t p = harness::Pixel(pixels, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFu;
      gridPixels += p == 0x303030u || p == 0x707070u;
      background += p == 0x505050u;
      const uint32_t r = (p >> 16) & 0xFF;
      brightPixels += r > 160;
    }
  }
  EXPECT_GT(gridPixels, 100);
  EXPECT_GT(background, 100);
  EXPECT_GT(brightPixels, 20);
}

}  // namespace
