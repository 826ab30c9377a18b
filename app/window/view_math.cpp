/*
 * Builds the camera's matrices and carries points through them. Vectors are columns, so projection
 * * view applies the view first, and Apply then gives clip coordinates not yet divided by w.
 */
#include "app/window/view_math.h"

#include <cmath>

namespace app::window {

using engine::Vector3;

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

ClipPoint Apply(const Mat4& m, Vector3 p) {
    auto row = [&](int r) {
        return m.at(r, 0) * p.x + m.at(r, 1) * p.y + m.at(r, 2) * p.z + m.at(r, 3);
    };
    return {row(0), row(1), row(2), row(3)};
}

Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fovYDegrees * engine::kDeg2Rad * 0.5f);
    Mat4 p;
    p.m.fill(0);
    // An aspect of zero or less counts as square.
    p.at(0, 0) = f / (aspect > 0 ? aspect : 1.0f);
    p.at(1, 1) = f;
    // After division by w, depth runs from -1 at the near plane to 1 at the far one; the two must
    // differ.
    p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // This makes w the distance ahead of the eye.
    p.at(3, 2) = -1;
    return p;
}

Mat4 ViewMatrix(Vector3 position, engine::Quaternion rotation) {
    // Rows of the inverse rotation are the camera's axes in world space; the third one is
    // negated because OpenGL's eye looks down -Z.
    const engine::Quaternion r = rotation.Normalized();
    const Vector3 axes[3] = {r * Vector3::Right(), r * Vector3::Up(), -(r * Vector3::Forward())};
    Mat4 v;
    for (int row = 0; row < 3; ++row) {
        const Vector3 a = axes[row];
        v.at(row, 0) = a.x;
        v.at(row, 1) = a.y;
        v.at(row, 2) = a.z;
        // Moves the camera's own position to the origin; the bottom row stays 0, 0, 0, 1 from
        // Mat4's default.
        v.at(row, 3) = -Vector3::Dot(a, position);
    }
    return v;
}

}  // namespace app::window
