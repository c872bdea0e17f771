// The main window and its message queue.
//
// Window-system events arrive as messages for the window procedure given when
// the window is opened: activation, size, paint, close, destroy, set cursor,
// min/max info, key down and up, moving, the CD-completion notice and quit.
// The message loop peeks, waits and dispatches them. Messages may be posted
// from any thread (the CD player posts its completion notice from its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Window;
struct Cursor;

enum MessageKind : int32_t {
  kMsgNone = 0,
  kMsgActivate,  // wParam: kActivateInactive / kActivateActive / kActivateClickActive
  kMsgSize,      // wParam: kSizeRestored / kSizeMinimized
  kMsgPaint,
  kMsgClose,
  kMsgDestroy,
  kMsgSetCursor,
  kMsgGetMinMaxInfo,  // lParam: MinMaxInfo* to fill
  kMsgKeyDown,        // wParam: key code (kKeyEscape, else kKeyOther)
  kMsgKeyUp,
  kMsgMoving,
  kMsgCdNotify,  // wParam: kCdNotifySuccessful / kCdNotifyAborted / kCdNotifyFailed
  kMsgQuit,      // wParam: the exit code
};

constexpr intptr_t kActivateInactive = 0;
constexpr intptr_t kActivateActive = 1;
constexpr intptr_t kActivateClickActive = 2;
constexpr intptr_t kSizeRestored = 0;
constexpr intptr_t kSizeMinimized = 1;
constexpr intptr_t kKeyOther = 0;
constexpr intptr_t kKeyEscape = 0x1B;
constexpr intptr_t kCdNotifySuccessful = 1;
constexpr intptr_t kCdNotifyAborted = 2;
constexpr intptr_t kCdNotifyFailed = 3;

struct MinMaxInfo {
  int32_t maxTrackWidth;
  int32_t maxTrackHeight;
};

struct Message {
  Window* window;
  MessageKind kind;
  intptr_t wParam;
  intptr_t lParam;
};

using WindowProc = intptr_t (*)(const Message& message);

// ---- Window --------------------------------------------------------------------

// Opens the window hidden, with an OpenGL-capable surface whose client area
// is the outer size less the frame metrics. Null on failure; WhyNoWindow then
// says why in SDL's words, or is empty where no display was found (which
// the box's line says, see ShowMessageBox).
Window* OpenWindow(const char* className, const char* title, int outerWidth, int outerHeight, WindowProc proc);
const char* WhyNoWindow();
void CloseWindow(Window* window);
Window* GetMainWindow();  // the first window opened and not closed, or null

// Frame metrics between the outer size and the client area. The window
// manager draws the frame outside our surface, so these are 0.
int GetDialogFrameWidth();
int GetDialogFrameHeight();
int GetCaptionHeight();
int GetScreenWidth();  // desktop size in pixels
int GetScreenHeight();

void MoveWindow(Window* window, int x, int y);
void ResizeWindow(Window* window, int outerWidth, int outerHeight);
// Shows or hides; the first show activates the window.
void ShowWindow(Window* window, bool show);
void UpdateWindow(Window* window);  // sends a paint message at once
void MinimizeWindow(Window* window);
void RemoveMaximizeBox(Window* window);
void SetFocus(Window* window);
bool IsWindowShown(Window* window);
// The window's picture as the window system holds it now, 0xFFRRGGBB row
// after row from the top, and its size. False where the window system gives
// none (no X11 window, a window not mapped).
bool ReadWindowImage(Window* window, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height);

// ---- Cursor --------------------------------------------------------------------

Cursor* GetArrowCursor();
void SetCursor(Cursor* cursor);  // null: no cursor
// Raises or lowers the cursor display count; the cursor shows while it is
// 0 or more. Returns the new count.
int ShowCursor(bool show);
void SetCursorPos(Window* window, int x, int y);

// ---- Messages ------------------------------------------------------------------

// Thread-safe. Dropped when no window system is up.
void PostMessage(Window* window, MessageKind kind, intptr_t wParam = 0, intptr_t lParam = 0);
void PostQuitMessage(int exitCode);
// Posts one close message to the window; later calls do nothing.
void RequestClose(Window* window);
// True when a message is waiting; copies it out and, with remove, takes it.
bool PeekMessage(Message* out, bool remove);
// Waits for the next message and takes it.
void WaitMessage(Message* out);
// Waits for a message and takes it, until the clock turns to clockMs at the
// latest; false when none came in by then. The wait ends within a fraction of
// a millisecond of the clock's turn. On a set clock no real time passes: when
// nothing is waiting the clock is set forward to clockMs instead.
bool WaitMessageUntil(Message* out, uint32_t clockMs);
// How many times the queue has been looked at (peeks and waits), for tests.
uint64_t CountQueuePolls();
intptr_t DispatchMessage(const Message& message);
intptr_t DefaultWindowProc(const Message& message);

}  // namespace plat
