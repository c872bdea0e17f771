// The camera: eye, look-at point and projection.
#pragma once

#include <cstdint>

#include "platform/maths.h"

extern Vec3 gCameraEye;
extern Vec3 gCameraTarget;
extern Matrix gViewMatrix;
extern float gFarDistance;
extern int32_t gHeadlight;
