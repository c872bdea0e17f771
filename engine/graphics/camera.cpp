// The camera.
#include "engine/graphics/camera.h"

#include <cmath>

#include "engine/graphics/device.h"
#include "engine/system/frame_state.h"

namespace {

// Keeps the view in globals and turns them into device transforms in ApplyCamera. SetCamera
// applies at once, while OrbitCamera only moves the eye and up vector around the stored target, so
// ApplyCamera has to follow it. ProjectToScreen reads the last built view matrix, so a changed eye
// shows there only after applying.
constexpr Vec3 kStartEye(0.0f, 0.0f, 200.0f);
constexpr Vec3 kStartUp(0.0f, 1.0f, 0.0f);
constexpr float kStartFarDistance = 500.0f;

}  // namespace

Vec3 gCameraEye = kStartEye;
Vec3 gCameraTarget = {};
Vec3 gCameraUp = kStartUp;
Matrix gViewMatrix = Matrix::Identity();
Matrix gProjectionMatrix = Matrix::Identity();
float gFarDistance = kStartFarDistance;
int32_t gHeadlight = 0;

void ResetCamera() {
  gCameraEye = kStartEye;
  gCameraTarget = {};
  gCameraUp = kStartUp;
  gViewMatrix = Matrix::Identity();
  gProjectionMatrix = Matrix::Identity();
  gFarDistance = kStartFarDistance;
  gHeadlight = 0;
}

void SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
  gCameraEye = Vec3(eyeX, eyeY, eyeZ);
  gCameraTarget = Vec3(targetX, targetY, targetZ);
  gCameraUp = Vec3(0.0f, 1.0f, 0.0f);
  ApplyCamera();
}

void ApplyCamera() {
  gViewMatrix = MatrixLookAtRH(gCameraEye, gCameraTarget, gCameraUp);
  gDevice->SetTransform(plat::kTransformView, gViewMatrix);
  gProjectionMatrix = MatrixPerspectiveFovRH(kPi / 3.0f, gScreenWidth / gScreenHeight, 0.1f, gFarDistance);
  gDevice->SetTransform(plat::kTransformProjection, gProjectionMatrix);
  // InitDeviceState switches light 1 on, so every value but 1 has to switch it off here.
  if (gHeadlight == 1) {
    gHeadlightLight.direction = Vec3Normalize(gCameraTarget - gCameraEye);
    gDevice->SetLight(1, gHeadlightLight);
    gDevice->LightEnable(1, true);
  } else {
    gDevice->LightEnable(1, false);
  }
}

void OrbitCamera(const Vec3* offset, const Vec3* anglesDeg) {
  Matrix rotation = MatrixRotationYawPitchRoll(DegToRad(anglesDeg->y), DegToRad(anglesDeg->x), DegToRad(anglesDeg->z));
  Matrix translation = MatrixTranslation(gCameraTarget.x, gCameraTarget.y, gCameraTarget.z);
  Matrix m = MatrixMultiply(rotation, translation);
  Vec4 eye = Vec3Transform(*offset, m);
  gCameraEye = Vec3(eye.x, eye.y, eye.z);
  // Row 1 is the rotated y axis. Calling SetCamera afterwards would replace it and lose the roll.
  gCameraUp = Vec3(rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]);
}

void ProjectToScreen(const Vec3* world, float out[2]) {
  Vec4 v = Vec3Transform(*world, gViewMatrix);
  // Fixed bounds, not the projection's near and far planes.
  if (v.z > -0.1f || v.z < -500.0f) {
    out[0] = kOffScreen;
    out[1] = kOffScreen;
    return;
  }
  // Tangent of half the 60 degree field of view. The view-space point (10, 10, -100) gives x = 320
  // + 41.6 = 361.6 and y = 240 - 41.6 = 198.4; x is negated because visible depths are negative.
  const float t = static_cast<float>(std::tan(static_cast<double>(kPi / 6.0f)));
  out[0] = -(v.x / v.z * 320.0f) / (t * 1.3333334f) + 320.0f;
  out[1] = (v.y / v.z * 240.0f) / t + 240.0f;
}
