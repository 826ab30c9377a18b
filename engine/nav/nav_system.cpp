/*
 * Keeps the nav mesh, the crowd built over it and the objects of the enabled agents in step with
 * each other. Components register by pointer and are not owned here. FixedStep compares the
 * geometry signature and scene with those of the last build, rebuilds when they differ, then
 * prepares the agents, updates the crowd and lets its callback write the results to the objects.
 * An agent's crowdId_ holds only for the crowd that gave it, so whatever replaces the crowd must
 * renew the ids. The position last written to an object is remembered, which is how a move by hand
 * is told from the system's own.
 */
#include "engine/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/heading.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/primitive_mesh.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Things that move are not level geometry: bodies, characters, agents, and what they carry.
bool Moving(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (o.GetComponent<Rigidbody>() || o.GetComponent<CharacterMover>() ||
            o.GetComponent<NavMeshAgent>())
            return true;
    }
    return false;
}

// Only live sources count: an enabled NavWalkable on an active object, or a registered collider
// flagged walkable. GatherGeometry asks this so that a plain collider sharing an object with
// walkable ground is not cut out of that ground.
bool HasWalkable(const GameObject& object) {
    if (auto* w = object.GetComponent<NavWalkable>(); w && w->isActiveAndEnabled()) return true;
    for (auto* c : object.GetComponents<Collider>())
        if (c->walkable && c->registered()) return true;
    return false;
}

void AddMesh(NavGeometry& g, const PrimitiveMesh& m) {
    // Taken before the vertices are appended, since the mesh's indices count from its own first
    // vertex. With 8 vertices already gathered, its index 2 becomes 10.
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), m.vertices.begin(), m.vertices.end());
    for (int i : m.indices) g.indices.push_back(base + i);
}

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

NavSystem::NavSystem() = default;

NavSystem::~NavSystem() {
    // The components can outlive the system, so none may keep a pointer to it or an id from its
    // crowd.
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdId_ = NavCrowd::kNoAgent;
    }
    for (NavWalkable* w : walkables_) w->system_ = nullptr;
    // The crowd was built over the mesh, so it goes first.
    crowd_.reset();
    mesh_.reset();
}

NavSystem& NavSystem::Get() {
    return Engine::Get().System<NavSystem>();
}

NavSystem* NavSystem::Find() {
    return Engine::CurrentSystem<NavSystem>();
}

// ------------------------------------------------------------------ registration

void NavSystem::Enable(NavMeshAgent& agent) {
    if (agent.system_ == this) return;
    agent.system_ = this;
    agent.placed_ = &agent.gameObject().transform();
    agent.crowdId_ = NavCrowd::kNoAgent;
    agent.tried_ = false;
    agent.warnedOffMesh_ = false;
    agents_.push_back(&agent);
    // Without a crowd the agent just waits in the list; Rebuild places every listed agent.
    if (crowd_) Place(agent);
}

void NavSystem::Disable(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    if (crowd_ && agent.crowdId_ != NavCrowd::kNoAgent) crowd_->RemoveAgent(agent.crowdId_);
    agent.crowdId_ = NavCrowd::kNoAgent;
    agent.system_ = nullptr;
    // Clearing this keeps Place from resuming the old trip when the agent is enabled again.
    agent.wantsDestination_ = false;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavSystem::Enable(NavWalkable& walkable) {
    if (walkable.system_ == this) return;
    walkable.system_ = this;
    // Each enabling takes a new serial, so a walkable switched off and on again between two steps
    // still changes the signature and brings a rebuild.
    walkable.serial_ = nextWalkableSerial_++;
    walkables_.push_back(&walkable);
}

void NavSystem::Disable(NavWalkable& walkable) {
    if (walkable.system_ != this) return;
    walkable.system_ = nullptr;
    walkables_.erase(std::remove(walkables_.begin(), walkables_.end(), &walkable),
                     walkables_.end());
}

// ------------------------------------------------------------------ the mesh

std::uint64_t NavSystem::GeometrySignature() const {
    std::uint64_t sum = 0;
    if (const PhysicsSystem* physics = PhysicsSystem::Find()) sum = physics->WalkableSignature();
    // Adding the mixed serials makes the sum independent of list order; overflow simply wraps, as
    // the type is unsigned.
    for (const NavWalkable* w : walkables_) sum += MixBits(w->serial_ ^ 0x5157ull);
    return sum;
}

NavGeometry NavSystem::GatherGeometry() const {
    NavGeometry g;
    if (PhysicsSystem* physics = PhysicsSystem::Find()) {
        for (Collider* c : physics->Colliders()) {
            // This comes before the walkable test, so a trigger or CharacterMover adds neither
            // ground nor obstacle even when flagged walkable.
            if (c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
            if (CheckShape(c->WorldShape()) != ShapeCheck::Ok) continue;
            const GameObject& o = c->gameObject();
            Vector3 center, half;
            Quaternion rotation;
            // Walkable colliders are taken before the Moving test, so one on a Rigidbody still
            // counts as ground, where it stands at build time.
            if (c->walkable) {
                if (c->WorldShape().type == ShapeType::Box) {
                    c->WorldBox(&center, &half, &rotation);
                    g.AddBox(center, half, rotation);
                } else {
                    AddMesh(g, c->WorldMesh());
                }
                continue;
            }
            if (Moving(o) || HasWalkable(o)) continue;
            // An obstacle goes in as the collider's box whatever its shape; only ground keeps a
            // finer outline.
            c->WorldBox(&center, &half, &rotation);
            g.AddObstacle(center, half, rotation);
        }
    }
    for (NavWalkable* w : walkables_) {
        const GameObject& o = w->gameObject();
        auto shape = FindRendererShape(o);
        if (!shape) {
            if (!w->warned_)
                Log::Warning(ObjectPath(o) +
                             ": NavWalkable has no MeshRenderer to take its shape from; it adds "
                             "nothing to the nav mesh");
            w->warned_ = true;
            continue;
        }
        const Transform& t = o.transform();
        const Vector3 scale = t.lossyScale();
        if (shape->primitive == MeshPrimitive::Box) {
            // AddBox takes half extents, which must not be negative under a mirrored scale: size 2
            // at scale -3 gives 2 * 3 * 0.5 = 3.
            g.AddBox(t.position(), Vector3::Scale(shape->size, Abs(scale)) * 0.5f, t.rotation());
            continue;
        }
        PrimitiveMesh m = MakePrimitiveMesh(shape->primitive, shape->size);
        // Scale, then rotation, then position: the other order would stretch along the world's
        // axes. The scale keeps its sign here, so a mirrored object gives mirrored vertices.
        for (Vector3& v : m.vertices) v = t.position() + t.rotation() * Vector3::Scale(v, scale);
        AddMesh(g, m);
    }
    return g;
}

NavBuildSettings NavSystem::EffectiveSettings() const {
    for (const NavMeshSettings* s : Engine::Get().FindObjectsOfType<NavMeshSettings>())
        if (s->enabled()) return s->Apply(settings_);
    return settings_;
}

void NavSystem::Rebuild() {
    // The ids belong to the crowd about to be dropped. Clearing the tried and warned flags gives
    // agents that were off the old mesh a fresh attempt, and a fresh warning, on the new one.
    for (NavMeshAgent* a : agents_) {
        a->crowdId_ = NavCrowd::kNoAgent;
        a->tried_ = false;
        a->warnedOffMesh_ = false;
    }
    crowd_.reset();
    mesh_.reset();
    mesh_ = NavMesh::Build(GatherGeometry(), EffectiveSettings(), &report_);
    ++builds_;
    warned_ = false;
    if (!mesh_) return;
    float maxRadius = 1.0f;
    for (NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
    // Leaves room for agents enabled later: 10 agents get 64 places, 50 get 100. Beyond that,
    // Place calls Grow.
    const int capacity = std::max<int>(64, static_cast<int>(agents_.size()) * 2);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, capacity, maxRadius);
    // Place also hands over destinations still wanted, both those asked for before the first build
    // and those held from the previous crowd.
    for (NavMeshAgent* a : agents_) Place(*a);
}

// Moves the agents into a crowd of twice the capacity, 64 becoming 128. The old crowd must live
// until the end, as positions and destinations are read from it. An agent without an id is
// skipped, so the one Place is working on is not added twice.
void NavSystem::Grow() {
    float maxRadius = 1.0f;
    for (NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
    auto bigger = std::make_unique<NavCrowd>(*mesh_, crowd_->capacity() * 2, maxRadius);
    for (NavMeshAgent* a : agents_) {
        if (a->crowdId_ == NavCrowd::kNoAgent) continue;
        const Vector3 at = crowd_->Position(a->crowdId_);
        // An agent that has already arrived is not sent off again.
        const bool going = crowd_->HasDestination(a->crowdId_) && !crowd_->Arrived(a->crowdId_);
        const Vector3 to = crowd_->Destination(a->crowdId_);
        a->crowdId_ = bigger->AddAgent(at, a->applied_, a);
        if (a->crowdId_ != NavCrowd::kNoAgent && going) bigger->SetDestination(a->crowdId_, to);
    }
    crowd_ = std::move(bigger);
}

void NavSystem::WarnNoMesh() {
    const int scene = builtScene_;
    // One warning per scene is enough, though FixedStep calls this every step; Rebuild clears the
    // flag, so a new failed build is reported again.
    if (warned_ && warnedScene_ == scene) return;
    warned_ = true;
    warnedScene_ = scene;
    if (report_.error == "no walkable geometry" || report_.error.empty())
        Log::Warning("The scene has no walkable geometry; nav agents stand still");
    else
        Log::Warning("The nav mesh could not be built (" + report_.error +
                     "); nav agents stand still");
}

// ------------------------------------------------------------------ agents

void NavSystem::Place(NavMeshAgent& agent) {
    const Vector3 at = agent.transform().position();
    agent.tried_ = true;
    // Remembered so that Prepare does not repeat a failed search every step while the object stays
    // put.
    agent.triedAt_ = at;
    const NavAgentParams params = agent.Params();
    int id = crowd_->AddAgent(at, params, &agent);
    if (id == NavCrowd::kNoAgent && crowd_->count() >= crowd_->capacity()) {
        Grow();
        id = crowd_->AddAgent(at, params, &agent);
    }
    if (id == NavCrowd::kNoAgent) {
        if (!agent.warnedOffMesh_)
            Log::Warning(ObjectPath(agent.gameObject()) +
                         ": NavMeshAgent is not on or near the nav mesh; it stands still");
        agent.warnedOffMesh_ = true;
        return;
    }
    agent.crowdId_ = id;
    agent.applied_ = params;
    // This is the object's own position, not the crowd's, so the next Prepare does not take a
    // difference between the two for a move by hand.
    agent.written_ = at;
    agent.warnedOffMesh_ = false;
    if (agent.wantsDestination_ && !crowd_->SetDestination(id, agent.wanted_))
        agent.wantsDestination_ = false;
}

// Brings the crowd up to date with the component and its object before the crowd moves. Parameters
// are sent only when they differ from those last applied.
void NavSystem::Prepare(NavMeshAgent& agent) {
    Transform& t = *agent.placed_;
    if (agent.crowdId_ == NavCrowd::kNoAgent) {
        // Off the mesh: try again once the object has been put somewhere else.
        if (!agent.tried_ || t.position() != agent.triedAt_) Place(agent);
        return;
    }
    const NavAgentParams params = agent.Params();
    if (!(params == agent.applied_)) {
        crowd_->SetParams(agent.crowdId_, params);
        agent.applied_ = params;
    }
    const Vector3 at = t.position();
    // An exact comparison works because written_ holds the object's own position as read from its
    // transform; any difference means something else moved it.
    if (at != agent.written_) {
        if (!crowd_->Warp(agent.crowdId_, at)) {
            // The object was put where the crowd cannot follow. The agent leaves the crowd, and
            // Place logs it if it finds no spot either. The wanted destination stays, so the trip
            // resumes once the object is back on the mesh.
            crowd_->RemoveAgent(agent.crowdId_);
            agent.crowdId_ = NavCrowd::kNoAgent;
            agent.warnedOffMesh_ = false;
            Place(agent);
            return;
        }
        agent.written_ = at;
    }
}

void NavSystem::Write(NavMeshAgent& agent, float dt) {
    if (agent.crowdId_ == NavCrowd::kNoAgent) return;
    Transform& t = *agent.placed_;
    Vector3 v;
    t.SetPosition(crowd_->Motion(agent.crowdId_, &v));
    // Read back rather than copied from the crowd, since the transform may return a slightly
    // rounded value that Prepare would take for a move by hand.
    agent.written_ = t.position();
    if (!agent.updateRotation) return;
    v.y = 0;
    // Below 0.1 units a second (0.1 squared is 0.01) the direction is too unsteady to turn by, so
    // the heading holds.
    if (v.SqrMagnitude() < 0.01f) return;
    const Quaternion now = t.rotation();
    // Turned by something else since (or never turned here): the yaw is read from the rotation.
    if (!agent.yawKept_ || std::memcmp(&now, &agent.yawWritten_, sizeof now) != 0) {
        const Vector3 ahead = now * Vector3::Forward();
        // With x first, the angle is 0 facing +Z and a quarter turn facing +X, matching yaw_.
        agent.yaw_ = std::atan2(ahead.x, ahead.z);
        agent.yawAhead_ = Vector3{ahead.x, 0, ahead.z}.Normalized();
        agent.yawKept_ = true;
    }
    // Most agents already face where they go (within a quarter of a degree): they are left as
    // they are. The others turn toward it the short way round, at most at their turning speed.
    const Vector3 dir = v.Normalized();
    if (Vector3::Dot(agent.yawAhead_, dir) > 0.99999f) return;
    // The last argument is this step's limit in radians: 120 degrees a second over 0.02 seconds
    // allows 2.4 degrees.
    agent.yaw_ = TurnToward(agent.yaw_, agent.yawAhead_, dir, agent.angularSpeed * kDeg2Rad * dt);
    float s = 0, c = 1;
    sincosf(agent.yaw_ * 0.5f, &s, &c);
    // A quaternion about the vertical takes the sine and cosine of half the yaw. Writing it drops
    // any pitch or roll the object had.
    t.SetRotation({0, s, 0, c});
    // The double-angle formulas give the sine and cosine of the full yaw without more
    // trigonometry: at 90 degrees s and c are both about 0.707, giving (1, 0, 0).
    agent.yawAhead_ = {2 * s * c, 0, c * c - s * s};
    agent.yawWritten_ = t.rotation();
}

bool NavSystem::SetDestination(NavMeshAgent& agent, Vector3 target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    if (!crowd_) {
        // Before the first build the request waits for the mesh; with no mesh it cannot go.
        if (everBuilt_) return false;
        agent.wantsDestination_ = true;
        agent.wanted_ = target;
        return true;
    }
    if (agent.crowdId_ == NavCrowd::kNoAgent) return false;
    // On failure the previously wanted destination stays as it was.
    if (!crowd_->SetDestination(agent.crowdId_, target)) return false;
    agent.wantsDestination_ = true;
    agent.wanted_ = target;
    return true;
}

bool NavSystem::Warp(NavMeshAgent& agent, Vector3 position) {
    Transform& t = agent.transform();
    if (!crowd_) return false;
    if (agent.crowdId_ == NavCrowd::kNoAgent) {
        // The object moves first because Place reads its position; it stays there even when no
        // mesh is near and this returns false.
        t.SetPosition(position);
        Place(agent);
        return agent.crowdId_ != NavCrowd::kNoAgent;
    }
    if (!crowd_->Warp(agent.crowdId_, position)) return false;
    t.SetPosition(crowd_->Position(agent.crowdId_));
    agent.written_ = t.position();
    return true;
}

// ------------------------------------------------------------------ the step

void NavSystem::FixedStep(float dt) {
    // Written this way round, the test also turns away NaN.
    if (!(dt > 0)) return;
    const int scene = Engine::Get().activeScene();
    const std::uint64_t signature = GeometrySignature();
    if (signature != builtSignature_ || !everBuilt_ || scene != builtScene_) {
        // With agents but no ground the build still runs, so that its report can feed the warning.
        // With neither, an old mesh is simply dropped.
        if (signature != 0 || !agents_.empty()) {
            Rebuild();
            builtSignature_ = signature;
            builtScene_ = scene;
            everBuilt_ = true;
        } else if (mesh_) {
            crowd_.reset();
            mesh_.reset();
            builtSignature_ = 0;
        }
    }
    if (!crowd_) {
        if (!agents_.empty() && everBuilt_) WarnNoMesh();
        return;
    }
    // All agents are prepared before the crowd updates, so that it moves them with current
    // parameters and positions.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        FetchAhead(i);
        Prepare(*agents_[i]);
    }
    // Each agent on the mesh writes where it went as soon as the crowd has taken up its move.
    struct Step {
        NavSystem* system;
        float dt;
    } step{this, dt};
    // The callbacks capture nothing, so the system and dt travel through the context pointer; the
    // owner is the agent pointer given to AddAgent.
    crowd_->Update(
        dt,
        [](void* owner, int, void* context) {
            const Step& s = *static_cast<Step*>(context);
            s.system->Write(*static_cast<NavMeshAgent*>(owner), s.dt);
        },
        &step,
        [](void* owner, int, void*) { FetchFields(*static_cast<const NavMeshAgent*>(owner)); });
}

// What the step reads of an agent: its fields, from its speed to the params it last applied.
void NavSystem::FetchFields(const NavMeshAgent& a) {
    // The range depends on the order of the fields in NavMeshAgent: whatever the step reads should
    // stay between speed and applied_.
    const char* first = reinterpret_cast<const char*>(&a.speed);
    const char* last = reinterpret_cast<const char*>(&a.applied_ + 1) - 1;
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
    // The range need not start on a 64-byte boundary, so the strides can miss its last line.
    // Seventy bytes from offset 60 are touched at 60 and 124, while the last byte, 129, lies in
    // the next line.
    __builtin_prefetch(last);
}

// Agents and their objects lie about the heap: the pass over the agents before the crowd moves
// fetches what it reads a few agents ahead: the agent's fields first (from its speed to what it
// last applied: the lines the step reads), then, once it is near, its object's transform.
void NavSystem::FetchAhead(std::size_t i) const {
    constexpr std::size_t kAgentAhead = 8, kObjectAhead = 4;
    if (i + kAgentAhead < agents_.size()) FetchFields(*agents_[i + kAgentAhead]);
    // Reading placed_ touches the agent itself, whose fields were requested four passes earlier;
    // the shorter distance gives them time to arrive.
    if (i + kObjectAhead < agents_.size()) __builtin_prefetch(agents_[i + kObjectAhead]->placed_);
}

}  // namespace engine
