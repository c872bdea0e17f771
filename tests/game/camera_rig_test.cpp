/*
 * Checks the camera rig actor by stepping the actor pool one update at a time and reading the
 * globals the rig writes: its speed, the scroll delta, the camera distance and pitch, and the
 * playfield corners. The fixture spawns a fresh rig in a 3D play scene for each test. The tests
 * then drive it through the stage clock, the scroll mode, the view settings and the look-at point.
 */
#include "app/app.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "frontend/settings.h"
#include "game/actor_types.h"
#include "game/play_scene.h"
#include "tests/game/actor_fixture.h"

namespace {

class CameraRigTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    gCurrentScene = kScenePlay;
    gViewMode = kView3D;
    gReplayPlayback = 0;
    rig = SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
  }
  void TearDown() override {
    gCurrentScene = kSceneLogo;
    gViewMode = kView3D;
    ActorPoolTest::TearDown();
  }
  Actor* rig = nullptr;
};

TEST_F(CameraRigTest, EntrySpeedEasesFromEightToOne) {
  float travelled = 0.0f;
  // The stage clock held at 1 by the fighter's entry: the rig keeps 8.
  gStageClock = 1;
  // 200 steps of 8 add up to 1600 without rounding in a float, so the position can be compared
  // exactly.
  for (int i = 0; i < 200; ++i) {
    UpdateActors();
    travelled += 8.0f;
    ASSERT_EQ(gRigSpeed, 8.0f);
    ASSERT_EQ(gScrollSpeedMode, -1);
  }
  EXPECT_EQ(gCameraRig, rig);
  EXPECT_EQ(rig->position.z, -travelled);
  EXPECT_EQ(gScrollDelta, Vec3(0, 0, -8));

  gStageClock = 15;
  int frames = 0;
  while (gScrollSpeedMode == -1 && frames < 1000) {
    UpdateActors();
    ++frames;
  }
  // From 8 down to 1 in 140 frames is 0.05 a frame.
  EXPECT_EQ(frames, 140);
  EXPECT_EQ(gRigSpeed, 1.0f);
  EXPECT_EQ(gScrollDelta, Vec3(0, 0, -1));
}

TEST_F(CameraRigTest, StopAndCruiseModesEaseByHalfAPercent) {
  gStageClock = 1000;
  // Outlasts the 140-frame entry easing, so the stop starts from cruising speed 1.
  for (int i = 0; i < 200; ++i) UpdateActors();
  ASSERT_EQ(gScrollSpeedMode, 0);
  gScrollSpeedMode = 1;
  int frames = 0;
  while (gRigSpeed > 0.0f && frames < 1000) {
    UpdateActors();
    ++frames;
  }
  // 1 / 0.005 is 200 frames; the margin leaves room for float rounding.
  EXPECT_GT(frames, 195);
  EXPECT_LT(frames, 205);
  EXPECT_EQ(gRigSpeed, 0.0f);
  const float z = rig->position.z;
  UpdateActors();
  EXPECT_EQ(rig->position.z, z);

  gScrollSpeedMode = 0;
  for (int i = 0; i < 300; ++i) UpdateActors();
  EXPECT_EQ(gRigSpeed, 1.0f);
}

TEST_F(CameraRigTest, CornersFollowTheLookAtPointAndLayout) {
  struct Case {
    SceneId scene;
    int32_t viewMode;
    int32_t playback;
    bool top;
  };
  // Only live play with the top view set gets the top layout.
  const Case cases[] = {
      {kScenePlay, kView3D, 0, false},      {kScenePlay, kViewTop, 0, true},   {kScenePlay, kViewTop, 1, false},
      {kSceneDemoPlay, kViewTop, 0, false}, {kSceneTitle, kViewTop, 0, false},
  };
  for (const Case& c : cases) {
    ResetActors(nullptr);
    gCurrentScene = c.scene;
    gViewMode = c.viewMode;
    gReplayPlayback = c.playback;
    gCameraTarget = {5, 0, -100};
    SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
    UpdateActors();
    if (c.top) {
      EXPECT_EQ(gCameraDistance, 240.0f);
      EXPECT_EQ(gCameraPitch, 80.0f);
      EXPECT_EQ(gPlayfieldCorners[2], (Vec4{-125, 0, 0, 1}));
    } else {
      EXPECT_EQ(gCameraDistance, 200.0f);
      EXPECT_EQ(gCameraPitch, 50.0f);
      // The look-at point plus a fixed offset: 5 - 160 = -155 and -100 - 110 = -210.
      EXPECT_EQ(gPlayfieldCorners[0], (Vec4{-155, 0, -210, 1}));
      EXPECT_EQ(gPlayfieldCorners[3], (Vec4{70, 0, 10, 1}));
    }
  }
  gReplayPlayback = 0;

  // A shake moves the look-at point, and the corners with it.
  gCameraTarget = {0, 0, -100};
  // Moves the rig left by the last case, which has the 3D layout.
  UpdateActors();
  EXPECT_EQ(gPlayfieldCorners[1], (Vec4{160, 0, -210, 1}));
}

}  // namespace
