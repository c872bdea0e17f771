// The camera: eye, look-at point and projection.
#pragma once

#include <cstdint>

#include "platform/maths.h"

extern Vec3 gCameraEye;
extern Vec3 gCameraTarget;
extern Matrix gViewMatrix;
extern float gFarDistance;
extern int32_t gHeadlight;

void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
void ApplyCamera();
void OrbitCamera(const Vec3* offset, const Vec3* anglesDeg);
// Screen position of a world point in the 640 by 480 layout, or
// (-10000, -10000) when it is not in the visible depth range.
void ProjectToScreen(const Vec3* world, float out[2]);
