/*
 * Plain value types with their arithmetic, most of it inline so that it can be used anywhere
 * without cost or shared state. Vector3 supplies the dot and cross products that the quaternion
 * code is built on, and Quaternion composes and applies rotations. Rotations are expected to have
 * unit length; AngleAxis builds them from a non-zero axis, and Euler chains three of those. The
 * interpolation helpers clamp their fraction, so they do not run past either end.
 */
#pragma once
// Small value types for positions, rotations and colours. Y is up, +Z is forward, +X is right;
// a positive angle about Y turns forward toward right. Euler angles are in degrees and are
// applied Z, then X, then Y (roll, pitch, yaw), so yaw never disturbs the horizon.

#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison of floats: values that differ only by rounding are unequal.
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: Cross(Up, Forward) is Right, and swapping the arguments negates the result.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component, as for a scale per axis; it is not a dot product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Skips the square root, which is enough for comparing lengths or testing for near zero.
    float SqrMagnitude() const { return Dot(*this, *this); }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const {
        float m = Magnitude();
        // Vectors of length 1e-6 or less become zero instead of being divided by almost nothing,
        // so callers must allow for a zero result.
        return m > 1e-6f ? *this / m : Zero();
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // The distance on the ground plane: heights left out.
    static float FlatDistance(Vector3 a, Vector3 b) {
        Vector3 d = a - b;
        // Points (0, 5, 0) and (3, 0, 4) are therefore 5 apart.
        d.y = 0;
        return d.Magnitude();
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        // A t below 0 gives a and one above 1 gives b.
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    static Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDelta) {
        Vector3 d = to - from;
        float m = d.Magnitude();
        // Returns the target itself when it is within reach, so repeated steps land on it exactly
        // without overshooting. The second test protects the division below.
        if (m <= maxDelta || m < 1e-6f) return to;
        return from + d / m * maxDelta;
    }
};

inline constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Quaternion {
    // The default is the identity rotation, hence w = 1 rather than all zeros.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // The right-hand rotation acts first: (a * b) * v equals a * (b * v). Swapping the operands
    // generally gives a different rotation.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = q v q*, written out.
        Vector3 u{x, y, z};
        // Two cross products replace two full quaternion products; this holds only for unit
        // length. A 90 degree turn about Y has u = (0, 0.707, 0) and w = 0.707; for v = (0, 0, 1),
        // t is (1.414, 0, 0) and the result is (1, 0, 0).
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // Compares components, so q and -q are unequal although they rotate alike. Use Angle to
    // compare rotations.
    constexpr bool operator==(const Quaternion&) const = default;

    Quaternion Normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion of almost no length holds no direction to keep, so it becomes the identity.
        if (m < 1e-9f) return Identity();
        return {x / m, y / m, z / m, w / m};
    }
    // This is the conjugate, which equals the inverse only for a unit quaternion.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.Normalized();
        // A quaternion stores half the angle: 90 degrees about Y gives y and w both about 0.707.
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Degrees, applied Z, X, Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // Read from right to left: roll first, then pitch, then yaw. EulerAngles() assumes this
        // order, so change both together.
        return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
               AngleAxis(zDeg, Vector3::Forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Angles in [0, 360), as an editor shows them.
    Vector3 EulerAngles() const;
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    static float Angle(const Quaternion& a, const Quaternion& b) {
        // The absolute value treats q and -q as one rotation, so the result lies between 0 and 180
        // degrees.
        float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        // The dot product is the cosine of half the angle, hence the doubling. The min keeps
        // rounding from giving acos a value above 1.
        return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
    }
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

struct Color {
    // The default is opaque white, which leaves whatever it multiplies unchanged.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace Mathf {
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float MoveTowards(float from, float to, float maxDelta) {
    // Snaps to the target within maxDelta: from 0 to 10 in steps of 4 gives 4, 8, 10.
    if (std::fabs(to - from) <= maxDelta) return to;
    return from + (to > from ? maxDelta : -maxDelta);
}
}  // namespace Mathf

}  // namespace engine
