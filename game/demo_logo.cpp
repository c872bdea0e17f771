#include "game/demo_logo.h"

#include "engine/graphics/sprites.h"
#include "engine/system/tasks.h"

namespace {

const AnimFrame kDemoLogoFrame = {0.0f, 0.0f, 1.0f, 1.0f, 200.0f, 64.0f, 1.0f, 1.0f, -1};

}  // namespace

void RunDemoLogoTask(Task* task) {
  if (task->step != 0) return;
  SpawnPicture("logo.tga", &kDemoLogoFrame, 420.0f, 412.0f);
  task->step = 1;
}
