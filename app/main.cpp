// Program entry point. The command line is not read.
#include "app/app.h"
#include "platform/video.h"

int main() {
  plat::AllowStartingAgain();
  return RunGame();
}
