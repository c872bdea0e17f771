// Program entry point. The command line is not read.
#include "app/app.h"
#include "platform/process_start.h"
#include "platform/video.h"

int main() {
  plat::TakeProcessStart();
  plat::AllowStartingAgain();
  return RunGame();
}
