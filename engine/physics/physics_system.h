#pragma once
// The engine's physics system: owns the physics world, keeps it in step with the scene's
// colliders and rigid bodies, and delivers trigger events.
//
// Each physics step (the frame's FixedStep, on scaled time; none while the time scale is 0):
//  1. colliders take up their fields and their objects' transforms (size, trigger flag, body
//     kind, pose), in the order they came, but only those that changed since they were last
//     taken up: the colliders' fields and the transforms they sit on (watched, see Transform)
//     say so when they are written, so a level at rest costs nothing here. Colliders of rigid
//     bodies and those whose shape hangs on another component are looked at every step; rigid
//     bodies take up their mass, gravity, kinematic flag and pending forces
//  2. one world step of the scaled frame time
//  3. simulated bodies that moved (awake ones) write their pose back to their objects' transforms
//  4. trigger events go out, as collider.h describes
// Registration happens in the components' OnEnable and OnDisable, so colliders of switched-off
// objects are out of the world.

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
};

class PhysicsSystem : public EngineSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    SystemOrder Order() const override { return SystemOrder::Physics; }
    void FixedStep(float dt) override;

    // The running engine's system, made on first use.
    static PhysicsSystem& Get();
    // Or nullptr when there is no engine or no physics yet.
    static PhysicsSystem* Find();

    PhysicsWorld& world() { return world_; }
    void SetGravity(Vector3 gravity) { world_.SetGravity(gravity); }
    Vector3 gravity() const { return world_.Gravity(); }

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit = nullptr,
                 bool hitTriggers = false) const;
    // The collider a body belongs to, or nullptr.
    Collider* ColliderOf(BodyId body) const;
    // Colliders taking part now, oldest first.
    std::vector<Collider*> Colliders() const;
    // Changes whenever the set of enabled colliders marked walkable changes (a cheap check for
    // the nav system, which rebuilds then).
    std::uint64_t WalkableSignature() const;

    // Component side.
    // `objectGoing`: called from a destructor, the object's component list is not to be read.
    void Enable(Collider& collider);
    void Disable(Collider& collider);
    void Remove(Collider& collider, bool objectGoing = false);
    void Enable(Rigidbody& body);
    void Disable(Rigidbody& body, bool objectGoing = false);
    // Sets the collider's pose from its transform now (after a move by hand outside the step).
    void SyncPose(Collider& collider);

  private:
    struct Slot {
        Collider* collider = nullptr;
        bool live = false;                     // the collider's live_
        bool walkable = false;                 // counted in walkableSum_
        std::uint64_t mix = 0;                 // what it adds to the walkable signature
        const Transform* transform = nullptr;  // the collider's object's, at hand for a step
        BodyId body;                           // the collider's, at hand for a step
    };
    // Asks the memory ahead for what a step reads of a slot's collider, or of a transform.
    void FetchAhead(const Slot& s) const;
    static void FetchAhead(const Transform* t);
    friend class Collider;
    void NoteChange(Collider& c);  // one of its fields changed
    void Mark(std::uint32_t slot) { changed_[slot >> 6] |= std::uint64_t{1} << (slot & 63); }
    void MarkColliders(GameObject& object);
    void MarkBelow(const Transform& t);
    void CountWalkable(Slot& s);
    void SyncIn(Collider& c, const Transform& t);
    void SyncPose(Collider& c, const Transform& t);
    void SyncOut(Collider& c);
    void ChooseShapeColliders(GameObject& object);
    void StepFreeBody(Rigidbody& rb, float dt);
    void Deliver(const TriggerEvent& e);
    Collider* FromUserData(std::uint64_t data, BodyId body) const;

    PhysicsWorld world_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // A bit a slot: the colliders to take up at the next step.
    std::vector<std::uint64_t> changed_;
    std::vector<std::uint32_t> polled_;  // slots whose shape hangs on another component
    std::vector<Transform*> moved_;      // the transforms' changed list, taken each step
    std::vector<Rigidbody*> bodies_;     // enabled rigid bodies, in the order they came
    std::vector<TriggerEvent> events_;
    std::uint64_t walkableSum_ = 0;
};

// Lists the physics component classes with the type registry (scene files name them).
void RegisterPhysicsTypes();

}  // namespace engine
