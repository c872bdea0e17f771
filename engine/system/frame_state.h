// The frame and screen state: the running scene and its changes, the frame
// counters and rates, the back-buffer size and scale, and the window. The
// application's frame writes it; every layer reads it.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {
struct Window;
}  // namespace plat

using SceneId = uint8_t;

// The scene numbers; the application's scene table holds their functions.
enum : SceneId {
  kSceneLogo = 0,
  kSceneTitle = 1,
  kScenePlay = 2,
  kSceneDemoPlay = 3,
  kSceneDemoRecord = 4,
  kSceneRanking = 5,
  kSceneNameEntry = 6,
  kSceneSettings = 7,
  kSceneReplayBrowser = 8,
  kSceneSaveReplay = 9,
  kSceneGameOver = 10,
  kSceneTestMenu = 11,
  kSceneOptionMenu = 12,
  kSceneXFileViewer = 13,
  kSceneButtonConfig = 14,
  kSceneEffectViewer = 15,
};

// One more than the last scene: a scene added to the list above raises it, and
// the scene table (app/scene_table.cpp) does not build without its row.
constexpr int kSceneCount = kSceneEffectViewer + 1;

// A menu row that leads to a scene: the title's menu and the developer test
// menu are tables of these.
struct SceneMenuEntry {
  const char* label;
  int32_t scene;  // a scene number
};

// ---- Frame globals -------------------------------------------------------

extern plat::Window* gWindow;       // the main window
extern int32_t gWindowOuterWidth;   // outer size for the client area of the
extern int32_t gWindowOuterHeight;  // current back buffer

extern int32_t gAppActive;       // the window is active
extern int32_t gMinimized;       // minimised or deactivated: no logic frames
extern int32_t gHalted;          // the frame step does nothing
extern int32_t gEscapeRequest;   // cancel the running scene (Esc outside the title)
extern int32_t gEscapeReleased;  // Esc released since its last handled press

extern SceneId gCurrentScene;    // scene whose function runs next frame
extern SceneId gSceneThisFrame;  // gCurrentScene just before the scene ran
extern SceneId gPreviousScene;   // the scene left at the last change
extern int32_t gSceneStep;       // step of the running scene (0 = set-up)
extern int32_t gOverlayAllowed;  // the running row's overlay flag
extern int32_t gDebugOverlay;    // developer "Task Bar": fps text and load bar

// Every scene's step machine starts at its set-up: the scene that leaves sets
// it, so that the next scene begins there.
constexpr int32_t kSceneSetUp = 0;

// The default of a scene's step machine: a step the scene does not know is a
// fault of the code, so a debug build reports the scene and gSceneStep and
// stops, as a failed assert does; in a release build it does nothing, and the
// default goes on to leave the scene as its last step does.
#ifdef NDEBUG
inline void ReportUnknownSceneStep() {}
#else
void ReportUnknownSceneStep();
#endif

extern int32_t gDeviceLost;      // device lost or waiting for a reset
extern int32_t gFrameDrawn;      // something was rendered since the last present
extern int32_t gSkipColorClear;  // clear depth and stencil only (afterimage)
extern uint8_t gClearColor[3];   // red, green, blue of the clear colour

extern uint32_t gFrameCounter;                  // logic frames (play zeroes it per stage)
extern std::atomic<int32_t> gFramesThisSecond;  // frames since the last timer tick
extern std::atomic<int32_t> gFramesPerSecond;   // frames counted in the last second
extern int32_t gInstantFps;                     // 1000 / gFrameDeltaMs, 0 for a delta of 0
extern uint32_t gFrameDeltaMs;                  // milliseconds between the last two frames
extern uint32_t gLastFrameTime;                 // clock at the end of the last device upkeep
extern int32_t gFrameWorkMs;                    // time spent in the frame (overlay only)
extern int32_t gLogicRate;                      // logic frames per second (60)
extern uint32_t gFrameIntervalMs;               // 1000 / gLogicRate
extern int32_t gFrameRate;                      // drawn frames per second: 60, 30, 20 or 15

extern float gScreenWidth, gScreenHeight;  // back-buffer size in pixels
extern float gScaleX, gScaleY;             // back-buffer size / 640 x 480
extern float gMotionDamping;               // per-frame damping of actor motion
extern float gExplosionScale, gFragmentScale;

// Called at the end of every logic frame, after its drawing and before the
// next present; null in the game (developer hooks such as SaveScreenshot).
extern void (*gFrameEndHook)();
extern uint32_t gFpsTimerId;  // the one-second timer, 0 when none

extern int32_t gTitleMenuOpen;  // the title opens with its menu shown

// True on the logic frames that are drawn: every (gLogicRate / gFrameRate)-th
// frame of gFrameCounter. A divisor of 0 (a frame rate of 0 or above the logic
// rate) counts as 1, so every frame is drawn.
uint32_t DrawingFrameDivisor();
bool IsDrawingFrame();

// ---- Services of the application -------------------------------------------

// The window and device services that live in the application; it installs
// them at start-up. Until then RecreateDevice returns -1 and UpdateMainWindow
// does nothing.
extern int (*gRecreateDeviceHook)();
extern void (*gUpdateMainWindowHook)();

// Re-creates the device and its managers for the current settings: 0 when
// done, -1 when the device could not be made again (the program then halts).
int RecreateDevice();
// Repaints the main window and hides the cursor in full screen.
void UpdateMainWindow();
