// Platform-internal: the SDL objects that several platform modules share.
// Only platform/*.cpp include this header.
#pragma once

#include <SDL.h>

namespace plat {

// The main window (created with SDL_WINDOW_OPENGL); null before it exists.
SDL_Window* SdlMainWindow();

// Before the GL library loads: the number of threads Mesa's software
// rasteriser runs, when the user has not chosen one (LP_NUM_THREADS).
void ChooseRasteriserThreads();

// Drops the window size the present keeps (video_fit.cpp): called when the
// window system reports the window configured, created or destroyed.
void ForgetWindowPixelSize();

}  // namespace plat
