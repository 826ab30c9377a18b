/*
 * Implements the longer quaternion operations: reading Euler angles back, building a rotation from
 * a direction, and turning from one rotation to another. RotateTowards measures the gap with Angle
 * and leaves the blending to Slerp. The inputs of Slerp are expected to be unit quaternions.
 */
#include "engine/core/math.h"

namespace engine {
namespace {

float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Folds values a rounding error short of a full turn to 0, so 359.99995 does not show up as
    // 360. An input of -30 gives 330.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

}  // namespace

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz. Row/column terms of the rotation matrix.
    Quaternion q = Normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // -sin(pitch)
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sinX = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // 0.9999 is a pitch of about 89.2 degrees. Beyond it, the terms used for yaw and roll below
    // both shrink towards zero.
    if (std::fabs(sinX) > 0.9999f) {
        // Looking straight up or down: fold roll into yaw.
        ex = std::asin(sinX);
        // Only the combined turn can be recovered here: Euler(90, 30, 10) reads back as (90, 20,
        // 0), the same rotation.
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0.0f;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    // A zero direction normalises to zero and has no heading, so it gives no rotation.
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) {
        // Forward parallel to up: any right will do, pick one that is stable.
        r = Vector3::Cross(Vector3::Forward(), f);
        // Reached when forward lies along Z as well, where X is certain to be perpendicular.
        if (r.SqrMagnitude() < 1e-12f) r = Vector3::Right();
    }
    r = r.Normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by a component known to be large, keeping s away from zero. Looking
    // along -Z gives a trace of -1 and takes the m11 branch: s = 4 and q = (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion e = b;
    // q and -q are the same rotation; flipping one side makes the blend take the shorter way
    // round.
    if (d < 0) {
        d = -d;
        e = {-b.x, -b.y, -b.z, -b.w};
    }
    // Nearly equal rotations make sin(th) too small to divide by, so blend linearly and
    // renormalise.
    if (d > 0.9995f) {
        return Quaternion{a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t,
                          a.w + (e.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb};
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
    float angle = Angle(from, to);
    // Also keeps the division below away from zero. With 90 degrees to go and a limit of 30, t is
    // 1/3.
    if (angle < 1e-4f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine
