/*
 * Puts a logo picture on the screen from a small two-step task: the first run spawns the picture
 * and advances the step, and later runs do nothing.
 */
#include "game/demo_logo.h"

#include "engine/graphics/sprites.h"
#include "engine/system/tasks.h"

namespace {

// The task puts the logo up once; the sprite list draws it from then on.
enum DemoLogoTaskStep : uint8_t {
  kDemoLogoShow = 0,
  kDemoLogoShown = 1,
};

const AnimFrame kDemoLogoFrame = {.uRight = 1.0f,
                                  .vBottom = 1.0f,
                                  .width = 200.0f,
                                  .height = 64.0f,
                                  .offsetX = 1.0f,
                                  .offsetY = 1.0f,
                                  .duration = -1};

void ShowDemoLogo(Task* task) {
  SpawnPicture("logo.tga", &kDemoLogoFrame, 420.0f, 412.0f);
  // Without this change each run would spawn another picture. Nothing here ends the task
  // afterwards.
  task->step = kDemoLogoShown;
}

}  // namespace

void RunDemoLogoTask(Task* task) {
  switch (task->step) {
    case kDemoLogoShow:
      ShowDemoLogo(task);
      break;
    case kDemoLogoShown:
      break;
    default:
      ReportUnknownTaskStep(task);
      break;
  }
}
