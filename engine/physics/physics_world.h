#pragma once
// The physics world: a thin layer over Bullet that speaks the engine's math types and keeps
// its own record of which trigger pairs overlap.
//
// Bodies are static (level geometry; may still be moved by hand, as colliders without a rigid
// body are), kinematic (moved by hand, push dynamic bodies) or dynamic (simulated). Any body may
// be a trigger: it reports overlaps and never pushes or is pushed.
//
// What a step costs. A pair of bodies neither of which is simulated (static or kinematic, trigger
// or not) is tested again only in a step after one of them was placed, reshaped or put in the
// world; otherwise its last result stands. A step in which nothing was placed, added or removed
// and no dynamic body is awake leaves everything as it was and does no work at all. Bodies taken
// out of the world (destroyed or disabled) are dropped from Bullet together before the next
// step, in one pass over the pairs, so tearing down a level is linear in its size.
//
// Trigger overlaps. After each Step the world compares the set of overlapping pairs that involve
// at least one trigger with the set after the previous Step and records an Exit for each pair
// that ended and an Enter for each pair that began: all exits first, then all enters, each group
// sorted by the pair's creation serials (lower serial first). Creation order is fixed by the
// scene, so the order of events is the same in every run. No rigid body is needed on either side:
// a static trigger sees a static collider.
//
// A body that is disabled or destroyed drops out of that record at once: its open pairs end with
// no Exit, and enabling it again while it still overlaps reports a fresh Enter after the next
// Step. A body whose shape becomes empty (a sphere of radius 0) or invalid stays in the record:
// its pairs end with a normal Exit after the next Step. Steps of zero length do nothing and
// report nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule, ConvexHull };

// A collision shape in the body's own frame, in world units (any scale already applied).
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vector3 center{};             // offset from the body's origin
    Vector3 size{1, 1, 1};        // box: full extents
    float radius = 0.5f;          // sphere, capsule
    float height = 2.0f;          // capsule: end to end, caps included
    int direction = 1;            // capsule axis: 0 X, 1 Y, 2 Z
    std::vector<Vector3> points;  // convex hull, at least four points not in one plane

    static ShapeDesc Box(Vector3 size, Vector3 center = {});
    static ShapeDesc Sphere(float radius, Vector3 center = {});
    static ShapeDesc Capsule(float radius, float height, int direction = 1, Vector3 center = {});
    static ShapeDesc Hull(std::vector<Vector3> points, Vector3 center = {});
    bool operator==(const ShapeDesc&) const = default;
};

// Ok: a shape that collides. Empty: a legal shape that touches nothing (a sphere or capsule of
// radius 0). Invalid: a negative or zero size, a non-finite value, a degenerate hull.
enum class ShapeCheck : std::uint8_t { Ok, Empty, Invalid };
// `reason` (if given) receives a short text for Invalid, such as "size must be positive".
ShapeCheck CheckShape(const ShapeDesc& shape, std::string* reason = nullptr);

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

struct BodyDesc {
    ShapeDesc shape;
    BodyType type = BodyType::Static;
    bool isTrigger = false;
    bool enabled = true;
    float mass = 1.0f;  // dynamic bodies; a mass of 0 or less is taken as 1
    bool useGravity = true;
    bool freezeRotation = false;
    Vector3 position{};
    Quaternion rotation{};
    std::uint64_t userData = 0;  // handed back with trigger events and hits
};

// A handle. Slots are reused; the generation tells a stale handle from a live one.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no body
    bool valid() const { return generation != 0; }
    explicit operator bool() const { return valid(); }
    bool operator==(const BodyId&) const = default;
};

struct TriggerEvent {
    enum class Kind : std::uint8_t { Enter, Exit };
    Kind kind = Kind::Enter;
    BodyId a, b;  // a was created before b
    std::uint64_t userDataA = 0, userDataB = 0;
};

struct RayHit {
    BodyId body;
    std::uint64_t userData = 0;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
};

struct SweepHit {
    BodyId body;
    Vector3 point{};
    Vector3 normal{};  // points away from what was hit, toward the swept shape
    float fraction = 1.0f;
};

// A point where a shape placed in the world overlaps a solid body.
struct Penetration {
    BodyId body;
    Vector3 normal{};    // direction that takes the shape out
    float depth = 0.0f;  // positive
};

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Always returns a live handle. A body whose shape is not Ok stays out of the simulation
    // until a good shape is set; CreateBody does not log, callers name the object in their log.
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);
    bool Exists(BodyId body) const;
    std::size_t BodyCount() const { return live_; }

    ShapeCheck SetShape(BodyId body, const ShapeDesc& shape);
    ShapeCheck GetShapeCheck(BodyId body) const;
    void SetType(BodyId body, BodyType type);
    BodyType GetType(BodyId body) const;
    void SetTrigger(BodyId body, bool isTrigger);
    bool IsTrigger(BodyId body) const;
    void SetEnabled(BodyId body, bool enabled);
    bool IsEnabled(BodyId body) const;
    // True while the body takes part in collisions: enabled with an Ok shape.
    bool InSimulation(BodyId body) const;
    void SetMass(BodyId body, float mass);
    void SetUseGravity(BodyId body, bool useGravity);
    void SetFreezeRotation(BodyId body, bool freeze);
    void SetUserData(BodyId body, std::uint64_t userData);
    std::uint64_t UserData(BodyId body) const;
    std::uint64_t Serial(BodyId body) const;

    // Places the body. For a kinematic body the move counts as motion over the next step, so
    // it pushes dynamic bodies on its way; for others it is a teleport. A static sphere or
    // upright capsule (centred on the vertical through its origin) that is turned about the
    // vertical alone fills the same space unturned and is kept so in Bullet: Rotation reads no
    // turn for it, and it gets its turn back as soon as its shape or kind changes.
    void SetPose(BodyId body, Vector3 position, Quaternion rotation);
    // Asks the memory ahead for what SetPose reads of a body: its own record (`bullet` false),
    // or, once that is near, Bullet's (`bullet` true). Changes nothing.
    void FetchAhead(BodyId body, bool bullet) const;
    Vector3 Position(BodyId body) const;
    Quaternion Rotation(BodyId body) const;

    // Dynamic bodies only; others ignore these. Impulses are in world axes, through the
    // centre of mass, and wake the body.
    void AddImpulse(BodyId body, Vector3 impulse);
    Vector3 LinearVelocity(BodyId body) const;
    void SetLinearVelocity(BodyId body, Vector3 velocity);
    Vector3 AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, Vector3 velocity);
    bool IsSleeping(BodyId body) const;

    void SetGravity(Vector3 gravity);
    Vector3 Gravity() const { return gravity_; }

    // One step of dt seconds, then the trigger overlaps and their events. dt <= 0 does nothing.
    void Step(float dt);
    // The events of the last Step (empty after a step of zero length).
    const std::vector<TriggerEvent>& Events() const { return events_; }
    // How many trigger pairs overlap after the last Step (bodies disabled or destroyed since
    // no longer count).
    std::size_t OverlapCount() const;

    // Closest solid (non-trigger unless asked) body along a ray, skipping `ignore`.
    bool Raycast(Vector3 from, Vector3 direction, float maxDistance, RayHit* hit,
                 bool hitTriggers = false, BodyId ignore = {}) const;
    // Sweeps a capsule (axis Y) from one centre to another against solid bodies, skipping
    // `ignore`. Hits whose surface the motion leaves are skipped, so a shape resting on a floor
    // can slide along it.
    bool SweepCapsule(float radius, float height, Vector3 from, Vector3 to, BodyId ignore,
                      SweepHit* hit) const;
    // Where a Y capsule centred at `center` overlaps solid bodies, skipping `ignore`.
    int CapsulePenetrations(float radius, float height, Vector3 center, BodyId ignore,
                            std::vector<Penetration>& out) const;

    // The Bullet world, for benchmarks that measure the raw library.
    btDiscreteDynamicsWorld& native();

  private:
    struct Body;
    struct Impl;
    Body* Find(BodyId id) const;
    void AddToWorld(Body& b);
    // Takes the body out of the simulation. Unless `now`, Bullet lets go of it in the next
    // Flush: until then it is masked out of every pair and query.
    void RemoveFromWorld(Body& b, bool now = true);
    void Refresh(Body& b);  // out and back in, after a change Bullet cannot take in place
    // Sets Bullet's pose of the body as SetPose describes.
    void Place(Body& b, Vector3 position, Quaternion rotation);
    // Gives a body placed unturned (see SetPose) its own turn back in Bullet.
    void Unfree(Body& b);
    // Its recorded overlaps end at once, with no Exit (disabled or destroyed).
    void DropOverlaps(Body& b);
    bool BuildShape(Body& b);
    void MarkForRetest(Body& b);  // its pairs are tested again in the next step
    void Flush();  // hands the bodies taken out since the last Flush back from Bullet
    bool AnyDynamicAwake() const;

    struct Pair {
        std::uint64_t serialA, serialB;
        BodyId a, b;
        // Each body's removal count when the pair was seen: a body disabled or destroyed since
        // makes the pair stale.
        std::uint32_t removalsA = 0, removalsB = 0;
        bool operator<(const Pair& o) const {
            return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
        }
        bool operator==(const Pair& o) const {
            return serialA == o.serialA && serialB == o.serialB;
        }
    };
    bool IsStaleOverlap(const Pair& p) const;
    void DropStaleOverlaps();
    // After a step: the trigger pairs that touch now, and an Exit or Enter for each change.
    void UpdateOverlaps();

    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Body>> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t live_ = 0;
    std::uint64_t nextSerial_ = 1;
    Vector3 gravity_{0, -9.81f, 0};
    std::vector<Pair> overlaps_;  // sorted
    std::vector<Pair> scratch_;
    std::vector<TriggerEvent> events_;
    struct Dropped;
    std::vector<Dropped> dropped_;     // taken out, not yet handed back from Bullet
    bool placedSinceStep_ = false;     // a body placed, reshaped or added since the last step
    int stepMark_ = 1;                 // what such a body's user index 2 holds (see detail)
    bool changed_ = true;              // bodies added or removed since the last step
    bool overlapsMayBeStale_ = false;  // overlaps_ may hold pairs of bodies gone or disabled
    std::size_t dynamicInWorld_ = 0;
    static constexpr int kBurst = 64;  // bodies added between steps that make a burst
    // A rebuild of the broadphase tree splits it down to groups this small, then pairs up the
    // boxes of each group by nearness.
    static constexpr int kRebuildGroup = 4;
    int addedSinceStep_ = 0;
};

}  // namespace engine
