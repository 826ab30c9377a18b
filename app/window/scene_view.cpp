#include "app/window/scene_view.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace app::window {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

constexpr float kAmbient = 0.45f;
// Toward the light: high, a little to the left and behind a camera that looks along +Z.
const Vector3 kToLight = Vector3(-0.35f, 1.0f, -0.55f).Normalized();
constexpr Color kSky{0.55f, 0.70f, 0.86f, 1.0f};
// Mid grey, so that UI text shows whether a scene writes it dark or light.
constexpr Color kNoCamera{0.30f, 0.32f, 0.36f, 1.0f};

engine::MeshPrimitive MeshOf(engine::Primitive p) {
    switch (p) {
        case engine::Primitive::Box:
            return engine::MeshPrimitive::Box;
        case engine::Primitive::Sphere:
            return engine::MeshPrimitive::Sphere;
        case engine::Primitive::Cylinder:
            return engine::MeshPrimitive::Cylinder;
        case engine::Primitive::Capsule:
            return engine::MeshPrimitive::Capsule;
        case engine::Primitive::Plane:
            return engine::MeshPrimitive::Plane;
    }
    return engine::MeshPrimitive::Box;
}

// Texture coordinates by projecting along the face's main axis, in the mesh's own space scaled
// to 0..1, so a texture covers each side of a box and the whole of a plane once.
Vector2 FaceUv(Vector3 local, Vector3 size, Vector3 normal) {
    auto unit = [](float v, float extent) { return extent != 0 ? v / extent + 0.5f : 0.5f; };
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    if (ay >= ax && ay >= az) return {unit(local.x, size.x), unit(local.z, size.z)};
    if (ax >= az) return {unit(local.z, size.z), unit(local.y, size.y)};
    return {unit(local.x, size.x), unit(local.y, size.y)};
}

}  // namespace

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
    p.at(0, 0) = f / (aspect > 0 ? aspect : 1.0f);
    p.at(1, 1) = f;
    p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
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
        v.at(row, 3) = -Vector3::Dot(a, position);
    }
    return v;
}

float FaceLight(Vector3 normal) {
    const float d = Vector3::Dot(normal.Normalized(), kToLight);
    return kAmbient + (1.0f - kAmbient) * (d > 0 ? d : 0.0f);
}

const engine::PrimitiveMesh& SceneBuilder::Mesh(engine::Primitive primitive, Vector3 size) {
    auto key = std::make_tuple(static_cast<int>(primitive), size.x, size.y, size.z);
    auto it = meshes_.find(key);
    if (it == meshes_.end())
        it = meshes_.emplace(key, engine::MakePrimitiveMesh(MeshOf(primitive), size)).first;
    return it->second;
}

void SceneBuilder::AddRenderer(const engine::MeshRenderer& renderer, SceneFrame& frame) {
    const engine::PrimitiveMesh& mesh = Mesh(renderer.primitive, renderer.size);
    const engine::Transform& t = renderer.transform();
    world_.clear();
    for (const Vector3& v : mesh.vertices) world_.push_back(t.TransformPoint(v));
    // A mirrored object turns its triangles inside out.
    const Vector3 s = t.lossyScale();
    const float outward = s.x * s.y * s.z < 0 ? -1.0f : 1.0f;

    const engine::Material* material = renderer.material.get();
    const Color tint = material ? material->color : Color::White();
    const Vector2 scale = material ? material->mainTextureScale : Vector2{1, 1};
    const Vector2 offset = material ? material->mainTextureOffset : Vector2{};

    SceneBatch batch;
    batch.texture = material ? material->mainTexture : nullptr;
    batch.first = static_cast<int>(frame.vertices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const int idx[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
        const Vector3& a = world_[static_cast<std::size_t>(idx[0])];
        const Vector3& b = world_[static_cast<std::size_t>(idx[1])];
        const Vector3& c = world_[static_cast<std::size_t>(idx[2])];
        const Vector3 normal = Vector3::Cross(b - a, c - a) * outward;
        const float light = FaceLight(normal);
        const Color color{tint.r * light, tint.g * light, tint.b * light, tint.a};
        const Vector3& la = mesh.vertices[static_cast<std::size_t>(idx[0])];
        const Vector3 localNormal =
            Vector3::Cross(mesh.vertices[static_cast<std::size_t>(idx[1])] - la,
                           mesh.vertices[static_cast<std::size_t>(idx[2])] - la);
        for (int k = 0; k < 3; ++k) {
            const Vector3& local = mesh.vertices[static_cast<std::size_t>(idx[k])];
            const Vector2 uv = FaceUv(local, renderer.size, localNormal);
            frame.vertices.push_back({world_[static_cast<std::size_t>(idx[k])],
                                      {uv.x * scale.x + offset.x, uv.y * scale.y + offset.y},
                                      color});
        }
    }
    batch.count = static_cast<int>(frame.vertices.size()) - batch.first;
    if (batch.count > 0) frame.batches.push_back(std::move(batch));
}

void SceneBuilder::Build(float aspect, SceneFrame& frame) {
    frame.vertices.clear();
    frame.batches.clear();
    const engine::Camera* camera = engine::Camera::Showing();
    frame.hasCamera = camera != nullptr;
    frame.clear = camera ? kSky : kNoCamera;
    if (!camera) return;
    const engine::Transform& ct = camera->transform();
    frame.projection = Perspective(camera->fieldOfView, aspect, kNearPlane, kFarPlane);
    frame.view = ViewMatrix(ct.position(), ct.rotation());
    for (const engine::MeshRenderer* r :
         engine::Engine::Get().FindObjectsOfType<engine::MeshRenderer>())
        if (r->enabled()) AddRenderer(*r, frame);
}

}  // namespace app::window
