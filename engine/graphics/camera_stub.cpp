// Stand-in for the camera's globals until the camera lands.
#include "engine/graphics/camera.h"

// Stores the eye and target without building a view: nothing here changes the matrix, and each
// projected point is reported off screen.
Vec3 gCameraEye = {0.0f, 0.0f, 200.0f};
Vec3 gCameraTarget = {0.0f, 0.0f, 0.0f};
Matrix gViewMatrix = Matrix::Identity();
float gFarDistance = 500.0f;
int32_t gHeadlight = 0;

void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
  gCameraEye = {eyeX, eyeY, eyeZ};
  gCameraTarget = {targetX, targetY, targetZ};
}
void ApplyCamera() {}
// The angles are ignored, so the offset is added unrotated.
void OrbitCamera(const Vec3* offset, const Vec3* anglesDeg) { gCameraEye = gCameraTarget + *offset; }
void ProjectToScreen(const Vec3*, float out[2]) {
  out[0] = -10000.0f;
  out[1] = -10000.0f;
}
