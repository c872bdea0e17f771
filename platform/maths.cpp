/*
 * Free functions and matrix builders that keep no state: each takes its inputs by reference or
 * value and returns a fresh result, apart from MatrixInverse, which writes through a pointer and
 * reports failure. The builders fill matrices for row vectors, so when they are chained through
 * MatrixMultiply the leftmost one acts first. Points go through Vec3Transform or
 * Vec3TransformCoord, directions through Vec3TransformNormal. The camera helpers build on the
 * vector functions and share ViewFromAxes, differing only in which way the z axis points.
 */
#include "platform/maths.h"

Matrix Matrix::Identity() {
  Matrix r;
  // The other twelve cells are already zero from the member initialiser of m.
  r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
  return r;
}

float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the arguments sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapped it
// gives (0,0,-1).
Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Saves the square root where lengths are only compared.
float Vec3LengthSq(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

float Vec3Length(const Vec3& v) { return sqrtf(Vec3LengthSq(v)); }

Vec3 Vec3Normalize(const Vec3& v) {
  const float len = Vec3Length(v);
  // Avoids 0/0, which would give NaN. Components so small that their squares underflow to zero,
  // such as 1e-30, also end here and give the zero vector.
  if (len == 0.0f) return {};
  return {v.x / len, v.y / len, v.z / len};
}

// Each result component is v times one column of m; the fourth row is added unscaled because the
// point's own w counts as 1.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  return r;
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
  const Vec4 r = Vec3Transform(v, m);
  // A w of zero has no point to divide out, so x, y and z come back undivided instead of as
  // infinities or NaN. With a matrix whose last column is 0, 0, 0, 1 the w is 1 and the division
  // changes nothing.
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The result is not brought back to unit length: a matrix that scales by 2 doubles a normal, so
// callers that need a unit vector normalize it afterwards.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// With z taken as 0 the third row of m drops out of the sums.
Vec4 Vec2Transform(const Vec2& v, const Matrix& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + m.m[3][3];
  return r;
}

// Cell by cell, row i of a by column j of b, each summed from the left.
// Spelled out rather than looped: with every index a constant, the sanitizer
// build has no index or address arithmetic left to check at run time, and
// every actor's world matrix is two or three of these a frame.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  const float(&x)[4][4] = a.m;
  const float(&y)[4][4] = b.m;
  // A separate result, so the caller may assign it over a or b.
  Matrix r;
  r.m[0][0] = x[0][0] * y[0][0] + x[0][1] * y[1][0] + x[0][2] * y[2][0] + x[0][3] * y[3][0];
  r.m[0][1] = x[0][0] * y[0][1] + x[0][1] * y[1][1] + x[0][2] * y[2][1] + x[0][3] * y[3][1];
  r.m[0][2] = x[0][0] * y[0][2] + x[0][1] * y[1][2] + x[0][2] * y[2][2] + x[0][3] * y[3][2];
  r.m[0][3] = x[0][0] * y[0][3] + x[0][1] * y[1][3] + x[0][2] * y[2][3] + x[0][3] * y[3][3];
  r.m[1][0] = x[1][0] * y[0][0] + x[1][1] * y[1][0] + x[1][2] * y[2][0] + x[1][3] * y[3][0];
  r.m[1][1] = x[1][0] * y[0][1] + x[1][1] * y[1][1] + x[1][2] * y[2][1] + x[1][3] * y[3][1];
  r.m[1][2] = x[1][0] * y[0][2] + x[1][1] * y[1][2] + x[1][2] * y[2][2] + x[1][3] * y[3][2];
  r.m[1][3] = x[1][0] * y[0][3] + x[1][1] * y[1][3] + x[1][2] * y[2][3] + x[1][3] * y[3][3];
  r.m[2][0] = x[2][0] * y[0][0] + x[2][1] * y[1][0] + x[2][2] * y[2][0] + x[2][3] * y[3][0];
  r.m[2][1] = x[2][0] * y[0][1] + x[2][1] * y[1][1] + x[2][2] * y[2][1] + x[2][3] * y[3][1];
  r.m[2][2] = x[2][0] * y[0][2] + x[2][1] * y[1][2] + x[2][2] * y[2][2] + x[2][3] * y[3][2];
  r.m[2][3] = x[2][0] * y[0][3] + x[2][1] * y[1][3] + x[2][2] * y[2][3] + x[2][3] * y[3][3];
  r.m[3][0] = x[3][0] * y[0][0] + x[3][1] * y[1][0] + x[3][2] * y[2][0] + x[3][3] * y[3][0];
  r.m[3][1] = x[3][0] * y[0][1] + x[3][1] * y[1][1] + x[3][2] * y[2][1] + x[3][3] * y[3][1];
  r.m[3][2] = x[3][0] * y[0][2] + x[3][1] * y[1][2] + x[3][2] * y[2][2] + x[3][3] * y[3][2];
  r.m[3][3] = x[3][0] * y[0][3] + x[3][1] * y[1][3] + x[3][2] * y[2][3] + x[3][3] * y[3][3];
  return r;
}

// Inverse by cofactors: inv receives the transposed cofactor matrix, which is then divided by the
// determinant. All sixteen cells are computed before *out is written, so out may point at src
// itself.
bool MatrixInverse(Matrix* out, const Matrix& src) {
  // The matrix seen as sixteen floats in row order: m[i] is row i / 4, column i % 4.
  const float* m = &src.m[0][0];
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];

  // Expands the determinant along the first row, whose cofactors are in the first column of inv.
  // For a scaling by 2, 4, 5, inv[0] is 20 and det is 2 * 20 = 40, so the first cell becomes 20 /
  // 40 = 0.5.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // The finite test also catches overflow and NaN in the input, which a comparison with zero lets
  // through. A determinant that is merely tiny still passes.
  if (det == 0.0f || !std::isfinite(det)) return false;
  const float invDet = 1.0f / det;
  for (int i = 0; i < 16; ++i) (&out->m[0][0])[i] = inv[i] * invDet;
  return true;
}

Matrix MatrixTranspose(const Matrix& a) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The 1 in the last corner keeps a point's w at 1.
Matrix MatrixScaling(float sx, float sy, float sz) {
  Matrix r;
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  r.m[2][2] = sz;
  r.m[3][3] = 1.0f;
  return r;
}

Matrix MatrixTranslation(float tx, float ty, float tz) {
  Matrix r = Matrix::Identity();
  r.m[3][0] = tx;
  r.m[3][1] = ty;
  r.m[3][2] = tz;
  return r;
}

// A positive angle turns +y towards +z: at 90 degrees (0,1,0) picks up row 1 and becomes (0,0,1).
Matrix MatrixRotationX(float angle) {
  const float c = cosf(angle), s = sinf(angle);
  Matrix r = Matrix::Identity();
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in the first row here and
// in a lower row for the other two axes.
Matrix MatrixRotationY(float angle) {
  const float c = cosf(angle), s = sinf(angle);
  Matrix r = Matrix::Identity();
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +x towards +y.
Matrix MatrixRotationZ(float angle) {
  const float c = cosf(angle), s = sinf(angle);
  Matrix r = Matrix::Identity();
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
}

namespace {

// A view matrix from the camera's axes: xaxis, yaxis, zaxis as columns and
// the eye moved to the origin.
Matrix ViewFromAxes(const Vec3& xaxis, const Vec3& yaxis, const Vec3& zaxis, const Vec3& eye) {
  Matrix r;
  r.m[0][0] = xaxis.x;
  r.m[0][1] = yaxis.x;
  r.m[0][2] = zaxis.x;
  r.m[1][0] = xaxis.y;
  r.m[1][1] = yaxis.y;
  r.m[1][2] = zaxis.y;
  r.m[2][0] = xaxis.z;
  r.m[2][1] = yaxis.z;
  r.m[2][2] = zaxis.z;
  // The axes must be perpendicular unit vectors, since the columns above serve as the inverse of
  // the camera's rotation. These dot products then cancel the eye: eye times xaxis minus the same
  // product is 0.
  r.m[3][0] = -Vec3Dot(xaxis, eye);
  r.m[3][1] = -Vec3Dot(yaxis, eye);
  r.m[3][2] = -Vec3Dot(zaxis, eye);
  r.m[3][3] = 1.0f;
  return r;
}

}  // namespace

// The z axis points from the target back to the eye, so the camera looks along -z. The eye must
// differ from the target and up must not be parallel to the view direction; otherwise a cross
// product is zero and the matrix loses axes.
Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zaxis = Vec3Normalize(eye - at);
  const Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
  // Already of unit length, being the cross product of two perpendicular unit vectors.
  const Vec3 yaxis = Vec3Cross(zaxis, xaxis);
  return ViewFromAxes(xaxis, yaxis, zaxis, eye);
}

// As the right-handed version with the z axis turned round, so the camera looks along +z; the same
// conditions on eye, target and up apply.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zaxis = Vec3Normalize(at - eye);
  const Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
  const Vec3 yaxis = Vec3Cross(zaxis, xaxis);
  return ViewFromAxes(xaxis, yaxis, zaxis, eye);
}

// Needs a nonzero aspect, a field of view above zero, and zNear different from zFar. With planes 1
// and 100, z = -1 gives depth 0 with w 1, and z = -100 gives 100 with w 100, so 1 after the
// division.
Matrix MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar) {
  // Cotangent of half the angle: 90 degrees gives 1, and a narrower view gives a larger scale.
  const float yScale = 1.0f / tanf(fovY * 0.5f);
  Matrix r;
  r.m[0][0] = yScale / aspect;
  r.m[1][1] = yScale;
  r.m[2][2] = zFar / (zNear - zFar);
  // Makes w equal to -z, the positive distance ahead of a camera that looks along -z.
  r.m[2][3] = -1.0f;
  r.m[3][2] = zNear * zFar / (zNear - zFar);
  return r;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  const float yScale = 1.0f / tanf(fovY * 0.5f);
  Matrix r;
  r.m[0][0] = yScale / aspect;
  r.m[1][1] = yScale;
  r.m[2][2] = zFar / (zFar - zNear);
  // Here w is +z, as the camera looks along +z; the two depth terms change to match.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  return r;
}
