#pragma once
// What the physics world's own sources share: the Bullet objects behind a world, the record of
// a body, the conversions between the engine's math types and Bullet's, and the collision
// groups. Private to engine/physics.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/chunk_pool.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace detail {

// Who meets whom in the broadphase. Resting level geometry never pairs with itself; triggers
// pair with everything so that a static trigger sees a collider moved by hand.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskResting = kGroupDynamic | kGroupTrigger;

// Bullet's user index 2 of a body tells the pair test whether it may have moved since the last
// step: kLiveIndex for a dynamic body (Bullet's own sleeping rules apply), the world's step mark
// for one placed, reshaped or added since the last step (the mark moves on with each step, so
// such a body is at rest again afterwards without being visited), kRestIndex for one never
// placed. A pair of two bodies at rest keeps its last result.
constexpr int kRestIndex = 0;
constexpr int kLiveIndex = -1;
// The step mark of the world being stepped, which the pair test compares against: set by the
// world before each step (one world steps at a time).
inline int g_stepMark = 1;
inline bool AtRest(const btCollisionObject& o) {
    const int index = o.getUserIndex2();
    return index != kLiveIndex && index != g_stepMark;
}

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
    Quaternion n = q.Normalized();
    return {n.x, n.y, n.z, n.w};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool Finite(Vector3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

}  // namespace detail

struct PhysicsWorld::Impl {
    // First, so that every Bullet object below allocates through the recycling allocator.
    struct Memory {
        Memory() { UseRecyclingBulletMemory(); }
    } memory;
    // Bullet writes through the whole of its contact and pair-test pools when it makes them,
    // 4,096 of each unless told: a few megabytes touched on every new world. A level's worth
    // is far fewer; past it, blocks come from the recycling allocator above.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape empty;
};

struct PhysicsWorld::Body {
    // Bodies come and go with their objects; their memory is kept and handed out again.
    static void* operator new(std::size_t size) { return ChunkPool<sizeof(Body)>::Take(size); }
    static void operator delete(void* p, std::size_t size) {
        ChunkPool<sizeof(Body)>::Give(p, size);
    }
    // First, together: what placing the body reads (SetPose, FetchAhead).
    BodyId id;
    bool alive = false;
    BodyType type = BodyType::Static;
    bool inWorld = false;
    // Its shape fills the same space however it is turned about the vertical through the
    // body's origin (a sphere or an upright capsule on that line).
    bool upright = false;
    std::unique_ptr<btRigidBody> rb;
    // The rotation the basis of a body that is not simulated was last made from by SetPose,
    // and the rotation SetPose was last given (they differ for a body that turns freely).
    std::optional<Quaternion> placedRotation;
    std::optional<Quaternion> givenRotation;
    bool trigger = false;
    bool enabled = true;
    bool useGravity = true;
    bool freezeRotation = false;
    bool pendingOut = false;  // out of the simulation, still held by Bullet until the next Flush
    bool queued = false;      // named in dropped_ since the last Flush
    ShapeCheck check = ShapeCheck::Invalid;
    float mass = 1.0f;
    std::uint32_t removals = 1;  // counts up each time the body is disabled or destroyed
    std::uint64_t serial = 0;
    std::uint64_t userData = 0;
    std::unique_ptr<btCollisionShape> child;
    std::unique_ptr<btCompoundShape> compound;
    ShapeDesc shape;

    btCollisionShape* Shape() const {
        return compound ? static_cast<btCollisionShape*>(compound.get()) : child.get();
    }
};

// A body taken out of the world with what it owns, kept until Bullet lets go of it.
struct PhysicsWorld::Dropped {
    btRigidBody* rb = nullptr;
    std::unique_ptr<btRigidBody> owned;
    std::unique_ptr<btCollisionShape> child;
    std::unique_ptr<btCompoundShape> compound;
};

}  // namespace engine
