// The camera rig: an invisible actor that travels forward and publishes the
// playfield (its scroll, its speed and the visible corners in the world).
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct Actor;

extern Actor* gCameraRig;
extern float gRigSpeed;
// -1 entry (easing down from 8), 0 cruise (eased up to 1), 1 stop (eased to 0).
extern int32_t gScrollSpeedMode;
extern Matrix gRigRotation;
extern Vec3 gScrollDelta;
// Playfield corners relative to the look-at point, by view layout.
extern Vec3 gRigCorners[4];
// The corners in the world: 0 far left, 1 far right, 2 near left, 3 near
// right; w is 1.
extern Vec4 gPlayfieldCorners[4];
extern float gCameraDistance;
extern float gCameraPitch;

// The top view is shown only in the play scene outside replay playback with
// the view-mode setting on top; everything else uses the 3D view.
bool IsTopViewLayout();
// Where the rig is; the origin when there is no rig.
Vec3 CameraRigPosition();

void UpdateCameraRig();
