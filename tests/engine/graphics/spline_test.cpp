/*
 * Checks cubic splines in two forms: the SplinePath object, which keeps its own spacings and
 * second derivatives, and the free functions InitSpline and EvaluateSpline, which work on the
 * caller's arrays. Each test initialises from knots and channel rows, then evaluates at
 * whole-number times. Initialising has to come first, because evaluation relies on the derived
 * arrays it fills.
 */
#include "engine/graphics/spline.h"

#include <gtest/gtest.h>

namespace {

// Keys at t = 0, 10, 20 with the values 0, 10, 0 in channel 0 and 5, 5, 5 in
// channel 1, in the row layout the paths use.
struct PeakKeys {
  // Slots after the listed keys are zero-filled, so the key count passed at initialisation is what
  // ends the curve.
  float knots[kSplineMaxKnots] = {0.0f, 10.0f, 20.0f};
  float values[kSplineMaxChannels][kSplineMaxKnots] = {{0.0f, 10.0f, 0.0f}, {5.0f, 5.0f, 5.0f}};
};

TEST(SplinePath, PeakExampleCurvatureAndValues) {
  const PeakKeys keys;
  SplinePath path;
  path.InitSplinePath(keys.knots, &keys.values[0][0], 2, 3);
  EXPECT_EQ(path.valid, 1);
  // With both end curvatures 0, the middle one solves 2 * (10 + 10) * m = 6 * (-1 - 1), the slopes
  // being 1 and -1, so m = -0.3.
  EXPECT_FLOAT_EQ(path.secondDerivatives[0][1], -0.3f);
  EXPECT_EQ(path.secondDerivatives[0][0], 0.0f);
  EXPECT_EQ(path.secondDerivatives[0][2], 0.0f);
  EXPECT_FLOAT_EQ(path.spacings[1], 10.0f);
  EXPECT_FLOAT_EQ(path.spacings[2], 10.0f);

  struct Case {
    int t;
    float value;
  };
  // At the knots the keys come back; between them the curve is symmetric.
  const Case cases[] = {{0, 0.0f}, {10, 10.0f}, {20, 0.0f}, {-7, 0.0f}};
  for (const Case& c : cases) {
    // The -1 fill matches no expected value, so an output left unwritten shows. At t = -7 the
    // first key is held, not extrapolated.
    float out[2] = {-1.0f, -1.0f};
    EXPECT_EQ(path.EvaluateSplinePath(c.t, out), 0);
    EXPECT_NEAR(out[0], c.value, 1e-5f) << "t=" << c.t;
    EXPECT_NEAR(out[1], 5.0f, 1e-5f) << "t=" << c.t;
  }
  float left[2], right[2];
  path.EvaluateSplinePath(5, left);
  path.EvaluateSplinePath(15, right);
  EXPECT_NEAR(left[0], right[0], 1e-5f);
  // 5 * (1 + 0.3 * 10 / 6) - 0.3 * 125 / 60: above the straight line.
  EXPECT_NEAR(left[0], 6.875f, 1e-5f);
}

TEST(SplinePath, PastTheLastKnotAndInvalidLeaveOutputAlone) {
  const PeakKeys keys;
  SplinePath path;
  float out[2] = {42.0f, 43.0f};
  EXPECT_EQ(path.EvaluateSplinePath(5, out), -1);
  EXPECT_EQ(out[0], 42.0f);

  path.InitSplinePath(keys.knots, &keys.values[0][0], 2, 3);
  // The path still returns 0 here although it writes nothing, so the return value alone does not
  // tell a caller that out was filled.
  EXPECT_EQ(path.EvaluateSplinePath(21, out), 0);
  EXPECT_EQ(out[0], 42.0f);
  EXPECT_EQ(out[1], 43.0f);
}

TEST(SplinePath, TwoKeysInterpolateLinearlyAndKeysCanBeReplaced) {
  const PeakKeys peak;
  SplinePath path;
  path.InitSplinePath(peak.knots, &peak.values[0][0], 1, 3);

  const float knots[kSplineMaxKnots] = {10.0f, 30.0f};
  const float values[1][kSplineMaxKnots] = {{-4.0f, 6.0f}};
  // Both keys are now ends with zero curvature. If the old -0.3 stayed at index 1, t = 20 would
  // give 8.5 instead of 1.
  path.InitSplinePath(knots, &values[0][0], 1, 2);
  for (int t = 10; t <= 30; t += 5) {
    float out = 0.0f;
    path.EvaluateSplinePath(t, &out);
    EXPECT_NEAR(out, -4.0f + 0.5f * static_cast<float>(t - 10), 1e-5f) << "t=" << t;
  }
}

TEST(SplineFunctions, MatchThePathObject) {
  const float knots[kSplineMaxKnots] = {0.0f, 12.0f, 20.0f, 45.0f, 60.0f};
  float values[2][kSplineMaxKnots] = {{0.0f, 30.0f, -10.0f, 5.0f, 100.0f}, {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}};
  SplinePath path;
  path.InitSplinePath(knots, &values[0][0], 2, 5);

  float spacings[kSplineMaxKnots] = {};
  float second[2][kSplineMaxKnots] = {};
  InitSpline(knots, &values[0][0], spacings, &second[0][0], 2, 5);
  // Only the inner knots are compared; the zero fill above gives the end entries a defined value
  // even if InitSpline leaves them alone.
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(second[0][k], path.secondDerivatives[0][k]);
    EXPECT_EQ(second[1][k], path.secondDerivatives[1][k]);
  }
  for (int t = -3; t <= 60; ++t) {
    float a[2], b[2];
    path.EvaluateSplinePath(t, a);
    ASSERT_EQ(EvaluateSpline(t, knots, &values[0][0], spacings, &second[0][0], 2, 5, b), 1);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
  }
  // The keys are met at every knot.
  for (int k = 0; k < 5; ++k) {
    float out[2];
    EvaluateSpline(static_cast<int>(knots[k]), knots, &values[0][0], spacings, &second[0][0], 2, 5, out);
    EXPECT_NEAR(out[0], values[0][k], 1e-4f);
    EXPECT_NEAR(out[1], values[1][k], 1e-4f);
  }
  float out[2] = {7.0f, 7.0f};
  // Unlike the path object, the free function tells the cases apart: 1 when it wrote the channels,
  // 0 past the last knot.
  EXPECT_EQ(EvaluateSpline(61, knots, &values[0][0], spacings, &second[0][0], 2, 5, out), 0);
  EXPECT_EQ(out[0], 7.0f);
}

}  // namespace
