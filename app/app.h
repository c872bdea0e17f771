// The application frame: start-up and shutdown, the main window and its
// messages, the fixed-rate logic frame, device upkeep and the frame globals.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/scene_table.h"

namespace plat {
struct Window;
struct Cursor;
struct Message;
}  // namespace plat

// ---- Frame globals -------------------------------------------------------

extern plat::Window* gWindow;         // the main window
extern plat::Cursor* gArrowCursor;    // the system arrow cursor
extern int32_t gWindowOuterWidth;     // outer size for the client area of the
extern int32_t gWindowOuterHeight;    // current back buffer

extern int32_t gAppActive;      // the window is active
extern int32_t gMinimized;      // minimised or deactivated: no logic frames
extern int32_t gHalted;         // the frame step does nothing
extern int32_t gEscapeRequest;  // cancel the running scene (Esc outside the title)
extern int32_t gEscapeReleased; // Esc released since its last handled press

extern SceneId gCurrentScene;    // scene whose function runs next frame
extern SceneId gSceneThisFrame;  // gCurrentScene just before the scene ran
extern SceneId gPreviousScene;   // the scene left at the last change
extern int32_t gSceneStep;       // step of the running scene (0 = set-up)
extern int32_t gOverlayAllowed;  // the running row's overlay flag
extern int32_t gDebugOverlay;    // developer "Task Bar": fps text and load bar

extern int32_t gDeviceLost;      // device lost or waiting for a reset
extern int32_t gFrameDrawn;      // something was rendered since the last present
extern int32_t gSkipColorClear;  // clear depth and stencil only (afterimage)
extern uint8_t gClearColor[3];   // red, green, blue of the clear colour

extern uint32_t gFrameCounter;                 // logic frames (play zeroes it per stage)
extern std::atomic<int32_t> gFramesThisSecond; // frames since the last timer tick
extern std::atomic<int32_t> gFramesPerSecond;  // frames counted in the last second
extern int32_t gInstantFps;       // 1000 / gFrameDeltaMs, 0 for a delta of 0
extern uint32_t gFrameDeltaMs;    // milliseconds between the last two frames
extern uint32_t gLastFrameTime;   // clock at the end of the last device upkeep
extern int32_t gFrameWorkMs;      // time spent in the frame (overlay only)
extern int32_t gLogicRate;        // logic frames per second (60)
extern uint32_t gFrameIntervalMs; // 1000 / gLogicRate
extern int32_t gFrameRate;        // drawn frames per second: 60, 30, 20 or 15

extern float gScreenWidth, gScreenHeight;  // back-buffer size in pixels
extern float gScaleX, gScaleY;             // back-buffer size / 640 x 480
extern float gMotionDamping;               // per-frame damping of actor motion
extern float gExplosionScale, gFragmentScale;

// Called at the end of every logic frame, after its drawing and before the
// next present; null in the game (developer hooks such as SaveScreenshot).
extern void (*gFrameEndHook)();
extern uint32_t gFpsTimerId;  // the one-second timer, 0 when none

// ---- Operations ------------------------------------------------------------

// True on the logic frames that are drawn: every (gLogicRate / gFrameRate)-th
// frame of gFrameCounter. A divisor of 0 (a frame rate of 0 or above the logic
// rate) counts as 1, so every frame is drawn.
uint32_t DrawingFrameDivisor();
bool IsDrawingFrame();

// The whole program: start-up, message loop, shutdown. Returns the exit code.
int RunGame();

// Start-up steps up to and including showing the window; 0 when start-up
// failed (the failure's box has been shown). `RunShutdown` undoes a start-up
// that returned 1.
int RunStartup();
int RunMessageLoop();  // returns the quit message's code
void RunShutdown();

int IsFirstInstance();
int CreateMainWindow();
intptr_t MainWindowProc(const plat::Message& message);
void UpdateMainWindow();
void HideCursorInFullScreen();
int InitResources();
void ReleaseResources();
void StepFrame();
int PresentAndClear();
void TrackSceneChange();
int RecreateDevice();
void QueueFpsText(int fps);
void StartFpsTimer();
void OnFpsTimer();
void StopFpsTimer();
uint32_t GetTimeMs();

// gWindowOuterWidth/Height for a client area of gScreenWidth by gScreenHeight.
void ComputeOuterWindowSize();
// Moves the main window to the centre of the screen.
void CentreMainWindow();
