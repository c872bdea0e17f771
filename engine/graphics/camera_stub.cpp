// Stand-in for the camera's globals until the camera lands.
#include "engine/graphics/camera.h"

Vec3 gCameraTarget = {0.0f, 0.0f, 0.0f};
float gFarDistance = 500.0f;
int32_t gHeadlight = 0;
