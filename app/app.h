// The application frame: start-up and shutdown, the main window and its
// messages, the fixed-rate logic frame and device upkeep. The frame and screen
// state it drives lives in engine/system/frame_state.h.
#pragma once

#include <cstdint>

#include "app/scene_table.h"
#include "engine/system/frame_state.h"

namespace plat {
struct Cursor;
struct Message;
}  // namespace plat

extern plat::Cursor* gArrowCursor;  // the system arrow cursor

// The services installed for the lower layers (RecreateDevice and
// UpdateMainWindow in engine/system/frame_state.h) are these.
int RebuildDevice();
void RefreshMainWindow();
// Installs them; the start-up does this first.
void InstallAppServices();

// ---- Operations ------------------------------------------------------------

// The whole program: SIGTERM and SIGINT taken as requests to end
// (plat::CatchEndRequests), start-up, message loop, shutdown. Returns the
// exit code.
int RunGame();

// Start-up steps up to and including showing the window; 0 when start-up
// failed (the failure's box has been shown) or a request to end came before
// the window was made. `RunShutdown` undoes a start-up, whole or ended
// early: it closes what was opened, and passes over what was not.
int RunStartup();
int RunMessageLoop();  // returns the quit message's code
void RunShutdown();

int IsFirstInstance();
int CreateMainWindow();
intptr_t MainWindowProc(const plat::Message& message);
void HideCursorInFullScreen();
int InitResources();
void ReleaseResources();
void StepFrame();
// Milliseconds until StepFrame would run a frame: 0 when one is due. While
// frames cannot run (halted, minimised, the device lost) one frame interval,
// after which the loop looks again.
uint32_t MsUntilFrameDue();
// The clock value at which the loop looks again: the next frame's due time,
// or one frame interval from now while frames cannot run.
uint32_t FrameDueTime();
int PresentAndClear();
void TrackSceneChange();
void QueueFpsText(int fps);
void StartFpsTimer();
void OnFpsTimer();
void StopFpsTimer();
uint32_t GetTimeMs();

// gWindowOuterWidth/Height for a client area of gScreenWidth by gScreenHeight.
void ComputeOuterWindowSize();
// Moves the main window to the centre of the screen.
void CentreMainWindow();
