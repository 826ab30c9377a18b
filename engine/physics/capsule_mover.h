#pragma once
// A kinematic capsule for characters: it goes where it is told unless something solid is in the
// way, slides along walls, climbs steps up to stepOffset and slopes up to slopeLimit, and keeps
// its feet on the ground when walking down a slope or off a small step. Gravity and jumps are
// its own business (Simulate, Jump); Move alone is a plain displacement.
//
// The capsule stands upright (axis Y). Its body is a kinematic body in the world, so triggers
// see it and it pushes dynamic bodies. Triggers never block it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/chunk_pool.h"
#include "engine/physics/physics_world.h"

namespace engine {

struct CapsuleMoverSettings {
    float radius = 0.5f;
    float height = 2.0f;
    Vector3 center{};          // capsule centre relative to the mover's position
    float stepOffset = 0.3f;   // highest step it walks up
    float slopeLimit = 45.0f;  // steepest slope, in degrees, it stands on and walks up
    float skinWidth = 0.02f;   // gap kept between the capsule and what it touches
    float groundSnap = 0.3f;   // how far below its feet it looks to stay on the ground
};

// What a move touched.
enum MoveFlags : unsigned {
    kMoveNone = 0,
    kMoveSides = 1 << 0,  // a wall or a slope too steep to climb
    kMoveAbove = 1 << 1,  // a ceiling
    kMoveBelow = 1 << 2,  // the ground
};

class CapsuleMover {
  public:
    CapsuleMover(PhysicsWorld& world, const CapsuleMoverSettings& settings, Vector3 position,
                 std::uint64_t userData = 0);
    ~CapsuleMover();
    CapsuleMover(const CapsuleMover&) = delete;
    CapsuleMover& operator=(const CapsuleMover&) = delete;
    // Movers come and go with the characters switched on and off; their memory is kept and
    // handed out again.
    static void* operator new(std::size_t size) {
        return ChunkPool<sizeof(CapsuleMover), 16>::Take(size);
    }
    static void operator delete(void* p, std::size_t size) {
        ChunkPool<sizeof(CapsuleMover), 16>::Give(p, size);
    }

    // Moves by `motion`. Returns MoveFlags.
    unsigned Move(Vector3 motion);
    // Walks with a velocity (its vertical part is ignored) for dt seconds, with the world's
    // gravity and any jump under way. Returns MoveFlags.
    unsigned Simulate(Vector3 walkVelocity, float dt);
    // Leaves the ground upward at `speed`. False (and nothing happens) when in the air.
    bool Jump(float speed);

    bool isGrounded() const { return grounded_; }
    Vector3 groundNormal() const { return groundNormal_; }
    float verticalSpeed() const { return verticalSpeed_; }
    void SetVerticalSpeed(float speed) { verticalSpeed_ = speed; }
    // How far the last Move actually went, walls and steps included.
    Vector3 lastDisplacement() const { return lastDisplacement_; }

    Vector3 position() const { return position_; }
    // A teleport: no sweep, the ground state is found again on the next move.
    void SetPosition(Vector3 position);

    const CapsuleMoverSettings& settings() const { return settings_; }
    // Bad numbers (a radius or height of 0 or less) are replaced by the defaults; returns false
    // when that happened so the caller can say so.
    bool SetSettings(const CapsuleMoverSettings& settings);

    void SetEnabled(bool enabled);
    BodyId body() const { return body_; }

  private:
    Vector3 Center() const { return position_ + settings_.center; }
    // Sweeps by delta, stopping skinWidth short of a hit; `done` gets the share travelled.
    bool SweepTo(Vector3& center, Vector3 delta, SweepHit* hit, float* done = nullptr) const;
    bool OnEdgeOfGround(const SweepHit& hit, Vector3 center) const;
    void Depenetrate(Vector3& center);
    bool Walkable(Vector3 normal) const;

    PhysicsWorld& world_;
    CapsuleMoverSettings settings_;
    BodyId body_;
    Vector3 position_{};
    Vector3 groundNormal_{0, 1, 0};
    Vector3 lastDisplacement_{};
    float verticalSpeed_ = 0.0f;
    bool grounded_ = false;
    std::vector<Penetration> contacts_;
};

}  // namespace engine
