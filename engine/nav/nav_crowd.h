#pragma once
// Agents walking a nav mesh together, over Detour's crowd: each has a speed, an acceleration and
// a stopping distance, follows a path to its destination, and steers around the others.
//
// Handles are slot numbers, stable for an agent's life. An agent brakes ahead so that it comes
// to rest within its stopping distance of the destination and never past it, whatever its speed
// and acceleration; it has arrived once the remaining path is within its stopping distance. The
// destination is kept, so the remaining distance still reads the distance left to it.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

class dtCrowd;
struct dtCrowdAgent;

namespace engine {

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool avoidOthers = true;  // steer around other agents
    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
  public:
    static constexpr int kNoAgent = -1;
    // How far from a point the mesh is looked for when an agent is placed or sent somewhere.
    static constexpr Vector3 kSearchExtents{2.0f, 4.0f, 2.0f};

    NavCrowd(const NavMesh& mesh, int capacity, float maxAgentRadius = 1.0f);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // kNoAgent when the crowd is full or no mesh lies within kSearchExtents of `position`.
    // `owner` is the caller's, handed back by Update.
    int AddAgent(Vector3 position, const NavAgentParams& params, void* owner = nullptr);
    void RemoveAgent(int agent);
    bool Valid(int agent) const;
    void SetParams(int agent, const NavAgentParams& params);
    const NavAgentParams& Params(int agent) const;

    // False (and the agent keeps what it was doing) when there is no mesh near `target`.
    bool SetDestination(int agent, Vector3 target);
    // Forgets the destination and brakes.
    void Stop(int agent);
    // Puts the agent somewhere else at once; its destination, if any, is asked for again.
    bool Warp(int agent, Vector3 position);

    // Moves every agent by dt. `moved`, if given, is called for each agent once its move is
    // taken up (its position, remaining distance and arrival are as they now stand), with the
    // agent's owner and `context`, in slot order: the caller's own work for each agent follows
    // while what it reads of it is still at hand. `ahead`, if given, is called the same way for
    // each agent a few places before `moved` reaches it, for the caller to ask the memory for
    // what it will read of it; it is to change nothing.
    using Moved = void (*)(void* owner, int agent, void* context);
    void Update(float dt, Moved moved = nullptr, void* context = nullptr, Moved ahead = nullptr);

    Vector3 Position(int agent) const;
    Vector3 Velocity(int agent) const;
    // Both at once: the position, and the velocity into `velocity`.
    Vector3 Motion(int agent, Vector3* velocity) const;
    Vector3 Destination(int agent) const;
    bool HasDestination(int agent) const;
    // Along the path; 0 without a destination; the straight distance while the path is being
    // found and after arrival.
    float RemainingDistance(int agent) const;
    bool PathPending(int agent) const;
    // True once the agent has come within its stopping distance of the destination.
    bool Arrived(int agent) const;

    int capacity() const { return capacity_; }
    int count() const { return count_; }
    const NavMesh& mesh() const { return mesh_; }
    // Detour's crowd itself; a move target asked of it directly is not seen by the agents here.
    dtCrowd& native() { return *crowd_; }

  private:
    // One cache line each: the passes over the crowd read an agent's record from one line.
    struct alignas(64) Agent {
        bool used = false;
        NavAgentParams params;
        Vector3 destination{};
        bool hasDestination = false;
        bool arrived = false;
        float remaining = 0.0f;
        unsigned char flags = 0;  // Detour's steering flags as the params ask
        // Detour's target state as it stood after the last update, request or stop: read
        // here, the braking ahead of an update and the script's question whether a path is
        // being found do not reach for Detour's record of the agent.
        unsigned char target = 0;
        void* owner = nullptr;
    };
    static_assert(sizeof(Agent) == 64, "an agent's record is to fill one cache line");
    static constexpr std::uint64_t kShortcutEvery = 4;
    static std::size_t Slot(int agent) { return static_cast<std::size_t>(agent); }
    static float BrakingSpeed(const Agent& a, const dtCrowdAgent& ag, float dt);
    void Retarget(int agent);  // notes Detour's target state in the agent's record
    void TakeUp(int i, Agent& a, const dtCrowdAgent& ag);
    void Apply(int agent);
    bool Request(int agent);

    const NavMesh& mesh_;
    dtCrowd* crowd_ = nullptr;
    // Detour's records of the agents, by slot: one array for the crowd's life.
    dtCrowdAgent* native_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    std::uint64_t updates_ = 0;
    std::vector<Agent> agents_;
    std::vector<int> live_;  // the slots in use, in slot order
};

}  // namespace engine
