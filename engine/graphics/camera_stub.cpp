// Stand-in for the camera module until it lands: the camera's start values.
#include "engine/graphics/camera.h"

Vec3 gCameraEye{0.0f, 0.0f, 200.0f};
Matrix gViewMatrix = Matrix::Identity();
