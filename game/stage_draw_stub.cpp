// Stand-in for the stage draw and play camera tasks until they land: the
// camera only follows the rig, so that the playfield moves with it.
#include "game/stage_draw.h"

#include "engine/graphics/camera.h"
#include "game/actor.h"
#include "game/camera_rig.h"

void RunStageDrawTask(Task*) {}
void RunPlayCameraTask(Task*) {
  if (gCameraRig != nullptr) gCameraTarget = gCameraRig->position;
}
