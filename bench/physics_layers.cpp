// The raw physics and nav layers on their own: a nav mesh build for a level-sized scene, one
// physics world step with bodies moved by hand through triggers, one crowd update.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/capsule_mover.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

// One step length for the physics step, the crowd update and the capsule mover. Scenes are set up
// before each timed loop, so the loops time only the build, step, walk or update.
constexpr float kDt = 1.0f / 60.0f;

// A level of side `size`: floor, a grid of buildings, ramps up onto some of them, low walls.
NavGeometry Level(float size) {
    NavGeometry g;
    const float h = size * 0.5f;
    g.AddBox({0, -0.5f, 0}, {h, 0.5f, h});
    // Counts buildings across both loops and so picks the extras: every third gets a ramp, every
    // fourth a low wall, and number 9 gets both. The yaw comes from n too (n = 6 gives 102 % 90 =
    // 12), so the level is the same on every run.
    int n = 0;
    // A side of 200 gives x from -80 to 70, 7 by 7 buildings; a side of 400 gives 15 by 15.
    for (float x = -h + 20; x < h - 10; x += 25)
        for (float z = -h + 20; z < h - 10; z += 25, ++n) {
            g.AddBox({x, 3, z}, {5, 3, 5},
                     Quaternion::Euler(0, static_cast<float>(n * 17 % 90), 0));
            if (n % 3 == 0) g.AddBox({x + 9, 1.4f, z}, {5, 0.2f, 2}, Quaternion::Euler(0, 0, 20));
            if (n % 4 == 1) g.AddObstacle({x, 0.5f, z + 11}, {6, 0.5f, 0.3f});
        }
    return g;
}

void BM_NavMeshBuild(benchmark::State& state) {
    const NavGeometry g = Level(static_cast<float>(state.range(0)));
    NavBuildReport report;
    for (auto _ : state) {
        // The mesh dies at the end of each pass, so freeing it is timed along with building it.
        auto mesh = NavMesh::Build(g, {}, &report);
        // Keeps the compiler from dropping a build whose result is not otherwise used.
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["polygons"] = report.polygons;
    state.counters["tiles"] = report.tiles;
    state.counters["triangles"] = static_cast<double>(g.TriangleCount());
}
BENCHMARK(BM_NavMeshBuild)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// Bodies moved by hand each step (as agents' colliders are), 50 trigger spheres, a floor.
void BM_PhysicsWorldStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PhysicsWorld world;
    BodyDesc floor;
    floor.shape = ShapeDesc::Box({200, 1, 200});
    floor.position = {0, -0.5f, 0};
    world.CreateBody(floor);
    for (int i = 0; i < 50; ++i) {
        BodyDesc t;
        t.shape = ShapeDesc::Sphere(3);
        t.isTrigger = true;
        // Ten columns 18 apart and five rows 36 apart: sphere 23 is in column 3, row 2, at x =
        // -27, z = 0.
        t.position = {static_cast<float>(i % 10) * 18 - 81, 1,
                      static_cast<float>(i / 10) * 36 - 72};
        world.CreateBody(t);
    }
    std::vector<BodyId> bodies;
    std::vector<Vector3> at, vel;
    for (int i = 0; i < count; ++i) {
        BodyDesc d;
        d.shape = ShapeDesc::Capsule(0.5f, 2, 1, {0, 1, 0});
        float a = static_cast<float>(i) * 2.39996f;
        // The square root spreads the bodies evenly over a disc, as area grows with the radius
        // squared. With 100 bodies the radius runs from 95 * sqrt(0.005) = 6.7 to 94.8, short of
        // the turning line at 98.
        float r = 95.0f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        d.position = {std::cos(a) * r, 0, std::sin(a) * r};
        bodies.push_back(world.CreateBody(d));
        at.push_back(d.position);
        // At right angles to the line from the centre, at 3.5 a second, or about 0.06 a step.
        vel.push_back(Vector3{std::sin(a), 0, -std::cos(a)} * 3.5f);
    }
    std::size_t events = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            at[i] += vel[i] * kDt;
            // Checked after the move, so a body may pass 98 by one step at most; the next step
            // brings it back. The floor reaches 100.
            if (std::fabs(at[i].x) > 98) vel[i].x = -vel[i].x;
            if (std::fabs(at[i].z) > 98) vel[i].z = -vel[i].z;
            // All poses are set before the step, which then works out the overlaps at the new
            // places.
            world.SetPose(bodies[i], at[i], {});
        }
        world.Step(kDt);
        events += world.Events().size();
    }
    state.counters["trigger_events_per_step"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsWorldStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CapsuleMoverWalk(benchmark::State& state) {
    PhysicsWorld world;
    BodyDesc floor;
    floor.shape = ShapeDesc::Box({200, 1, 200});
    floor.position = {0, -0.5f, 0};
    world.CreateBody(floor);
    for (int i = 0; i < 100; ++i) {
        BodyDesc wall;
        wall.shape = ShapeDesc::Box({1, 3, 6});
        // Ten by ten walls, 15 apart from -70 to 65, standing on the floor; the mover starts at
        // the origin, clear of them.
        wall.position = {static_cast<float>(i % 10) * 15 - 70, 1.5f,
                         static_cast<float>(i / 10) * 15 - 70};
        world.CreateBody(wall);
    }
    CapsuleMoverSettings s;
    s.center = {0, 1, 0};
    CapsuleMover mover(world, s, {0, 0.05f, 0});
    float t = 0;
    for (auto _ : state) {
        t += kDt;
        // The two axes swing at different rates, so the direction keeps turning; the pattern
        // repeats after 20 pi seconds, about 3,770 steps.
        mover.Simulate({std::cos(t * 0.3f) * 5, 0, std::sin(t * 0.2f) * 5}, kDt);
    }
}
BENCHMARK(BM_CapsuleMoverWalk)->Unit(benchmark::kMicrosecond);

void BM_NavCrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto mesh = NavMesh::Build(Level(200));
    // The crowd is built on the mesh, which is declared first and so outlives it.
    NavCrowd crowd(*mesh, count);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        float a = static_cast<float>(i) * 2.39996f;
        float r = 95.0f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        int id = crowd.AddAgent({std::cos(a) * r, 0, std::sin(a) * r}, {});
        // A spot may yield no agent. Only real ids are kept, so the "agents" counter can be below
        // the count asked for.
        if (id != NavCrowd::kNoAgent) ids.push_back(id);
    }
    // Runs on across steps, so the errands go round all agents in turn: at 8 a step, 1,000 agents
    // are each sent off once in 125 steps. An empty list skips the loop, which keeps the modulo
    // from dividing by zero.
    int next = 0;
    for (auto _ : state) {
        // A few new errands a step, as soldiers re-aim at a moving player.
        for (int k = 0; k < 8 && !ids.empty(); ++k, ++next) {
            int id = ids[static_cast<std::size_t>(next) % ids.size()];
            float a = static_cast<float>(next) * 0.7f;
            crowd.SetDestination(id, {std::cos(a) * 80, 0, std::sin(a * 1.3f) * 80});
        }
        crowd.Update(kDt);
    }
    state.counters["agents"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_NavCrowdUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
