// A private X server for tests of the real window: Xvfb at a given screen
// size, optionally with the openbox window manager, on a display number of
// its own; and the switch of the game's video from headless to that display.
#pragma once

#include <sys/types.h>
#include <string>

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

}  // namespace realwindow
