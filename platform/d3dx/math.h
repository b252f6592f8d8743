#pragma once
// Vector, matrix, quaternion, plane and colour maths in the conventions the renderer
// and the world code were written for: left-handed coordinates, row vectors
// (p' = p x M), translation in the fourth row, and A x B applying A first. Projection
// matrices map depth to 0..1. Everything here is plain value arithmetic on floats and
// is safe to call from any thread.

#include <cstdint>
#include <optional>

namespace d3dx {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// m[row][column]; stored row by row, so &m[0][0] is what the device uploads.
struct Matrix {
    float m[4][4] = {};
};

// (x, y, z) = axis x sin(angle / 2), w = cos(angle / 2).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Points p with a*p.x + b*p.y + c*p.z + d = 0; (a, b, c) is the normal.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

// Components nominally 0..1; arithmetic does not clamp, colorToArgb does.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertex layouts rely on packed vectors");
static_assert(sizeof(Matrix) == 16 * sizeof(float), "matrices are uploaded as 16 floats");

// Lengths at or below this are not divided by when normalising.
inline constexpr float kNormalizeEpsilon = 0.0001f;

// ---- Vector2 ---------------------------------------------------------------------
[[nodiscard]] constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
[[nodiscard]] constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
[[nodiscard]] constexpr Vector2 operator*(float s, Vector2 a) { return a * s; }
[[nodiscard]] constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
[[nodiscard]] constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
constexpr Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
constexpr Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
constexpr Vector2& operator*=(Vector2& a, float s) { return a = a * s; }

[[nodiscard]] constexpr float vec2Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
[[nodiscard]] float vec2Length(Vector2 v);
[[nodiscard]] Vector2 vec2Normalize(Vector2 v);
[[nodiscard]] constexpr Vector2 vec2Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

// ---- Vector3 ---------------------------------------------------------------------
[[nodiscard]] constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
[[nodiscard]] constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
[[nodiscard]] constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
[[nodiscard]] constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
[[nodiscard]] constexpr Vector3 operator*(float s, Vector3 a) { return a * s; }
[[nodiscard]] constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
[[nodiscard]] constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
constexpr Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
constexpr Vector3& operator*=(Vector3& a, float s) { return a = a * s; }
constexpr Vector3& operator/=(Vector3& a, float s) { return a = a / s; }

[[nodiscard]] constexpr float vec3Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] constexpr Vector3 vec3Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] constexpr float vec3LengthSq(Vector3 v) { return vec3Dot(v, v); }
[[nodiscard]] float vec3Length(Vector3 v);
// Divides by the length, or by 1 when the length is kNormalizeEpsilon or less; then every
// component of magnitude below kNormalizeEpsilon becomes 0. A zero vector stays zero.
// Meant for directions of motion and force, whose tiny lengths are noise. For geometry,
// where a short vector is real (the normal of a small triangle), use vec3NormalizeExact.
[[nodiscard]] Vector3 vec3Normalize(Vector3 v);
// Divides by any length above 0, so even very short vectors come out unit length; the
// zero vector stays zero.
[[nodiscard]] Vector3 vec3NormalizeExact(Vector3 v);
[[nodiscard]] constexpr Vector3 vec3Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
[[nodiscard]] Vector3 vec3Minimize(Vector3 a, Vector3 b);
[[nodiscard]] Vector3 vec3Maximize(Vector3 a, Vector3 b);
// (v, 1) x m with the divide by the resulting w; a w of exactly 0 is not divided by.
[[nodiscard]] Vector3 vec3TransformCoord(Vector3 v, const Matrix& m);
// (v, 0) x m: directions and normals, no translation.
[[nodiscard]] Vector3 vec3TransformNormal(Vector3 v, const Matrix& m);
// (v, 1) x m, keeping w.
[[nodiscard]] Vector4 vec3Transform(Vector3 v, const Matrix& m);

// ---- Vector4 ---------------------------------------------------------------------
[[nodiscard]] constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
[[nodiscard]] constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
[[nodiscard]] constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
[[nodiscard]] constexpr Vector4 operator*(float s, Vector4 a) { return a * s; }
[[nodiscard]] constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

[[nodiscard]] constexpr float vec4Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
[[nodiscard]] float vec4Length(Vector4 v);
[[nodiscard]] Vector4 vec4Normalize(Vector4 v);
[[nodiscard]] constexpr Vector4 vec4Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
[[nodiscard]] Vector4 vec4Transform(Vector4 v, const Matrix& m);

// ---- Matrix ----------------------------------------------------------------------
[[nodiscard]] Matrix matrixIdentity();
[[nodiscard]] bool matrixIsIdentity(const Matrix& m);
// a x b: a point transformed by the result is transformed by a, then by b.
[[nodiscard]] Matrix matrixMultiply(const Matrix& a, const Matrix& b);
[[nodiscard]] Matrix matrixTranspose(const Matrix& m);
[[nodiscard]] float matrixDeterminant(const Matrix& m);
// Empty when the matrix is singular (or not finite); the determinant is written when
// `determinant` is given, whether or not the inverse exists.
[[nodiscard]] std::optional<Matrix> matrixInverse(const Matrix& m, float* determinant = nullptr);

[[nodiscard]] Matrix matrixTranslation(float x, float y, float z);
[[nodiscard]] Matrix matrixScaling(float sx, float sy, float sz);
// Angles in radians, clockwise looking along the axis towards the origin (left-handed).
[[nodiscard]] Matrix matrixRotationX(float angleRad);
[[nodiscard]] Matrix matrixRotationY(float angleRad);
[[nodiscard]] Matrix matrixRotationZ(float angleRad);
// The axis need not be unit length; a zero axis gives the identity.
[[nodiscard]] Matrix matrixRotationAxis(Vector3 axis, float angleRad);
// Yaw about Y, then pitch about the turned X, then roll about the resulting Z:
// the same as matrixRotationZ(roll) x matrixRotationX(pitch) x matrixRotationY(yaw).
[[nodiscard]] Matrix matrixRotationYawPitchRoll(float yawRad, float pitchRad, float rollRad);
[[nodiscard]] Matrix matrixRotationQuaternion(Quaternion q);

// View matrix of an eye at `eye` looking at `at`; +Z points from the eye to `at`.
[[nodiscard]] Matrix matrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up);
// Vertical field of view in radians, aspect = width / height; depth maps zn..zf to 0..1.
[[nodiscard]] Matrix matrixPerspectiveFovLH(float fovYRad, float aspect, float zn, float zf);
[[nodiscard]] Matrix matrixOrthoLH(float width, float height, float zn, float zf);
[[nodiscard]] Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf);
// Mirror through the plane (normalised first).
[[nodiscard]] Matrix matrixReflect(const Plane& plane);

[[nodiscard]] inline Matrix operator*(const Matrix& a, const Matrix& b) { return matrixMultiply(a, b); }
inline Matrix& operator*=(Matrix& a, const Matrix& b) { return a = matrixMultiply(a, b); }
[[nodiscard]] bool operator==(const Matrix& a, const Matrix& b);

// ---- Quaternion ------------------------------------------------------------------
[[nodiscard]] constexpr Quaternion quaternionIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
[[nodiscard]] constexpr float quaternionDot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
[[nodiscard]] float quaternionLength(Quaternion q);
// A length of kNormalizeEpsilon or less is returned unchanged.
[[nodiscard]] Quaternion quaternionNormalize(Quaternion q);
[[nodiscard]] constexpr Quaternion quaternionConjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
// Rotation by a, then by b: matrixRotationQuaternion(quaternionMultiply(a, b)) equals
// matrixRotationQuaternion(a) x matrixRotationQuaternion(b).
[[nodiscard]] Quaternion quaternionMultiply(Quaternion a, Quaternion b);
// The axis need not be unit length; a zero axis gives the identity.
[[nodiscard]] Quaternion quaternionRotationAxis(Vector3 axis, float angleRad);
[[nodiscard]] Quaternion quaternionRotationYawPitchRoll(float yawRad, float pitchRad, float rollRad);
// The rotation part of m, which must be orthonormal (no scale) for a meaningful result.
[[nodiscard]] Quaternion quaternionRotationMatrix(const Matrix& m);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
[[nodiscard]] Quaternion quaternionSlerp(Quaternion a, Quaternion b, float t);

[[nodiscard]] inline Quaternion operator*(Quaternion a, Quaternion b) { return quaternionMultiply(a, b); }

// ---- Plane -----------------------------------------------------------------------
// The plane through three points, normal (p2 - p1) x (p3 - p1) normalised.
[[nodiscard]] Plane planeFromPoints(Vector3 p1, Vector3 p2, Vector3 p3);
// The normal is taken as given (not normalised).
[[nodiscard]] Plane planeFromPointNormal(Vector3 point, Vector3 normal);
// Divides all four by the normal's length, unless it is kNormalizeEpsilon or less.
[[nodiscard]] Plane planeNormalize(const Plane& p);
[[nodiscard]] constexpr float planeDotCoord(const Plane& p, Vector3 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
[[nodiscard]] constexpr float planeDotNormal(const Plane& p, Vector3 v) { return p.a * v.x + p.b * v.y + p.c * v.z; }
[[nodiscard]] constexpr float planeDot(const Plane& p, Vector4 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w; }
// Where the infinite line through p1 and p2 meets the plane; empty when the line is
// parallel to it (or p1 == p2).
[[nodiscard]] std::optional<Vector3> planeIntersectLine(const Plane& p, Vector3 p1, Vector3 p2);

// ---- Color -----------------------------------------------------------------------
[[nodiscard]] constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
[[nodiscard]] constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
[[nodiscard]] constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
[[nodiscard]] constexpr Color operator*(float s, Color c) { return c * s; }
[[nodiscard]] constexpr bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
[[nodiscard]] constexpr Color colorModulate(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
[[nodiscard]] constexpr Color colorLerp(Color a, Color b, float t) { return a + (b - a) * t; }
// 0xAARRGGBB, each byte / 255.
[[nodiscard]] Color colorFromArgb(std::uint32_t argb);
// Each component clamped to 0..1 (NaN as 0) and rounded to the nearest byte.
[[nodiscard]] std::uint32_t colorToArgb(Color c);

}  // namespace d3dx
