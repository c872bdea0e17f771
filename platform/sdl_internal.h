// Platform-internal: what several platform modules share, the SDL objects
// among it. Only platform/*.cpp include this header.
#pragma once

#include <SDL.h>

#include <string>

namespace plat {

struct Window;

// The main window (created with SDL_WINDOW_OPENGL); null before it exists.
SDL_Window* SdlMainWindow();
// A window's SDL window; null for none.
SDL_Window* SdlWindowOf(Window* window);

// Before the GL library loads: the number of threads Mesa's software
// rasteriser runs (LP_NUM_THREADS), when the user has not chosen one, and
// at most as many as the system lets the process start now beside the
// game's own threads, the user's choice too.
void ChooseRasteriserThreads();

// Starts SDL's video, once: false when it cannot start, or when it found no
// display and no driver was named (SDL_GetError says why then).
bool StartVideo();

// Drops the window size the present keeps (video_fit.cpp): called when the
// window system reports the window configured, created or destroyed.
void ForgetWindowPixelSize();

// Whether video shows nothing (an offscreen or dummy driver, or no display
// named at all), and why no display could be started on: empty while one
// was, or none was tried (window.cpp).
bool VideoIsHeadless();
const std::string& WhyNoDisplay();

// The request to end that has come in and not been taken (end_requests.cpp):
// taken (true when there was one), made by SDL's quit, and dropped with the
// window it was for.
bool TakeEndRequestFlag();
void NoteQuitEvent();
void DropEndRequest();
// Whether a signal has asked the game to end at all, taken or not.
bool AskedToEnd();

// Before the program is started again in this process (exec): from now on
// a request to end, on whatever thread it comes in, is left pending on this
// one, which blocks it, so that the program started again takes it as the
// first thing it sees. False, and nothing held, where a request has come in
// already: the game is to end, not to start again. Released where the exec
// failed.
bool HoldEndRequestsForExec();
void ReleaseEndRequests();

// In a process forked from the game: closes the lock files' descriptors,
// without unlocking them, which would take the locks from the game
// (instance_lock.cpp). Async-signal-safe.
void CloseHeldLocks();

}  // namespace plat
