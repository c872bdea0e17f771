// Where the present puts the back buffer in the window.
//
// The window's size is taken from the window system. Under X11 it is asked of
// the X server: when the display does not honour a full-screen request (no
// window manager), SDL reports the desktop's size for the window and its
// drawable although the X window keeps its old size, and a picture scaled for
// the reported size would show only a corner of itself. The answer is kept
// until the X server reports the window configured anew (the window module
// passes that on), so that a present does not wait for a round trip.
#include <SDL_syswm.h>

#include <algorithm>

#include "platform/video_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {
namespace {

struct KnownWindowSize {
  SDL_Window* window = nullptr;
  int width = 0, height = 0;
};
KnownWindowSize gKnownSize;

}  // namespace

void ForgetWindowPixelSize() { gKnownSize = KnownWindowSize{}; }

void WindowPixelSize(SDL_Window* window, int* width, int* height) {
  *width = 0;
  *height = 0;
  if (window == nullptr) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (gKnownSize.window == window) {
    *width = gKnownSize.width;
    *height = gKnownSize.height;
    return;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) != 0) {
      *width = static_cast<int>(w);
      *height = static_cast<int>(h);
      // Kept only while the window module hears of every new configuration.
      if (SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) == SDL_ENABLE)
        gKnownSize = KnownWindowSize{window, *width, *height};
      return;
    }
  }
#endif
  SDL_GL_GetDrawableSize(window, width, height);
}

PresentRect FitPicture(int windowWidth, int windowHeight, uint32_t pictureWidth, uint32_t pictureHeight) {
  PresentRect r{0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)};
  if (pictureWidth == 0 || pictureHeight == 0 || r.width == 0 || r.height == 0) return r;
  // The largest size of the picture's shape inside the window, in whole
  // pixels; the rest of the window stays black.
  const int64_t pw = pictureWidth, ph = pictureHeight;
  if (int64_t{r.width} * ph <= int64_t{r.height} * pw) {
    r.height = static_cast<int>(int64_t{r.width} * ph / pw);
  } else {
    r.width = static_cast<int>(int64_t{r.height} * pw / ph);
  }
  r.x = (windowWidth - r.width) / 2;
  r.y = (windowHeight - r.height) / 2;
  return r;
}

}  // namespace plat
