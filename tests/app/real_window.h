// A private X server for tests of the real window: Xvfb at a given screen
// size, optionally with the openbox window manager, on a display number of
// its own; and the switch of the game's video from headless to that display.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's display, kept out of the headers that include this

namespace realwindow {

bool XvfbInstalled();

// In a child just forked from `parent`, before its exec: the kernel sends it
// signal `number` when the parent goes, so that a test program killed (by
// its time limit, say) leaves nothing of its own running. Ends the child at
// once when the parent has gone already.
void EndWithParent(pid_t parent, int number);

class XServer {
 public:
  ~XServer() { Stop(); }
  // Starts Xvfb (and openbox) and waits until they serve. False with the
  // reason in `error` when that failed.
  bool Start(int width, int height, bool windowManager);
  void Stop();
  // Stops the server where it stands (SIGSTOP), as a hung or stalled one
  // is: its clients' calls wait for replies that do not come. False goes on.
  void Pause(bool paused);

  std::string display;  // ":N"
  std::string error;

 private:
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string home_;
};

// Video through the X server at `display` from the next window on. Video
// stays there for the rest of the process: the tests run the game in a
// child process of their own (see RealWindowTest).
void UseDisplay(const std::string& display);

// One connection to an X server, kept for a test, to see what it shows.
class DisplayWatch {
 public:
  explicit DisplayWatch(const std::string& display);
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;
  ~DisplayWatch();
  bool Open() const { return x_ != nullptr; }
  // Whether any window on the screen is mapped.
  bool WindowShown();
  // Whether a window without a name is mapped: SDL's message boxes have
  // none, where the game's window and SDL's own windows have one.
  bool UnnamedWindowShown();
  // Whether a named window (the game's) shows anything but black: the game
  // has drawn into it.
  bool WindowDrawn();

 private:
  // Whether `holds` holds for a mapped top-level window: its id, size and
  // whether it has a name.
  bool AnyMappedWindow(const std::function<bool(unsigned long, int, int, bool)>& holds);
  _XDisplay* x_ = nullptr;
};

// How the game's program is started.
struct GameStart {
  // NAME=value entries over the test's own environment and over the ones
  // given first (DISPLAY, SDL_VIDEODRIVER=x11, SDL_AUDIODRIVER=dummy); the
  // last value of a name holds. The names in `unset` are left out.
  std::vector<std::string> env;
  std::vector<std::string> unset;
  // A signal (0: none) sent to the child as soon as it is forked, before
  // the game's program runs: blocked in the child from its fork on, it
  // waits in the kernel until the game lets it through.
  int sentAtFork = 0;
  // Run in the child between its fork and its exec (setuid, setrlimit):
  // calls that are safe after a fork only. Null when all went; else the
  // name of the call that failed, with errno as it left it, and the child
  // ends with 126.
  std::function<const char*()> beforeExec;
  // The program run; empty: the build's game (KORVAN_GAME_PROGRAM).
  std::string program;
};

// The game run as a user of the test's own, who may have no way into the
// checkout (one under /root, which only root enters): the game's program,
// and the leak suppressions its sanitizer build reads for the leak check at
// exit (it fails without them), copied to a folder of their own that every
// user reaches, and the working folder given to that user. The copies go
// with the object.
class GameAsUser {
 public:
  GameAsUser() = default;
  GameAsUser(const GameAsUser&) = delete;
  GameAsUser& operator=(const GameAsUser&) = delete;
  ~GameAsUser();

  // False with the reason in `error`.
  bool Prepare(uid_t user, const std::string& workDir);
  // Starts the copy as the user (with no groups), who may run `processes`
  // processes and threads in all, and still ends with the test program:
  // sets how->program and how->beforeExec, and adds the copied suppressions
  // to how->env (after the entries there).
  void Apply(rlim_t processes, GameStart* how) const;

  std::string error;

 private:
  uid_t user_ = 0;
  std::string folder_;
};

// The game's process, in an X server's display, its standard error in a
// file. Ended (SIGKILL) and reaped when the guard goes, on every way out of
// the test; the kernel kills it as well should the test program die first.
class GameProcess {
 public:
  GameProcess() = default;
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess();

  // Starts the game with SIGTERM and SIGINT at their default actions.
  // Returns once the game's program has replaced the child: a failure
  // when it could not start, saying which step failed and why.
  ::testing::AssertionResult Start(const std::string& display, const std::string& errors, const GameStart& how);
  ::testing::AssertionResult Start(const std::string& display, const std::string& errors, int sentAtFork) {
    GameStart how;
    how.sentAtFork = sentAtFork;
    return Start(display, errors, how);
  }

  // Reaps the game if it has ended: true then, with its wait status.
  bool Ended(int* status);
  // Waits `seconds` at most for the game to end: whether it did.
  bool WaitForEnd(int* status, int seconds);
  void Send(int number) const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Waits `seconds` at most until a window is shown on the watched screen, or
// the game has ended (*ended then, with its status): ASSERT it, for a
// failure that says which and what the game wrote to `errors`.
::testing::AssertionResult WaitForWindow(GameProcess& game, DisplayWatch& watch, const std::string& errors, int* status,
                                         bool* ended, int seconds);

// A file's text (empty when it cannot be read): what a game wrote.
std::string ReadText(const std::string& path);

// GameStart::env entries for the sound device's thread mixing without a
// pause, as on a machine whose sound plays: SDL's disk driver writing to
// /dev/null. The driver says so in two lines of its own at each start,
// which WithoutDiskDriverNotice takes out of a game's text.
const std::vector<std::string>& SoundPlaying();
std::string WithoutDiskDriverNotice(const std::string& text);
// The game's program started with no display it can show on, `env` over
// the environment (WAYLAND_DISPLAY, SDL_VIDEODRIVER and DISPLAY are not set
// unless `env` sets them), its standard error in `errors`: what it wrote
// there once it has ended, which it is to do within a minute, with status 0.
std::string LineOfAGameWithoutDisplay(const std::vector<std::string>& env, const std::string& errors);
// The line of the window's failure for want of a display, `why` there is
// none, with SDL's own reason last.
std::string NoDisplayLine(const std::string& why);

// A GameStart::env entry: the test program's own ASAN_OPTIONS followed by
// `extra` (":detect_leaks=0", say), which the last option of a name wins.
std::string SanitizerOptionsWith(const char* extra);
// A wait status as a failure says it: "status N" or "killed by signal N".
std::string DescribeStatus(int status);
// Asks `done` every 5 ms until it holds, `seconds` at most: whether it did.
bool WaitFor(const std::function<bool()>& done, int seconds);

}  // namespace realwindow
