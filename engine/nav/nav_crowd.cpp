#include "engine/nav/nav_crowd.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Detour brakes smoothly and creeps the last few centimetres; closer than this is there.
constexpr float kArrivalSlack = 0.1f;

bool FinitePoint(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vector3 FromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
float Distance(const float* a, Vector3 b) {
    return Vector3::Distance(FromDt(a), b);
}
bool Finding(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool Sane(const NavAgentParams& p) {
    auto nonneg = [](float v) { return std::isfinite(v) && v >= 0; };
    return nonneg(p.radius) && std::isfinite(p.height) && p.height > 0 && nonneg(p.speed) &&
           nonneg(p.acceleration) && nonneg(p.stoppingDistance);
}

}  // namespace

// Detour slows an agent only within two radii of its goal, far too late for one that is fast
// and brakes gently: it would run past the goal. So the agent brakes ahead, from the distance
// it needs to stop (v^2 / 2a): its speed is held to what it can still shed before the point
// where it is to stop, its stopping distance short of the goal. The step it is about to take
// is counted off first, since the speed changes only once a step.
float NavCrowd::BrakingSpeed(const Agent& a, const dtCrowdAgent& ag, float dt) {
    const float speed = a.params.speed;
    if (!a.hasDestination || a.arrived || a.target != DT_CROWDAGENT_TARGET_VALID) return speed;
    const float room = a.remaining - a.params.stoppingDistance - dtVlen(ag.vel) * dt;
    if (room <= 0) return 0;
    return std::min(speed, std::sqrt(2 * a.params.acceleration * room));
}

NavCrowd::NavCrowd(const NavMesh& mesh, int capacity, float maxAgentRadius)
    : mesh_(mesh), capacity_(std::max(1, capacity)) {
    crowd_ = dtAllocCrowd();
    crowd_->init(capacity_, std::max(0.1f, maxAgentRadius), &mesh.native());
    native_ = crowd_->getEditableAgent(0);
    // One cheap avoidance setting: a crowd of soldiers does not need the finest sampling.
    dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &oa);
    crowd_->getEditableFilter(0)->setIncludeFlags(mesh.filter().getIncludeFlags());
    crowd_->getEditableFilter(0)->setExcludeFlags(mesh.filter().getExcludeFlags());
    agents_.resize(static_cast<std::size_t>(capacity_));
    live_.reserve(static_cast<std::size_t>(capacity_));
}

NavCrowd::~NavCrowd() {
    dtFreeCrowd(crowd_);
}

bool NavCrowd::Valid(int agent) const {
    return agent >= 0 && agent < capacity_ && agents_[static_cast<std::size_t>(agent)].used;
}

int NavCrowd::AddAgent(Vector3 position, const NavAgentParams& params, void* owner) {
    if (count_ >= capacity_ || !FinitePoint(position)) return kNoAgent;
    Vector3 at;
    if (!mesh_.FindNearest(position, kSearchExtents, &at)) return kNoAgent;
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    const float pos[3] = {at.x, at.y, at.z};
    int idx = crowd_->addAgent(pos, &p);
    if (idx < 0) return kNoAgent;
    Agent& a = agents_[static_cast<std::size_t>(idx)];
    a = Agent{};
    a.used = true;
    a.owner = owner;
    a.params = Sane(params) ? params : NavAgentParams{};
    ++count_;
    live_.insert(std::lower_bound(live_.begin(), live_.end(), idx), idx);
    Apply(idx);
    return idx;
}

void NavCrowd::RemoveAgent(int agent) {
    if (!Valid(agent)) return;
    crowd_->removeAgent(agent);
    agents_[static_cast<std::size_t>(agent)] = Agent{};
    --count_;
    live_.erase(std::lower_bound(live_.begin(), live_.end(), agent));
}

void NavCrowd::SetParams(int agent, const NavAgentParams& params) {
    if (!Valid(agent) || !Sane(params)) return;
    agents_[static_cast<std::size_t>(agent)].params = params;
    Apply(agent);
}

const NavAgentParams& NavCrowd::Params(int agent) const {
    static const NavAgentParams none;
    return Valid(agent) ? agents_[static_cast<std::size_t>(agent)].params : none;
}

void NavCrowd::Apply(int agent) {
    const NavAgentParams& n = agents_[static_cast<std::size_t>(agent)].params;
    dtCrowdAgentParams p{};
    p.radius = n.radius;
    p.height = n.height;
    p.maxSpeed = n.speed;
    p.maxAcceleration = n.acceleration;
    // Neighbours within a few radii: enough to steer at walking speed, and the neighbour and
    // wall queries stay small.
    p.collisionQueryRange = std::max(n.radius, 0.1f) * 5.0f;
    p.pathOptimizationRange = std::max(n.radius, 0.1f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (n.avoidOthers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    agents_[static_cast<std::size_t>(agent)].flags = p.updateFlags;
    crowd_->updateAgentParameters(agent, &p);
}

bool NavCrowd::Request(int agent) {
    Agent& a = agents_[static_cast<std::size_t>(agent)];
    dtPolyRef ref = 0;
    Vector3 at;
    if (!mesh_.FindNearestPoly(a.destination, kSearchExtents, &ref, &at)) return false;
    const float nearest[3] = {at.x, at.y, at.z};
    a.destination = FromDt(nearest);
    const bool asked = crowd_->requestMoveTarget(agent, ref, nearest);
    Retarget(agent);
    return asked;
}

void NavCrowd::Retarget(int agent) {
    agents_[static_cast<std::size_t>(agent)].target = crowd_->getAgent(agent)->targetState;
}

bool NavCrowd::SetDestination(int agent, Vector3 target) {
    if (!Valid(agent) || !FinitePoint(target)) return false;
    Agent& a = agents_[static_cast<std::size_t>(agent)];
    Agent before = a;
    a.destination = target;
    if (!Request(agent)) {
        a = before;
        return false;
    }
    a.hasDestination = true;
    a.arrived = false;
    a.remaining = Vector3::Distance(Position(agent), a.destination);
    return true;
}

void NavCrowd::Stop(int agent) {
    if (!Valid(agent)) return;
    Agent& a = agents_[static_cast<std::size_t>(agent)];
    a.hasDestination = false;
    a.arrived = false;
    a.remaining = 0;
    crowd_->resetMoveTarget(agent);
    Retarget(agent);
}

bool NavCrowd::Warp(int agent, Vector3 position) {
    if (!Valid(agent) || !FinitePoint(position)) return false;
    dtPolyRef ref = 0;
    Vector3 at;
    if (!mesh_.FindNearestPoly(position, kSearchExtents, &ref, &at)) return false;
    const float nearest[3] = {at.x, at.y, at.z};
    // What the crowd does for a new agent, without giving up the slot.
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent);
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, nearest);
    ag->desiredSpeed = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->targetState = DT_CROWDAGENT_TARGET_NONE;
    Agent& a = agents_[static_cast<std::size_t>(agent)];
    a.target = DT_CROWDAGENT_TARGET_NONE;
    if (a.hasDestination && !a.arrived && !Request(agent)) a.hasDestination = false;
    return true;
}

void NavCrowd::Update(float dt, Moved moved, void* context, Moved ahead) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // The crowd's records are large and the callers' lie about the heap: each pass asks the
    // memory ahead for what it reads of the agents a few places on, and for their own records
    // further on still.
    constexpr std::size_t kAhead = 4, kRecordAhead = 8;
    const std::size_t count = live_.size();
    // Two costly steps are taken only when they pay: the path shortcut check once every fourth
    // update of an agent (in turn, so the work is spread), and velocity sampling only for an
    // agent that had neighbours last time: one walking alone has nothing to dodge.
    ++updates_;
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kRecordAhead < count) __builtin_prefetch(&agents_[Slot(live_[k + kRecordAhead])]);
        if (k + kAhead < count) {
            const dtCrowdAgent& n = native_[live_[k + kAhead]];
            __builtin_prefetch(&n.nneis);
            __builtin_prefetch(n.vel);
            __builtin_prefetch(&n.params.updateFlags);
        }
        const int i = live_[k];
        const Agent& a = agents_[Slot(i)];
        dtCrowdAgent& ag = native_[i];
        unsigned char flags = a.flags;
        if ((updates_ + static_cast<std::uint64_t>(i)) % kShortcutEvery != 0)
            flags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
        if (ag.nneis == 0) flags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        ag.params.updateFlags = flags;
        ag.params.maxSpeed = BrakingSpeed(a, ag, dt);
    }
    crowd_->update(dt, nullptr);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kRecordAhead < count) __builtin_prefetch(&agents_[Slot(live_[k + kRecordAhead])]);
        if (k + kAhead < count) {
            const int next = live_[k + kAhead];
            const dtCrowdAgent& n = native_[next];
            __builtin_prefetch(n.corridor.getTarget());
            __builtin_prefetch(n.npos);
            __builtin_prefetch(n.vel);
            __builtin_prefetch(n.cornerVerts);
            __builtin_prefetch(&n.targetState);
            if (ahead) ahead(agents_[Slot(next)].owner, next, context);
        }
        const int i = live_[k];
        Agent& a = agents_[Slot(i)];
        const dtCrowdAgent& ag = native_[i];
        TakeUp(i, a, ag);
        a.target = ag.targetState;
        if (moved) moved(a.owner, i, context);
    }
}

// After an update: how far the agent has left to go, and whether it has arrived.
void NavCrowd::TakeUp(int i, Agent& a, const dtCrowdAgent& ag) {
    if (!a.hasDestination) return;
    if (a.arrived) {
        a.remaining = Distance(ag.npos, a.destination);
        return;
    }
    if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED) {
        a.hasDestination = false;
        a.remaining = 0;
        return;
    }
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
        a.remaining = Distance(ag.npos, a.destination);
        return;
    }
    // Along the corners Detour keeps, then straight on to the corridor's end.
    float d = 0;
    const float* from = ag.npos;
    for (int c = 0; c < ag.ncorners; ++c) {
        d += dtVdist(from, &ag.cornerVerts[c * 3]);
        from = &ag.cornerVerts[c * 3];
    }
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        d += dtVdist(from, ag.corridor.getTarget());
    a.remaining = d;
    if (d <= std::max(a.params.stoppingDistance, kArrivalSlack)) {
        a.arrived = true;
        crowd_->resetMoveTarget(i);
    }
}

Vector3 NavCrowd::Position(int agent) const {
    return Valid(agent) ? FromDt(native_[agent].npos) : Vector3{};
}

Vector3 NavCrowd::Velocity(int agent) const {
    return Valid(agent) ? FromDt(native_[agent].vel) : Vector3{};
}

Vector3 NavCrowd::Motion(int agent, Vector3* velocity) const {
    if (!Valid(agent)) return *velocity = {}, Vector3{};
    const dtCrowdAgent& ag = native_[agent];
    *velocity = FromDt(ag.vel);
    return FromDt(ag.npos);
}

Vector3 NavCrowd::Destination(int agent) const {
    return Valid(agent) ? agents_[static_cast<std::size_t>(agent)].destination : Vector3{};
}

bool NavCrowd::HasDestination(int agent) const {
    return Valid(agent) && agents_[static_cast<std::size_t>(agent)].hasDestination;
}

float NavCrowd::RemainingDistance(int agent) const {
    if (!Valid(agent)) return 0;
    const Agent& a = agents_[static_cast<std::size_t>(agent)];
    return a.hasDestination ? a.remaining : 0.0f;
}

bool NavCrowd::PathPending(int agent) const {
    if (!Valid(agent)) return false;
    const Agent& a = agents_[static_cast<std::size_t>(agent)];
    return a.hasDestination && !a.arrived && Finding(a.target);
}

bool NavCrowd::Arrived(int agent) const {
    return Valid(agent) && agents_[static_cast<std::size_t>(agent)].arrived;
}

}  // namespace engine
