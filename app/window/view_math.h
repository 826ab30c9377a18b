#pragma once
// The matrices of the 3D view: column-major 4x4, as OpenGL takes them.
//
// The engine's space has +Z forward and OpenGL's camera looks down -Z: the view matrix takes
// care of the flip, so everything drawn stays in the engine's own coordinates.

#include <array>

#include "engine/core/math.h"

namespace app::window {

// Column-major, as glLoadMatrixf takes it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    Mat4 operator*(const Mat4& o) const;
};

struct ClipPoint {
    float x = 0, y = 0, z = 0, w = 1;
};
ClipPoint Apply(const Mat4& matrix, engine::Vector3 point);

constexpr float kNearPlane = 0.3f;
constexpr float kFarPlane = 1000.0f;

Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
// World to OpenGL eye space for a camera with this pose.
Mat4 ViewMatrix(engine::Vector3 position, engine::Quaternion rotation);

}  // namespace app::window
