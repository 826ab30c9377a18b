/*
 * Builds triangle meshes for the primitive shapes and finds out which of them an object's
 * MeshRenderer shows. Round shapes are described as a list of rings that Revolve joins into
 * triangles, while the box is joined from eight corners. Neither has to care about winding,
 * because MakePrimitiveMesh sends the closed shapes through WindOutward last. FindRendererShape
 * reads the renderer's fields as JSON and yields the primitive and size that MakePrimitiveMesh
 * takes.
 */
#include "engine/physics/primitive_mesh.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

constexpr int kSegments = 16;  // around
constexpr int kRings = 8;      // pole to pole

// Makes every triangle face away from the centre; all our primitives are convex.
void WindOutward(PrimitiveMesh& m) {
    // Written as t + 2 < size because the size is unsigned: size - 2 would wrap to a huge value
    // for an empty mesh.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
                      c = m.vertices[m.indices[t + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const Vector3 mid = (a + b + c) / 3.0f;
        // The origin is inside the shape, so a normal pointing against the triangle's midpoint
        // faces inward; swapping two corners flips it. A triangle without area has a zero normal
        // and stays as it is.
        if (Vector3::Dot(n, mid) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// Splits along the a-c diagonal, so the corners must follow the perimeter, in either direction.
void Quad(PrimitiveMesh& m, int a, int b, int c, int d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Rings of vertices from top to bottom around the Y axis; `rings` lists (height, radius
// factor) for each ring, poles as single points at the ends.
PrimitiveMesh Revolve(const std::vector<std::pair<float, float>>& rings, float rx, float rz,
                      float top, float bottom) {
    PrimitiveMesh m;
    m.vertices.push_back({0, top, 0});
    for (const auto& [y, r] : rings)
        for (int s = 0; s < kSegments; ++s) {
            float a = 2 * kPi * s / kSegments;
            m.vertices.push_back({std::cos(a) * rx * r, y, std::sin(a) * rz * r});
        }
    m.vertices.push_back({0, bottom, 0});
    // Both pole fans join onto a ring, so `rings` needs at least one entry.
    const int last = static_cast<int>(m.vertices.size()) - 1;
    const int nr = static_cast<int>(rings.size());
    // Vertex 0 is the top pole, hence the 1. The modulo closes the seam: at(1, 16) is 17, the same
    // vertex as at(1, 0).
    auto at = [](int ring, int s) { return 1 + ring * kSegments + (s % kSegments); };
    for (int s = 0; s < kSegments; ++s) {
        m.indices.insert(m.indices.end(), {0, at(0, s), at(0, s + 1)});
        for (int r = 0; r + 1 < nr; ++r)
            Quad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
        m.indices.insert(m.indices.end(), {last, at(nr - 1, s + 1), at(nr - 1, s)});
    }
    return m;
}

}  // namespace

PrimitiveMesh MakePrimitiveMesh(MeshPrimitive primitive, Vector3 size) {
    const Vector3 h = size * 0.5f;
    PrimitiveMesh m;
    switch (primitive) {
        case MeshPrimitive::Box: {
            // Index bits 0, 1 and 2 pick the positive side in x, y and z, so corner 5 is (+x, -y,
            // +z).
            for (int i = 0; i < 8; ++i)
                m.vertices.push_back(
                    {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
            Quad(m, 0, 2, 6, 4);
            Quad(m, 1, 3, 7, 5);
            Quad(m, 0, 1, 5, 4);
            Quad(m, 2, 3, 7, 6);
            Quad(m, 0, 1, 3, 2);
            Quad(m, 4, 5, 7, 6);
            break;
        }
        case MeshPrimitive::Plane:
            m.vertices = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
            // Facing up, whatever WindOutward would make of a flat shape.
            m.indices = {0, 3, 2, 0, 2, 1};
            return m;
        case MeshPrimitive::Sphere: {
            std::vector<std::pair<float, float>> rings;
            // Skips both poles, which Revolve adds itself.
            for (int r = 1; r < kRings; ++r) {
                float a = kPi * r / kRings;
                rings.push_back({std::cos(a) * h.y, std::sin(a)});
            }
            m = Revolve(rings, h.x, h.z, h.y, -h.y);
            break;
        }
        case MeshPrimitive::Cylinder:
            // The two full-radius rings sit at the heights of the poles, which makes the pole fans
            // flat end caps.
            m = Revolve({{h.y, 1.0f}, {-h.y, 1.0f}}, h.x, h.z, h.y, -h.y);
            break;
        case MeshPrimitive::Capsule: {
            const float radius = std::max(h.x, h.z);
            // Keeps the round ends within the height. Size (1, 2, 1) gives cap 0.5 and half 0.5;
            // size (2, 1, 2) has radius 1 but gets cap 0.5 and half 0, so its ends are flattened.
            const float cap = std::min(radius, h.y);
            const float half = h.y - cap;  // half the straight part
            std::vector<std::pair<float, float>> rings;
            for (int r = 1; r <= kRings / 2; ++r) {
                float a = kPi * 0.5f * r / (kRings / 2);
                rings.push_back({half + std::cos(a) * cap, std::sin(a)});
            }
            // Counts down so that the rings keep descending, from the widest one at -half towards
            // the bottom pole.
            for (int r = kRings / 2; r >= 1; --r) {
                float a = kPi * 0.5f * r / (kRings / 2);
                rings.push_back({-half - std::cos(a) * cap, std::sin(a)});
            }
            m = Revolve(rings, h.x, h.z, h.y, -h.y);
            break;
        }
    }
    WindOutward(m);
    return m;
}

std::optional<MeshPrimitive> ParsePrimitive(std::string_view name) {
    if (name == "Box") return MeshPrimitive::Box;
    if (name == "Sphere") return MeshPrimitive::Sphere;
    if (name == "Cylinder") return MeshPrimitive::Cylinder;
    if (name == "Capsule") return MeshPrimitive::Capsule;
    if (name == "Plane") return MeshPrimitive::Plane;
    return std::nullopt;
}

std::optional<RendererShape> FindRendererShape(const GameObject& object) {
    const Component* renderer = object.GetComponent("MeshRenderer");
    if (!renderer) return std::nullopt;
    const TypeInfo& type = renderer->Type();
    const FieldInfo* primitive = type.FindField("primitive");
    const FieldInfo* size = type.FindField("size");
    if (!primitive || !size || !primitive->save || !size->save) return std::nullopt;
    nlohmann::json p, s;
    primitive->save(renderer, p);
    size->save(renderer, s);
    RendererShape shape;
    if (p.is_string()) {
        auto parsed = ParsePrimitive(p.get<std::string>());
        if (!parsed) return std::nullopt;
        shape.primitive = *parsed;
    } else if (p.is_number_integer()) {
        int v = p.get<int>();
        // Relies on Plane being the last enumerator, and the cast on MeshPrimitive keeping the
        // order of the renderer's own Primitive enum.
        if (v < 0 || v > static_cast<int>(MeshPrimitive::Plane)) return std::nullopt;
        shape.primitive = static_cast<MeshPrimitive>(v);
    } else {
        return std::nullopt;
    }
    if (!s.is_array() || s.size() != 3 || !s[0].is_number() || !s[1].is_number() ||
        !s[2].is_number())
        return std::nullopt;
    shape.size = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
    return shape;
}

}  // namespace engine
