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

// ---- Single instance ---------------------------------------------------------
//
// Two advisory locks (flock) keep a second copy of the game from running,
// each on a file named after the window class and held for the life of the
// process:
// - the session's, in the user's runtime directory (XDG_RUNTIME_DIR), or
//   else in /tmp with the user id in its name: a second copy on the same
//   desktop meets it;
// - the data folder's, in the working directory, where every save goes: a
//   copy started on the same folder from another session, or from another
//   machine over a shared home, meets it (over NFS flock is taken as a lock
//   of the file, which is why it is a file opened for writing and not the
//   folder).
// Only a regular file that this user owns serves as a lock, so that another
// user who made a file of that name cannot stop the game; such a file in the
// shared /tmp cannot switch the check off either, as the data folder's lock
// still holds. A lock that cannot be had at all (another user's file, a
// read-only folder) is left out; `problem` then says why.

enum InstanceLockResult {
  kLockTaken,          // this process holds the lock
  kLockHeldElsewhere,  // another process holds it: the game is running already
  kLockUnusable,       // no lock of the user's own can be had there
};

// The session's lock, and the path of its file.
InstanceLockResult AcquireInstanceLock(const char* className, std::string* problem);
std::string InstanceLockPath(const char* className);
// The data folder's lock, and the name of its file in the working directory,
// which is opened from there without following a link.
InstanceLockResult AcquireDataFolderLock(const char* className, std::string* problem);
std::string DataFolderLockName(const char* className);

// ---- Window --------------------------------------------------------------------

// Opens the window hidden, with an OpenGL-capable surface whose client area
// is the outer size less the frame metrics. Null on failure.
Window* OpenWindow(const char* className, const char* title, int outerWidth, int outerHeight, WindowProc proc);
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

// ---- Requests to end -----------------------------------------------------------

// From now on SIGTERM and SIGINT are requests to end, as closing the window
// is: every peek and wait of the queue turns a request that has come in into
// the main window's close (once, as RequestClose), or into a quit message
// with code 0 while there is no main window; a wait sees it within 10 ms.
// SDL's own handlers are not installed, so this comes before SDL starts. A
// signal the process was started with ignored stays ignored; one it was
// started with blocked is let through, so that a request sent before the
// handler was in place is taken as the first thing it sees. A request that
// comes in while a box is up ends the box first (see ShowMessageBox).
void CatchEndRequests();
// Whether a request to end has come in that no peek or wait has taken yet.
bool EndRequested();

// ---- Boxes ---------------------------------------------------------------------

// A warning box with no caption, owned by the window (may be null). The text
// also goes to standard error; without a display only that is done, and so
// it is once a request to end has come in. A request to end while the box is
// up ends the box, which then returns, and the request waits for the next
// peek or wait as any other; where the box is shown in this process (no
// process could be made for it) the request ends the game at once, with
// status 0. The box's own process holds none of the locks, ends with the
// game however the game ends, and ends on a request to end sent to it, as
// if the box were closed.
void ShowMessageBox(Window* owner, const char* text);

}  // namespace plat
