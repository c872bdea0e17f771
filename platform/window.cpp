#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/escape.h"
#include "platform/sdl_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace plat {

struct Window {
  SDL_Window* sdl = nullptr;
  WindowProc proc = nullptr;
  bool shownOnce = false;
  bool closeRequested = false;
};

struct Cursor {
  SDL_Cursor* sdl = nullptr;
};

namespace {

Window* gMainWindow = nullptr;
Cursor gArrow;
Cursor* gCurrentCursor = nullptr;
int gCursorCount = 0;
std::deque<Message> gQueue;  // window thread only
uint64_t gQueuePolls = 0;    // window thread only
Uint32 gMessageEventType = static_cast<Uint32>(-1);

// ---- the display ----

#if defined(SDL_VIDEO_DRIVER_X11)
// The connection to the X server is gone (the server ended, the session
// with it, or the game's window was killed): nothing more can be shown, and
// the game ends at once, saying so, with a status that tells it failed. It
// ends without going through the program's end: the sound's threads would
// outlive the data they play from, and nothing is being saved here, the
// main thread being in a call to the display.
pid_t gDisplayGame = 0;  // the game's process, not a box's forked from it

int EndOnLostDisplay(Display* display) {
  // A box's process (SDL forks it, with its own connection) just goes:
  // the game says what happened once its own connection fails.
  if (getpid() != gDisplayGame) _exit(1);
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const std::string line = "video: the connection to the display " + EscapeControls(name != nullptr ? name : "") +
                           " is lost: the game ends\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  _exit(1);
}
#endif

// Once video has a window on a display.
void WatchDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") return;
  gDisplayGame = getpid();
  XSetIOErrorHandler(EndOnLostDisplay);
#endif
}

// ---- events ----

Window* WindowFromId(Uint32 id) {
  if (gMainWindow == nullptr || gMainWindow->sdl == nullptr) return nullptr;
  return SDL_GetWindowID(gMainWindow->sdl) == id ? gMainWindow : nullptr;
}

void Enqueue(Window* window, MessageKind kind, intptr_t wParam, intptr_t lParam) {
  gQueue.push_back(Message{window, kind, wParam, lParam});
}

void CloseFromWindowSystem(Window* window) {
  if (window != nullptr) RequestClose(window);
}

// How long a wait sleeps at most before it looks for a request to end: the
// handler cannot wake SDL's wait itself.
constexpr int kEndCheckMs = 10;

// The request becomes the main window's close, as the window system's own
// close does; before there is a window, the quit itself.
void TakeEndRequest() {
  if (!TakeEndRequestFlag()) return;
  if (gMainWindow != nullptr) {
    RequestClose(gMainWindow);
  } else {
    Enqueue(nullptr, kMsgQuit, 0, 0);
  }
}

void ConvertWindowEvent(const SDL_WindowEvent& event) {
  ForgetWindowPixelSize();
  Window* window = WindowFromId(event.windowID);
  if (window == nullptr) return;
  // clang-format off
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Enqueue(window, kMsgActivate, kActivateActive, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Enqueue(window, kMsgActivate, kActivateInactive, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: Enqueue(window, kMsgSize, kSizeMinimized, 0); break;
    case SDL_WINDOWEVENT_RESTORED: Enqueue(window, kMsgSize, kSizeRestored, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: Enqueue(window, kMsgPaint, 0, 0); break;
    case SDL_WINDOWEVENT_MOVED: Enqueue(window, kMsgMoving, 0, 0); break;
    case SDL_WINDOWEVENT_ENTER: Enqueue(window, kMsgSetCursor, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: CloseFromWindowSystem(window); break;
    default: break;
  }
  // clang-format on
}

// The X server tells of every new size of a window in a ConfigureNotify,
// also when SDL's own idea of the size does not change.
void ForgetSizeOnConfigure(const SDL_SysWMEvent& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.msg != nullptr && event.msg->subsystem == SDL_SYSWM_X11 &&
      event.msg->msg.x11.event.type == ConfigureNotify) {
    ForgetWindowPixelSize();
  }
#else
  (void)event;
#endif
}

void ConvertEvent(const SDL_Event& event) {
  if (event.type == gMessageEventType) {
    Window* window = event.user.windowID == 0 ? nullptr : WindowFromId(event.user.windowID);
    if (event.user.windowID != 0 && window == nullptr) return;  // its window is gone
    Enqueue(window, static_cast<MessageKind>(event.user.code), reinterpret_cast<intptr_t>(event.user.data1),
            reinterpret_cast<intptr_t>(event.user.data2));
    return;
  }
  // clang-format off
  switch (event.type) {
    case SDL_WINDOWEVENT: ConvertWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Window* window = WindowFromId(event.key.windowID);
      if (window == nullptr) window = gMainWindow;
      if (window == nullptr) break;
      intptr_t key = event.key.keysym.sym == SDLK_ESCAPE ? kKeyEscape : kKeyOther;
      Enqueue(window, event.type == SDL_KEYDOWN ? kMsgKeyDown : kMsgKeyUp, key, 0);
      break;
    }
    case SDL_MOUSEMOTION: {
      Window* window = WindowFromId(event.motion.windowID);
      if (window == nullptr) break;
      if (!gQueue.empty() && gQueue.back().kind == kMsgSetCursor) break;  // one is enough
      Enqueue(window, kMsgSetCursor, 0, 0);
      break;
    }
    case SDL_QUIT: NoteQuitEvent(); break;
    case SDL_SYSWMEVENT: ForgetSizeOnConfigure(event.syswm); break;
    default: break;
  }
  // clang-format on
}

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) ConvertEvent(event);
  }
  TakeEndRequest();
}

void ApplyCursor() {
  bool visible = gCurrentCursor != nullptr && gCursorCount >= 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (gCurrentCursor != nullptr && gCurrentCursor->sdl != nullptr) SDL_SetCursor(gCurrentCursor->sdl);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Why the window could not be made, in SDL's words.
std::string gNoWindow;
}  // namespace

const char* WhyNoWindow() { return gNoWindow.c_str(); }
SDL_Window* SdlMainWindow() { return gMainWindow != nullptr ? gMainWindow->sdl : nullptr; }
SDL_Window* SdlWindowOf(Window* window) { return window != nullptr ? window->sdl : nullptr; }

// ---- Window ----

Window* OpenWindow(const char* className, const char* title, int outerWidth, int outerHeight, WindowProc proc) {
  (void)className;
  if (gMainWindow != nullptr || proc == nullptr) return nullptr;
  gNoWindow.clear();
  if (!StartVideo()) {
    // No display is said as such, by the box's line.
    if (WhyNoDisplay().empty()) gNoWindow = EscapeControls(SDL_GetError());
    return nullptr;
  }
  gMessageEventType = SDL_RegisterEvents(1);
  // The device draws with OpenGL 2.1, into its own framebuffer object or,
  // when the window shows the back buffer as it is, into the window, which
  // then needs the back buffer's depth and stencil (see video_present.cpp).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  int clientWidth = outerWidth - 2 * GetDialogFrameWidth();
  int clientHeight = outerHeight - 2 * GetDialogFrameHeight() - GetCaptionHeight();
  SDL_Window* sdl = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (sdl == nullptr) {
    gNoWindow = EscapeControls(SDL_GetError());
    return nullptr;
  }
  WatchDisplay();
  // The window system's own events, for the configure notices that tell the
  // present of a new window size.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  ForgetWindowPixelSize();
  auto* window = new Window;
  window->sdl = sdl;
  window->proc = proc;
  gMainWindow = window;
  gQueue.clear();
  gCursorCount = 0;
  gCurrentCursor = nullptr;
  MinMaxInfo info{outerWidth, outerHeight};
  DispatchMessage(Message{window, kMsgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info)});
  SDL_SetWindowMaximumSize(sdl, info.maxTrackWidth - 2 * GetDialogFrameWidth(),
                           info.maxTrackHeight - 2 * GetDialogFrameHeight() - GetCaptionHeight());
  return window;
}

void CloseWindow(Window* window) {
  if (window == nullptr) return;
  if (window == gMainWindow) gMainWindow = nullptr;
  if (gArrow.sdl != nullptr) {
    SDL_FreeCursor(gArrow.sdl);
    gArrow.sdl = nullptr;
  }
  gCurrentCursor = nullptr;
  SDL_DestroyWindow(window->sdl);
  ForgetWindowPixelSize();
  delete window;
  gQueue.clear();
  // Messages still on their way (a quit or a request to end among them)
  // belong to this window's life and must not reach a window opened later in
  // the same process.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  DropEndRequest();
}

Window* GetMainWindow() { return gMainWindow; }

int GetDialogFrameWidth() { return 0; }
int GetDialogFrameHeight() { return 0; }
int GetCaptionHeight() { return 0; }

int GetScreenWidth() {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 640;
  return mode.w;
}

int GetScreenHeight() {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 480;
  return mode.h;
}

void MoveWindow(Window* window, int x, int y) {
  if (window != nullptr) SDL_SetWindowPosition(window->sdl, x, y);
}

void ResizeWindow(Window* window, int outerWidth, int outerHeight) {
  if (window == nullptr) return;
  int w = outerWidth - 2 * GetDialogFrameWidth();
  int h = outerHeight - 2 * GetDialogFrameHeight() - GetCaptionHeight();
  SDL_SetWindowMaximumSize(window->sdl, w, h);
  SDL_SetWindowSize(window->sdl, w, h);
}

void ShowWindow(Window* window, bool show) {
  if (window == nullptr) return;
  if (!show) {
    SDL_HideWindow(window->sdl);
    return;
  }
  SDL_ShowWindow(window->sdl);
  if (!window->shownOnce) {
    // A newly shown window is the active one; the window system's own focus
    // events follow as they happen.
    window->shownOnce = true;
    SDL_RaiseWindow(window->sdl);
    Enqueue(window, kMsgActivate, kActivateActive, 0);
  }
}

void UpdateWindow(Window* window) {
  if (window != nullptr) DispatchMessage(Message{window, kMsgPaint, 0, 0});
}

void MinimizeWindow(Window* window) {
  if (window != nullptr) SDL_MinimizeWindow(window->sdl);
}

void RemoveMaximizeBox(Window* window) {
  if (window != nullptr) SDL_SetWindowResizable(window->sdl, SDL_FALSE);
}

void SetFocus(Window* window) {
  if (window != nullptr && IsWindowShown(window)) SDL_SetWindowInputFocus(window->sdl);
}

bool IsWindowShown(Window* window) {
  return window != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool ReadWindowImage(Window* window, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
  pixels->clear();
  *width = *height = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  XSync(display, False);  // everything sent so far has reached the window
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0 || attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // Each channel's mask gives its place in the pixel value.
  auto channel = [](unsigned long value, unsigned long mask) -> uint32_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<uint32_t>(((value & mask) >> shift) * 255u / top);
  };
  *width = static_cast<uint32_t>(attributes.width);
  *height = static_cast<uint32_t>(attributes.height);
  pixels->resize(static_cast<size_t>(*width) * *height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long v = XGetPixel(image, x, y);
      (*pixels)[static_cast<size_t>(y) * *width + static_cast<size_t>(x)] =
          0xFF000000u | (channel(v, image->red_mask) << 16) | (channel(v, image->green_mask) << 8) |
          channel(v, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
#else
  (void)window;
  return false;
#endif
}

// ---- Cursor ----

Cursor* GetArrowCursor() {
  if (gArrow.sdl == nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    gArrow.sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  }
  return &gArrow;
}

void SetCursor(Cursor* cursor) {
  gCurrentCursor = cursor;
  ApplyCursor();
}

int ShowCursor(bool show) {
  gCursorCount += show ? 1 : -1;
  ApplyCursor();
  return gCursorCount;
}

void SetCursorPos(Window* window, int x, int y) {
  if (window != nullptr && IsWindowShown(window)) SDL_WarpMouseInWindow(window->sdl, x, y);
}

// ---- Messages ----

void PostMessage(Window* window, MessageKind kind, intptr_t wParam, intptr_t lParam) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || gMessageEventType == static_cast<Uint32>(-1)) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = gMessageEventType;
  event.user.windowID = (window != nullptr && window->sdl != nullptr) ? SDL_GetWindowID(window->sdl) : 0;
  event.user.code = kind;
  event.user.data1 = reinterpret_cast<void*>(wParam);
  event.user.data2 = reinterpret_cast<void*>(lParam);
  SDL_PushEvent(&event);
}

void PostQuitMessage(int exitCode) { PostMessage(nullptr, kMsgQuit, exitCode, 0); }

void RequestClose(Window* window) {
  if (window == nullptr || window->closeRequested) return;
  window->closeRequested = true;
  PostMessage(window, kMsgClose);
}

namespace {

bool TakeQueued(Message* out, bool remove) {
  if (gQueue.empty()) return false;
  *out = gQueue.front();
  if (remove) gQueue.pop_front();
  return true;
}

}  // namespace

bool PeekMessage(Message* out, bool remove) {
  ++gQueuePolls;
  PumpEvents();
  return TakeQueued(out, remove);
}

bool WaitMessageUntil(Message* out, uint32_t clockMs) {
  ++gQueuePolls;
  PumpEvents();
  if (TakeQueued(out, true)) return true;
  if (IsClockSet()) {
    const auto ahead = static_cast<uint32_t>(clockMs - GetClockMs());
    if (ahead != 0 && ahead <= 0x7FFFFFFFu) SetClockMs(clockMs);
    return false;
  }
  for (uint64_t left = NsUntilClockReads(clockMs); left != 0; left = NsUntilClockReads(clockMs)) {
    const uint64_t slice = std::min<uint64_t>(left, kEndCheckMs * kNsPerMs);
    SDL_Event event;
    if (slice < kNsPerMs || SDL_WasInit(SDL_INIT_EVENTS) == 0) {
      // SDL waits in whole milliseconds; the last fraction is slept exactly.
      SleepNs(slice);
      TakeEndRequest();
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(slice / kNsPerMs)) != 0) {
      // Posted messages are SDL events too, so they end the wait as well.
      ConvertEvent(event);
      PumpEvents();
    } else {
      TakeEndRequest();
    }
    if (TakeQueued(out, true)) return true;
  }
  return false;
}

uint64_t CountQueuePolls() { return gQueuePolls; }

void WaitMessage(Message* out) {
  while (!PeekMessage(out, true)) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
      *out = Message{nullptr, kMsgQuit, 0, 0};  // nothing can arrive any more
      return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kEndCheckMs) != 0) ConvertEvent(event);
  }
}

intptr_t DispatchMessage(const Message& message) {
  if (message.window != nullptr && message.window->proc != nullptr) return message.window->proc(message);
  return DefaultWindowProc(message);
}

intptr_t DefaultWindowProc(const Message& message) {
  (void)message;
  return 0;
}

}  // namespace plat
