// Natural cubic splines through a few keys: knot times in logic frames and one
// value per channel at each knot, evaluated once per frame at an integer frame
// number. Scripted paths (entrances, fly-outs, slides, camera glides) use them.
//
// Two forms share the mathematics: the SplinePath object keeps its keys and
// solution inside itself; the free functions work on arrays their caller owns.
// Values and second derivatives are laid out as rows of kSplineMaxKnots floats,
// one row per channel. Knot times must increase strictly.
#pragma once

#include <cstdint>

constexpr int kSplineMaxKnots = 20;
constexpr int kSplineMaxChannels = 20;

struct SplinePath {
  int32_t channels = 0;   // value rows in use, 1 to 20
  int32_t knotCount = 0;  // n, 2 to 20
  float knots[kSplineMaxKnots] = {};
  float values[kSplineMaxChannels][kSplineMaxKnots] = {};
  float spacings[kSplineMaxKnots] = {};  // spacings[k] = knots[k] - knots[k - 1]
  float secondDerivatives[kSplineMaxChannels][kSplineMaxKnots] = {};
  int32_t valid = 0;  // 1 once keys have been set up

  // Copies n knots and, per channel, n values from rows of 20 floats, then
  // solves for the second derivatives. May be called again with new keys.
  void InitSplinePath(const float* knotTimes, const float* keyValues, int channelCount, int n);
  // Solves for the second derivatives of every channel from the stored keys.
  void SolveSplinePath();
  // -1 when no keys were set up (out untouched); otherwise 0, with one value
  // per channel written to out, or out untouched when t lies past the last knot.
  int EvaluateSplinePath(int t, float* out) const;
};

// Computes the spacings into the caller's array and solves for the second
// derivatives (rows of 20 per channel).
void InitSpline(const float* knots, const float* values, float* spacings, float* secondDerivatives, int channels,
                int n);
// Solves with the right-hand sides prepared by the last InitSpline.
void SolveSpline(float* secondDerivatives, int channels, int n);
// 1 when out was written, 0 when t lies past the last knot (out untouched).
int EvaluateSpline(int t, const float* knots, const float* values, const float* spacings,
                   const float* secondDerivatives, int channels, int n, float* out);
