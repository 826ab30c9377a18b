#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/physics/physics_world_detail.h"
#include "engine/physics/quick_tests.h"

namespace engine {

using detail::Finite;
using detail::FromBt;
using detail::kGroupDynamic;
using detail::kGroupKinematic;
using detail::kGroupStatic;
using detail::kGroupTrigger;
using detail::kLiveIndex;
using detail::kMaskAll;
using detail::kMaskResting;
using detail::kRestIndex;
using detail::ToBt;
namespace quick = detail::quick;

namespace {

// Pairs with a body taken out of the world: its proxy is masked to nothing until Bullet lets go.
struct DropMaskedPairs : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return pair.m_pProxy0->m_collisionFilterMask == 0 ||
               pair.m_pProxy1->m_collisionFilterMask == 0;
    }
};

// True when the points span a volume, not just a plane, a line or a point.
bool SpansVolume(const std::vector<Vector3>& pts) {
    constexpr float kEps = 1e-5f;
    const Vector3 p0 = pts[0];
    std::size_t i1 = 0;
    float best = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        float d = (pts[i] - p0).SqrMagnitude();
        if (d > best) best = d, i1 = i;
    }
    if (best < kEps) return false;
    const Vector3 axis = pts[i1] - p0;
    std::size_t i2 = 0;
    best = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        float d = Vector3::Cross(axis, pts[i] - p0).SqrMagnitude();
        if (d > best) best = d, i2 = i;
    }
    if (best < kEps) return false;
    const Vector3 normal = Vector3::Cross(axis, pts[i2] - p0).Normalized();
    for (const Vector3& p : pts)
        if (std::fabs(Vector3::Dot(normal, p - p0)) > 1e-4f) return true;
    return false;
}

}  // namespace

ShapeDesc ShapeDesc::Box(Vector3 size, Vector3 center) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.size = size;
    s.center = center;
    return s;
}
ShapeDesc ShapeDesc::Sphere(float radius, Vector3 center) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}
ShapeDesc ShapeDesc::Capsule(float radius, float height, int direction, Vector3 center) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    s.center = center;
    return s;
}
ShapeDesc ShapeDesc::Hull(std::vector<Vector3> points, Vector3 center) {
    ShapeDesc s;
    s.type = ShapeType::ConvexHull;
    s.points = std::move(points);
    s.center = center;
    return s;
}

ShapeCheck CheckShape(const ShapeDesc& s, std::string* reason) {
    auto invalid = [&](const char* why) {
        if (reason) *reason = why;
        return ShapeCheck::Invalid;
    };
    if (!Finite(s.center)) return invalid("center is not a finite value");
    switch (s.type) {
        case ShapeType::Box:
            if (!Finite(s.size)) return invalid("size is not a finite value");
            if (s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0)
                return invalid("size must be positive on every axis");
            return ShapeCheck::Ok;
        case ShapeType::Sphere:
            if (!Finite(s.radius)) return invalid("radius is not a finite value");
            if (s.radius < 0) return invalid("radius must not be negative");
            return s.radius == 0 ? ShapeCheck::Empty : ShapeCheck::Ok;
        case ShapeType::Capsule:
            if (!Finite(s.radius) || !Finite(s.height))
                return invalid("radius or height is not a finite value");
            if (s.radius < 0) return invalid("radius must not be negative");
            if (s.height < 0) return invalid("height must not be negative");
            if (s.direction < 0 || s.direction > 2) return invalid("direction must be 0, 1 or 2");
            return s.radius == 0 ? ShapeCheck::Empty : ShapeCheck::Ok;
        case ShapeType::ConvexHull:
            if (s.points.size() < 4) return invalid("a hull needs at least four points");
            for (const Vector3& p : s.points)
                if (!Finite(p)) return invalid("a hull point is not a finite value");
            if (!SpansVolume(s.points)) return invalid("hull points are flat or coincide");
            return ShapeCheck::Ok;
    }
    return invalid("unknown shape type");
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->dispatcher.setNearCallback(quick::TestMovedPairs);
    impl_->world.setGravity(ToBt(gravity_));
    // Characters and agents are moved by hand every frame. Boxes stretched a little ahead of
    // the motion spare the broadphase a re-insert each step; a teleport still updates exactly.
    impl_->broadphase.setVelocityPrediction(1.0f);
    // Resting bodies keep their boxes; the ones we move by hand are refreshed in SetPose.
    impl_->world.setForceUpdateAllAabbs(false);
    // Room for a fight's worth of trigger pairs and events from the start, so that the steps of
    // a level do not grow these lists one new high at a time.
    constexpr std::size_t kPairsAhead = 256;
    overlaps_.reserve(kPairsAhead);
    scratch_.reserve(kPairsAhead);
    events_.reserve(kPairsAhead);
    dropped_.reserve(kPairsAhead);
    detail::quick::KeepRoom();
}

PhysicsWorld::~PhysicsWorld() {
    // All at once: one by one, Bullet would walk every remaining pair for each body.
    for (auto& slot : slots_)
        if (slot && slot->alive) RemoveFromWorld(*slot, false);
    Flush();
}

btDiscreteDynamicsWorld& PhysicsWorld::native() {
    Flush();
    return impl_->world;
}

PhysicsWorld::Body* PhysicsWorld::Find(BodyId id) const {
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    Body* b = slots_[id.index].get();
    return b && b->alive && b->id.generation == id.generation ? b : nullptr;
}

bool PhysicsWorld::BuildShape(Body& b) {
    b.compound.reset();
    b.child.reset();
    b.check = CheckShape(b.shape);
    const ShapeDesc& s = b.shape;
    b.upright = s.center.x == 0 && s.center.z == 0 &&
                (s.type == ShapeType::Sphere || (s.type == ShapeType::Capsule && s.direction == 1));
    if (b.check != ShapeCheck::Ok) return false;
    switch (s.type) {
        case ShapeType::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.size * 0.5f));
            // The margin sits inside the box; keep it from swallowing a thin one.
            float thinnest = std::min({s.size.x, s.size.y, s.size.z}) * 0.5f;
            box->setMargin(std::min(0.04f, thinnest * 0.25f));
            b.child = std::move(box);
            break;
        }
        case ShapeType::Sphere:
            b.child = std::make_unique<btSphereShape>(s.radius);
            break;
        case ShapeType::Capsule: {
            float cylinder = s.height - 2.0f * s.radius;
            if (cylinder <= 0)
                b.child = std::make_unique<btSphereShape>(s.radius);
            else if (s.direction == 0)
                b.child = std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            else if (s.direction == 2)
                b.child = std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            else
                b.child = std::make_unique<btCapsuleShape>(s.radius, cylinder);
            break;
        }
        case ShapeType::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& p : s.points) hull->addPoint(ToBt(p), false);
            hull->recalcLocalAabb();
            // A hull's margin grows it outward; keep it small so triggers match the mesh.
            hull->setMargin(0.01f);
            b.child = std::move(hull);
            break;
        }
    }
    if (s.center != Vector3{}) {
        b.compound = std::make_unique<btCompoundShape>(false, 1);
        btTransform local;
        local.setIdentity();
        local.setOrigin(ToBt(s.center));
        b.compound->addChildShape(local, b.child.get());
    }
    return true;
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Body>());
    }
    Body& b = *slots_[index];
    std::uint32_t generation = b.id.generation + 1;
    if (generation == 0) generation = 1;
    b = Body{};
    b.id = {index, generation};
    b.alive = true;
    b.serial = nextSerial_++;
    b.userData = desc.userData;
    b.shape = desc.shape;
    b.type = desc.type;
    b.trigger = desc.isTrigger;
    b.enabled = desc.enabled;
    b.useGravity = desc.useGravity;
    b.freezeRotation = desc.freezeRotation;
    b.mass = desc.mass > 0 && Finite(desc.mass) ? desc.mass : 1.0f;
    BuildShape(b);

    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr,
                                                  b.Shape() ? b.Shape() : &impl_->empty);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    btTransform t(ToBt(desc.rotation), ToBt(desc.position));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    ++live_;
    AddToWorld(b);
    return b.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Body* b = Find(id);
    if (!b) return;
    DropOverlaps(*b);
    RemoveFromWorld(*b, false);
    if (b->queued) {
        // Bullet may still hold it: the body and its shapes live until the next Flush.
        b->rb->setUserPointer(nullptr);
        dropped_.push_back(
            {b->rb.get(), std::move(b->rb), std::move(b->child), std::move(b->compound)});
        b->pendingOut = b->queued = false;
    }
    b->rb.reset();
    b->compound.reset();
    b->child.reset();
    b->alive = false;
    freeSlots_.push_back(id.index);
    --live_;
}

bool PhysicsWorld::Exists(BodyId id) const {
    return Find(id) != nullptr;
}

void PhysicsWorld::AddToWorld(Body& b) {
    if (b.inWorld || !b.enabled || b.check != ShapeCheck::Ok) return;
    btRigidBody& rb = *b.rb;
    if (b.pendingOut) {
        impl_->world.removeRigidBody(&rb);
        b.pendingOut = false;
    }
    rb.setCollisionShape(b.Shape());

    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);

    if (b.type == BodyType::Dynamic) {
        btVector3 inertia(0, 0, 0);
        b.Shape()->calculateLocalInertia(b.mass, inertia);
        rb.setMassProps(b.mass, inertia);
        rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    } else {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.updateInertiaTensor();
    if (b.useGravity)
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // No stale motion carried in: the first step should not see a jump as a velocity.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());

    int group = kGroupStatic, mask = kMaskResting;
    if (b.trigger)
        group = kGroupTrigger, mask = kMaskAll;
    else if (b.type == BodyType::Dynamic)
        group = kGroupDynamic, mask = kMaskAll;
    else if (b.type == BodyType::Kinematic)
        group = kGroupKinematic, mask = kMaskResting;
    // A burst of bodies put in between two steps (a scene building) has its pairs found
    // together at the next step, tree against tree, rather than each body's on its own.
    if (++addedSinceStep_ == kBurst) impl_->broadphase.m_deferedcollide = true;
    impl_->world.addRigidBody(&rb, group, mask);
    // Bullet hangs each new box beside the nearest leaf and never evens the tree out, so a level
    // laid out row by row grows long chains that every later box walks down. Rebuilt each time
    // the burst has doubled, the tree stays shallow for the price of a few rebuilds.
    if (addedSinceStep_ >= kBurst && (addedSinceStep_ & (addedSinceStep_ - 1)) == 0)
        impl_->broadphase.m_sets[0].optimizeTopDown(kRebuildGroup);

    if (b.type == BodyType::Dynamic) {
        if (!b.useGravity) rb.setGravity(btVector3(0, 0, 0));
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    } else {
        rb.setGravity(btVector3(0, 0, 0));
        // Bullet skips pairs where both sides sleep; a trigger must look every step, and a
        // kinematic body is moved by us, not by the solver.
        if (b.trigger || b.type == BodyType::Kinematic)
            rb.forceActivationState(DISABLE_DEACTIVATION);
    }
    // addRigidBody has just put the body's box in the broadphase and found its pairs; a body at
    // rest keeps that box (a SetPose refreshes it), and doing it again here would take the leaf
    // out and search its pairs a second time. What is moved by the step needs the contact
    // margin on its box from the start.
    if (b.type != BodyType::Static || b.trigger) impl_->world.updateSingleAabb(&rb);
    b.inWorld = true;
    if (b.type == BodyType::Dynamic) ++dynamicInWorld_;
    rb.setUserIndex2(b.type == BodyType::Dynamic ? kLiveIndex : kRestIndex);
    MarkForRetest(b);
    changed_ = true;
}

void PhysicsWorld::RemoveFromWorld(Body& b, bool now) {
    if (b.pendingOut && now) {
        impl_->world.removeRigidBody(b.rb.get());
        b.pendingOut = false;
    }
    if (!b.inWorld) return;
    b.inWorld = false;
    if (b.type == BodyType::Dynamic) --dynamicInWorld_;
    changed_ = true;
    if (now) {
        impl_->world.removeRigidBody(b.rb.get());
        return;
    }
    btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    b.pendingOut = b.queued = true;
    dropped_.push_back({b.rb.get(), nullptr, nullptr, nullptr});
}

void PhysicsWorld::Flush() {
    if (dropped_.empty()) return;
    DropMaskedPairs masked;
    impl_->broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&masked,
                                                                            &impl_->dispatcher);
    for (Dropped& d : dropped_) {
        const btBroadphaseProxy* proxy = d.rb->getBroadphaseHandle();
        // Still masked: not put back in, nor removed at once, since it was dropped.
        if (proxy && proxy->m_collisionFilterMask == 0) impl_->world.removeRigidBody(d.rb);
    }
    for (Dropped& d : dropped_)
        if (auto* b = static_cast<Body*>(d.rb->getUserPointer())) b->pendingOut = b->queued = false;
    dropped_.clear();
}

void PhysicsWorld::MarkForRetest(Body& b) {
    if (b.rb->getUserIndex2() != kLiveIndex) b.rb->setUserIndex2(stepMark_);
    placedSinceStep_ = true;
}

void PhysicsWorld::Refresh(Body& b) {
    RemoveFromWorld(b);
    AddToWorld(b);
}

ShapeCheck PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape) {
    Body* b = Find(id);
    if (!b) return ShapeCheck::Invalid;
    RemoveFromWorld(*b);  // at once: Bullet must not keep the shape about to be freed
    b->shape = shape;
    BuildShape(*b);
    Unfree(*b);
    // Never leave the body pointing at the shape just freed, even while it is out of the world.
    b->rb->setCollisionShape(b->Shape() ? b->Shape() : &impl_->empty);
    AddToWorld(*b);
    return b->check;
}

ShapeCheck PhysicsWorld::GetShapeCheck(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->check : ShapeCheck::Invalid;
}

void PhysicsWorld::SetType(BodyId id, BodyType type) {
    Body* b = Find(id);
    if (!b || b->type == type) return;
    RemoveFromWorld(*b);
    Unfree(*b);
    b->type = type;
    b->placedRotation.reset();
    if (type == BodyType::Dynamic) {
        // A body let go starts from rest, whatever it did while carried.
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
        b->rb->forceActivationState(ACTIVE_TAG);
    }
    AddToWorld(*b);
}

BodyType PhysicsWorld::GetType(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->type : BodyType::Static;
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    Body* b = Find(id);
    if (!b || b->trigger == isTrigger) return;
    b->trigger = isTrigger;
    Refresh(*b);
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* b = Find(id);
    return b && b->trigger;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Body* b = Find(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        AddToWorld(*b);
    } else {
        DropOverlaps(*b);
        RemoveFromWorld(*b, false);
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const Body* b = Find(id);
    return b && b->enabled;
}

bool PhysicsWorld::InSimulation(BodyId id) const {
    const Body* b = Find(id);
    return b && b->inWorld;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = Find(id);
    if (!b) return;
    float m = mass > 0 && Finite(mass) ? mass : 1.0f;
    if (m == b->mass) return;
    b->mass = m;
    if (b->type == BodyType::Dynamic && b->inWorld) {
        btVector3 inertia(0, 0, 0);
        b->Shape()->calculateLocalInertia(m, inertia);
        b->rb->setMassProps(m, inertia);
        b->rb->updateInertiaTensor();
        if (!b->useGravity) b->rb->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* b = Find(id);
    if (!b || b->useGravity == useGravity) return;
    b->useGravity = useGravity;
    if (b->type == BodyType::Dynamic && b->inWorld) {
        if (useGravity) {
            b->rb->setFlags(b->rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b->rb->setGravity(ToBt(gravity_));
        } else {
            b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b->rb->setGravity(btVector3(0, 0, 0));
        }
        b->rb->activate(true);
    }
}

void PhysicsWorld::SetFreezeRotation(BodyId id, bool freeze) {
    Body* b = Find(id);
    if (!b || b->freezeRotation == freeze) return;
    b->freezeRotation = freeze;
    if (b->type == BodyType::Dynamic) {
        b->rb->setAngularFactor(freeze ? 0.0f : 1.0f);
        if (freeze) b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::SetUserData(BodyId id, std::uint64_t userData) {
    if (Body* b = Find(id)) b->userData = userData;
}

std::uint64_t PhysicsWorld::UserData(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->userData : 0;
}

std::uint64_t PhysicsWorld::Serial(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->serial : 0;
}

void PhysicsWorld::Place(Body& b, Vector3 position, Quaternion rotation) {
    btRigidBody& rb = *b.rb;
    const bool simulated = b.type == BodyType::Dynamic;
    b.givenRotation.reset();
    if (!simulated) b.givenRotation = rotation;
    // A static body whose shape turns freely, turned about the vertical alone, fills the same
    // space unturned: Bullet is spared the basis and the boxes that a turn widens. Moving and
    // simulated bodies keep their turn, which their motion and contacts follow.
    Quaternion basis = rotation;
    if (b.type == BodyType::Static && b.upright && rotation.x == 0 && rotation.z == 0)
        basis = Quaternion{};
    // Bullet never turns a body it does not simulate: placed again with the rotation it was
    // last given, it keeps the basis it has, and only its origin moves.
    if (!simulated && b.placedRotation &&
        std::memcmp(&*b.placedRotation, &basis, sizeof basis) == 0) {
        rb.setWorldTransform(btTransform(rb.getWorldTransform().getBasis(), ToBt(position)));
        return;
    }
    rb.setWorldTransform(btTransform(ToBt(basis), ToBt(position)));
    b.placedRotation.reset();
    if (!simulated) b.placedRotation = basis;
}

void PhysicsWorld::Unfree(Body& b) {
    if (!b.givenRotation || !b.placedRotation ||
        std::memcmp(&*b.givenRotation, &*b.placedRotation, sizeof(Quaternion)) == 0)
        return;
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(btTransform(ToBt(*b.givenRotation), rb.getWorldTransform().getOrigin()));
    b.placedRotation = b.givenRotation;
}

void PhysicsWorld::SetPose(BodyId id, Vector3 position, Quaternion rotation) {
    Body* b = Find(id);
    if (!b) return;
    btRigidBody& rb = *b->rb;
    Place(*b, position, rotation);
    // Bullet reads the interpolation transform of simulated bodies alone (a kinematic body's
    // is its pose before the step, to tell its motion); a body that is not simulated gets it
    // from its pose whenever it is put in the world, so only a dynamic one needs it here.
    if (b->type == BodyType::Dynamic) {
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.activate(true);
    }
    if (b->inWorld) {
        impl_->world.updateSingleAabb(&rb);
        MarkForRetest(*b);
    }
}

void PhysicsWorld::FetchAhead(BodyId id, bool bullet) const {
    if (!id.valid() || id.index >= slots_.size()) return;
    const Body* b = slots_[id.index].get();
    if (!b) return;
    if (!bullet) {
        __builtin_prefetch(b);
        __builtin_prefetch(reinterpret_cast<const char*>(b) + 64);
        return;
    }
    // The lines of Bullet's body that placing it touches, as its record lays them out: the
    // pose; the broadphase handle, shape, flags and activation state; the user indices; the
    // count of pose changes. Then the shape its box is taken from.
    if (const char* at = reinterpret_cast<const char*>(b->rb.get()))
        for (const int offset : {8, 71, 192, 247, 288, 352}) __builtin_prefetch(at + offset);
    if (const btCollisionShape* shape = b->Shape()) {
        __builtin_prefetch(shape);
        __builtin_prefetch(reinterpret_cast<const char*>(shape) + 64);
    }
    // And the shape inside a compound, which the pair tests of the step read.
    if (b->compound && b->child) {
        __builtin_prefetch(b->child.get());
        __builtin_prefetch(reinterpret_cast<const char*>(b->child.get()) + 64);
    }
}

Vector3 PhysicsWorld::Position(BodyId id) const {
    const Body* b = Find(id);
    return b ? FromBt(b->rb->getWorldTransform().getOrigin()) : Vector3{};
}

Quaternion PhysicsWorld::Rotation(BodyId id) const {
    const Body* b = Find(id);
    return b ? FromBt(b->rb->getWorldTransform().getRotation()) : Quaternion{};
}

void PhysicsWorld::AddImpulse(BodyId id, Vector3 impulse) {
    Body* b = Find(id);
    if (!b || b->type != BodyType::Dynamic || !b->inWorld || !Finite(impulse)) return;
    b->rb->activate(true);
    b->rb->applyCentralImpulse(ToBt(impulse));
}

Vector3 PhysicsWorld::LinearVelocity(BodyId id) const {
    const Body* b = Find(id);
    return b && b->type == BodyType::Dynamic ? FromBt(b->rb->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetLinearVelocity(BodyId id, Vector3 velocity) {
    Body* b = Find(id);
    if (!b || b->type != BodyType::Dynamic || !Finite(velocity)) return;
    b->rb->activate(true);
    b->rb->setLinearVelocity(ToBt(velocity));
}

Vector3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* b = Find(id);
    return b && b->type == BodyType::Dynamic ? FromBt(b->rb->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 velocity) {
    Body* b = Find(id);
    if (!b || b->type != BodyType::Dynamic || !Finite(velocity)) return;
    b->rb->activate(true);
    b->rb->setAngularVelocity(ToBt(velocity));
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Body* b = Find(id);
    return b && b->type == BodyType::Dynamic && !b->rb->isActive();
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) return;
    gravity_ = gravity;
    impl_->world.setGravity(ToBt(gravity));
    for (auto& slot : slots_) {
        if (!slot || !slot->alive || !slot->inWorld || slot->type != BodyType::Dynamic) continue;
        if (slot->useGravity) slot->rb->setGravity(ToBt(gravity));
        slot->rb->activate(true);
    }
}

bool PhysicsWorld::AnyDynamicAwake() const {
    if (dynamicInWorld_ == 0) return false;
    const auto& bodies = impl_->world.getNonStaticRigidBodies();
    const btVector3 still(0, 0, 0);
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody* rb = bodies[i];
        // A body just put to sleep still has its last velocity until a step clears it.
        if (rb->isActive() || rb->getLinearVelocity() != still || rb->getAngularVelocity() != still)
            return true;
    }
    return false;
}

void PhysicsWorld::Step(float dt) {
    events_.clear();
    if (!(dt > 0) || !Finite(dt)) return;
    Flush();
    DropStaleOverlaps();
    // Nothing placed, added or removed and nothing awake: the step would change nothing.
    if (!placedSinceStep_ && !changed_ && !AnyDynamicAwake()) return;
    detail::g_stepMark = stepMark_;
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->broadphase.m_deferedcollide = false;
    addedSinceStep_ = 0;
    // What was placed before this step is at rest from now on.
    if (++stepMark_ == std::numeric_limits<int>::max()) stepMark_ = 1;
    placedSinceStep_ = false;
    changed_ = false;

    UpdateOverlaps();
}

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers,
                const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers), ignore(skip) {
        m_collisionFilterGroup = kGroupDynamic;
        m_collisionFilterMask = kMaskAll;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return obj != ignore && (hitTriggers || obj->hasContactResponse());
    }
    bool hitTriggers;
    const btCollisionObject* ignore;
};

// An upright capsule's segment ends at `centre`; a sphere's are one point.
void CapsuleEnds(btVector3 centre, float radius, float height, btVector3* ends) {
    const btVector3 half(0, std::max(0.0f, height * 0.5f - radius), 0);
    ends[0] = centre + half;
    ends[1] = centre - half;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    // The capsule's segment ends at the start and the end of the sweep, with its radius: a box
    // clear of all the places between is not looked at closer (the ground under a step taken
    // sideways, walls out of reach).
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* skip,
                  float radius, float height)
        : ClosestConvexResultCallback(from, to),
          ignore(skip),
          direction((to - from)),
          reach(radius) {
        m_collisionFilterGroup = kGroupDynamic;
        m_collisionFilterMask = kMaskAll;
        CapsuleEnds(from, radius, height, ends);
        CapsuleEnds(to, radius, height, ends + 2);
        straightDown = direction.x() == 0 && direction.z() == 0 && direction.y() < 0;
        start = from;
        bottom = ends[1].y() - radius;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == ignore || !obj->hasContactResponse()) return false;
        quick::Piece box;
        if (!quick::Describe(*obj, box) || !box.box) return true;
        if (!quick::InReach(box, ends, 4, reach)) return false;
        // Coming straight down onto the middle of a box's top (the ground under the feet): the
        // meeting is worked out here, and Bullet need not look.
        btScalar top = 0;
        if (straightDown && quick::FlatTop(box, start, reach, &top) && bottom >= top) {
            const btScalar at = (bottom - top) / -direction.y();
            if (at <= 1 && at < flatFraction) {
                flatFraction = at;
                flatObject = obj;
                flatPoint = btVector3(start.x(), top, start.z());
            }
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.dot(direction) > -1e-6f * direction.length()) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* ignore;
    btVector3 direction;
    btVector3 ends[4];
    float reach;
    bool straightDown = false;
    btVector3 start;
    btScalar bottom = 0;  // the capsule's lowest point at the start
    // The nearest flat top met going down, worked out in needsCollision (hence mutable).
    mutable btScalar flatFraction = 2;
    mutable const btCollisionObject* flatObject = nullptr;
    mutable btVector3 flatPoint;
};

}  // namespace

bool PhysicsWorld::Raycast(Vector3 from, Vector3 direction, float maxDistance, RayHit* hit,
                           bool hitTriggers, BodyId ignore) const {
    if (!(maxDistance > 0) || !Finite(from) || !Finite(direction)) return false;
    Vector3 dir = direction.Normalized();
    if (dir == Vector3{}) return false;
    btVector3 a = ToBt(from), b = ToBt(from + dir * maxDistance);
    const Body* skip = Find(ignore);
    RayCallback cb(a, b, hitTriggers, skip ? skip->rb.get() : nullptr);
    impl_->world.rayTest(a, b, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        const Body* body = static_cast<const Body*>(cb.m_collisionObject->getUserPointer());
        hit->body = body ? body->id : BodyId{};
        hit->userData = body ? body->userData : 0;
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = FromBt(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * maxDistance;
    }
    return true;
}

namespace {
// A sweep's or an overlap test's capsule, kept on the stack: the movers probe every frame.
class ProbeCapsule {
  public:
    ProbeCapsule(float radius, float height) {
        const float cylinder = height - 2.0f * radius;
        if (cylinder <= 0)
            shape_ = &sphere_.emplace(radius);
        else
            shape_ = &capsule_.emplace(radius, cylinder);
    }
    btConvexShape* get() { return shape_; }

  private:
    std::optional<btSphereShape> sphere_;
    std::optional<btCapsuleShape> capsule_;
    btConvexShape* shape_ = nullptr;
};
}  // namespace

bool PhysicsWorld::SweepCapsule(float radius, float height, Vector3 from, Vector3 to, BodyId ignore,
                                SweepHit* hit) const {
    if (!(radius > 0) || !Finite(from) || !Finite(to) || (to - from).SqrMagnitude() < 1e-12f)
        return false;
    ProbeCapsule shape(radius, height);
    const Body* skip = Find(ignore);
    btTransform t0, t1;
    t0.setIdentity();
    t1.setIdentity();
    t0.setOrigin(ToBt(from));
    t1.setOrigin(ToBt(to));
    SweepCallback cb(t0.getOrigin(), t1.getOrigin(), skip ? skip->rb.get() : nullptr, radius,
                     height);
    impl_->world.convexSweepTest(shape.get(), t0, t1, cb, 0.0f);
    if (cb.flatObject && (!cb.hasHit() || cb.flatFraction < cb.m_closestHitFraction)) {
        if (hit) {
            const auto* body = static_cast<const Body*>(cb.flatObject->getUserPointer());
            hit->body = body ? body->id : BodyId{};
            hit->point = FromBt(cb.flatPoint);
            hit->normal = {0, 1, 0};
            hit->fraction = cb.flatFraction;
        }
        return true;
    }
    if (!cb.hasHit()) return false;
    if (hit) {
        const Body* body = static_cast<const Body*>(cb.m_hitCollisionObject->getUserPointer());
        hit->body = body ? body->id : BodyId{};
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = FromBt(cb.m_hitNormalWorld.normalized());
        hit->fraction = cb.m_closestHitFraction;
    }
    return true;
}

int PhysicsWorld::CapsulePenetrations(float radius, float height, Vector3 center, BodyId ignore,
                                      std::vector<Penetration>& out) const {
    if (!(radius > 0) || !Finite(center)) return 0;
    ProbeCapsule shape(radius, height);
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(center));
    probe.setWorldTransform(t);
    struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
        PenetrationCallback(const btCollisionObject* self, const btCollisionObject* skip,
                            std::vector<Penetration>& sink, btVector3 centre, float radius,
                            float height)
            : probe(self), ignore(skip), out(sink), reach(radius) {
            m_collisionFilterGroup = kGroupDynamic;
            m_collisionFilterMask = kMaskAll;
            CapsuleEnds(centre, radius, height, ends);
        }
        // A box clear of the capsule cannot push it out; the ground a skin below the feet is
        // the usual one.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ContactResultCallback::needsCollision(proxy)) return false;
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj == ignore || !obj->hasContactResponse()) return false;
            quick::Piece box;
            return !quick::Describe(*obj, box) || !box.box || quick::InReach(box, ends, 2, reach);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            float d = cp.getDistance();
            if (d >= 0) return 0;
            bool probeIsA = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                probeIsA ? w1->getCollisionObject() : w0->getCollisionObject();
            Penetration p;
            if (auto* body = static_cast<const Body*>(other->getUserPointer())) p.body = body->id;
            p.normal = FromBt(probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
            p.depth = -d;
            out.push_back(p);
            return 0;
        }
        const btCollisionObject* probe;
        const btCollisionObject* ignore;
        std::vector<Penetration>& out;
        btVector3 ends[2];
        float reach;
    };
    const Body* skip = Find(ignore);
    std::size_t before = out.size();
    PenetrationCallback cb(&probe, skip ? skip->rb.get() : nullptr, out, t.getOrigin(), radius,
                           height);
    impl_->world.contactTest(&probe, cb);
    return static_cast<int>(out.size() - before);
}

}  // namespace engine
