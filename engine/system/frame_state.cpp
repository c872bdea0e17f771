// The frame and screen state.
#include "engine/system/frame_state.h"

#include <cstdio>
#include <cstdlib>

plat::Window* gWindow = nullptr;
int32_t gWindowOuterWidth = 0;
int32_t gWindowOuterHeight = 0;

int32_t gAppActive = 0;
int32_t gMinimized = 0;
int32_t gHalted = 0;
int32_t gEscapeRequest = 0;
int32_t gEscapeReleased = 1;

SceneId gCurrentScene = kSceneLogo;
SceneId gSceneThisFrame = kSceneLogo;
SceneId gPreviousScene = kSceneLogo;
int32_t gSceneStep = kSceneSetUp;
int32_t gOverlayAllowed = 0;
int32_t gDebugOverlay = 0;

int32_t gDeviceLost = 0;
int32_t gFrameDrawn = 0;
int32_t gSkipColorClear = 0;
uint8_t gClearColor[3] = {0, 0, 0};

uint32_t gFrameCounter = 0;
// Being atomic, these two can be updated from another thread without a data race; the plain
// globals around them cannot.
std::atomic<int32_t> gFramesThisSecond{0};
std::atomic<int32_t> gFramesPerSecond{0};
int32_t gInstantFps = 0;
uint32_t gFrameDeltaMs = 0;
uint32_t gLastFrameTime = 0;
int32_t gFrameWorkMs = 0;
int32_t gLogicRate = 60;
// 1000 / 60 cut to whole milliseconds; nothing here derives it from gLogicRate, so the two must be
// changed together.
uint32_t gFrameIntervalMs = 16;
int32_t gFrameRate = 60;

float gScreenWidth = 640.0f;
float gScreenHeight = 480.0f;
float gScaleX = 1.0f;
float gScaleY = 1.0f;
float gMotionDamping = 0.94f;
float gExplosionScale = 1.0f;
float gFragmentScale = 1.0f;

uint32_t gFpsTimerId = 0;
void (*gFrameEndHook)() = nullptr;

int32_t gTitleMenuOpen = 0;

uint32_t DrawingFrameDivisor() {
  if (gFrameRate == 0) return 1;  // as for any rate that leaves no divisor
  // Whole-number division: 60 / 30 gives 2, 60 / 45 gives 1 and 60 / 90 gives 0, which is raised
  // to 1 because IsDrawingFrame takes a remainder by it.
  uint32_t divisor = static_cast<uint32_t>(gLogicRate) / static_cast<uint32_t>(gFrameRate);
  return divisor == 0 ? 1 : divisor;
}

// With a divisor of 3, frames 0, 3 and 6 are drawn; a counter set back to 0 lands on a drawn
// frame.
bool IsDrawingFrame() { return gFrameCounter % DrawingFrameDivisor() == 0; }

#ifndef NDEBUG
void ReportUnknownSceneStep() {
  std::fprintf(stderr, "scene %d is at step %d, which its scene function does not know\n",
               static_cast<int>(gCurrentScene), static_cast<int>(gSceneStep));
  std::abort();
}
#endif

int (*gRecreateDeviceHook)() = nullptr;
void (*gUpdateMainWindowHook)() = nullptr;

// A missing hook gives the same -1 as a failed re-creation, so callers cannot tell them apart.
int RecreateDevice() { return gRecreateDeviceHook != nullptr ? gRecreateDeviceHook() : -1; }

void UpdateMainWindow() {
  if (gUpdateMainWindowHook != nullptr) gUpdateMainWindowHook();
}
