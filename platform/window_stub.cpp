// Stand-in for the main window until the window module lands: a hidden
// OpenGL-capable window of 640 by 480, made on first use, and message boxes
// that only go to standard error.
#include <cstdio>

#include "platform/sdl_internal.h"
#include "platform/window.h"

namespace plat {

SDL_Window* SdlMainWindow() {
  static SDL_Window* window = nullptr;
  if (window == nullptr) {
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return nullptr;
    }
    window = SDL_CreateWindow("Korvandrake", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  }
  return window;
}

void ShowMessageBox(Window*, const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace plat
