// A private X server for tests of the real window: Xvfb at a given screen
// size, optionally with the openbox window manager, on a display number of
// its own; and the switch of the game's video from headless to that display.
#pragma once

#include <sys/types.h>
#include <string>

namespace realwindow {

bool XvfbInstalled();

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
