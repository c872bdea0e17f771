// The stage draw task and the play camera task of the play scene.
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct Task;

// The grid colour and its pulse, the floor light and the afterimage overlay.
struct StageDrawState {
  int32_t gridRed, gridGreen, gridBlue;
  int32_t pulseDirection;  // +1 or -1
  int32_t floorBrightness;
  int32_t floorCeiling;
  int32_t overlaySprite;  // -1 when none
};

extern StageDrawState gStageDraw;
// Set by large explosions; the camera follows the rig displaced by it, and
// it decays by 0.95 per frame.
extern Vec3 gCameraShake;
// Developer counter: the most billboards seen live at once.
extern int32_t gMaxBillboardCount;

// Renders the stage on drawing frames: floor, grid, actors, lines,
// billboards and sprites; pulses the grid colour and dims the evening floor
// on every frame.
void RunStageDrawTask(Task* task);
// The stage draw task sets up, then draws every frame.
enum StageDrawStep : uint8_t {
  kStageDrawSetUp = 0,
  kStageDrawRun = 1,
};
// Keeps the camera behind and above the camera rig.
void RunPlayCameraTask(Task* task);
// The play camera sets up, waits for the camera rig, then follows it.
enum PlayCameraStep : uint8_t {
  kPlayCameraSetUp = 0,
  kPlayCameraWaitForRig = 1,
  kPlayCameraFollow = 2,
};
