#pragma once
// Nav agents: move their object along the nav mesh toward a destination, at up to `speed`,
// changing speed by at most `acceleration` per second, stopping `stoppingDistance` short of
// the destination, and steering around other agents.
//
// An agent moves only while it is enabled on an active object and the game clock runs (time
// scale above 0). Disabled, it stands where it is and forgets its destination; enabled again
// it starts from wherever its object is. An agent whose object is not on or near the mesh is
// logged once and stands still until its object is put somewhere on the mesh. Moving the object
// by hand places the agent there.
//
// NavWalkable marks an object's MeshRenderer primitive as ground for the nav mesh; colliders
// have their own `walkable` flag (collider.h).
//
// NavMeshSettings sets how finely the scene's nav mesh is built: a large open level can take
// coarser cells than the engine's default and build in a fraction of the time. The first one
// enabled on an active object is read whenever the mesh is built; without one the nav system's
// own settings apply.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavSystem;

class NavMeshAgent : public Component {
    TRIFORM_COMPONENT(NavMeshAgent)
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float angularSpeed = 120.0f;  // degrees a second it turns toward where it goes
    float radius = 0.5f;
    float height = 2.0f;
    bool updateRotation = true;
    bool isStopped = false;  // brakes to a halt and holds, keeping its destination
    bool avoidOthers = true;

    ~NavMeshAgent() override;
    void OnEnable() override;
    void OnDisable() override;

    // False when the agent is disabled, off the mesh, or no mesh lies near the target.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    // Along the path; 0 with no destination.
    float remainingDistance() const;
    Vector3 velocity() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const;
    // Forgets the destination and brakes.
    void ResetPath();
    // Puts the agent (and its object) at the nearest point of the mesh to `position`.
    bool Warp(Vector3 position);

  private:
    friend class NavSystem;
    NavAgentParams Params() const;
    // What the nav system reads of an agent every step sits together, just after the fields:
    // the step before the crowd moves and the one after each touch as few lines as they can.
    int crowdId_ = NavCrowd::kNoAgent;
    Transform* placed_ = nullptr;  // the object's transform, kept while the agent is enabled
    NavSystem* system_ = nullptr;
    bool wantsDestination_ = false;
    // The heading as a turn about the vertical, while the system alone turns the agent: kept
    // from `yawWritten_`, the rotation it last wrote.
    bool yawKept_ = false;
    Vector3 written_{};
    float yaw_ = 0.0f;    // radians, 0 facing +Z
    Vector3 yawAhead_{};  // the flat unit direction it faces
    Quaternion yawWritten_{};
    NavAgentParams applied_;
    Vector3 wanted_{};
    bool warnedOffMesh_ = false;
    Vector3 triedAt_{};
    bool tried_ = false;
};

class NavWalkable : public Component {
    TRIFORM_COMPONENT(NavWalkable)
    ~NavWalkable() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;
    std::uint64_t serial_ = 0;
    bool warned_ = false;
};

class NavMeshSettings : public Component {
    TRIFORM_COMPONENT(NavMeshSettings)
    float cellSize = NavBuildSettings{}.cellSize;
    float cellHeight = NavBuildSettings{}.cellHeight;
    float agentRadius = NavBuildSettings{}.agentRadius;
    float agentHeight = NavBuildSettings{}.agentHeight;
    float agentMaxClimb = NavBuildSettings{}.agentMaxClimb;
    float agentMaxSlope = NavBuildSettings{}.agentMaxSlope;
    std::int32_t tileSize = NavBuildSettings{}.tileSize;
    NavPartition partition = NavBuildSettings{}.partition;

    // `base` with this component's fields in place of its own.
    NavBuildSettings Apply(NavBuildSettings base) const;
};

}  // namespace engine
