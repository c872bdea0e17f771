/*
 * Checks the vector and matrix functions against results that can be worked out by hand. Vectors
 * are rows multiplied from the left, so in MatrixMultiply(a, b) the effect of a comes first. The
 * tests build matrices, pass points or directions through them and compare, exactly where the
 * arithmetic is exact and within a tolerance elsewhere.
 */
#include "platform/maths.h"

#include <gtest/gtest.h>

namespace {

// The tolerance is absolute and applies to each component separately, so it suits values near one
// better than large ones.
void ExpectVecNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Maths, NormaliseKeepsZeroAndScalesOthers) {
  // A zero vector has no direction, and dividing by its length would give NaN, so the result must
  // stay zero.
  EXPECT_EQ(Vec3Normalize(Vec3{}), (Vec3{0.0f, 0.0f, 0.0f}));
  ExpectVecNear(Vec3Normalize({3.0f, 0.0f, 4.0f}), {0.6f, 0.0f, 0.8f});
  EXPECT_NEAR(Vec3Length(Vec3Normalize({1.0f, -4.0f, -1.0f})), 1.0f, 1e-6f);
}

TEST(Maths, RotationsTurnAxesAsRowVectors) {
  // A quarter turn about y takes +x to -z and +z to +x.
  const Matrix ry = MatrixRotationY(kPi / 2.0f);
  ExpectVecNear(Vec3TransformNormal({1, 0, 0}, ry), {0, 0, -1});
  ExpectVecNear(Vec3TransformNormal({0, 0, 1}, ry), {1, 0, 0});
  // About x: +y to +z. About z: +x to +y.
  ExpectVecNear(Vec3TransformNormal({0, 1, 0}, MatrixRotationX(kPi / 2.0f)), {0, 0, 1});
  ExpectVecNear(Vec3TransformNormal({1, 0, 0}, MatrixRotationZ(kPi / 2.0f)), {0, 1, 0});
}

TEST(Maths, YawPitchRollAppliesRollThenPitchThenYaw) {
  // The three angles are different and nonzero, so applying them in another order would give
  // another vector. The innermost call below acts first.
  const float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
  const Matrix ypr = MatrixRotationYawPitchRoll(yaw, pitch, roll);
  const Vec3 v{0.2f, 0.5f, -0.9f};
  const Vec3 stepwise = Vec3TransformNormal(
      Vec3TransformNormal(Vec3TransformNormal(v, MatrixRotationZ(roll)), MatrixRotationX(pitch)), MatrixRotationY(yaw));
  ExpectVecNear(Vec3TransformNormal(v, ypr), stepwise);
}

TEST(Maths, TransformUsesTranslationRowAndNormalIgnoresIt) {
  const Matrix m = MatrixMultiply(MatrixScaling(2, 3, 4), MatrixTranslation(10, 20, 30));
  const Vec4 p = Vec3Transform({1, 1, 1}, m);
  // Scaling comes before the move: 1 * 2 + 10 = 12, whereas the reverse order would give 22.
  // Vec2Transform takes z as 0 and w as 1, hence 2 * 0 + 30 = 30.
  EXPECT_EQ(p, (Vec4{12, 23, 34, 1}));
  ExpectVecNear(Vec3TransformNormal({1, 1, 1}, m), {2, 3, 4});
  const Vec4 q = Vec2Transform({1, 2}, m);
  EXPECT_EQ(q, (Vec4{12, 26, 30, 1}));
}

TEST(Maths, InverseUndoesAndSingularFails) {
  const Matrix m = MatrixMultiply(MatrixRotationYawPitchRoll(0.4f, 0.2f, -0.3f), MatrixTranslation(5, -2, 7));
  Matrix inv;
  ASSERT_TRUE(MatrixInverse(&inv, m));
  const Matrix id = MatrixMultiply(m, inv);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);

  Matrix untouched = Matrix::Identity();
  // A zero scale on y flattens space and cannot be undone. The call must return false and leave
  // the output matrix as it was.
  EXPECT_FALSE(MatrixInverse(&untouched, MatrixScaling(1, 0, 1)));
  EXPECT_EQ(untouched, Matrix::Identity());
}

TEST(Maths, LookAtRHPutsEyeAtOriginLookingDownMinusZ) {
  const Vec3 eye{0, 0, 200}, at{0, 0, 0};
  const Matrix view = MatrixLookAtRH(eye, at, {0, 1, 0});
  ExpectVecNear(Vec3TransformCoord(eye, view), {0, 0, 0});
  // Points ahead of the eye get negative z in the right-handed view and positive z in the
  // left-handed one.
  ExpectVecNear(Vec3TransformCoord(at, view), {0, 0, -200});
  ExpectVecNear(Vec3TransformCoord({10, 0, 0}, view), {10, 0, -200});

  const Matrix lh = MatrixLookAtLH(eye, at, {0, 1, 0});
  ExpectVecNear(Vec3TransformCoord(at, lh), {0, 0, 200});
}

TEST(Maths, PerspectiveMapsNearAndFarToZeroAndOne) {
  const Matrix rh = MatrixPerspectiveFovRH(kPi / 3.0f, 640.0f / 480.0f, 0.1f, 500.0f);
  // Vec3TransformCoord divides by w, so depth arrives as 0 at the near plane and 1 at the far
  // plane.
  EXPECT_NEAR(Vec3TransformCoord({0, 0, -0.1f}, rh).z, 0.0f, 1e-5f);
  EXPECT_NEAR(Vec3TransformCoord({0, 0, -500.0f}, rh).z, 1.0f, 1e-5f);
  // The top edge of the 60-degree view: y = z * tan(30 degrees) lands on y = 1.
  EXPECT_NEAR(Vec3TransformCoord({0, 100.0f * tanf(kPi / 6.0f), -100.0f}, rh).y, 1.0f, 1e-5f);

  const Matrix lh = MatrixPerspectiveFovLH(kPi / 3.0f, 1.0f, 1.0f, 100.0f);
  EXPECT_NEAR(Vec3TransformCoord({0, 0, 1.0f}, lh).z, 0.0f, 1e-5f);
  EXPECT_NEAR(Vec3TransformCoord({0, 0, 100.0f}, lh).z, 1.0f, 1e-5f);
}

}  // namespace
