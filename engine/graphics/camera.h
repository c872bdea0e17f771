// The camera: eye, look-at point and projection.
#pragma once

#include <cstdint>

#include "platform/maths.h"

extern Vec3 gCameraTarget;
extern float gFarDistance;
extern int32_t gHeadlight;
