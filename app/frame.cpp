// The logic frame: pacing, device upkeep, the scene call and the bookkeeping
// of scene changes.
#include <cstdio>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/tasks.h"
#include "game/play_results.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

// A reset failed, or the device was lost for good: no more frames; the
// program ends through the close message, after a line that says why.
void HaltAndClose() {
  ReportError("the graphics device could not be reset: the game ends", 0);
  gHalted = 1;
  plat::RequestClose(gWindow);
}

// Resets the device with the kept parameters and applies our state again.
bool ResetDevice() {
  if (!gDevice->Reset(gPresentParams)) {
    HaltAndClose();
    return false;
  }
  InitDeviceState();
  HideCursorInFullScreen();
  gDeviceLost = 0;
  return true;
}

// Steps 1 to 4 of the upkeep: true when the device is ready for the frame.
bool CheckDevice() {
  switch (gDevice->TestCooperativeLevel()) {
    case plat::CooperativeLevel::kLost:
      gDeviceLost = 1;
      return false;
    case plat::CooperativeLevel::kNotReset:
      gDeviceLost = 1;
      return ResetDevice();
    case plat::CooperativeLevel::kOk:
      break;
  }
  if (gDeviceLost != 0) return ResetDevice();
  return true;
}

void PresentFrame() {
  if (IsDrawingFrame() && gFrameDrawn != 0) {
    if (!gDevice->Present() && !ResetDevice()) return;
    gFrameDrawn = 0;
  }
}

void ClearFrame() {
  uint32_t flags = plat::kClearZBuffer | plat::kClearStencil;
  if (gSkipColorClear == 0) flags |= plat::kClearTarget;
  uint32_t argb = 0xFF000000u | (static_cast<uint32_t>(gClearColor[0]) << 16) |
                  (static_cast<uint32_t>(gClearColor[1]) << 8) | gClearColor[2];
  gDevice->Clear(flags, argb, 1.0f, 0);
}

void CountFrame() {
  gFrameDeltaMs = GetTimeMs() - gLastFrameTime;
  gLastFrameTime = GetTimeMs();
  gInstantFps = gFrameDeltaMs == 0 ? 0 : static_cast<int32_t>(1000u / gFrameDeltaMs);
  gFrameCounter += 1;
  gFramesThisSecond += 1;
}

bool IsPlayScene(SceneId scene) { return scene == kScenePlay || scene == kSceneDemoPlay || scene == kSceneDemoRecord; }

}  // namespace

uint32_t GetTimeMs() { return plat::GetClockMs(); }

int PresentAndClear() {
  if (gDevice == nullptr) return 0;
  if (!CheckDevice()) return 0;
  PresentFrame();
  if (gHalted != 0) return 0;  // the present failed and so did the reset
  ClearFrame();
  CountFrame();
  return 1;
}

void StepFrame() {
  if (gHalted != 0 || gMinimized != 0) return;
  if (static_cast<uint32_t>(GetTimeMs() - gLastFrameTime) < gFrameIntervalMs) return;
  PresentAndClear();
  if (gDeviceLost != 0 || gHalted != 0) return;
  PollInput();
  AfterPollInput();
  gSceneThisFrame = gCurrentScene;
  const SceneEntry& entry = gSceneTable[gSceneThisFrame];
  gOverlayAllowed = entry.overlayAllowed;
  entry.function();
  TrackSceneChange();
  // After a failed device rebuild the managers are gone until the program
  // has closed: nothing more is drawn.
  if (gTextQueue == nullptr) return;
  gTextQueue->FlushTextQueue();
  if (gOverlayAllowed != 0 && gDebugOverlay != 0) {
    QueueFpsText(gFramesPerSecond);
    gFrameWorkMs = static_cast<int32_t>(GetTimeMs() - gLastFrameTime);
    DrawTaskBar(static_cast<uint32_t>(gFrameWorkMs));
  }
  if (gFrameEndHook != nullptr) gFrameEndHook();
}

namespace {

// Halted, minimised or with the device lost, no frame runs: the loop looks
// again one frame interval from now.
bool FramesOnHold() { return gHalted != 0 || gMinimized != 0 || gDeviceLost != 0; }

}  // namespace

uint32_t MsUntilFrameDue() {
  if (FramesOnHold()) return gFrameIntervalMs;
  const uint32_t elapsed = GetTimeMs() - gLastFrameTime;
  return elapsed >= gFrameIntervalMs ? 0 : gFrameIntervalMs - elapsed;
}

uint32_t FrameDueTime() {
  if (FramesOnHold()) return GetTimeMs() + gFrameIntervalMs;
  return gLastFrameTime + gFrameIntervalMs;
}

void TrackSceneChange() {
  if (gSceneThisFrame == gCurrentScene) return;
  gPreviousScene = gSceneThisFrame;
  if (!IsPlayScene(gCurrentScene)) return;
  gTotalScore = 0;
  gShieldDamage = 0;
  gChargeBombsUsed = 0;
  gKills = 0;
  gReplayCursor = gReplayInputs;
  if (gPreviousScene == kSceneTitle) {
    for (InputWord& word : gReplayInputs) word = 0;
    if (gCurrentScene == kScenePlay) {
      gStageIndex = gStartStage;
      gStartedLater = gStartStage != 0 ? 1 : 0;
    } else {
      gStageIndex = 0;
    }
  } else if (gPreviousScene == kSceneReplayBrowser) {
    gStageIndex = 0;
  }
}

void QueueFpsText(int fps) {
  static char text[32];
  std::snprintf(text, sizeof text, " %d fps ", fps);
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  int16_t width = MeasureText(text, length, 1, 0.8f);
  // The queue takes 640 by 480 positions and scales them to the screen, so
  // the text keeps to the right edge at every resolution.
  int16_t x = static_cast<int16_t>(640 - width - 32);
  gTextQueue->QueueText(text, length, x, 8, 128, 255, 128, 1, 255, 0.8f, 0.8f, 255, 0, 1);
}

// ---- The frame-rate timer --------------------------------------------------

namespace {
void OnFpsTimerThread(void*) { OnFpsTimer(); }
}  // namespace

// The clock already counts whole milliseconds, so there is no timer
// resolution to raise for the pacing.
void StartFpsTimer() { gFpsTimerId = plat::StartPeriodicTimer(1000, OnFpsTimerThread, nullptr); }

void OnFpsTimer() {
  // One atomic swap: a frame counted at the tick lands in one second or the
  // other, never in neither.
  gFramesPerSecond = gFramesThisSecond.exchange(0);
}

void StopFpsTimer() {
  if (gFpsTimerId == 0) return;
  plat::StopPeriodicTimer(gFpsTimerId);
  gFpsTimerId = 0;
  gHalted = 1;
}
