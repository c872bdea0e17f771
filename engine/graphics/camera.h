// The one camera every scene uses: eye, look-at point and up vector, the
// view and projection built from them, the headlight that shines along the
// view, and the projection of world points into the 640 by 480 layout.
#pragma once

#include <cstdint>

#include "platform/maths.h"

extern Vec3 gCameraEye;           // (0, 0, 200) at start
extern Vec3 gCameraTarget;        // the look-at point, (0, 0, 0) at start
extern Vec3 gCameraUp;            // (0, 1, 0) at start
extern Matrix gViewMatrix;        // view transform last built, the identity at start
extern Matrix gProjectionMatrix;  // projection last built, the identity at start
extern float gFarDistance;        // far clip distance, 500 (5000 for deep views)
extern int32_t gHeadlight;        // 1: light 1 follows the view direction; 0 (at start): it is off

// Puts the camera back as it is at program start (above); the start-up calls
// it before the first scene, and a test that starts play afresh.
void ResetCamera();

// Stores eye and look-at point, sets the up vector to (0, 1, 0), applies.
void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
// Builds and sets the view and projection and updates the headlight.
void ApplyCamera();
// Eye = look-at point + offset rotated by the angles (degrees: x pitch,
// y yaw, z roll); up = the rotated y axis. Does not apply.
void OrbitCamera(const Vec3* offset, const Vec3* anglesDeg);
// Both coordinates of a point projected outside the view.
constexpr float kOffScreen = -10000.0f;
// The world point in 640 by 480 screen coordinates, or (kOffScreen,
// kOffScreen) when its view depth is outside -500 to -0.1.
void ProjectToScreen(const Vec3* world, float out[2]);
