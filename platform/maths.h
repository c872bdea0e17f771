// Vectors and matrices in single precision, with the formulas the game's
// drawing and movement code relies on: row vectors times row-major matrices,
// angles in radians, right- and left-handed camera helpers.
#pragma once

#include <cmath>

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3& o) const = default;
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  constexpr bool operator==(const Vec4& o) const = default;
};

// Row-major 4x4 matrix for row vectors: a point p transforms as p * M, and
// the translation sits in the fourth row (m[3][0..2]).
struct Matrix {
  float m[4][4] = {};

  static Matrix Identity();
  constexpr bool operator==(const Matrix& o) const = default;
};

// --- vectors ---------------------------------------------------------------
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);
// Unit vector in the direction of v; the zero vector stays the zero vector.
Vec3 Vec3Normalize(const Vec3& v);
// (v, 1) * m as a four-component vector.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
// (v, 1) * m divided by its w.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (v, 0) * m: directions and normals, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// (v, 0, 1) * m as a four-component vector.
Vec4 Vec2Transform(const Vec2& v, const Matrix& m);

// --- matrices --------------------------------------------------------------
// a then b: a point transforms as (p * a) * b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
// Writes the inverse to *out and returns true; returns false (and leaves *out
// untouched) when m is singular.
bool MatrixInverse(Matrix* out, const Matrix& m);
Matrix MatrixTranspose(const Matrix& m);
Matrix MatrixScaling(float sx, float sy, float sz);
Matrix MatrixTranslation(float tx, float ty, float tz);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Depth maps to 0 at the near plane and 1 at the far plane.
Matrix MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

constexpr float kPi = 3.14159265f;
// Degrees times this are radians (the game keeps its angles in degrees); the
// float is 0.017453292.
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float DegToRad(float deg) { return deg * kDegreesToRadians; }
