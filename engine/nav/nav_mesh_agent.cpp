/*
 * Connects components to the NavSystem and exposes their fields by name. Enabling enrols a
 * component and sets its system_; movement itself is worked out in the system's crowd, where an
 * agent is known by crowdId_. Either link can be absent: system_ is null while disabled, and
 * crowdId_ is kNoAgent while the agent is not placed on a mesh. Queries therefore check system,
 * crowd and id in that order before asking the crowd.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/game_object.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/field_traits.h"

TRIFORM_ENUM_NAMES_IN(engine, NavPartition, "Watershed", "Monotone");

namespace engine {

// The system lists agents by raw pointer, so this one must leave before its memory goes. system_
// is already null if OnDisable ran or the system was destroyed first.
NavMeshAgent::~NavMeshAgent() {
    if (system_) system_->Disable(*this);
}

void NavMeshAgent::OnEnable() {
    NavSystem::Get().Enable(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Disable(*this);
}

// A stopped agent is given a top speed of 0 and keeps its destination. NavSystem compares this
// snapshot with the last one applied, so a field changed between steps takes effect at the next
// fixed step.
NavAgentParams NavMeshAgent::Params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = isStopped ? 0.0f : speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.avoidOthers = avoidOthers;
    return p;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    return system_ && system_->SetDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const {
    if (system_ && system_->crowd() && crowdId_ != NavCrowd::kNoAgent &&
        system_->crowd()->HasDestination(crowdId_))
        return system_->crowd()->Destination(crowdId_);
    // No destination in the crowd: answer with the request still waiting for a mesh, or else with
    // where the object stands.
    return wantsDestination_ ? wanted_ : transform().position();
}

float NavMeshAgent::remainingDistance() const {
    if (!system_ || !system_->crowd() || crowdId_ == NavCrowd::kNoAgent) return 0.0f;
    return system_->crowd()->RemainingDistance(crowdId_);
}

Vector3 NavMeshAgent::velocity() const {
    if (!system_ || !system_->crowd() || crowdId_ == NavCrowd::kNoAgent) return {};
    return system_->crowd()->Velocity(crowdId_);
}

bool NavMeshAgent::hasPath() const {
    return system_ && system_->crowd() && crowdId_ != NavCrowd::kNoAgent &&
           system_->crowd()->HasDestination(crowdId_) && !system_->crowd()->PathPending(crowdId_);
}

// A request made before the first build counts as pending until the agent is placed, although no
// search has begun.
bool NavMeshAgent::pathPending() const {
    if (!system_ || !wantsDestination_) return false;
    if (!system_->crowd() || crowdId_ == NavCrowd::kNoAgent) return true;
    return system_->crowd()->PathPending(crowdId_);
}

bool NavMeshAgent::isOnNavMesh() const {
    return system_ && system_->crowd() && crowdId_ != NavCrowd::kNoAgent;
}

// The wish is cleared even without a crowd, so that a later placement does not send the agent off
// again.
void NavMeshAgent::ResetPath() {
    wantsDestination_ = false;
    if (system_ && system_->crowd() && crowdId_ != NavCrowd::kNoAgent)
        system_->crowd()->Stop(crowdId_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    return system_ && system_->Warp(*this, position);
}

NavWalkable::~NavWalkable() {
    if (system_) system_->Disable(*this);
}

void NavWalkable::OnEnable() {
    NavSystem::Get().Enable(*this);
}

void NavWalkable::OnDisable() {
    if (system_) system_->Disable(*this);
}

// Region, edge and detail sampling values have no field here and pass through from `base`.
NavBuildSettings NavMeshSettings::Apply(NavBuildSettings base) const {
    base.cellSize = cellSize;
    base.cellHeight = cellHeight;
    base.agentRadius = agentRadius;
    base.agentHeight = agentHeight;
    base.agentMaxClimb = agentMaxClimb;
    base.agentMaxSlope = agentMaxSlope;
    base.tileSize = tileSize;
    base.partition = partition;
    return base;
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(NavMeshAgent, t) {
    TRIFORM_FIELDS(t, NavMeshAgent, speed, acceleration, stoppingDistance, angularSpeed, radius,
                   height, updateRotation, isStopped, avoidOthers)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
    t.Help("stoppingDistance", "how near the destination the agent stops")
        .Help("angularSpeed", "degrees a second it turns toward where it goes")
        .Help("updateRotation", "whether the agent turns its object to face where it goes")
        .Help("isStopped", "brakes to a halt and holds, keeping its destination")
        .Help("avoidOthers", "whether it steers around other agents");
}

// Nothing to list: being present and enabled is the whole setting.
TRIFORM_DEFINE_TYPE(NavWalkable, t) {}

TRIFORM_DEFINE_TYPE(NavMeshSettings, t) {
    TRIFORM_FIELDS(t, NavMeshSettings, cellSize, cellHeight, agentRadius, agentHeight,
                   agentMaxClimb, agentMaxSlope, tileSize, partition);
    t.Help("cellSize", "width of a cell of the voxel grid, in world units; coarser builds faster")
        .Help("cellHeight", "height of a cell of the voxel grid")
        .Help("agentRadius", "how far from walls and obstacles the mesh keeps")
        .Help("agentHeight", "the lowest headroom an agent passes under")
        .Help("agentMaxClimb", "the highest step an agent takes")
        .Help("agentMaxSlope", "degrees; steeper ground blocks")
        .Help("tileSize", "cells along a side of one tile of the build")
        .Help("partition", "Watershed: tidy polygons; Monotone: long thin ones, built faster");
}

}  // namespace engine
