// The camera: orbiting, applying to the device, projecting to the screen.
#include "engine/graphics/camera.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "engine/graphics/device.h"
#include "frontend/settings.h"
#include "tests/harness/harness.h"

namespace {

TEST(CameraTest, ProjectionKeepsToItsFixedDepthBounds) {
  gViewMatrix = Matrix::Identity();  // view space = world space
  struct Case {
    float depth;
    bool projected;
  } cases[] = {{-0.1f, true}, {-0.09f, false}, {-500.0f, true}, {-500.5f, false}, {0.0f, false}, {-1000.0f, false}};
  for (const Case& c : cases) {
    Vec3 point(0.01f, 0.0f, c.depth);
    float out[2] = {0.0f, 0.0f};
    ProjectToScreen(&point, out);
    if (c.projected) {
      EXPECT_NE(out[0], -10000.0f) << c.depth;
    } else {
      EXPECT_EQ(out[0], -10000.0f) << c.depth;
      EXPECT_EQ(out[1], -10000.0f) << c.depth;
    }
  }
  // The centre is (320, 240); a point up and to the right lands above and to
  // the right, at the 60-degree field of view of a 4:3 layout.
  float out[2];
  Vec3 centre(0.0f, 0.0f, -50.0f);
  ProjectToScreen(&centre, out);
  EXPECT_FLOAT_EQ(out[0], 320.0f);
  EXPECT_FLOAT_EQ(out[1], 240.0f);
  const float t = 0.57735026f;  // tan(30 degrees)
  Vec3 corner(50.0f * t * 4.0f / 3.0f, 50.0f * t, -50.0f);
  ProjectToScreen(&corner, out);
  EXPECT_NEAR(out[0], 640.0f, 0.01f);
  EXPECT_NEAR(out[1], 0.0f, 0.01f);
}

TEST(CameraTest, OrbitRotatesTheOffsetAroundTheTarget) {
  gCameraTarget = Vec3(1.0f, 2.0f, 3.0f);
  Vec3 offset(0.0f, 0.0f, 10.0f);
  Vec3 none(0.0f, 0.0f, 0.0f);
  OrbitCamera(&offset, &none);
  EXPECT_EQ(gCameraEye, Vec3(1.0f, 2.0f, 13.0f));
  EXPECT_EQ(gCameraUp, Vec3(0.0f, 1.0f, 0.0f));
  Vec3 yaw(0.0f, 90.0f, 0.0f);
  OrbitCamera(&offset, &yaw);
  EXPECT_NEAR(gCameraEye.x, 11.0f, 1e-4f);
  EXPECT_NEAR(gCameraEye.z, 3.0f, 1e-4f);
  Vec3 roll(0.0f, 0.0f, 90.0f);
  OrbitCamera(&offset, &roll);
  EXPECT_NEAR(gCameraUp.x, -1.0f, 1e-6f);
  EXPECT_NEAR(gCameraUp.y, 0.0f, 1e-6f);
}

TEST(CameraTest, ApplySetsTheTransformsAndAimsOrSwitchesOffTheHeadlight) {
  ASSERT_TRUE(harness::OpenTestWindow());
  gWindowed = 1;
  gScreenWidth = 320.0f;
  gScreenHeight = 240.0f;
  ASSERT_EQ(OpenGraphics(), 1);

  gHeadlight = 0;
  ASSERT_TRUE(gDevice->GetLightEnable(1));  // as the device state left it
  SetCamera(0.0f, 30.0f, 40.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(gDevice->GetLightEnable(1));
  Matrix view, projection;
  gDevice->GetTransform(plat::kTransformView, &view);
  gDevice->GetTransform(plat::kTransformProjection, &projection);
  EXPECT_EQ(view, MatrixLookAtRH(Vec3(0.0f, 30.0f, 40.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
  EXPECT_EQ(view, gViewMatrix);
  EXPECT_EQ(projection, MatrixPerspectiveFovRH(kPi / 3.0f, 320.0f / 240.0f, 0.1f, gFarDistance));

  gHeadlight = 1;
  ApplyCamera();
  EXPECT_TRUE(gDevice->GetLightEnable(1));
  plat::Light light;
  gDevice->GetLight(1, &light);
  EXPECT_FLOAT_EQ(light.direction.y, -0.6f);
  EXPECT_FLOAT_EQ(light.direction.z, -0.8f);
  EXPECT_FLOAT_EQ(light.diffuse.r, 0.4f);
  gHeadlight = 0;
  CloseGraphics();
  harness::CloseTestWindow();
}

// After any scene's camera (rolled, a deep view, the headlight on), the reset
// gives the view the program starts with: upright from (0, 0, 200) at the
// origin, far plane 500, headlight off.
TEST(CameraTest, ResetGivesTheStartViewWhateverASceneLeft) {
  ASSERT_TRUE(harness::OpenTestWindow());
  gWindowed = 1;
  gScreenWidth = 640.0f;
  gScreenHeight = 480.0f;
  ASSERT_EQ(OpenGraphics(), 1);
  gCameraTarget = Vec3(5.0f, 6.0f, 7.0f);
  const Vec3 offset(0.0f, 10.0f, 40.0f);
  const Vec3 rolled(10.0f, 30.0f, 90.0f);
  OrbitCamera(&offset, &rolled);
  gFarDistance = 5000.0f;
  gHeadlight = 1;
  ApplyCamera();

  ResetCamera();
  ApplyCamera();
  EXPECT_EQ(gViewMatrix, MatrixLookAtRH(Vec3(0.0f, 0.0f, 200.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
  EXPECT_EQ(gProjectionMatrix, MatrixPerspectiveFovRH(kPi / 3.0f, 640.0f / 480.0f, 0.1f, 500.0f));
  EXPECT_FALSE(gDevice->GetLightEnable(1));
  float out[2];
  const Vec3 origin(0.0f, 0.0f, 0.0f);
  ProjectToScreen(&origin, out);
  EXPECT_FLOAT_EQ(out[0], 320.0f);
  EXPECT_FLOAT_EQ(out[1], 240.0f);
  const Vec3 above(0.0f, 20.0f, 0.0f);
  ProjectToScreen(&above, out);
  EXPECT_FLOAT_EQ(out[0], 320.0f);
  EXPECT_LT(out[1], 240.0f);
  CloseGraphics();
  harness::CloseTestWindow();
}

}  // namespace
