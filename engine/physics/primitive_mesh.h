#pragma once
// Triangle meshes of the renderer's primitive shapes, for the shapes physics and navigation
// take from renderers: a mesh collider is the convex hull of its renderer's primitive, and a
// renderer marked walkable gives the nav mesh its triangles.
//
// Meshes are centred on the origin and fill `size` (full extents): a box of that size, a sphere
// (ellipsoid) through it, an upright cylinder or capsule, a flat plane at y = 0. Triangles are
// wound so that (b - a) x (c - a) points outward.
//
// The renderer lives in another library; it is read through its field table by class name, so
// physics does not link the render layer.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class MeshPrimitive { Box, Sphere, Cylinder, Capsule, Plane };

struct PrimitiveMesh {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

PrimitiveMesh MakePrimitiveMesh(MeshPrimitive primitive, Vector3 size);
std::optional<MeshPrimitive> ParsePrimitive(std::string_view name);

struct RendererShape {
    MeshPrimitive primitive = MeshPrimitive::Box;
    Vector3 size{1, 1, 1};
};
// The primitive and size of the object's MeshRenderer, if it has one the registry knows.
std::optional<RendererShape> FindRendererShape(const GameObject& object);

}  // namespace engine
