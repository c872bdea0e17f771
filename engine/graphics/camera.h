// The camera: eye, look-at point and projection.
#pragma once

#include "platform/maths.h"

extern Vec3 gCameraTarget;

// Screen position of a world point in the 640 by 480 layout, or
// (-10000, -10000) when it is not in the visible depth range.
void ProjectToScreen(const Vec3* world, float out[2]);
