// One frame of a crowded level: nav agents with colliders walking between buildings, through
// trigger zones. BM_Frame runs it through the engine and its components; BM_RawFrame does the
// same work with Bullet and Detour called directly, so the two together show what the
// component layer costs. The ratio of each pair is printed at the end of the run.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace {

using namespace engine;

// Both benchmarks draw their buildings, trigger spots and starting points from the helpers below,
// whose seeds are fixed. kDt goes to the raw side's crowd update and physics step; BM_Frame calls
// engine.Step() without passing a time.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kHalf = 100.0f;  // the level is 200 x 200
constexpr int kTriggers = 50;
// Building centres fall at -60, -20, 20 and 60 on each axis, 16 buildings in all, with streets 40
// - 2 * 4 = 32 wide.
constexpr float kBuildingSpacing = 40.0f;
constexpr float kBuildingHalf = 4.0f;

// The same numbers on both sides of the comparison.
struct Rng {
    std::uint64_t s;
    // A xorshift state of zero would stay zero for good; the + 1 keeps seed 0 from giving one.
    explicit Rng(std::uint64_t seed) : s(seed * 2654435761u + 1) {}
    float Next() {  // 0..1
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Keeps 24 bits, as many as a float holds exactly, so both 0 and 1 can come out.
        return static_cast<float>((s >> 11) & 0xffffff) / static_cast<float>(0xffffff);
    }
    // Stays 2 inside the level's edge, within -98..98. The braces fix the order of the draws, x
    // before z, so a seed gives the same points everywhere.
    Vector3 Point() { return {(Next() * 2 - 1) * (kHalf - 2), 0, (Next() * 2 - 1) * (kHalf - 2)}; }
};

std::vector<Vector3> Buildings() {
    std::vector<Vector3> out;
    for (float x = -kHalf + kBuildingSpacing; x < kHalf; x += kBuildingSpacing)
        for (float z = -kHalf + kBuildingSpacing; z < kHalf; z += kBuildingSpacing)
            out.push_back({x, 3, z});
    return out;
}

// Starting points in the streets between the buildings.
std::vector<Vector3> Starts(int count) {
    std::vector<Vector3> out;
    Rng rng(7);
    // Draws until enough points pass the test below. The seed is fixed, so a run with 100 agents
    // starts them at the first 100 points of a run with 1,000.
    while (static_cast<int>(out.size()) < count) {
        Vector3 p = rng.Point();
        float fx = std::fmod(p.x + kHalf, kBuildingSpacing),
              fz = std::fmod(p.z + kHalf, kBuildingSpacing);
        // Building centres sit at multiples of 40 once kHalf is added, so a point is dropped when
        // either coordinate is within 4 + 2 of a multiple. For x = -57, fx is 43 mod 40 = 3 and
        // the point goes; for x = -45, fx is 15 and z decides.
        if (std::fabs(fx - kBuildingSpacing) < kBuildingHalf + 2 || fx < kBuildingHalf + 2 ||
            std::fabs(fz - kBuildingSpacing) < kBuildingHalf + 2 || fz < kBuildingHalf + 2)
            continue;
        out.push_back(p);
    }
    return out;
}

std::vector<Vector3> TriggerSpots() {
    std::vector<Vector3> out;
    Rng rng(11);
    for (int i = 0; i < kTriggers; ++i) out.push_back(rng.Point() + Vector3{0, 1, 0});
    return out;
}

// Sends its agent somewhere new once it has got where it was going.
class Wanderer : public Component {
    TRIFORM_COMPONENT(Wanderer)
    NavMeshAgent* agent = nullptr;
    // One generator is shared by all the soldiers, so the point an agent gets depends on the order
    // in which they ask.
    Rng* rng = nullptr;
    void Update() override {
        // A path still pending is left alone, or the agent could replace its request every frame
        // while waiting for the answer.
        if (!agent->pathPending() && agent->remainingDistance() < 1.0f)
            agent->SetDestination(rng->Point());
    }
};
TRIFORM_DEFINE_TYPE(Wanderer, t) {}

class Counter : public Component {
    TRIFORM_COMPONENT(Counter)
    long events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};
TRIFORM_DEFINE_TYPE(Counter, t) {}

void BM_Frame(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    Log::ClearSinks();
    Engine engine;
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* fc = floor->AddComponent<BoxCollider>();
    // Full extents here; the raw side gives the same floor as half extents, {kHalf, 0.5, kHalf}.
    fc->size = {2 * kHalf, 1, 2 * kHalf};
    // Set on the floor alone, as the raw side passes the floor to AddBox and the buildings to
    // AddObstacle.
    fc->walkable = true;
    for (Vector3 b : Buildings()) {
        GameObject* o = GameObject::Create("Building");
        o->transform().SetPosition(b);
        o->AddComponent<BoxCollider>()->size = {2 * kBuildingHalf, 6, 2 * kBuildingHalf};
    }
    std::vector<Counter*> counters;
    for (Vector3 p : TriggerSpots()) {
        GameObject* o = GameObject::Create("Zone");
        o->transform().SetPosition(p);
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = 3;
        s->isTrigger = true;
        counters.push_back(o->AddComponent<Counter>());
    }
    Rng rng(3);
    for (Vector3 p : Starts(agents)) {
        GameObject* o = GameObject::Create("Soldier");
        o->transform().SetPosition(p);
        o->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
        auto* a = o->AddComponent<NavMeshAgent>();
        auto* w = o->AddComponent<Wanderer>();
        // Update uses both pointers unchecked, so they must be set before the first frame is
        // stepped.
        w->agent = a;
        w->rng = &rng;
    }
    engine.StepFrames(3);  // mesh built, agents placed and on their way
    for (auto _ : state) engine.Step();
    long events = 0;
    for (Counter* c : counters) events += c->events;
    state.counters["trigger_events_per_frame"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
    state.counters["nav_build_ms"] = NavSystem::Get().lastBuild().seconds * 1000.0;
}

// The raw libraries: the same mesh, the same crowd settings, the same bodies.
void BM_RawFrame(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {kHalf, 0.5f, kHalf});
    for (Vector3 b : Buildings()) g.AddObstacle(b, {kBuildingHalf, 3, kBuildingHalf});
    auto mesh = NavMesh::Build(g);

    dtCrowd* crowd = dtAllocCrowd();
    // Room for twice the agents, and at least 64: 100 agents give 200 slots. The crowd keeps a
    // pointer to the mesh, which must outlive it.
    crowd->init(std::max(64, agents * 2), 1.0f, &mesh->native());
    // Slot 0 is the one the agents use, since ap below is zeroed and its obstacleAvoidanceType
    // stays 0. The same goes for filter 0 and queryFilterType.
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &oa);
    crowd->getEditableFilter(0)->setIncludeFlags(mesh->filter().getIncludeFlags());
    dtCrowdAgentParams ap{};
    ap.radius = 0.5f;
    ap.height = 2.0f;
    ap.maxAcceleration = 8.0f;
    ap.maxSpeed = 3.5f;
    ap.collisionQueryRange = 2.5f;
    ap.pathOptimizationRange = 15.0f;
    ap.separationWeight = 2.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    const float ext[3] = {2, 4, 2};

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    // Bullet then refreshes the bounds of active bodies only, not of every resting box; bodies
    // moved by hand need updateSingleAabb.
    world.setForceUpdateAllAabbs(false);
    // Stretches a moved body's box in the broadphase tree along its motion, so small further moves
    // stay inside it and leave the tree alone.
    broadphase.setVelocityPrediction(1.0f);
    // Bodies hold plain pointers to their shapes. Declared after shapes, bodies is destroyed
    // first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Takes ownership of the shape and makes a body of mass 0, which Bullet treats as static. The
    // returned pointer stays good as the vector grows, because the vector holds unique_ptrs.
    auto add = [&](btCollisionShape* shape, Vector3 at, int group, int mask, bool trigger) {
        shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        if (trigger)
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addRigidBody(body.get(), group, mask);
        // Must follow addRigidBody, which puts static bodies to sleep. Bullet skips a pair when
        // both bodies are inactive, so a sleeping trigger would miss the sleeping capsules.
        if (trigger) body->forceActivationState(DISABLE_DEACTIVATION);
        bodies.push_back(std::move(body));
        return bodies.back().get();
    };
    // A pair needs each body's group in the other's mask. The static group is not in the resting
    // mask, so floor, buildings and capsules never pair among themselves, only with triggers.
    const int stat = btBroadphaseProxy::StaticFilter, sensor = btBroadphaseProxy::SensorTrigger;
    const int resting = btBroadphaseProxy::DefaultFilter | sensor;
    add(new btBoxShape(btVector3(kHalf, 0.5f, kHalf)), {0, -0.5f, 0}, stat, resting, false);
    for (Vector3 b : Buildings())
        add(new btBoxShape(btVector3(kBuildingHalf, 3, kBuildingHalf)), b, stat, resting, false);
    for (Vector3 p : TriggerSpots())
        add(new btSphereShape(3), p, sensor, btBroadphaseProxy::AllFilter, true);

    std::vector<int> ids;
    std::vector<btRigidBody*> capsules;
    for (Vector3 p : Starts(agents)) {
        const float at[3] = {p.x, p.y, p.z};
        // ids and capsules are filled in step, so index i means the same agent in both.
        int id = crowd->addAgent(at, &ap);
        ids.push_back(id);
        btCompoundShape* compound = new btCompoundShape(false, 1);
        // Bullet's capsule height leaves out the caps: 1.0 + 2 * 0.5 = 2, the agent's height. The
        // compound does not own its child, so the capsule goes into shapes too; the child offset
        // of 1 puts its foot at the agent's position.
        shapes.emplace_back(new btCapsuleShape(0.5f, 1.0f));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)),
                                shapes.back().get());
        capsules.push_back(add(compound, p, stat, resting, false));
    }
    Rng rng(3);
    // The counterpart of Wanderer::Update, with the same seed, the same wait for pending paths and
    // the same distance of 1.
    auto retarget = [&] {
        for (int id : ids) {
            const dtCrowdAgent* ag = crowd->getAgent(id);
            bool pending = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
            if (pending) continue;
            // An agent with no valid target counts as arrived; its targetPos is not looked at.
            bool near = ag->targetState != DT_CROWDAGENT_TARGET_VALID ||
                        dtVdist(ag->npos, ag->targetPos) < 1.0f;
            if (!near) continue;
            const Vector3 t = rng.Point();
            const float to[3] = {t.x, t.y, t.z};
            dtPolyRef ref = 0;
            float nearest[3];
            crowd->getNavMeshQuery()->findNearestPoly(to, ext, crowd->getFilter(0), &ref, nearest);
            // With no polygon within ext of the point, ref stays 0 and the agent keeps its state,
            // so it can draw another point next frame.
            if (ref) crowd->requestMoveTarget(id, ref, nearest);
        }
    };
    std::uint64_t updates = 0;
    auto frame = [&] {
        retarget();
        // The engine's steering schedule (nav_crowd.cpp), so both sides do the same work.
        ++updates;
        for (int id : ids) {
            dtCrowdAgent* ag = crowd->getEditableAgent(id);
            unsigned char flags = ap.updateFlags;
            // Spreads the visibility optimisation over four updates by id: agent 5 keeps the flag
            // at updates 3, 7 and 11.
            if ((updates + static_cast<std::uint64_t>(id)) % 4 != 0)
                flags &= ~DT_CROWD_OPTIMIZE_VIS;
            // The neighbour count dates from the previous crowd update, since this loop runs
            // before the next one.
            if (ag->nneis == 0) flags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
            // Built afresh from ap each frame, so a flag dropped now can come back later.
            ag->params.updateFlags = flags;
        }
        // The crowd moves first and the capsules follow, so the physics step sees this frame's
        // positions.
        crowd->update(kDt, nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const float* p = crowd->getAgent(ids[i])->npos;
            capsules[i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p[0], p[1], p[2])));
            // The capsules are static and asleep, so stepSimulation would not refresh their bounds
            // and the broadphase would keep them where they were.
            world.updateSingleAabb(capsules[i]);
        }
        // With 0 substeps Bullet takes one step of exactly the time given, without saving up time
        // or interpolating.
        world.stepSimulation(kDt, 0, kDt);
    };
    // Untimed, to match the three frames BM_Frame steps before its loop.
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    // The world holds plain pointers, so the bodies leave it before their vector destroys them.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    dtFreeCrowd(crowd);
}

BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Prints "frame / raw" for each agent count once everything has run.
class RatioReporter : public bench::MedianReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& times = Times();
        for (const auto& [name, time] : times) {
            // The prefix is 9 characters long, so substr(9) leaves the agent count:
            // "BM_Frame/1000" gives "1000" and is matched with "BM_RawFrame/1000".
            if (name.rfind("BM_Frame/", 0) != 0) continue;
            auto raw = times.find("BM_RawFrame/" + name.substr(9));
            // The partner is absent when a filter ran one side only; such a count prints no ratio.
            if (raw == times.end() || raw->second <= 0) continue;
            std::printf("component layer / raw libraries, %s agents: %.2fx\n",
                        name.substr(9).c_str(), time / raw->second);
        }
        // Growth against n log n: from n to 10n agents the time may grow by 10 log(10n) / log n.
        for (const char* side : {"BM_Frame/", "BM_RawFrame/"}) {
            const std::string prefix = side;
            auto t100 = times.find(prefix + "100"), t1k = times.find(prefix + "1000"),
                 t10k = times.find(prefix + "10000");
            // All three sizes are needed. The printed allowance is 10 * 3 / 2 = 15.0x for the
            // first step and 10 * 4 / 3 = 13.3x for the second.
            if (t100 == times.end() || t1k == times.end() || t10k == times.end()) continue;
            std::printf(
                "%s 100 -> 1,000 -> 10,000 agents: %.0f -> %.0f -> %.0f us; growth %.1fx and "
                "%.1fx (n log n allows %.1fx and %.1fx)\n",
                prefix.substr(3, prefix.size() - 4).c_str(), t100->second, t1k->second,
                t10k->second, t1k->second / t100->second, t10k->second / t1k->second,
                10.0 * std::log(1000.0) / std::log(100.0),
                10.0 * std::log(10000.0) / std::log(1000.0));
        }
    }
};

}  // namespace

// Giving --benchmark_repetitions on the command line drops all three default flags, the
// interleaving included. An unrecognised argument returns 1 before anything runs.
int main(int argc, char** argv) {
    RatioReporter reporter;
    return bench::RunWithRepetitions(argc, argv, reporter);
}
