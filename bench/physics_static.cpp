// Level geometry that does not move, through the engine: a frame of 10,000 box colliders with
// nothing moving, a frame of 10,000 trigger spheres resting on a floor, and tearing down a scene
// of 10,000 physics objects. Targets: 50 us, 1 ms and 20 ms; the figures are printed at the end
// of the run beside them. BM_RawStaticBoxes steps the same boxes in Bullet alone, set up as the
// engine sets up its world, and the engine's frame is printed as a multiple of it ("Nx raw").

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// A square grid of `count` spots 3 m apart, centred on the origin.
std::vector<Vector3> Grid(int count, float y) {
    std::vector<Vector3> out;
    // The smallest side whose square holds count, found in whole numbers to avoid rounding: 10,000
    // gives 100, and 9,999 does too.
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i) {
        // Column from the remainder, row from the whole division. With side 100 the coordinates
        // run from -150 to 147.
        const float x = static_cast<float>(i % side) - static_cast<float>(side) * 0.5f;
        const float z = static_cast<float>(i / side) - static_cast<float>(side) * 0.5f;
        out.push_back({x * 3.0f, y, z * 3.0f});
    }
    return out;
}

void AddFloor(int count) {
    // The same side as Grid finds, so the floor grows with the grid.
    int side = 1;
    while (side * side < count) ++side;
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    // The 10 extra leaves a margin: side 100 gives 310, or 155 each way, past the outermost spots
    // at -150.
    const float extent = static_cast<float>(side) * 3.0f + 10.0f;
    floor->AddComponent<BoxCollider>()->size = {extent, 1, extent};
}

void BM_StaticBoxes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log::ClearSinks();
    Engine engine;
    for (Vector3 p : Grid(count, 0.5f)) {
        GameObject* o = GameObject::Create("Crate");
        o->transform().SetPosition(p);
        o->AddComponent<BoxCollider>();
    }
    // Untimed frames take the cost of bringing in the new bodies, so the loop measures a scene at
    // rest.
    engine.StepFrames(3);
    for (auto _ : state) engine.Step();
    state.counters["bodies"] = static_cast<double>(PhysicsSystem::Get().world().BodyCount());
}

// The same boxes in a bare Bullet world, with the broadphase settings and collision groups the
// engine's world uses, stepped as the engine steps it.
void BM_RawStaticBoxes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setForceUpdateAllAabbs(false);
    broadphase.setVelocityPrediction(1.0f);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (Vector3 p : Grid(count, 0.5f)) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addRigidBody(body.get(), btBroadphaseProxy::StaticFilter,
                           btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger);
        bodies.push_back(std::move(body));
    }
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) world.stepSimulation(kDt, 0, kDt);
    for (auto _ : state) world.stepSimulation(kDt, 0, kDt);
    state.counters["bodies"] = static_cast<double>(world.getNumCollisionObjects());
    for (auto& b : bodies) world.removeRigidBody(b.get());
}

void BM_StaticTriggersOnFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log::ClearSinks();
    Engine engine;
    AddFloor(count);
    for (Vector3 p : Grid(count, 0.5f)) {
        GameObject* o = GameObject::Create("Zone");
        o->transform().SetPosition(p);
        auto* s = o->AddComponent<SphereCollider>();
        // At height 0.5 a radius of 1 reaches below the floor's top at 0, while neighbours 3 apart
        // stay clear of each other. Each trigger therefore overlaps the floor alone.
        s->radius = 1;
        s->isTrigger = true;
    }
    engine.StepFrames(3);
    for (auto _ : state) engine.Step();
    state.counters["overlaps"] = static_cast<double>(PhysicsSystem::Get().world().OverlapCount());
}

// Half boxes, half triggers on a floor, all touching it: the unload walks a world full of pairs.
void BM_UnloadScene(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log::ClearSinks();
    double objectsSeconds = 0, stepSeconds = 0;
    for (auto _ : state) {
        // A fresh engine each pass, since unloading uses up the scene. Building it falls outside
        // the time reported by hand below.
        Engine engine;
        AddFloor(count);
        int i = 0;
        // One fewer, because the floor is an object as well: 1,000 means 500 boxes, 499 triggers
        // and the floor.
        for (Vector3 p : Grid(count - 1, 0.5f)) {
            GameObject* o = GameObject::Create(i % 2 ? "Zone" : "Crate");
            o->transform().SetPosition(p);
            // The increment comes after both uses of i in this pass, so the name and the collider
            // agree: even is a crate, odd a zone.
            if (i++ % 2) {
                auto* s = o->AddComponent<SphereCollider>();
                s->isTrigger = true;
            } else {
                o->AddComponent<BoxCollider>();
            }
        }
        // Steps the world before the clock starts, so that the unload meets bodies and pairs
        // already made.
        engine.StepFrames(2);
        const auto start = Clock::now();
        engine.UnloadSceneObjects(engine.activeScene());
        const auto unloaded = Clock::now();
        engine.Step();  // the bodies are handed back from Bullet before the next step
        const auto end = Clock::now();
        // Registered with UseManualTime, the benchmark counts only what is handed over here: the
        // unload plus the step after it.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        objectsSeconds += std::chrono::duration<double>(unloaded - start).count();
        stepSeconds += std::chrono::duration<double>(end - unloaded).count();
        // Bodies left behind would mean part of the work was not timed, so the run is marked as an
        // error.
        if (PhysicsSystem::Get().world().BodyCount() != 0) state.SkipWithError("bodies left");
    }
    // The objects' teardown, and the next step, which hands the bodies back from Bullet.
    const double n = static_cast<double>(state.iterations());
    // Averages over the passes, in milliseconds; the two counters add up to the reported time.
    state.counters["objects_ms"] = objectsSeconds / n * 1e3;
    state.counters["step_ms"] = stepSeconds / n * 1e3;
}

BENCHMARK(BM_StaticBoxes)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawStaticBoxes)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaticTriggersOnFloor)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnloadScene)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints each figure against its target once everything has run.
class TargetReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const double us =
                r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = us;
            else if (r.run_type == Run::RT_Iteration)
                single_[name] = us;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& times = medians_.empty() ? single_ : medians_;
        const struct {
            const char* name;
            const char* what;
            double targetUs;
        } targets[] = {
            {"BM_StaticBoxes/10000", "10,000 static boxes, a frame", 50},
            {"BM_StaticTriggersOnFloor/10000", "10,000 static triggers on a floor, a frame", 1000},
            {"BM_UnloadScene/10000", "unloading 10,000 physics objects", 20000},
        };
        for (const auto& t : targets) {
            auto it = times.find(t.name);
            if (it == times.end()) continue;
            std::printf("%s: %.1f us (target %.0f us, %s)\n", t.what, it->second, t.targetUs,
                        it->second <= t.targetUs ? "met" : "missed");
        }
        auto boxes = times.find("BM_StaticBoxes/10000"),
             raw = times.find("BM_RawStaticBoxes/10000");
        if (boxes != times.end() && raw != times.end() && raw->second > 0)
            std::printf("10,000 static boxes, a frame against Bullet's own step: %.1fx raw\n",
                        boxes->second / raw->second);
        auto small = times.find("BM_UnloadScene/1000"), large = times.find("BM_UnloadScene/10000");
        if (small != times.end() && large != times.end() && small->second > 0)
            std::printf("unload 1,000 -> 10,000 objects: %.1fx the time (linear is 10x)\n",
                        large->second / small->second);
    }

  private:
    std::map<std::string, double> medians_, single_;
};

}  // namespace

// Adds no flags of its own, so each benchmark runs once unless the command line asks for
// repetitions. The reporter's Finalize, called by the library after the last benchmark, prints the
// targets.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
