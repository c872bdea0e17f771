#include "engine/graphics/spline.h"

#include <cstddef>
#include <cstring>

namespace {

// Working storage of one tridiagonal solve: only needed during a set-up call.
struct SplineScratch {
  float sub[kSplineMaxKnots];
  float diag[kSplineMaxKnots];
  float super[kSplineMaxKnots];
  float rhs[kSplineMaxChannels][kSplineMaxKnots];
  float factor[kSplineMaxKnots];
  float reduced[kSplineMaxKnots];
};

// Channel c's row of a values or second-derivatives array.
template <typename T>
T* ChannelRow(T* rows, int c) {
  return rows + static_cast<std::ptrdiff_t>(c) * kSplineMaxKnots;
}

// One set for the path objects, one for the free functions.
SplineScratch gPathScratch;
SplineScratch gFreeScratch;

// Fills the spacings, the three diagonals and the right-hand sides of the
// system for the interior knots (row r stands for knot r + 1).
void PrepareSpline(SplineScratch& s, const float* knots, const float* values, float* spacings, int channels, int n) {
  for (int k = 1; k < n; ++k) spacings[k] = knots[k] - knots[k - 1];
  for (int r = 0; r <= n - 3; ++r) {
    s.sub[r] = spacings[r + 1];
    s.diag[r] = 2.0f * (spacings[r + 1] + spacings[r + 2]);
    s.super[r] = spacings[r + 2];
  }
  for (int c = 0; c < channels; ++c) {
    const float* y = ChannelRow(values, c);
    for (int r = 0; r <= n - 3; ++r) {
      s.rhs[c][r] = 6.0f * ((y[r + 2] - y[r + 1]) / spacings[r + 2] - (y[r + 1] - y[r]) / spacings[r + 1]);
    }
  }
}

// Forward elimination and back substitution; the end knots keep zero
// curvature. With two knots the system is empty and the path is a line.
void SolvePrepared(SplineScratch& s, float* secondDerivatives, int channels, int n) {
  if (n >= 3) {
    s.reduced[0] = s.diag[0];
    for (int r = 1; r <= n - 3; ++r) {
      s.factor[r] = s.sub[r] / s.reduced[r - 1];
      s.reduced[r] = s.diag[r] - s.factor[r] * s.super[r - 1];
    }
  }
  for (int c = 0; c < channels; ++c) {
    float* m = ChannelRow(secondDerivatives, c);
    for (int r = 1; r <= n - 3; ++r) s.rhs[c][r] -= s.factor[r] * s.rhs[c][r - 1];
    m[n - 1] = 0.0f;
    for (int r = n - 3; r >= 0; --r) m[r + 1] = (s.rhs[c][r] - s.super[r] * m[r + 2]) / s.reduced[r];
    m[0] = 0.0f;
  }
}

}  // namespace

void SplinePath::InitSplinePath(const float* knotTimes, const float* keyValues, int channelCount, int n) {
  channels = channelCount;
  knotCount = n;
  std::memcpy(knots, knotTimes, sizeof(float) * static_cast<size_t>(n));
  for (int c = 0; c < channelCount; ++c) {
    std::memcpy(values[c], ChannelRow(keyValues, c), sizeof(float) * static_cast<size_t>(n));
  }
  PrepareSpline(gPathScratch, knots, &values[0][0], spacings, channels, knotCount);
  SolveSplinePath();
  valid = 1;
}

void SplinePath::SolveSplinePath() { SolvePrepared(gPathScratch, &secondDerivatives[0][0], channels, knotCount); }

int SplinePath::EvaluateSplinePath(int t, float* out) const {
  if (valid == 0) return -1;
  EvaluateSpline(t, knots, &values[0][0], spacings, &secondDerivatives[0][0], channels, knotCount, out);
  return 0;
}

void InitSpline(const float* knots, const float* values, float* spacings, float* secondDerivatives, int channels,
                int n) {
  PrepareSpline(gFreeScratch, knots, values, spacings, channels, n);
  SolveSpline(secondDerivatives, channels, n);
}

void SolveSpline(float* secondDerivatives, int channels, int n) {
  SolvePrepared(gFreeScratch, secondDerivatives, channels, n);
}

int EvaluateSpline(int t, const float* knots, const float* values, const float* spacings,
                   const float* secondDerivatives, int channels, int n, float* out) {
  int i = 1;
  while (i < n && !(static_cast<float>(t) <= knots[i])) ++i;
  if (i >= n) return 0;
  float x = static_cast<float>(t);
  const float first = static_cast<float>(static_cast<int>(knots[i - 1]));
  if (x < first) x = first;
  const float a = knots[i] - x;
  const float b = x - knots[i - 1];
  const float h = spacings[i];
  for (int c = 0; c < channels; ++c) {
    const float* y = ChannelRow(values, c);
    const float* m = ChannelRow(secondDerivatives, c);
    out[c] = (a * a * a * m[i - 1] + b * b * b * m[i]) / (6.0f * h) + a * (y[i - 1] / h - m[i - 1] * h / 6.0f) +
             b * (y[i] / h - m[i] * h / 6.0f);
  }
  return 1;
}
