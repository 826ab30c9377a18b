#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

BodyDesc Static(ShapeDesc shape, Vector3 at, std::uint64_t user = 0, bool trigger = false) {
    BodyDesc d;
    d.shape = std::move(shape);
    d.position = at;
    d.userData = user;
    d.isTrigger = trigger;
    return d;
}

// Events as text, "enter 1 2", so a failure shows the whole sequence.
std::vector<std::string> Describe(const std::vector<TriggerEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(std::string(e.kind == TriggerEvent::Kind::Enter ? "enter " : "exit ") +
                      std::to_string(e.userDataA) + " " + std::to_string(e.userDataB));
    return out;
}

using Events = std::vector<std::string>;

struct TriggerCase {
    const char* name;
    ShapeDesc trigger;
    ShapeDesc visitor;
    float inside;   // visitor x while overlapping
    float outside;  // visitor x while apart
};

class TriggerShapes : public ::testing::TestWithParam<TriggerCase> {};

// A static trigger and a collider moved by hand, as a pickup and a walking character: one enter
// when it arrives, nothing while it stays, one exit when it leaves.
TEST_P(TriggerShapes, EnterOnceStayQuietExitOnce) {
    const TriggerCase& c = GetParam();
    PhysicsWorld world;
    world.CreateBody(Static(c.trigger, {0, 0, 0}, 1, true));
    BodyId visitor = world.CreateBody(Static(c.visitor, {c.outside, 0, 0}, 2));

    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());

    world.SetPose(visitor, {c.inside, 0, 0}, {});
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));
    for (int i = 0; i < 5; ++i) {
        world.Step(kDt);
        EXPECT_TRUE(world.Events().empty()) << "step " << i;
    }
    world.SetPose(visitor, {c.outside, 0, 0}, {});
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"exit 1 2"}));
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerShapes,
    ::testing::Values(TriggerCase{"SphereTriggerBox", ShapeDesc::Sphere(1.0f),
                                  ShapeDesc::Box({1, 1, 1}), 1.2f, 1.7f},
                      TriggerCase{"BoxTriggerSphere", ShapeDesc::Box({2, 2, 2}),
                                  ShapeDesc::Sphere(0.5f), 1.4f, 1.6f},
                      TriggerCase{"BoxTriggerCapsule", ShapeDesc::Box({2, 2, 2}),
                                  ShapeDesc::Capsule(0.5f, 2.0f), 1.3f, 1.7f},
                      TriggerCase{"SphereTriggerHull", ShapeDesc::Sphere(1.0f),
                                  ShapeDesc::Hull({{-0.5f, -0.5f, -0.5f},
                                                   {0.5f, -0.5f, -0.5f},
                                                   {0, -0.5f, 0.5f},
                                                   {0, 0.5f, 0}}),
                                  1.0f, 1.7f},
                      TriggerCase{"OffsetCentre", ShapeDesc::Sphere(1.0f, {5, 0, 0}),
                                  ShapeDesc::Sphere(0.5f), 5.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// A visitor creeping in along x in steps of 2 cm, resting deep inside, and creeping out again:
// whatever shortcut the trigger test takes, it says enter once and exit once, each where the
// shapes' surfaces meet (`touchAt`, the visitor's x at first contact), within a box's margin.
struct CreepCase {
    const char* name;
    ShapeDesc trigger;
    ShapeDesc visitor;
    Quaternion turn;
    float touchAt;
};

class TriggerCreep : public ::testing::TestWithParam<CreepCase> {};

TEST_P(TriggerCreep, EntersAndLeavesWhereTheSurfacesMeet) {
    const CreepCase& c = GetParam();
    PhysicsWorld world;
    world.CreateBody(Static(c.trigger, {0, 0, 0}, 1, true));
    BodyDesc visitorDesc = Static(c.visitor, {c.touchAt + 0.6f, 0, 0}, 2);
    visitorDesc.rotation = c.turn;
    BodyId visitor = world.CreateBody(visitorDesc);
    world.Step(kDt);
    ASSERT_TRUE(world.Events().empty());

    std::vector<std::pair<float, std::string>> seen;
    auto at = [&](float x) {
        world.SetPose(visitor, {x, 0, 0}, c.turn);
        world.Step(kDt);
        for (const std::string& e : Describe(world.Events())) seen.emplace_back(x, e);
    };
    for (int i = 0; i <= 60; ++i) at(c.touchAt + 0.6f - 0.02f * static_cast<float>(i));
    for (int i = 0; i < 5; ++i) at(c.touchAt - 0.6f);  // resting deep inside
    for (int i = 0; i <= 60; ++i) at(c.touchAt - 0.6f + 0.02f * static_cast<float>(i));

    std::string all;
    for (const auto& [x, e] : seen) all += e + " at " + std::to_string(x) + "; ";
    ASSERT_EQ(seen.size(), 2u) << all;
    EXPECT_EQ(seen[0].second, "enter 1 2");
    EXPECT_EQ(seen[1].second, "exit 1 2");
    EXPECT_NEAR(seen[0].first, c.touchAt - 0.04f, 0.07f) << "entered at " << seen[0].first;
    EXPECT_NEAR(seen[1].first, c.touchAt, 0.07f) << "left at " << seen[1].first;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerCreep,
    ::testing::Values(
        CreepCase{"SphereBox", ShapeDesc::Sphere(1.0f), ShapeDesc::Box({1, 1, 1}), {}, 1.5f},
        CreepCase{"BoxTurnedBox", ShapeDesc::Box({2, 2, 2}), ShapeDesc::Box({1, 1, 1}),
                  Quaternion::Euler(0, 45, 0), 1.0f + 0.5f * std::sqrt(2.0f)},
        CreepCase{
            "BoxCapsule", ShapeDesc::Box({2, 2, 2}), ShapeDesc::Capsule(0.5f, 2.0f), {}, 1.5f},
        CreepCase{"SphereLyingCapsule",
                  ShapeDesc::Sphere(1.0f),
                  ShapeDesc::Capsule(0.5f, 3.0f, 0),
                  {},
                  2.5f},
        CreepCase{"CapsuleInABoxOffCentre",
                  ShapeDesc::Box({2, 2, 2}, {0, 0.5f, 0}),
                  ShapeDesc::Capsule(0.5f, 2.0f, 1, {0, 0.4f, 0}),
                  {},
                  1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// The gun's range: a sphere trigger of radius 0 sees nothing; grown to 50 it takes in a target
// 30 away; shrunk back it lets it go with an exit.
TEST(PhysicsWorldTriggers, RadiusChangeBringsInAndLetsGo) {
    PhysicsWorld world;
    BodyId gun = world.CreateBody(Static(ShapeDesc::Sphere(0.0f), {}, 1, true));
    world.CreateBody(Static(ShapeDesc::Box({4, 4, 4}), {30, 0, 0}, 2));
    EXPECT_EQ(world.GetShapeCheck(gun), ShapeCheck::Empty);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());

    EXPECT_EQ(world.SetShape(gun, ShapeDesc::Sphere(50.0f)), ShapeCheck::Ok);
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());

    world.SetShape(gun, ShapeDesc::Sphere(0.0f));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"exit 1 2"}));
}

// Switched off inside: the pair is forgotten without an exit, and switched back on it is a new
// enter. Destroyed inside: no exit either, and the survivor can meet others afterwards.
TEST(PhysicsWorldTriggers, DisabledOrDestroyedInsideGivesNoExit) {
    PhysicsWorld world;
    BodyId zone = world.CreateBody(Static(ShapeDesc::Box({4, 4, 4}), {}, 1, true));
    BodyId a = world.CreateBody(Static(ShapeDesc::Sphere(0.5f), {0, 0, 0}, 2));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));

    world.SetEnabled(a, false);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    world.SetEnabled(a, true);
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));

    // The trigger itself switched off and on while the visitor stays.
    world.SetEnabled(zone, false);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    world.SetEnabled(zone, true);
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));

    world.DestroyBody(a);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    EXPECT_FALSE(world.Exists(a));

    BodyId b = world.CreateBody(Static(ShapeDesc::Sphere(0.5f), {0, 0, 0}, 3));
    EXPECT_EQ(b.index, a.index) << "the freed slot is reused";
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 3"}));
    world.SetPose(a, {100, 0, 0}, {});  // a stale handle does nothing to the new body
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
}

// Bodies taken out are handed back to Bullet together before the next step. Out and back in
// within one frame is still a fresh enter; reshaped or destroyed while waiting, a body leaves
// nothing behind; and a whole crowd destroyed at once leaves an empty book and no events.
TEST(PhysicsWorldTriggers, OutAndBackWithinAFrameAndMassRemoval) {
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({40, 4, 40}), {}, 1, true));
    BodyId a = world.CreateBody(Static(ShapeDesc::Sphere(0.5f), {0, 0, 0}, 2));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));

    world.SetEnabled(a, false);
    world.SetEnabled(a, true);
    EXPECT_EQ(world.OverlapCount(), 0u);
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));

    world.SetEnabled(a, false);
    world.SetShape(a, ShapeDesc::Box({1, 1, 1}));
    world.DestroyBody(a);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    EXPECT_EQ(world.OverlapCount(), 0u);

    std::vector<BodyId> crowd;
    for (int i = 0; i < 200; ++i)
        crowd.push_back(world.CreateBody(Static(ShapeDesc::Sphere(0.4f),
                                                {float(i % 20) - 10, 0, float(i / 20) - 5},
                                                100 + static_cast<std::uint64_t>(i))));
    world.Step(kDt);
    EXPECT_EQ(world.Events().size(), 200u);
    for (BodyId b : crowd) world.DestroyBody(b);
    EXPECT_EQ(world.OverlapCount(), 0u);
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    EXPECT_EQ(world.BodyCount(), 1u);

    BodyId late = world.CreateBody(Static(ShapeDesc::Sphere(0.5f), {3, 0, 3}, 9));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 9"}));
    EXPECT_TRUE(world.Exists(late));
}

// Many pairs beginning in one step come out exits first, then enters, each in creation order
// of the pair, however the bodies are laid out in space; and two runs agree.
TEST(PhysicsWorldTriggers, EventOrderFollowsCreationNotSpace) {
    auto run = [] {
        PhysicsWorld world;
        std::vector<BodyId> bodies;
        // Created 1..6 along a line in reverse, so space order is the opposite of creation.
        for (int i = 0; i < 6; ++i) {
            bool trigger = i % 2 == 0;
            bodies.push_back(world.CreateBody(
                Static(trigger ? ShapeDesc::Sphere(1.0f) : ShapeDesc::Box({1, 1, 1}),
                       {100.0f - 10.0f * i, 0, 0}, static_cast<std::uint64_t>(i + 1), trigger)));
        }
        world.Step(kDt);
        // Everyone to the origin at once.
        for (BodyId b : bodies) world.SetPose(b, {}, {});
        world.Step(kDt);
        Events all = Describe(world.Events());
        // Bodies 2 and 5 leave; body 4 moves away too.
        world.SetPose(bodies[1], {500, 0, 0}, {});
        world.SetPose(bodies[4], {600, 0, 0}, {});
        world.SetPose(bodies[3], {700, 0, 0}, {});
        world.Step(kDt);
        Events after = Describe(world.Events());
        all.insert(all.end(), after.begin(), after.end());
        return all;
    };
    Events first = run();
    // Pairs need a trigger: 1,3,5 are triggers. Trigger-trigger pairs count too.
    Events expected = {"enter 1 2", "enter 1 3", "enter 1 4", "enter 1 5", "enter 1 6", "enter 2 3",
                       "enter 2 5", "enter 3 4", "enter 3 5", "enter 3 6", "enter 4 5", "enter 5 6",
                       // after the move: exits only, in pair order
                       "exit 1 2", "exit 1 4", "exit 1 5", "exit 2 3", "exit 2 5", "exit 3 4",
                       "exit 3 5", "exit 4 5", "exit 5 6"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(run(), first);
}

// A level of a few hundred boxes laid row by row, put in at once (the broadphase tree is rebuilt
// as the burst grows), with a trigger over every third box: the first step finds exactly the
// triggers' boxes, in creation order, and a ray from above meets each box.
TEST(PhysicsWorldTriggers, LargeBurstFindsEveryPairInCreationOrder) {
    constexpr int kBoxes = 600;  // past several rebuilds
    auto at = [](int i) { return Vector3{(i % 32) * 6.0f - 96, 0, (i / 32) * 6.0f - 96}; };
    PhysicsWorld world;
    for (int i = 0; i < kBoxes; ++i)
        world.CreateBody(Static(ShapeDesc::Box({2, 2, 2}), at(i), static_cast<std::uint64_t>(i)));
    Events expected;
    for (int i = 0; i < kBoxes; i += 3) {
        const auto user = static_cast<std::uint64_t>(kBoxes + i);
        world.CreateBody(Static(ShapeDesc::Sphere(0.5f), at(i) + Vector3{0, 1, 0}, user, true));
        expected.push_back("enter " + std::to_string(i) + " " + std::to_string(user));
    }
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), expected);
    for (int i = 0; i < kBoxes; ++i) {
        RayHit hit;
        ASSERT_TRUE(world.Raycast(at(i) + Vector3{0.5f, 10, 0.5f}, {0, -1, 0}, 20, &hit)) << i;
        EXPECT_EQ(hit.userData, static_cast<std::uint64_t>(i));
        EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    }
}

TEST(PhysicsWorldTriggers, ZeroLengthStepHoldsEverything) {
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({2, 2, 2}), {}, 1, true));
    BodyDesc ball = Static(ShapeDesc::Sphere(0.5f), {0, 0, 0}, 2);
    ball.type = BodyType::Dynamic;
    BodyId b = world.CreateBody(ball);
    world.AddImpulse(b, {5, 0, 0});
    for (int i = 0; i < 10; ++i) {
        world.Step(0.0f);
        EXPECT_TRUE(world.Events().empty());
    }
    EXPECT_EQ(world.Position(b), (Vector3{0, 0, 0}));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));
    EXPECT_GT(world.Position(b).x, 0.0f);
}

// A dynamic body falls through a trigger (no push either way), and lands on solid ground.
TEST(PhysicsWorldBodies, DynamicBodyFallsThroughTriggerOntoGround) {
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({20, 1, 20}), {0, -0.5f, 0}, 1));
    world.CreateBody(Static(ShapeDesc::Box({4, 1, 4}), {0, 3, 0}, 2, true));
    BodyDesc ball = Static(ShapeDesc::Sphere(0.5f), {0, 6, 0}, 3);
    ball.type = BodyType::Dynamic;
    BodyId b = world.CreateBody(ball);
    Events seen;
    for (int i = 0; i < 180; ++i) {
        world.Step(kDt);
        for (auto& e : Describe(world.Events())) seen.push_back(e);
    }
    EXPECT_EQ(seen, (Events{"enter 2 3", "exit 2 3"}));
    EXPECT_NEAR(world.Position(b).y, 0.5f, 0.05f);
}

TEST(PhysicsWorldBodies, ImpulseInWorldAxesMovesBody) {
    PhysicsWorld world;
    BodyDesc d = Static(ShapeDesc::Box({1, 1, 1}), {});
    d.type = BodyType::Dynamic;
    d.mass = 2.0f;
    d.useGravity = false;
    // Turned, so a local-axis impulse would go elsewhere.
    d.rotation = Quaternion::Euler(0, 90, 0);
    BodyId b = world.CreateBody(d);
    world.AddImpulse(b, {4, 0, 0});
    EXPECT_NEAR(world.LinearVelocity(b).x, 2.0f, 1e-4f);
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    Vector3 p = world.Position(b);
    EXPECT_NEAR(p.x, 2.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);

    // Impulses on static and kinematic bodies are ignored.
    BodyId s = world.CreateBody(Static(ShapeDesc::Box({1, 1, 1}), {10, 0, 0}));
    world.AddImpulse(s, {100, 0, 0});
    world.Step(kDt);
    EXPECT_EQ(world.Position(s), (Vector3{10, 0, 0}));
}

TEST(PhysicsWorldBodies, KinematicHoldsThenFallsOnceDynamic) {
    PhysicsWorld world;
    BodyDesc d = Static(ShapeDesc::Sphere(0.5f), {0, 10, 0});
    d.type = BodyType::Kinematic;
    BodyId b = world.CreateBody(d);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_EQ(world.Position(b), (Vector3{0, 10, 0}));

    world.SetType(b, BodyType::Dynamic);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    // Half a second of free fall: 1.2 units.
    EXPECT_NEAR(world.Position(b).y, 10.0f - 0.5f * 9.81f * 0.25f, 0.1f);

    world.SetType(b, BodyType::Kinematic);
    float y = world.Position(b).y;
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_EQ(world.Position(b).y, y);
}

// A static sphere or upright capsule turned about the vertical fills the same space unturned
// and Bullet keeps it so; it gets its turn back the moment the turn counts: when its shape
// stops being upright, or it starts to move.
TEST(PhysicsWorldBodies, UprightBodyTurnedAboutTheVerticalKeepsItsTurnWhereItCounts) {
    const Quaternion yaw = Quaternion::AngleAxis(45, Vector3::Up());
    auto turn = [](PhysicsWorld& w, BodyId b, Quaternion q) {
        return Quaternion::Angle(w.Rotation(b), q);
    };
    PhysicsWorld world;
    BodyId b = world.CreateBody(Static(ShapeDesc::Capsule(0.5f, 2, 1, {0, 1, 0}), {}));
    world.SetPose(b, {}, yaw);
    EXPECT_LT(turn(world, b, Quaternion{}), 0.1f);
    RayHit hit;
    ASSERT_TRUE(world.Raycast({-5, 1, 0}, {1, 0, 0}, 10, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);

    world.SetShape(b, ShapeDesc::Box({4, 1, 0.2f}));
    EXPECT_LT(turn(world, b, yaw), 0.1f) << "a long box turned is another place";
    world.SetShape(b, ShapeDesc::Sphere(0.5f, {1, 0, 0}));
    world.SetPose(b, {}, yaw);
    EXPECT_LT(turn(world, b, yaw), 0.1f) << "off the vertical: its turn moves it";
    // A tilt is not a turn about the vertical.
    const Quaternion tilt = Quaternion::AngleAxis(30, Vector3::Right());
    world.SetShape(b, ShapeDesc::Capsule(0.5f, 2));
    world.SetPose(b, {}, tilt);
    EXPECT_LT(turn(world, b, tilt), 0.1f);

    for (BodyType kind : {BodyType::Kinematic, BodyType::Dynamic}) {
        BodyId c = world.CreateBody(Static(ShapeDesc::Sphere(0.5f), {0, 5, 0}));
        world.SetPose(c, {0, 5, 0}, yaw);
        world.SetType(c, kind);
        EXPECT_LT(turn(world, c, yaw), 0.1f) << "moving bodies turn as they are told";
    }
}

TEST(PhysicsWorldBodies, GravityCanBeTurnedOffPerBody) {
    PhysicsWorld world;
    BodyDesc d = Static(ShapeDesc::Sphere(0.5f), {0, 10, 0});
    d.type = BodyType::Dynamic;
    d.useGravity = false;
    BodyId floating = world.CreateBody(d);
    d.useGravity = true;
    d.position = {5, 10, 0};
    BodyId falling = world.CreateBody(d);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_NEAR(world.Position(floating).y, 10.0f, 1e-4f);
    EXPECT_LT(world.Position(falling).y, 9.0f);
    world.SetUseGravity(floating, true);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_LT(world.Position(floating).y, 9.0f);
}

TEST(PhysicsWorldShapes, CheckShapeSortsGoodEmptyAndBad) {
    struct Case {
        ShapeDesc shape;
        ShapeCheck expected;
    };
    const float nan = std::nanf("");
    std::vector<Case> cases = {
        {ShapeDesc::Box({1, 2, 3}), ShapeCheck::Ok},
        {ShapeDesc::Box({1, 0, 3}), ShapeCheck::Invalid},
        {ShapeDesc::Box({1, -2, 3}), ShapeCheck::Invalid},
        {ShapeDesc::Box({nan, 1, 1}), ShapeCheck::Invalid},
        {ShapeDesc::Sphere(0.0f), ShapeCheck::Empty},
        {ShapeDesc::Sphere(-1.0f), ShapeCheck::Invalid},
        {ShapeDesc::Sphere(1.0f, {nan, 0, 0}), ShapeCheck::Invalid},
        {ShapeDesc::Capsule(0.5f, 0.5f), ShapeCheck::Ok},  // shorter than wide: a sphere
        {ShapeDesc::Capsule(0.5f, -1.0f), ShapeCheck::Invalid},
        {ShapeDesc::Capsule(0.5f, 2.0f, 3), ShapeCheck::Invalid},
        {ShapeDesc::Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), ShapeCheck::Ok},
        {ShapeDesc::Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), ShapeCheck::Invalid},
        {ShapeDesc::Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), ShapeCheck::Invalid},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string reason;
        EXPECT_EQ(CheckShape(cases[i].shape, &reason), cases[i].expected) << "case " << i;
        if (cases[i].expected == ShapeCheck::Invalid) {
            EXPECT_FALSE(reason.empty()) << "case " << i;
        }
    }
}

// A body with a bad size stays out of the world until it gets a good one; it never crashes a
// step and never collides meanwhile.
TEST(PhysicsWorldShapes, BadShapeStaysOutUntilFixed) {
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({2, 2, 2}), {}, 1, true));
    BodyId bad = world.CreateBody(Static(ShapeDesc::Box({-1, 1, 1}), {}, 2));
    EXPECT_TRUE(world.Exists(bad));
    EXPECT_FALSE(world.InSimulation(bad));
    world.Step(kDt);
    EXPECT_TRUE(world.Events().empty());
    EXPECT_EQ(world.SetShape(bad, ShapeDesc::Box({1, 1, 1})), ShapeCheck::Ok);
    EXPECT_TRUE(world.InSimulation(bad));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"enter 1 2"}));
    // Broken again while inside: its pairs end with an exit, as a shrinking trigger's do.
    world.SetShape(bad, ShapeDesc::Box({0, 1, 1}));
    world.Step(kDt);
    EXPECT_EQ(Describe(world.Events()), (Events{"exit 1 2"}));
}

TEST(PhysicsWorldQueries, RaycastHitsSolidsAndSkipsTriggers) {
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({2, 2, 2}), {5, 0, 0}, 1, true));
    world.CreateBody(Static(ShapeDesc::Box({2, 2, 2}), {10, 0, 0}, 2));
    RayHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.userData, 2u);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, true));
    EXPECT_EQ(hit.userData, 1u);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 8.5f, &hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100, &hit));
}

// A capsule (radius 0.5, 2 tall) coming straight down from 4 m onto a box whose top is at 1 m
// meets it when its lowest point, 1 m below its centre, reaches the top: at a quarter of the
// way down from 4 to 0. The same wherever it comes down on the top, however the box is turned
// about the vertical, however near the rim; a box tipped over or a sweep that is not straight
// down meets it where the surfaces touch too.
TEST(PhysicsWorldQueries, ACapsuleComingDownMeetsATopWhereItsLowestPointReachesIt) {
    struct Case {
        const char* name;
        Quaternion turn;
        Vector3 at;     // where the capsule comes down
        Vector3 drift;  // sideways part of the sweep
        float fraction;
    };
    const Case cases[] = {
        {"middle", {}, {0, 4, 0}, {}, 0.5f},
        {"turned about the vertical", Quaternion::Euler(0, 30, 0), {1, 4, -1}, {}, 0.5f},
        {"by the rim", {}, {1.95f, 4, 0}, {}, 0.5f},
        {"tipped a little", Quaternion::Euler(0.001f, 0, 0), {0, 4, 0}, {}, 0.5f},
        {"drifting", {}, {0, 4, 0}, {0.5f, 0, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc box = Static(ShapeDesc::Box({5, 2, 5}), {0, 0, 0}, 7);
        box.rotation = c.turn;
        const BodyId id = world.CreateBody(box);
        SweepHit hit;
        ASSERT_TRUE(
            world.SweepCapsule(0.5f, 2.0f, c.at, c.at + Vector3{0, -4, 0} + c.drift, {}, &hit));
        EXPECT_EQ(hit.body, id);
        EXPECT_NEAR(hit.fraction, c.fraction, 2e-3f);
        EXPECT_GT(hit.normal.y, 0.99f);
        EXPECT_NEAR(hit.point.y, 1.0f, 2e-3f);
    }
    // Beside the box, or stopping short of it, it meets nothing.
    PhysicsWorld world;
    world.CreateBody(Static(ShapeDesc::Box({5, 2, 5}), {0, 0, 0}, 7));
    SweepHit hit;
    EXPECT_FALSE(world.SweepCapsule(0.5f, 2.0f, {4, 4, 0}, {4, 0, 0}, {}, &hit));
    EXPECT_FALSE(world.SweepCapsule(0.5f, 2.0f, {0, 6, 0}, {0, 5, 0}, {}, &hit));
}

}  // namespace
}  // namespace engine
