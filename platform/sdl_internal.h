// Platform-internal: the SDL objects that several platform modules share.
// Only platform/*.cpp include this header.
#pragma once

#include <SDL.h>

namespace plat {

// The main window (created with SDL_WINDOW_OPENGL); null before it exists.
SDL_Window* SdlMainWindow();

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

}  // namespace plat
