#pragma once
// The 3D view of one frame as plain data: the showing camera's matrices and every mesh renderer
// that is switched on, as world-space triangles, flat shaded by one fixed light and tinted with
// the material's colour, with texture coordinates for the material's texture. The GL side
// (gl_scene.h) only uploads and draws it.
//
// The engine's space has +Z forward and OpenGL's camera looks down -Z: the view matrix takes
// care of the flip, so the triangles stay in the engine's own coordinates.

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/primitive_mesh.h"
#include "engine/render/render.h"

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

struct SceneVertex {
    engine::Vector3 position;  // world
    engine::Vector2 uv;        // with the material's texture scale and offset applied
    engine::Color color;       // material colour x light
};

// One renderer's run of triangles in SceneFrame::vertices.
struct SceneBatch {
    std::shared_ptr<engine::Texture> texture;  // null: plain colour
    int first = 0;
    int count = 0;  // vertices, three a triangle
};

struct SceneFrame {
    bool hasCamera = false;
    Mat4 projection;
    Mat4 view;
    engine::Color clear;
    std::vector<SceneVertex> vertices;
    std::vector<SceneBatch> batches;
};

// Light on a face whose outward normal is `normal`: 1 facing the light, never below the
// ambient share.
float FaceLight(engine::Vector3 normal);

class SceneBuilder {
  public:
    // The frame as the showing camera sees it in a viewport of this shape (width / height).
    void Build(float aspect, SceneFrame& frame);
    // Adds one renderer's triangles (whatever its object's state).
    void AddRenderer(const engine::MeshRenderer& renderer, SceneFrame& frame);

  private:
    const engine::PrimitiveMesh& Mesh(engine::Primitive primitive, engine::Vector3 size);
    std::map<std::tuple<int, float, float, float>, engine::PrimitiveMesh> meshes_;
    std::vector<engine::Vector3> world_;  // scratch, reused between renderers
};

}  // namespace app::window
