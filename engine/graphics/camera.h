// The camera: eye, target and up, and the view matrix made from them.
#pragma once

#include "platform/maths.h"

extern Vec3 gCameraEye;
extern Matrix gViewMatrix;
