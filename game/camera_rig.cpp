/*
 * Moves the rig along the stage and publishes the scroll and the playfield corners as globals.
 * Each frame the speed is eased first, then the rig is moved by it, and the corners and the scroll
 * delta follow from the same rotation. The layout is chosen once, at set-up, so a later change of
 * view mode does not alter the corners.
 */
#include "game/camera_rig.h"

#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/system/frame_state.h"
#include "engine/system/settings_values.h"
#include "game/actor.h"
#include "game/play_scene.h"

Actor* gCameraRig = nullptr;
float gRigSpeed = 0.0f;
int32_t gScrollSpeedMode = 0;
Matrix gRigRotation = Matrix::Identity();
Vec3 gScrollDelta;
Vec3 gRigCorners[4];
Vec4 gPlayfieldCorners[4];
float gCameraDistance = 0.0f;
float gCameraPitch = 0.0f;

namespace {

// The rig sets up, then moves on along the stage for the rest of it.
enum RigStep {
  kRigSetUp = 0,
  kRigMove = 1,
};

struct ViewLayout {
  float distance;
  float pitch;
  Vec3 corners[4];
};

constexpr ViewLayout k3DLayout = {
    200.0f, 50.0f, {{-160.0f, 0.0f, -110.0f}, {160.0f, 0.0f, -110.0f}, {-65.0f, 0.0f, 110.0f}, {65.0f, 0.0f, 110.0f}}};
constexpr ViewLayout kTopLayout = {
    240.0f,
    80.0f,
    {{-130.0f, 0.0f, -100.0f}, {130.0f, 0.0f, -100.0f}, {-130.0f, 0.0f, 100.0f}, {130.0f, 0.0f, 100.0f}}};

Vec3 RigForward() { return {gRigRotation.m[2][0], gRigRotation.m[2][1], gRigRotation.m[2][2]}; }

void SetUpRig(Actor* rig) {
  gCameraRig = rig;
  rig->position = {0.0f, 0.0f, 0.0f};
  gRigSpeed = 8.0f;
  const ViewLayout& layout = IsTopViewLayout() ? kTopLayout : k3DLayout;
  gCameraDistance = layout.distance;
  gCameraPitch = layout.pitch;
  for (int i = 0; i < 4; ++i) gRigCorners[i] = layout.corners[i];
  gScrollDelta = {};
  gScrollSpeedMode = -1;
  rig->step = kRigMove;
}

// From stage clock 15 the entry speed falls from 8 to 1 in about 140 frames, and the mode then
// becomes cruise. Stopping from 1 takes about 200 frames at 0.005; each clamp prevents
// overshooting.
void EaseRigSpeed() {
  if (gStageClock >= 15 && gRigSpeed > 1.0f) {
    gScrollSpeedMode = -1;
    gRigSpeed -= 0.05f;
    if (gRigSpeed < 1.0f) {
      gRigSpeed = 1.0f;
      gScrollSpeedMode = 0;
    }
  }
  if (gScrollSpeedMode == 1 && gRigSpeed > 0.0f) {
    gRigSpeed -= 0.005f;
    if (gRigSpeed < 0.0f) gRigSpeed = 0.0f;
  } else if (gScrollSpeedMode == 0 && gRigSpeed < 1.0f) {
    gRigSpeed += 0.005f;
    if (gRigSpeed > 1.0f) gRigSpeed = 1.0f;
  }
}

void MoveRig(Actor* rig) {
  EaseRigSpeed();
  gRigRotation = MatrixRotationY(rig->rotation.y * kDegreesToRadians);
  // The third row points backward, so at a yaw of 0 the rig travels toward negative z.
  rig->position -= RigForward() * gRigSpeed;
  rig->velocity *= 0.9f;
  rig->spin *= 0.9f;
  for (int i = 0; i < 4; ++i) {
    const Vec4 c = Vec3Transform(gRigCorners[i], gRigRotation);
    // The corners are centred on the camera's look-at point, not on the rig's position.
    gPlayfieldCorners[i] = {c.x + gCameraTarget.x, c.y + gCameraTarget.y, c.z + gCameraTarget.z, c.w};
  }
  gScrollDelta = -RigForward() * gRigSpeed;
}

}  // namespace

bool IsTopViewLayout() { return gViewMode == kViewTop && gCurrentScene == kScenePlay && gReplayPlayback == 0; }

Vec3 CameraRigPosition() { return gCameraRig ? gCameraRig->position : Vec3{}; }

void UpdateCameraRig() {
  Actor* rig = gCurrentActor;
  switch (rig->step) {
    case kRigSetUp:
      SetUpRig(rig);
      // Moving in the set-up frame too gives the corners and scroll delta valid values from the
      // start.
      [[fallthrough]];
    case kRigMove:
      MoveRig(rig);
      break;
    default:
      ReportUnknownStep(rig);
      break;
  }
}
