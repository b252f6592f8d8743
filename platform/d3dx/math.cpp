/*
 * Computes the transforms, rotations and plane tests that math.h declares, mostly as functions
 * that take values and return new ones, with no state kept between calls. Points, directions and
 * projections all pass through vec4Transform, which multiplies a row vector by a matrix, so the
 * fourth row carries translation and the left factor of a product acts first. Most matrix builders
 * write their entries in reading order through one helper, while determinant and inverse share a
 * cofactor expansion done in doubles. Two normalising rules coexist: one leaves very short vectors
 * undivided, the other divides by any length above zero and serves the axis, view and plane
 * builders.
 */
#include "platform/d3dx/math.h"

#include <algorithm>
#include <cmath>

namespace d3dx {
namespace {

// The shared rule for every direction: a length at or below the threshold is taken as 1,
// and components that end up tiny are flushed so they cannot grow into noise later.
float flushTiny(float v) { return std::fabs(v) < kNormalizeEpsilon ? 0.0f : v; }

// A vector at or below the threshold is divided by 1 and then flushed: (0.00003, 0, 0) has length
// 0.00003, stays as it is through the division, and flushTiny turns it into zero.
float divisorFor(float length) { return length > kNormalizeEpsilon ? length : 1.0f; }

// Takes the entries in reading order, so each builder below looks like the matrix it makes. Entry
// 12 lands in m[12 / 4][12 % 4] = m[3][0], the x translation.
Matrix rows(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33) {
    Matrix r;
    const float v[16] = {a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33};
    for (int i = 0; i < 16; ++i) {
        r.m[i / 4][i % 4] = v[i];
    }
    return r;
}

// Minor of the 3x3 built from rows r0..r2 and columns c0..c2 of a 4x4 held in doubles.
double minor3(const double a[4][4], int r0, int r1, int r2, int c0, int c1, int c2) {
    // Expands along row r0. The row and column indices must be in ascending order, because
    // swapping two of them flips the sign of the result.
    return a[r0][c0] * (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) -
           a[r0][c1] * (a[r1][c0] * a[r2][c2] - a[r1][c2] * a[r2][c0]) +
           a[r0][c2] * (a[r1][c0] * a[r2][c1] - a[r1][c1] * a[r2][c0]);
}

// Cofactor (i, j): signed determinant of m without row i and column j.
double cofactor(const double a[4][4], int i, int j) {
    // Lists the three rows and columns that remain, in ascending order: i = 1 gives r = {0, 2, 3}.
    // The checkerboard sign below is right only for that order.
    int r[3];
    int c[3];
    for (int k = 0, n = 0; k < 4; ++k) {
        if (k != i) r[n++] = k;
    }
    for (int k = 0, n = 0; k < 4; ++k) {
        if (k != j) c[n++] = k;
    }
    const double minor = minor3(a, r[0], r[1], r[2], c[0], c[1], c[2]);
    return ((i + j) % 2 == 0) ? minor : -minor;
}

void toDouble(const Matrix& m, double a[4][4]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = m.m[i][j];
    }
}

}  // namespace

// ---- vectors ---------------------------------------------------------------------
float vec2Length(Vector2 v) { return std::sqrt(vec2Dot(v, v)); }

Vector2 vec2Normalize(Vector2 v) {
    const Vector2 r = v / divisorFor(vec2Length(v));
    return {flushTiny(r.x), flushTiny(r.y)};
}

float vec3Length(Vector3 v) { return std::sqrt(vec3LengthSq(v)); }

Vector3 vec3Normalize(Vector3 v) {
    const Vector3 r = v / divisorFor(vec3Length(v));
    return {flushTiny(r.x), flushTiny(r.y), flushTiny(r.z)};
}

Vector3 vec3NormalizeExact(Vector3 v) {
    const float len = vec3Length(v);
    // A NaN length fails this test too and gives the zero vector, the value that the axis-rotation
    // functions check for.
    return len > 0.0f ? v / len : Vector3{};
}

// With NaN the argument order matters: std::min and std::max return their first argument when the
// comparison is false, so a NaN in a is kept and a NaN in b is ignored.
Vector3 vec3Minimize(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }

Vector3 vec3Maximize(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

Vector4 vec3Transform(Vector3 v, const Matrix& m) { return vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

Vector3 vec3TransformCoord(Vector3 v, const Matrix& m) {
    const Vector4 r = vec3Transform(v, m);
    // A point on the eye plane of a projection has w = 0; handing back the undivided
    // value keeps callers away from infinities.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 vec3TransformNormal(Vector3 v, const Matrix& m) {
    // With w = 0 the fourth row is multiplied away. The result is not normalised again, so a scale
    // in m changes its length.
    const Vector4 r = vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

float vec4Length(Vector4 v) { return std::sqrt(vec4Dot(v, v)); }

Vector4 vec4Normalize(Vector4 v) {
    // Multiplies by the reciprocal because math.h defines no division for Vector4.
    const Vector4 r = v * (1.0f / divisorFor(vec4Length(v)));
    return {flushTiny(r.x), flushTiny(r.y), flushTiny(r.z), flushTiny(r.w)};
}

Vector4 vec4Transform(Vector4 v, const Matrix& m) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int c = 0; c < 4; ++c) {
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    }
    return {out[0], out[1], out[2], out[3]};
}

// ---- matrices --------------------------------------------------------------------
Matrix matrixIdentity() { return matrixScaling(1.0f, 1.0f, 1.0f); }

bool matrixIsIdentity(const Matrix& m) { return m == matrixIdentity(); }

// Exact comparison without tolerance: -0 equals 0, a matrix holding a NaN differs even from
// itself, and a rotation by a rounded full turn need not count as the identity.
bool operator==(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (a.m[i][j] != b.m[i][j]) return false;
        }
    }
    return true;
}

// Order matters: scaling by 2 times translation by 5 takes x = 1 to 1 * 2 + 5 = 7, while the
// reverse product gives (1 + 5) * 2 = 12.
Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix matrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    }
    return r;
}

float matrixDeterminant(const Matrix& m) {
    double a[4][4];
    toDouble(m, a);
    double det = 0.0;
    for (int j = 0; j < 4; ++j) det += a[0][j] * cofactor(a, 0, j);
    return static_cast<float>(det);
}

std::optional<Matrix> matrixInverse(const Matrix& m, float* determinant) {
    // Doubles keep the cofactors of nearly singular matrices (long view chains,
    // tiny scales) from losing the digits the inverse needs.
    double a[4][4];
    toDouble(m, a);
    double det = 0.0;
    for (int j = 0; j < 4; ++j) det += a[0][j] * cofactor(a, 0, j);
    // Narrowing can turn a tiny determinant into 0: a uniform scale of 1e-16 has determinant
    // 1e-48, which is 0 as a float although the inverse exists. Test the returned optional, not
    // this value, to learn whether the matrix was inverted.
    if (determinant != nullptr) *determinant = static_cast<float>(det);
    if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The inverse is the transposed cofactor matrix over the determinant.
            const double v = cofactor(a, j, i) / det;
            if (!std::isfinite(v)) return std::nullopt;
            r.m[i][j] = static_cast<float>(v);
        }
    }
    return r;
}

Matrix matrixTranslation(float x, float y, float z) {
    Matrix r = matrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix matrixScaling(float sx, float sy, float sz) {
    // A new Matrix is all zeros, so only the diagonal needs writing. The 1 in the corner keeps w
    // unchanged and makes matrixIdentity a true identity.
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    r.m[3][3] = 1.0f;
    return r;
}

// A positive quarter turn takes +Y to +Z here, +Z to +X in matrixRotationY, and +X to +Y in
// matrixRotationZ. The signs of s in the three functions must stay consistent with this cycle.
Matrix matrixRotationX(float angleRad) {
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    return rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

Matrix matrixRotationY(float angleRad) {
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    return rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix matrixRotationZ(float angleRad) {
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    return rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix matrixRotationAxis(Vector3 axis, float angleRad) {
    const Vector3 n = vec3NormalizeExact(axis);
    // Without this exit a zero axis would leave cos(angle) on the diagonal, which scales instead
    // of rotating.
    if (n == Vector3{}) return matrixIdentity();
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    // Rodrigues' formula laid out for row vectors. For the axis (0, 0, 1) the entries reduce to
    // those of matrixRotationZ, a quick check after any sign change.
    const float t = 1.0f - c;
    return rows(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                0, 0, 0, 1);
}

Matrix matrixRotationYawPitchRoll(float yawRad, float pitchRad, float rollRad) {
    return matrixRotationZ(rollRad) * matrixRotationX(pitchRad) * matrixRotationY(yawRad);
}

// Expects a unit quaternion and does not normalise: (0, 0, 1, 0) gives 1 - 2 = -1 for the first
// entry, but (0, 0, 2, 0) gives 1 - 8 = -7. Only products of two components are used, so q and -q
// give the same matrix.
Matrix matrixRotationQuaternion(Quaternion q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return rows(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,
                2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
                2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,
                0, 0, 0, 1);
}

Matrix matrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up) {
    const Vector3 zAxis = vec3NormalizeExact(at - eye);
    const Vector3 xAxis = vec3NormalizeExact(vec3Cross(up, zAxis));
    // Needs no normalising, as zAxis and xAxis are perpendicular unit vectors. If eye equals at,
    // or up is parallel to the view direction, xAxis and yAxis become zero and the matrix is
    // singular.
    const Vector3 yAxis = vec3Cross(zAxis, xAxis);
    // The axes form the columns, which inverts the eye's rotation, and the last row moves the eye
    // to the origin. An eye at (0, 0, -5) looking at the origin with up = +Y gets 5 in the last z
    // entry, so the origin lands at depth 5.
    return rows(xAxis.x, yAxis.x, zAxis.x, 0,
                xAxis.y, yAxis.y, zAxis.y, 0,
                xAxis.z, yAxis.z, zAxis.z, 0,
                -vec3Dot(xAxis, eye), -vec3Dot(yAxis, eye), -vec3Dot(zAxis, eye), 1);
}

Matrix matrixPerspectiveFovLH(float fovYRad, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovYRad * 0.5f);
    const float xScale = yScale / aspect;
    // The 1 in the fourth column copies view z into w for the later divide. With zn = 1 and zf =
    // 101, q is 1.01: z = 1 gives 0, and z = 101 gives (101 - 1) * 1.01 / 101 = 1. zn and zf must
    // differ.
    const float q = zf / (zf - zn);
    return rows(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
}

Matrix matrixOrthoLH(float width, float height, float zn, float zf) {
    return matrixOrthoOffCenterLH(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, zn, zf);
}

Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf) {
    // Maps left..right and bottom..top to -1..1, so each pair of bounds must differ. With left = 0
    // and right = 800, x = 0 gives -1 and x = 800 gives 2 - 1 = 1. Passing bottom greater than top
    // turns y upside down, as for coordinates that grow downwards.
    return rows(2.0f / (right - left), 0, 0, 0,
                0, 2.0f / (top - bottom), 0, 0,
                0, 0, 1.0f / (zf - zn), 0,
                (left + right) / (left - right), (top + bottom) / (bottom - top), zn / (zn - zf), 1);
}

Matrix matrixReflect(const Plane& plane) {
    // The formula p - 2 * distance * normal holds only for a unit normal. For the plane y = 1 (b =
    // 1, d = -1), y = 3 becomes -3 + 2 = -1. A reflection also reverses triangle winding.
    const Plane p = planeNormalize(plane);
    return rows(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,
                -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,
                -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,
                -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
}

// ---- quaternions -----------------------------------------------------------------
float quaternionLength(Quaternion q) { return std::sqrt(quaternionDot(q, q)); }

Quaternion quaternionNormalize(Quaternion q) {
    const float len = quaternionLength(q);
    if (len <= kNormalizeEpsilon) return q;
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Lengths multiply, so unit inputs give a unit result apart from rounding. Nothing is renormalised
// here, and a long chain of products can drift.
Quaternion quaternionMultiply(Quaternion a, Quaternion b) {
    // The Hamilton product b * a, so that the rotation of a comes first, matching
    // the row-vector matrix order.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quaternion quaternionRotationAxis(Vector3 axis, float angleRad) {
    const Vector3 n = vec3NormalizeExact(axis);
    if (n == Vector3{}) return quaternionIdentity();
    // Half angles, because each entry of the rotation matrix is built from products of two
    // components. A full turn therefore gives w = -1, which is the same rotation as the identity.
    const float s = std::sin(angleRad * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angleRad * 0.5f)};
}

Quaternion quaternionRotationYawPitchRoll(float yawRad, float pitchRad, float rollRad) {
    return quaternionRotationAxis({0, 0, 1}, rollRad) * quaternionRotationAxis({1, 0, 0}, pitchRad) *
           quaternionRotationAxis({0, 1, 0}, yawRad);
}

Quaternion quaternionRotationMatrix(const Matrix& m) {
    const auto& a = m.m;
    const float trace = a[0][0] + a[1][1] + a[2][2];
    Quaternion q;
    // Dividing by the largest of w, x, y, z keeps the result accurate near half turns.
    if (trace > 0.0f) {
        // For a rotation, trace + 1 equals 4w squared, so this branch has w above 0.5 and s cannot
        // be near zero. Differences of mirrored entries, such as a[1][2] - a[2][1] = 4wx, then
        // yield the other components.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        q = {(a[1][2] - a[2][1]) / s, (a[2][0] - a[0][2]) / s, (a[0][1] - a[1][0]) / s, 0.25f * s};
    } else if (a[0][0] >= a[1][1] && a[0][0] >= a[2][2]) {
        // A half turn about X has the diagonal 1, -1, -1 and trace -1, so w is 0 and cannot be the
        // divisor. Here s = sqrt(4) * 2 = 4 and x = 1.
        const float s = std::sqrt(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2.0f;  // 4x
        q = {0.25f * s, (a[0][1] + a[1][0]) / s, (a[0][2] + a[2][0]) / s, (a[1][2] - a[2][1]) / s};
    } else if (a[1][1] >= a[2][2]) {
        const float s = std::sqrt(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2.0f;  // 4y
        q = {(a[0][1] + a[1][0]) / s, 0.25f * s, (a[1][2] + a[2][1]) / s, (a[2][0] - a[0][2]) / s};
    } else {
        const float s = std::sqrt(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2.0f;  // 4z
        q = {(a[0][2] + a[2][0]) / s, (a[1][2] + a[2][1]) / s, 0.25f * s, (a[0][1] - a[1][0]) / s};
    }
    return q;
}

Quaternion quaternionSlerp(Quaternion a, Quaternion b, float t) {
    float cosAngle = quaternionDot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means that -b is nearer to a. The
    // flip goes on b's weight alone, which leaves t = 0 returning a.
    if (cosAngle < 0.0f) {
        cosAngle = -cosAngle;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly equal rotations: sin(angle) is too small to divide by, and a straight
    // blend is indistinguishable.
    if (cosAngle < 0.9999f) {
        // For unit inputs the limit above also keeps acos in its domain when rounding lifts the
        // dot product past 1. At a right angle and t = 0.5, both weights are sin(45 degrees),
        // about 0.707.
        const float angle = std::acos(cosAngle);
        const float invSin = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * invSin;
        wb = std::sin(t * angle) * invSin;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// ---- planes ----------------------------------------------------------------------
Plane planeFromPoints(Vector3 p1, Vector3 p2, Vector3 p3) {
    // Swapping two points turns the normal round. Points on one line give a zero normal and d = 0.
    return planeFromPointNormal(p1, vec3NormalizeExact(vec3Cross(p2 - p1, p3 - p1)));
}

Plane planeFromPointNormal(Vector3 point, Vector3 normal) {
    return {normal.x, normal.y, normal.z, -vec3Dot(point, normal)};
}

Plane planeNormalize(const Plane& p) {
    const float len = vec3Length({p.a, p.b, p.c});
    if (len <= kNormalizeEpsilon) return p;
    // d is divided as well, so the plane stays where it is: (0, 2, 0, -6) becomes (0, 1, 0, -3),
    // still y = 3. planeDotCoord then gives a signed distance.
    return {p.a / len, p.b / len, p.c / len, p.d / len};
}

std::optional<Vector3> planeIntersectLine(const Plane& p, Vector3 p1, Vector3 p2) {
    const Vector3 dir = p2 - p1;
    const float denom = planeDotNormal(p, dir);
    if (denom == 0.0f) return std::nullopt;
    // t is not limited to 0..1, so the hit can lie beyond either point: for the plane y = 0,
    // heights 4 and 2 give t = -4 / -2 = 2. The plane need not be normalised, since its scale
    // cancels out.
    const float t = -planeDotCoord(p, p1) / denom;
    if (!std::isfinite(t)) return std::nullopt;
    return p1 + dir * t;
}

// ---- colours ---------------------------------------------------------------------
Color colorFromArgb(std::uint32_t argb) {
    const auto byte = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return {byte(16), byte(8), byte(0), byte(24)};
}

std::uint32_t colorToArgb(Color c) {
    const auto byte = [](float v) {
        // !(v > 0) also catches NaN before it reaches the integer conversion.
        if (!(v > 0.0f)) return 0u;
        // Clamping before the conversion keeps large values and infinity from overflowing the byte
        // and spilling into the neighbouring channel.
        if (v >= 1.0f) return 255u;
        // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. It also
        // lets a byte from colorFromArgb come back unchanged.
        return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

}  // namespace d3dx
