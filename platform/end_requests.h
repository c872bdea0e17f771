// Requests to end from outside the game (SIGTERM, SIGINT, SIGHUP), and the
// warning boxes, whose processes such a request ends.
#pragma once

namespace plat {

struct Window;

// ---- Requests to end -----------------------------------------------------------

// From now on SIGTERM, SIGINT and SIGHUP are requests to end, as closing the
// window is, taken on a thread of their own wherever the main thread waits
// (they stay blocked in every other thread the game starts): every peek and
// wait of the queue turns a request that has come in into the main window's
// close (once, as RequestClose), or into a quit message with code 0 while
// there is no main window; a wait sees it within 10 ms. SDL's own handlers
// are not installed, so this comes before SDL starts. A signal the process
// was started with ignored stays ignored (as nohup asks); one it was started
// with blocked is let through, so that a request sent before the handler was
// in place is taken as the first thing it sees. A request that comes in
// while a box is up ends the box first (see ShowMessageBox).
//
// The main thread may be waiting where no peek comes: on an X server that
// has stopped answering, on a file system that does not, in a call that
// never returns. So a process still there kEndGraceSeconds after the first
// request ends anyway, with status 0 and a line that says so, written only
// where that needs no wait (standard error may be a pipe nobody reads); a
// save it cuts short leaves the file it was replacing as it was. Where no
// thread can be made for them, the requests and the deadline are taken on
// the main thread.
void CatchEndRequests();
// Whether a request to end has come in that no peek or wait has taken yet.
bool EndRequested();

constexpr int kEndGraceSeconds = 6;

// ---- Boxes ---------------------------------------------------------------------

// A warning box with no caption, owned by the window (may be null). The text
// also goes to standard error, followed by `why` in brackets when given (the
// box shows the text alone); without a display only the line is written, and
// so it is once a request to end has come in. A request to end while the box
// is up ends the box, which then returns, and the request waits for the next
// peek or wait as any other. Where the box is shown in this process (no
// process could be made for it) the request ends the game at once, with
// status 0, and the boxes that would have followed are neither shown nor
// written. The box's own process holds none of the locks, ends with the game
// however the game ends, and ends on a request to end sent to it, as if the
// box were closed.
void ShowMessageBox(Window* owner, const char* text, const char* why = nullptr);

}  // namespace plat
