// The application frame, headless: pacing on a set clock, scene changes,
// the window procedure's flags and Esc, device loss, and the device rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/harness/harness.h"
#include "tests/harness/stderr_capture.h"

namespace {

using harness::GameTest;

intptr_t Send(plat::MessageKind kind, intptr_t wParam = 0) {
  return MainWindowProc(plat::Message{gWindow, kind, wParam, 0});
}

// One pass of the loop at the given clock; true when a logic frame was counted.
bool StepAt(uint32_t clock) {
  plat::SetClockMs(clock);
  uint32_t before = gFrameCounter;
  StepFrame();
  return gFrameCounter != before;
}

class FrameTest : public GameTest {};

TEST_F(FrameTest, StartUpLeavesTheWindowActiveOnTheLogo) {
  ASSERT_NE(gWindow, nullptr);
  EXPECT_TRUE(plat::IsWindowShown(gWindow));
  EXPECT_EQ(gAppActive, 1);
  EXPECT_NE(gDevice, nullptr);
  EXPECT_NE(gTextQueue, nullptr);
  EXPECT_EQ(gCurrentScene, kSceneLogo);
  EXPECT_EQ(gFrameIntervalMs, 16u);
  EXPECT_EQ(gFrameCounter, 0u);
}

TEST_F(FrameTest, FramesStartOnlyAfterSixteenMilliseconds) {
  const uint32_t t = harness::kStartClockMs;
  ASSERT_TRUE(StepAt(t));
  EXPECT_EQ(gLastFrameTime, t);
  EXPECT_FALSE(StepAt(t + 15));
  EXPECT_TRUE(StepAt(t + 16));
  EXPECT_EQ(gFrameDeltaMs, 16u);
  EXPECT_EQ(gInstantFps, 62);
  EXPECT_FALSE(StepAt(t + 31));
  EXPECT_TRUE(StepAt(t + 100));  // a late frame runs at once
  EXPECT_EQ(gFrameDeltaMs, 84u);
}

TEST_F(FrameTest, PacingCarriesOnAcrossTheClockWrap) {
  ASSERT_TRUE(StepAt(0xFFFFFFF8u));
  EXPECT_FALSE(StepAt(0xFFFFFFFFu));
  EXPECT_FALSE(StepAt(0x00000007u));  // 15 ms later, past the wrap: not yet
  EXPECT_TRUE(StepAt(0x00000008u));   // 16 ms later
  EXPECT_EQ(gFrameDeltaMs, 16u);
  ASSERT_TRUE(StepAt(0xFFFFFFF0u - 16u));
  ASSERT_TRUE(StepAt(0xFFFFFFF0u));
  EXPECT_TRUE(StepAt(0x00000005u));  // a pass that misses the last 16 ms before the wrap
}

TEST_F(FrameTest, NoFramesWhileHaltedOrMinimized) {
  ASSERT_TRUE(StepAt(harness::kStartClockMs));
  gMinimized = 1;
  EXPECT_FALSE(StepAt(harness::kStartClockMs + 100));
  gMinimized = 0;
  gHalted = 1;
  EXPECT_FALSE(StepAt(harness::kStartClockMs + 200));
  gHalted = 0;
  EXPECT_TRUE(StepAt(harness::kStartClockMs + 300));
}

TEST_F(FrameTest, DrawingFramesFollowTheFrameRate) {
  struct Case {
    int32_t frameRate;
    uint32_t divisor;
  } cases[] = {{60, 1}, {30, 2}, {20, 3}, {15, 4}, {0, 1}, {120, 1}, {-5, 1}};
  for (const Case& c : cases) {
    gFrameRate = c.frameRate;
    EXPECT_EQ(DrawingFrameDivisor(), c.divisor) << c.frameRate;
  }
  // At 20 a frame drawn at counter c is presented at the start of the next
  // frame only when c is a multiple of 3: the drawn flag stays until then.
  gFrameRate = 20;
  std::vector<uint32_t> presentedAt;
  for (int i = 0; i < 9; ++i) {
    gFrameDrawn = 1;
    uint32_t counter = gFrameCounter;
    ASSERT_TRUE(StepAt(harness::kStartClockMs + 16u * static_cast<uint32_t>(i)));
    if (gFrameDrawn == 0) presentedAt.push_back(counter);
    gFrameDrawn = 0;
  }
  EXPECT_EQ(presentedAt, (std::vector<uint32_t>{0, 3, 6}));
}

uint32_t CornerPixel() { return harness::Pixel(harness::ReadPixels(), 0, 0); }

TEST_F(FrameTest, ClearUsesTheClearColourUnlessOnlyDepthIsCleared) {
  gClearColor[0] = 255;
  gClearColor[1] = 0;
  gClearColor[2] = 0;
  ASSERT_TRUE(StepAt(harness::kStartClockMs));
  EXPECT_EQ(CornerPixel(), 0xFFFF0000u);
  gClearColor[0] = 0;
  gClearColor[2] = 255;
  gSkipColorClear = 1;
  ASSERT_TRUE(StepAt(harness::kStartClockMs + 16));
  EXPECT_EQ(CornerPixel(), 0xFFFF0000u);  // the earlier picture stays
  gSkipColorClear = 0;
  ASSERT_TRUE(StepAt(harness::kStartClockMs + 32));
  EXPECT_EQ(CornerPixel(), 0xFF0000FFu);
}

TEST_F(FrameTest, LostDeviceRunsNoSceneUntilItIsReset) {
  harness::EnterScene(kSceneTitle);
  harness::RunFrames(3);  // the title's set-up, then its prompt
  ASSERT_EQ(gTitleMenuOpen, 0);
  gDevice->SimulateLoss(true);
  uint32_t counter = gFrameCounter;
  gInputPressed = 0;
  harness::QueueInput({1});  // button A would open the title's menu
  harness::RunFrames(3);
  EXPECT_EQ(gDeviceLost, 1);
  EXPECT_EQ(gFrameCounter, counter);
  EXPECT_EQ(gTitleMenuOpen, 0);
  gDevice->SimulateLoss(false);
  harness::RunFrames(1);
  EXPECT_EQ(gDeviceLost, 0);
  EXPECT_EQ(gFrameCounter, counter + 1);
  EXPECT_EQ(gTitleMenuOpen, 1);  // the queued word reached the title
}

// A device given back that cannot be reset (here, to a back buffer beyond
// the largest one) ends the game through the close message, in a line that
// says why.
TEST_F(FrameTest, ADeviceThatCannotBeResetEndsTheGameInOneLine) {
  harness::RunFrames(2);
  gDevice->SimulateLoss(true);
  harness::RunFrames(1);
  ASSERT_EQ(gDeviceLost, 1);
  gPresentParams.backBufferWidth = 9000;
  gDevice->SimulateLoss(false);
  harness::StderrCapture capture;
  const uint32_t counter = gFrameCounter;
  harness::RunFrames(2);
  EXPECT_EQ(capture.Text(), "error: the graphics device could not be reset: the game ends (0)\n");
  EXPECT_EQ(gHalted, 1);
  EXPECT_EQ(gFrameCounter, counter);
  harness::Pump();
  EXPECT_TRUE(harness::QuitReceived());
}

TEST_F(FrameTest, SceneChangesNamePreviousSceneAndStartAtStepZero) {
  harness::LogicWithoutDrawing();  // the scenes are judged, no pixel
  for (int i = 0; i < 1000 && gCurrentScene == kSceneLogo; ++i) harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gPreviousScene, kSceneLogo);
  harness::RunFrames(5);  // the title stays in itself: no change
  EXPECT_EQ(gPreviousScene, kSceneLogo);
  EXPECT_EQ(gSceneStep, kTitleRunning);
  // A opens the menu, a second A chooses its first row, and the title leaves.
  const InputWord a = gButtonMasks.masks[kButtonA];
  harness::QueueInput({a, 0, a});
  harness::RunFrames(4);
  EXPECT_EQ(gCurrentScene, kScenePlay);
  EXPECT_EQ(gPreviousScene, kSceneTitle);
  EXPECT_EQ(gSceneStep, kSceneSetUp);
}

TEST_F(FrameTest, TestsCanEnterASceneBeforeTheFirstFrame) {
  harness::EnterScene(kSceneTestMenu, kSceneTitle);
  harness::RunFrames(1);
  EXPECT_EQ(gSceneThisFrame, kSceneTestMenu);  // the first frame ran the test menu
  EXPECT_EQ(gFrameCounter, 1u);
}

// The play-entry resets, by the scene left and the scene entered.
TEST(TrackSceneChangeTest, PlayEntryResetsDependOnTheSceneLeft) {
  struct Case {
    SceneId from, to;
    int32_t startStage;
    bool resultsCleared, wordsCleared;
    int32_t stageIndex, startedLater;
  } cases[] = {
      {kSceneTitle, kScenePlay, 2, true, true, 2, 1},          {kSceneTitle, kScenePlay, 0, true, true, 0, 0},
      {kSceneTitle, kSceneDemoPlay, 2, true, true, 0, 7},      {kSceneTitle, kSceneDemoRecord, 1, true, true, 0, 7},
      {kSceneReplayBrowser, kScenePlay, 2, true, false, 0, 7}, {kSceneTestMenu, kSceneDemoRecord, 2, true, false, 5, 7},
      {kScenePlay, kScenePlay, 2, false, false, 5, 7},  // next stage: no change
      {kSceneTitle, kSceneSettings, 2, false, false, 5, 7},
  };
  for (const Case& c : cases) {
    gTotalScore = gShieldDamage = gChargeBombsUsed = gKills = 9;
    gStageIndex = 5;
    gStartedLater = 7;
    gStartStage = c.startStage;
    gReplayInputs[0] = gReplayInputs[kReplayInputCount - 1] = 0x55;
    gReplayCursor = gReplayInputs + 100;
    gPreviousScene = kSceneLogo;
    gSceneThisFrame = c.from;
    gCurrentScene = c.to;
    TrackSceneChange();
    SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
    bool changed = c.from != c.to;
    EXPECT_EQ(gPreviousScene, changed ? c.from : SceneId{kSceneLogo});
    EXPECT_EQ(gTotalScore == 0 && gShieldDamage == 0 && gChargeBombsUsed == 0 && gKills == 0, c.resultsCleared);
    EXPECT_EQ(gReplayCursor == gReplayInputs, c.resultsCleared);
    EXPECT_EQ(gReplayInputs[0] == 0 && gReplayInputs[kReplayInputCount - 1] == 0, c.wordsCleared);
    EXPECT_EQ(gStageIndex, c.stageIndex);
    EXPECT_EQ(gStartedLater, c.startedLater);
  }
  gStartStage = 0;
}

TEST_F(FrameTest, EscapeOnTheTitleClosesThroughTheNormalPath) {
  harness::EnterScene(kSceneTitle);
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kSceneTitle);
  harness::PressEscape();
  harness::RunFrames(3);
  EXPECT_EQ(gHalted, 1);
  EXPECT_TRUE(harness::QuitReceived());
}

TEST_F(FrameTest, EscapeActsOncePerPressOutsideTheTitle) {
  gCurrentScene = kSceneSettings;
  Send(plat::kMsgKeyDown, plat::kKeyEscape);
  EXPECT_EQ(gEscapeRequest, 1);
  EXPECT_EQ(gHalted, 0);
  gEscapeRequest = 0;
  Send(plat::kMsgKeyDown, plat::kKeyEscape);  // held: the key repeats
  EXPECT_EQ(gEscapeRequest, 0);
  Send(plat::kMsgKeyUp, plat::kKeyOther);
  Send(plat::kMsgKeyDown, plat::kKeyEscape);
  EXPECT_EQ(gEscapeRequest, 0);
  Send(plat::kMsgKeyUp, plat::kKeyEscape);
  Send(plat::kMsgKeyDown, plat::kKeyOther);
  EXPECT_EQ(gEscapeReleased, 1);
  Send(plat::kMsgKeyDown, plat::kKeyEscape);
  EXPECT_EQ(gEscapeRequest, 1);
  // A press held from another scene into the title does not close it.
  gCurrentScene = kSceneTitle;
  Send(plat::kMsgKeyDown, plat::kKeyEscape);
  harness::Pump();
  EXPECT_EQ(gHalted, 0);
  EXPECT_FALSE(harness::QuitReceived());
}

TEST_F(FrameTest, ActivationAndSizeFlags) {
  struct Case {
    plat::MessageKind kind;
    intptr_t wParam;
    int32_t active, halted, minimized;  // -1: left as it was
  } cases[] = {
      {plat::kMsgActivate, plat::kActivateInactive, 0, 1, 1},
      {plat::kMsgSize, plat::kSizeRestored, -1, -1, 0},  // a restore alone does not resume
      {plat::kMsgActivate, 0x10000, -1, -1, -1},         // minimised word set: no change
      {plat::kMsgActivate, plat::kActivateClickActive, 1, 0, 0},
      {plat::kMsgSize, plat::kSizeMinimized, -1, -1, 1},
      {plat::kMsgActivate, plat::kActivateActive, 1, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t active = gAppActive, halted = gHalted, minimized = gMinimized;
    Send(c.kind, c.wParam);
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.wParam);
    EXPECT_EQ(gAppActive, c.active < 0 ? active : c.active);
    EXPECT_EQ(gHalted, c.halted < 0 ? halted : c.halted);
    EXPECT_EQ(gMinimized, c.minimized < 0 ? minimized : c.minimized);
  }
}

TEST_F(FrameTest, InactiveWindowRunsNoFrames) {
  harness::RunFrames(1);
  uint32_t counter = gFrameCounter;
  plat::PostMessage(gWindow, plat::kMsgActivate, plat::kActivateInactive);
  harness::RunFrames(5);
  EXPECT_EQ(gFrameCounter, counter);
  plat::PostMessage(gWindow, plat::kMsgActivate, plat::kActivateActive);
  harness::RunFrames(5);
  EXPECT_EQ(gFrameCounter, counter + 5);
}

TEST_F(FrameTest, CloseMessageHaltsAndQuitsOnce) {
  plat::RequestClose(gWindow);
  plat::RequestClose(gWindow);
  harness::Pump();
  EXPECT_EQ(gHalted, 1);
  EXPECT_TRUE(harness::QuitReceived());
  EXPECT_EQ(Send(plat::kMsgSetCursor), 1);
}

TEST_F(FrameTest, DeviceRebuildRecreatesTheManagers) {
  harness::RunFrames(2);
  ASSERT_EQ(RecreateDevice(), 0);
  EXPECT_NE(gDevice, nullptr);
  EXPECT_NE(gTextQueue, nullptr);
  EXPECT_EQ(gHalted, 0);
  uint32_t counter = gFrameCounter;
  harness::RunFrames(3);
  EXPECT_EQ(gFrameCounter, counter + 3);
}

TEST_F(FrameTest, FailedRebuildHaltsAndNothingTouchesTheManagers) {
  harness::RunFrames(2);
  plat::GraphicsTestFaults faults;
  faults.failDeviceCreations = 2;  // hardware, then software vertex processing
  plat::SetGraphicsTestFaults(faults);
  {
    harness::StderrCapture capture;
    EXPECT_EQ(RecreateDevice(), -1);
    // The graphics' own box, and the line that says the game ends.
    EXPECT_EQ(capture.Text(),
              "解像度が対応していません。強制終了します。\n"
              "error: the graphics device could not be made again: the game ends (0)\n");
  }
  plat::SetGraphicsTestFaults(plat::GraphicsTestFaults{});
  EXPECT_EQ(gHalted, 1);
  EXPECT_EQ(gDevice, nullptr);
  EXPECT_EQ(gTextQueue, nullptr);
  // Even a frame forced through runs its scene, with the overlay on, and
  // leaves the absent managers alone. The scene here is the logo's last
  // step, which touches no device.
  gHalted = 0;
  gDebugOverlay = 1;
  gSceneStep = kLogoLeave;
  StepAt(harness::kStartClockMs + 1000);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTextQueue, nullptr);
  harness::Pump();
  EXPECT_TRUE(harness::QuitReceived());
}

}  // namespace

namespace {

TEST_F(FrameTest, OverlayQueuesTheLastSecondsCountAndTheTimerHandsItOver) {
  // The real one-second timer would hand the count over whenever a second of
  // wall time has passed, which a loaded machine can reach inside this test:
  // take it out and run its callback by hand.
  ASSERT_NE(gFpsTimerId, 0u);
  plat::StopPeriodicTimer(gFpsTimerId);
  gFramesThisSecond = 0;
  harness::RunFrames(5);
  EXPECT_EQ(gFramesThisSecond.load(), 5);
  OnFpsTimer();  // what the one-second timer thread runs
  EXPECT_EQ(gFramesPerSecond.load(), 5);
  EXPECT_EQ(gFramesThisSecond.load(), 0);
  EXPECT_NE(gFpsTimerId, 0u);

  gDebugOverlay = 1;
  plat::AdvanceClockMs(16);
  StepFrame();
  EXPECT_EQ(gTextQueue->count, 1);  // queued after the flush: drawn by the next one
  EXPECT_STREQ(gTextQueue->items[0].text, " 5 fps ");
  EXPECT_EQ(gTextQueue->items[0].y, 8);
  EXPECT_EQ(gTextQueue->items[0].x, 640 - MeasureText(" 5 fps ", 7, 1, 0.8f) - 32);
  gDebugOverlay = 0;
  plat::AdvanceClockMs(16);
  StepFrame();
  EXPECT_EQ(gTextQueue->count, 0);

  // At 1280 by 960 the text is queued in 640 by 480 terms like every other,
  // so it lands by the right edge rather than beyond it.
  gScreenWidth = 1280.0f;
  gScreenHeight = 960.0f;
  gScaleX = gScaleY = 2.0f;
  gDebugOverlay = 1;
  plat::AdvanceClockMs(16);
  StepFrame();
  ASSERT_EQ(gTextQueue->count, 1);
  const int16_t width = MeasureText(gTextQueue->items[0].text, gTextQueue->items[0].length, 1, 0.8f);
  EXPECT_EQ(gTextQueue->items[0].x, 2 * (640 - width - 32));
  EXPECT_LT(gTextQueue->items[0].x, 1280 - 2 * width);
  gDebugOverlay = 0;
  gScreenWidth = 640.0f;
  gScreenHeight = 480.0f;
  gScaleX = gScaleY = 1.0f;

  StopFpsTimer();
  EXPECT_EQ(gFpsTimerId, 0u);
  EXPECT_EQ(gHalted, 1);
}

}  // namespace
