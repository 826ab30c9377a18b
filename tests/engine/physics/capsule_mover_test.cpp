/*
 * Walks, jumps and drops a CapsuleMover through small scenes of static boxes and checks where it
 * ends up, whether it stands and which contact flags it returns. The fixture lays the floor and
 * holds the world and settings; Spawn gives a mover already settled on its feet, and Walk turns
 * seconds into fixed steps. The mover changes place in its own Simulate and Move calls, so the
 * world is stepped just where trigger events are wanted.
 */
#include "engine/physics/capsule_mover.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A floor whose top is at y = 0, and a character whose position is its feet.
class MoverTest : public ::testing::Test {
  protected:
    // The floor is 1 thick and centred at -0.5, so its top is at 0. The centre offset of 1 is half
    // the capsule's height of 2, which puts position() at the feet.
    MoverTest() {
        AddBox({0, -0.5f, 0}, {100, 1, 100});
        settings.center = {0, 1, 0};
    }
    BodyId AddBox(Vector3 center, Vector3 size, Quaternion rotation = {}) {
        BodyDesc d;
        d.shape = ShapeDesc::Box(size);
        d.position = center;
        d.rotation = rotation;
        return world.CreateBody(d);
    }
    // Settles onto the floor so the mover knows it stands.
    std::unique_ptr<CapsuleMover> Spawn(Vector3 feet) {
        // Starts 0.05 above the floor; ten steps are 1/6 s, in which free fall covers about 0.14,
        // enough to land.
        auto m = std::make_unique<CapsuleMover>(world, settings, feet + Vector3{0, 0.05f, 0});
        for (int i = 0; i < 10; ++i) m->Simulate({}, kStep);
        return m;
    }
    void Walk(CapsuleMover& m, Vector3 velocity, float seconds) {
        // Adding 0.5 before the cast rounds to the nearest step, so 1 s is 60 steps even if the
        // division gives 59.9999.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i)
            m.Simulate(velocity, kStep);
    }

    PhysicsWorld world;
    CapsuleMoverSettings settings;
};

TEST_F(MoverTest, WalksOnFlatGroundAndStaysOnIt) {
    auto m = Spawn({0, 0, 0});
    EXPECT_TRUE(m->isGrounded());
    EXPECT_NEAR(m->position().y, settings.skinWidth, 0.03f);
    Walk(*m, {3, 0, 0}, 1.0f);
    EXPECT_NEAR(m->position().x, 3.0f, 0.05f);
    EXPECT_NEAR(m->position().y, 0.0f, 0.05f);
    EXPECT_TRUE(m->isGrounded());
}

TEST_F(MoverTest, StopsAtAWallAndSlidesAlongIt) {
    AddBox({5, 2, 0}, {1, 4, 20});  // wall face at x = 4.5
    auto m = Spawn({0, 0, 0});
    unsigned flags = m->Move({10, 0, 0});
    EXPECT_TRUE(flags & kMoveSides);
    EXPECT_NEAR(m->position().x, 4.5f - settings.radius, 0.05f);
    EXPECT_LE(m->position().x, 4.5f - settings.radius + 1e-3f);

    // Pushing diagonally into it keeps the along-the-wall part.
    Walk(*m, {2, 0, 2}, 1.0f);
    EXPECT_NEAR(m->position().z, 2.0f, 0.1f);
    EXPECT_LE(m->position().x, 4.5f - settings.radius + 1e-3f);
}

TEST_F(MoverTest, ClimbsALowStepButNotAHighOne) {
    AddBox({3, 0.1f, 0}, {2, 0.2f, 4});   // 0.2 high, from x = 2 to 4, z -2..2
    AddBox({3, 0.3f, 10}, {2, 0.6f, 4});  // 0.6 high, at z = 10
    auto low = Spawn({0, 0, 0});
    Walk(*low, {2, 0, 0}, 1.5f);
    EXPECT_NEAR(low->position().y, 0.2f, 0.05f);
    EXPECT_GT(low->position().x, 2.5f);
    EXPECT_TRUE(low->isGrounded());

    auto high = Spawn({0, 0, 10});
    Walk(*high, {2, 0, 0}, 1.5f);
    EXPECT_LT(high->position().y, 0.1f);
    EXPECT_LE(high->position().x, 2.0f - settings.radius + 0.01f);
}

TEST_F(MoverTest, StaysOnTheGroundWalkingDownASlope) {
    // A 20 degree ramp going down toward +x from a raised platform.
    AddBox({-5, 0.5f, 0}, {10, 1, 10});
    // Turned by 20 degrees, the upper edge of the ramp's top comes out at about (0, 1), flush with
    // the platform's edge, so there is no gap or lip at the join.
    AddBox({3.59f, -0.84f, 0}, {8, 1, 10}, Quaternion::Euler(0, 0, -20));
    auto m = Spawn({-2, 1, 0});
    ASSERT_TRUE(m->isGrounded());
    int airborne = 0;
    for (int i = 0; i < 60; ++i) {
        m->Simulate({4, 0, 0}, kStep);
        if (!m->isGrounded()) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_GT(m->position().x, 1.0f);
    EXPECT_LT(m->position().y, 0.5f);
}

TEST_F(MoverTest, JumpsFromTheGroundOnlyAndLandsAgain) {
    auto m = Spawn({0, 0, 0});
    ASSERT_TRUE(m->Jump(5.0f));
    EXPECT_FALSE(m->Jump(5.0f)) << "no jump in the air";
    float peak = 0;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        m->Simulate({}, kStep);
        peak = std::max(peak, m->position().y);
        // The first six steps are skipped so that take-off is not taken for a landing. The flight
        // lasts 2 * 5 / 9.81, about 1.02 s or 61 steps, well within 120.
        if (i > 5 && m->isGrounded()) {
            landed = true;
            break;
        }
    }
    // v^2 / 2g
    EXPECT_NEAR(peak, 25.0f / (2 * 9.81f), 0.1f);
    EXPECT_TRUE(landed);
    EXPECT_NEAR(m->position().y, 0.0f, 0.05f);
}

TEST_F(MoverTest, CeilingStopsAJump) {
    AddBox({0, 3.5f, 0}, {4, 1, 4});  // underside at y = 3, capsule top at feet + 2
    auto m = Spawn({0, 0, 0});
    m->Jump(8.0f);
    bool bumped = false;
    for (int i = 0; i < 60; ++i) bumped |= (m->Simulate({}, kStep) & kMoveAbove) != 0;
    EXPECT_TRUE(bumped);
    // Standing again within 1 s needs the ceiling to end the rise: about 0.14 s up and 0.45 s down
    // fit, while an unhindered jump at 8 lasts 1.6 s.
    EXPECT_TRUE(m->isGrounded());
}

TEST_F(MoverTest, FallsFromTheAirOntoTheGround) {
    CapsuleMover m(world, settings, {0, 5, 0});
    EXPECT_FALSE(m.isGrounded());
    Walk(m, {}, 2.0f);
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(m.position().y, 0.0f, 0.05f);
}

TEST_F(MoverTest, PushedOutWhenStartingInsideSomething) {
    AddBox({0.8f, 1, 0}, {1, 2, 1});  // overlaps the capsule at the origin by 0.2
    auto m = Spawn({0, 0, 0});
    // The move heads into the box, so ending left of its face at 0.3 can only come from being
    // pushed out.
    m->Move({0.01f, 0, 0});
    EXPECT_LE(m->position().x, 0.3f - settings.radius + 0.01f);
}

// Triggers never block it, and they see it like any collider.
TEST_F(MoverTest, WalksThroughTriggersThatSeeIt) {
    BodyDesc zone;
    zone.shape = ShapeDesc::Box({2, 4, 4});
    zone.position = {3, 2.5f, 0};  // clear of the floor, which it would see too
    zone.isTrigger = true;
    zone.userData = 7;
    world.CreateBody(zone);
    CapsuleMover m(world, settings, {0, 0.05f, 0}, 9);
    int enters = 0, exits = 0;
    for (int i = 0; i < 90; ++i) {
        m.Simulate({4, 0, 0}, kStep);
        world.Step(kStep);
        for (const auto& e : world.Events()) {
            EXPECT_EQ(e.userDataA, 7u);
            EXPECT_EQ(e.userDataB, 9u);
            (e.kind == TriggerEvent::Kind::Enter ? enters : exits)++;
        }
    }
    // 90 steps at 4 make 6 units, past the zone's far face at 4 plus the radius, so the exit has
    // happened too.
    EXPECT_GT(m.position().x, 5.0f);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(MoverTest, BadSettingsFallBackToDefaults) {
    CapsuleMoverSettings bad = settings;
    bad.radius = -1;
    CapsuleMover m(world, bad, {0, 1, 0});
    EXPECT_EQ(m.settings().radius, CapsuleMoverSettings{}.radius);
    // The constructor replaces a bad radius by the default, while SetSettings turns the same
    // settings down and returns false.
    EXPECT_FALSE(m.SetSettings(bad));
    EXPECT_TRUE(m.SetSettings(settings));
    EXPECT_EQ(m.settings().center, settings.center);
}

}  // namespace
}  // namespace engine
