/*
 * Turns collider fields and the object's scale into shapes in world units, and those shapes into
 * boxes and triangle meshes. WorldShape applies the scale to both size and centre, so code that
 * uses its result adds just the object's rotation and position. Enabling, disabling and destroying
 * are passed on to PhysicsSystem, which sets system_ and calls back through MakeBody, ApplyShape
 * and DropBody. MakeBody has to come first, because the other hooks work on the body_ stored from
 * its result. MeshCollider keeps its last hull in mutable members, so its const WorldShape changes
 * state.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}

// Points of a mesh placed in the body's frame: scaled by the object's scale, moved by centre.
std::vector<Vector3> Placed(const std::vector<Vector3>& points, Vector3 scale, Vector3 offset) {
    std::vector<Vector3> out;
    out.reserve(points.size());
    for (const Vector3& p : points) out.push_back(Vector3::Scale(p, scale) + offset);
    return out;
}

// A capsule mesh standing on Y, turned to lie along X or Z.
Quaternion AxisTurn(int direction) {
    // Minus 90 degrees about Z takes +Y to +X. Values other than 0 and 2 leave the capsule on Y,
    // the same fallback CapsuleCollider::WorldShape uses for its scale.
    if (direction == 0) return Quaternion::AngleAxis(-90, Vector3::Forward());
    if (direction == 2) return Quaternion::AngleAxis(90, Vector3::Right());
    return Quaternion::Identity();
}

}  // namespace

Collider::~Collider() {
    // Does nothing after OnDestroy, since Remove clears system_. The derived part is already gone
    // here, so virtual calls reach Collider's own versions. Passing true keeps Remove from
    // choosing another collider on an object that is itself going away.
    if (system_) system_->Remove(*this, true);
}

void Collider::OnEnable() {
    PhysicsSystem::Get().Enable(*this);
}

void Collider::OnDisable() {
    // The body and slot are kept, so enabling again reuses them. Going through system_ skips
    // colliders that were never registered or whose system has gone.
    if (system_) system_->Disable(*this);
}

void Collider::OnDestroy() {
    if (system_) system_->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return owner_;
}

BodyId Collider::MakeBody(PhysicsWorld& world, const BodyDesc& desc) {
    return world.CreateBody(desc);
}

void Collider::DropBody(PhysicsWorld& world) {
    world.DestroyBody(body_);
    // The handle is cleared so that body() does not go on naming a destroyed body.
    body_ = {};
}

ShapeCheck Collider::ApplyShape(PhysicsWorld& world, const ShapeDesc& shape) {
    return world.SetShape(body_, shape);
}

void Collider::ApplyPose(PhysicsWorld& world, Vector3 position, Quaternion rotation) {
    world.SetPose(body_, position, rotation);
}

std::string Collider::BrokenReason(const ShapeDesc& shape) const {
    std::string reason;
    // Called for the text alone; PhysicsSystem has already judged the shape by the time it asks
    // for a reason.
    CheckShape(shape, &reason);
    return reason;
}

void Collider::WorldBox(Vector3* worldCenter, Vector3* halfExtents, Quaternion* rotation) const {
    const ShapeDesc s = WorldShape();
    Vector3 half{};
    Vector3 mid = s.center;
    switch (s.type) {
        case ShapeType::Box:
            half = Abs(s.size) * 0.5f;
            break;
        case ShapeType::Sphere:
            half = Vector3{1, 1, 1} * std::fabs(s.radius);
            break;
        case ShapeType::Capsule: {
            float r = std::fabs(s.radius);
            // Height includes the round ends, so half of it cannot be less than the radius: radius
            // 0.5 with height 0.6 gives 0.5, not 0.3.
            float h = std::max(std::fabs(s.height) * 0.5f, r);
            half = {r, r, r};
            if (s.direction == 0) half.x = h;
            if (s.direction == 1) half.y = h;
            if (s.direction == 2) half.z = h;
            break;
        }
        case ShapeType::ConvexHull: {
            // A hull without points gives a box of zero size at the shape's centre.
            if (s.points.empty()) break;
            Vector3 lo = s.points[0], hi = s.points[0];
            for (const Vector3& p : s.points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            mid = (lo + hi) * 0.5f;
            half = (hi - lo) * 0.5f;
            break;
        }
    }
    const Transform& t = transform();
    const Quaternion q = t.rotation();
    // The half extents stay in the object's frame; rotation is handed back separately, so a turned
    // object's box turns with it instead of growing.
    if (worldCenter) *worldCenter = t.position() + q * mid;
    if (halfExtents) *halfExtents = half;
    if (rotation) *rotation = q;
}

PrimitiveMesh Collider::WorldMesh() const {
    const ShapeDesc s = WorldShape();
    PrimitiveMesh m;
    Quaternion turn;
    switch (s.type) {
        case ShapeType::Box:
            m = MakePrimitiveMesh(MeshPrimitive::Box, s.size);
            break;
        case ShapeType::Sphere:
            // The mesh takes full sizes, so the radius is doubled: 0.5 gives a sphere 1 across.
            m = MakePrimitiveMesh(MeshPrimitive::Sphere, Vector3{2, 2, 2} * s.radius);
            break;
        case ShapeType::Capsule:
            m = MakePrimitiveMesh(MeshPrimitive::Capsule,
                                  {2 * s.radius, std::max(s.height, 2 * s.radius), 2 * s.radius});
            turn = AxisTurn(s.direction);
            break;
        case ShapeType::ConvexHull:
            break;  // MeshCollider gives its renderer's mesh
    }
    const Transform& t = transform();
    const Quaternion q = t.rotation();
    const Vector3 p = t.position();
    // The turn applies to the vertex before the centre is added. Turning the sum would swing an
    // off-centre capsule's centre round as well.
    for (Vector3& v : m.vertices) v = p + q * (s.center + turn * v);
    return m;
}

ShapeDesc BoxCollider::WorldShape() const {
    const Vector3 scale = transform().lossyScale();
    // Size takes the scale without its sign, while the centre keeps it. With scale x of -2, size 1
    // and centre 1 become size 2 and centre -2, so a mirrored object has its box on the mirrored
    // side.
    return ShapeDesc::Box(Vector3::Scale(size, Abs(scale)), Vector3::Scale(center, scale));
}

ShapeDesc SphereCollider::WorldShape() const {
    const Vector3 scale = transform().lossyScale();
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    return ShapeDesc::Sphere(radius * MaxOf(Abs(scale)), Vector3::Scale(center, scale));
}

ShapeDesc CapsuleCollider::WorldShape() const {
    const Vector3 scale = transform().lossyScale();
    const Vector3 a = Abs(scale);
    // Height follows the scale along the capsule's axis and radius the larger of the other two.
    // Upright at scale (2, 3, 1), radius 0.5 and height 2 become 1 and 6.
    float along = direction == 0 ? a.x : direction == 2 ? a.z : a.y;
    float across = direction == 0   ? std::max(a.y, a.z)
                   : direction == 2 ? std::max(a.x, a.y)
                                    : std::max(a.x, a.z);
    return ShapeDesc::Capsule(radius * across, height * along, direction,
                              Vector3::Scale(center, scale));
}

ShapeDesc MeshCollider::WorldShape() const {
    const auto renderer = FindRendererShape(gameObject());
    const Vector3 scale = transform().lossyScale();
    if (!renderer) {
        // Forgetting the cache makes a renderer that appears later build its hull afresh.
        cached_ = false;
        return ShapeDesc::Hull({}, Vector3::Scale(center, scale));
    }
    // This runs every physics step while the collider is enabled, so the mesh is rebuilt only when
    // the primitive, its size, the scale or the scaled centre differs. Anything new that affects
    // the hull must join this test, or the old shape stays in use.
    if (!cached_ || cachedFor_.primitive != renderer->primitive ||
        cachedFor_.size != renderer->size || cachedScale_ != scale ||
        cachedShape_.center != Vector3::Scale(center, scale)) {
        PrimitiveMesh mesh;
        if (renderer->primitive == MeshPrimitive::Plane) {
            // A hull needs some thickness: a thin slab with its top on the plane.
            mesh =
                MakePrimitiveMesh(MeshPrimitive::Box, {renderer->size.x, 0.02f, renderer->size.z});
            // The box spans -0.01 to 0.01 in y; lowering it by 0.01 puts its top at 0. The
            // object's scale is applied afterwards, so a y scale of 5 makes the slab 0.1 thick.
            for (Vector3& v : mesh.vertices) v.y -= 0.01f;
        } else {
            mesh = MakePrimitiveMesh(renderer->primitive, renderer->size);
        }
        cachedShape_ =
            ShapeDesc::Hull(Placed(mesh.vertices, scale, {}), Vector3::Scale(center, scale));
        cachedFor_ = *renderer;
        cachedScale_ = scale;
        cached_ = true;
    }
    return cachedShape_;
}

PrimitiveMesh MeshCollider::WorldMesh() const {
    const auto renderer = FindRendererShape(gameObject());
    if (!renderer) return {};
    // Uses the renderer's own primitive, not the hull, so a plane stays flat here without the
    // slab's thickness.
    PrimitiveMesh m = MakePrimitiveMesh(renderer->primitive, renderer->size);
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    const Vector3 offset = Vector3::Scale(center, scale);
    const Quaternion q = t.rotation();
    const Vector3 p = t.position();
    for (Vector3& v : m.vertices) v = p + q * (offset + Vector3::Scale(v, scale));
    return m;
}

std::string MeshCollider::BrokenReason(const ShapeDesc& shape) const {
    // Checked first so that the log names the cause, not just a hull that has no points.
    if (!FindRendererShape(gameObject())) return "has no MeshRenderer to take its shape from";
    return Collider::BrokenReason(shape);
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(Collider, t) {
    TRIFORM_FIELDS(t, Collider, isTrigger, center, walkable);
    t.Help("isTrigger", "reports contacts and stops nothing")
        .Help("center", "of the shape, in the object's own space")
        .Help("walkable", "part of the ground the nav mesh is built from");
}

TRIFORM_DEFINE_TYPE_BASE(BoxCollider, Collider, t) {
    TRIFORM_FIELDS(t, BoxCollider, size);
}

TRIFORM_DEFINE_TYPE_BASE(SphereCollider, Collider, t) {
    TRIFORM_FIELDS(t, SphereCollider, radius);
}

TRIFORM_DEFINE_TYPE_BASE(CapsuleCollider, Collider, t) {
    TRIFORM_FIELDS(t, CapsuleCollider, radius, height, direction).Help("0 X, 1 Y, 2 Z");
}

TRIFORM_DEFINE_TYPE_BASE(MeshCollider, Collider, t) {
    // A plain bool, not a ColliderField: no shape is built from it, so writing it does not mark
    // the collider as changed.
    TRIFORM_FIELDS(t, MeshCollider, convex).Help("always a hull; listed so scenes may say so");
}

}  // namespace engine
