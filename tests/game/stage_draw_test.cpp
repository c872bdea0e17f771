/*
 * Steps the stage's draw task and the play camera task by hand and checks the globals and vertices
 * they leave behind. A zeroed Task makes the next draw call set the stage up from the stage index;
 * later calls pulse the grid colour, fade the floor and draw. The tests steer these calls through
 * shared globals, so the stage index has to be set before the set-up call, while the clock and
 * frame counter may change between frames.
 */
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/tasks.h"
#include "game/play_results.h"
#include "game/play_scene.h"
#include "game/stage_draw.h"
#include "tests/game/ground_fixture.h"

namespace {

class StageDrawTest : public GroundTest {
 protected:
  void SetUp() override {
    GroundTest::SetUp();
    gStageIndex = 0;
    gStageClock = 0;
    gStageState = kStagePlaying;
    gLastBossDown = 0;
    gFrameCounter = 0;
    gFrameRate = 60;
    gSkipColorClear = 0;
    gFrameDrawn = 0;
  }
  // These globals outlive the fixture: the clear colour of 32 left by the afterimage test would
  // otherwise carry over to later tests.
  void TearDown() override {
    gFrameCounter = 0;
    gFrameRate = 60;
    gSkipColorClear = 0;
    gStageIndex = 0;
    gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
    GroundTest::TearDown();
  }

  // One logic frame of the draw task.
  void Frame() {
    // The counter moves on after the call, so work done at counter 60 is seen by the tests at 61.
    RunStageDrawTask(&drawTask);
    gFrameCounter += 1;
  }

  static uint32_t FloorColor() { return Vertices(gFloorVertexBuffer)[0].diffuse; }
  static uint32_t GridColor() { return Vertices(gGridVertexBuffer)[0].diffuse; }

  Task drawTask{};
};

TEST_F(StageDrawTest, FirstCallSetsTheStageUp) {
  RunStageDrawTask(&drawTask);
  EXPECT_EQ(drawTask.step, kStageDrawRun);
  EXPECT_EQ(gStageDraw.gridRed, 255);
  EXPECT_EQ(gStageDraw.gridBlue, 0);
  EXPECT_EQ(GridColor(), 0xFFFF0000u);
  EXPECT_EQ(FloorColor(), 0xFFF0F0F0u);
  EXPECT_EQ(gStageDraw.floorCeiling, 240);

  gStageIndex = 2;
  Task last{};
  RunStageDrawTask(&last);
  EXPECT_EQ(GridColor(), 0xFF0000FFu);
  // The last stage's grid is the bent pattern.
  const GroundVertex* v = Vertices(gGridVertexBuffer);
  EXPECT_EQ(v[3].x - v[2].x, 50.0f);
}

TEST_F(StageDrawTest, GridColourPulsesOnEveryFrame) {
  struct Case {
    int32_t stage;
    int32_t state;
    int32_t lastBossDown;
    int32_t frameRate;
    int32_t step;
    int32_t* channel;
  };
  const Case cases[] = {
      {0, kStagePlaying, 0, 60, 4, &gStageDraw.gridGreen},
      {1, kStagePlaying, 0, 30, 4, &gStageDraw.gridGreen},  // also on frames not drawn
      {2, kStagePlaying, 0, 60, 4, &gStageDraw.gridRed},
      {2, kStageReport, 1, 60, 16, &gStageDraw.gridGreen},
      {2, kStageReport, 0, 60, 4, &gStageDraw.gridRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage * 100 + c.step);
    gStageIndex = c.stage;
    gStageState = c.state;
    gLastBossDown = c.lastBossDown;
    gFrameRate = c.frameRate;
    drawTask = Task{};
    // The set-up frame leaves the pulsing channel at 0. With step 4 the rise then takes 192 / 4 =
    // 48 frames, so seen[47] is 192, seen[95] is 0 and seen[96] is 4 again.
    Frame();
    std::vector<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
      Frame();
      seen.push_back(*c.channel);
    }
    // Up by the step to 192, down again until below 1, then up once more.
    const int up = 192 / c.step;
    EXPECT_EQ(seen[0], c.step);
    EXPECT_EQ(seen[up - 1], 192);
    EXPECT_EQ(seen[up], 192 - c.step);
    EXPECT_EQ(seen[2 * up - 1], 0);
    EXPECT_EQ(seen[2 * up], c.step);
  }
}

TEST_F(StageDrawTest, EveningDimsTheFirstStagesFloor) {
  Frame();
  gStageClock = 7200;
  // The counter already divides by 60, so the clock alone holds the dimming back: 7200 is still
  // too early, 7201 is not.
  gFrameCounter = 60;
  Frame();
  EXPECT_EQ(gStageDraw.floorCeiling, 240);
  gStageClock = 7201;
  int drops = 0;
  for (int i = 0; i < 60 * 40; ++i) {
    const int before = gStageDraw.floorCeiling;
    Frame();
    if (gStageDraw.floorCeiling != before) {
      ++drops;
      EXPECT_EQ(gFrameCounter % 60, 1u);  // dropped on a frame counter divisible by 60
    }
  }
  // Each drop is (240 - 125) / 23 = 5. The loop passes 40 counters divisible by 60, so the ceiling
  // also stops at 125.
  EXPECT_EQ(drops, 23);
  EXPECT_EQ(gStageDraw.floorCeiling, 125);
  EXPECT_EQ(FloorColor(), 0xFF7D7D7Du);

  // Never in the other stages.
  gStageIndex = 1;
  drawTask = Task{};
  Frame();
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(gStageDraw.floorCeiling, 240);
}

TEST_F(StageDrawTest, AfterimageHidesTheFloorThenItFadesBackIn) {
  Frame();
  gSkipColorClear = 1;
  Frame();
  EXPECT_EQ(gStageDraw.floorBrightness, 0);
  EXPECT_EQ(gClearColor[0], 32);
  EXPECT_EQ(FloorColor(), 0xFFF0F0F0u);  // not rebuilt
  EXPECT_EQ(gFrameDrawn, 1);

  gSkipColorClear = 0;
  Frame();
  EXPECT_EQ(FloorColor(), 0xFF040404u);
  // At 4 a frame, 240 is 59 frames away; the rest show that the fade stops at the ceiling.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(FloorColor(), 0xFFF0F0F0u);
}

TEST_F(StageDrawTest, OnlyDrawingFramesAreDrawn) {
  gFrameRate = 30;
  Frame();  // set-up
  gFrameDrawn = 0;
  // At half rate counter 1 is not drawn; Frame then moves it to 2, which is.
  gFrameCounter = 1;
  Frame();
  EXPECT_EQ(gFrameDrawn, 0);
  Frame();
  EXPECT_EQ(gFrameDrawn, 1);
}

TEST_F(StageDrawTest, PlayCameraFollowsTheRigWithADecayingShake) {
  Task camera{};
  gCameraRig = nullptr;
  RunPlayCameraTask(&camera);
  RunPlayCameraTask(&camera);
  EXPECT_EQ(camera.step, kPlayCameraWaitForRig);  // waits for the rig

  gCameraRig = &gActors[0];
  gCameraRig->position = {10, 0, -500};
  gCameraDistance = 200;
  gCameraPitch = 50;
  gCameraShake = {20, 0, 0};
  // One call leaves the waiting step and also places the camera, with the shake still whole:
  // target x is 10 + 20.
  RunPlayCameraTask(&camera);
  EXPECT_EQ(camera.step, kPlayCameraFollow);
  EXPECT_EQ(gCameraTarget, Vec3(30, 0, -500));
  // Behind and above the rig: 200 away, 50 degrees down.
  EXPECT_NEAR(gCameraEye.x, 30.0f, 1e-3f);
  EXPECT_NEAR(gCameraEye.y, 153.2089f, 1e-2f);
  EXPECT_NEAR(gCameraEye.z, -500.0f + 128.5575f, 1e-2f);

  // With the call above this makes 60, and 0.95 to the 60th power is 0.0461, leaving about 0.92 of
  // 20.
  for (int i = 0; i < 59; ++i) RunPlayCameraTask(&camera);
  EXPECT_NEAR(gCameraShake.x, 20.0f * 0.0461f, 0.01f);
}

TEST_F(StageDrawTest, DeveloperCountersNeedTheOverlay) {
  harness::ManagerStandIn<TextQueue> texts;
  harness::ManagerStandIn<BillboardList> billboards;
  texts.Make(&gTextQueue);
  billboards.Make(&gBillboardList);
  gTextQueue->FlushTextQueue();
  Task camera{};
  RunPlayCameraTask(&camera);
  gOverlayAllowed = 1;
  gDebugOverlay = 0;
  RunPlayCameraTask(&camera);
  EXPECT_EQ(gTextQueue->count, 0);
  gDebugOverlay = 1;
  RunPlayCameraTask(&camera);
  ASSERT_EQ(gTextQueue->count, 3);
  EXPECT_EQ(gTextQueue->items[1].x, 544);
  EXPECT_EQ(gTextQueue->items[1].y, 240);
  gOverlayAllowed = 0;
  gDebugOverlay = 0;
  gTextQueue->FlushTextQueue();
}

}  // namespace
