/*
 * Tests the crowd simulation directly on a nav mesh, without an engine or scene objects. Each test
 * makes its own NavCrowd on the fixture's mesh, adds agents, gives them destinations and calls
 * Update with a fixed step of 1/60 s. Agents are known by the index AddAgent returns, or kNoAgent
 * when it refuses. The checks cover the route, speed and braking, refused places, reuse of slots
 * and the distance kept between agents.
 */
#include "engine/nav/nav_crowd.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A 20 x 20 floor with a wall across the middle (x = 0, z from -5 to 5).
class CrowdTest : public ::testing::Test {
  protected:
    CrowdTest() {
        NavGeometry g;
        g.AddQuad({}, 20, 20);
        // Obstacles are given by centre and half extents, so 0.5 and 5 make a wall 1 wide and 10
        // long.
        g.AddObstacle({0, 1, 0}, {0.5f, 1, 5});
        mesh = NavMesh::Build(g);
    }
    bool InWall(Vector3 p) const { return std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f; }
    // Runs until the agent arrives or the time runs out; false if it touched the wall.
    bool RunUntilArrived(NavCrowd& crowd, int agent, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            crowd.Update(kDt);
            if (InWall(crowd.Position(agent))) return false;
            if (crowd.Arrived(agent)) return true;
        }
        // Running out of time also gives true, so callers check Arrived themselves afterwards.
        return true;
    }
    // Owned by the fixture so that it outlives the crowds, which the tests create as locals from a
    // reference to it.
    std::unique_ptr<NavMesh> mesh;
};

TEST_F(CrowdTest, AgentWalksAroundTheWallToItsDestination) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 8);
    int a = crowd.AddAgent({-5, 0, 0}, {});
    ASSERT_NE(a, NavCrowd::kNoAgent);
    ASSERT_TRUE(crowd.SetDestination(a, {5, 0, 0}));
    crowd.Update(kDt);
    crowd.Update(kDt);
    // Straight through is 10 m, round the wall's end at z = 5 about 14 m.
    EXPECT_GT(crowd.RemainingDistance(a), 12.0f) << "the path goes round, not through";

    float topSpeed = 0;
    bool clear = true;
    for (int i = 0; i < 60 * 20 && !crowd.Arrived(a); ++i) {
        crowd.Update(kDt);
        clear = clear && !InWall(crowd.Position(a));
        topSpeed = std::max(topSpeed, crowd.Velocity(a).Magnitude());
    }
    EXPECT_TRUE(clear);
    ASSERT_TRUE(crowd.Arrived(a));
    EXPECT_LT(Vector3::Distance(crowd.Position(a), {5, 0, 0}), 0.25f);
    EXPECT_LE(topSpeed, NavAgentParams{}.speed + 0.01f);
    // Together with the upper limit this shows that the agent gets near its full speed and does
    // not merely stay below it.
    EXPECT_GT(topSpeed, NavAgentParams{}.speed * 0.8f);
    // Brakes to a halt and stays.
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_LT(crowd.Velocity(a).Magnitude(), 0.01f);
    EXPECT_LT(crowd.RemainingDistance(a), 0.25f);
}

TEST_F(CrowdTest, StopsShortByTheStoppingDistanceAndSpeedsUpGently) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 8);
    NavAgentParams p;
    p.speed = 4;
    p.acceleration = 2;
    p.stoppingDistance = 3;
    int a = crowd.AddAgent({-8, 0, 8}, p);
    ASSERT_TRUE(crowd.SetDestination(a, {8, 0, 8}));
    crowd.Update(kDt);
    crowd.Update(kDt);
    // Two updates at acceleration 2 add at most 2 * 2 / 60 = 0.067 m/s.
    EXPECT_LE(crowd.Velocity(a).Magnitude(), 2 * 2 * kDt + 1e-3f);
    ASSERT_TRUE(RunUntilArrived(crowd, a, 20));
    ASSERT_TRUE(crowd.Arrived(a));
    // Braking from 4 m/s at 2 m/s² takes two seconds, so four are enough to come to rest.
    for (int i = 0; i < 240; ++i) crowd.Update(kDt);
    float left = Vector3::Distance(crowd.Position(a), crowd.Destination(a));
    // It braked ahead of the mark and halted on it.
    EXPECT_LE(left, 3.0f);
    EXPECT_GT(left, 2.8f);
    // Nothing stands in the lane at z = 8, so the path's length equals the straight distance.
    EXPECT_NEAR(crowd.RemainingDistance(a), left, 1e-3f);
}

TEST_F(CrowdTest, ComesToRestWithinItsStoppingDistanceAndNeverPastTheGoal) {
    ASSERT_TRUE(mesh);
    struct Case {
        float speed, acceleration, stoppingDistance;
    };
    // Stopping from full speed takes speed² / (2 * acceleration): 4 m for {8, 8, 3} and 3 m for
    // {12, 24, 1}. In each case that is more than the stopping distance, so an agent has to brake
    // before it comes within it.
    const Case cases[] = {
        {3.5f, 8, 0}, {8, 8, 0}, {8, 8, 0.5f}, {8, 8, 3}, {12, 24, 1}, {4, 2, 0}, {10, 40, 0.5f},
    };
    // The lane runs along x beyond the wall's end, so x alone tells how far an agent got.
    const Vector3 from{-8, 0, 8}, goal{8, 0, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.speed << ", acceleration " << c.acceleration
                     << ", stopping distance " << c.stoppingDistance);
        NavCrowd crowd(*mesh, 8);
        NavAgentParams p;
        p.speed = c.speed;
        p.acceleration = c.acceleration;
        p.stoppingDistance = c.stoppingDistance;
        int a = crowd.AddAgent(from, p);
        ASSERT_TRUE(crowd.SetDestination(a, goal));
        float furthest = from.x, topSpeed = 0;
        // Runs the full 20 seconds instead of ending on arrival, so that sliding on afterwards
        // would be seen.
        for (int i = 0; i < 60 * 20; ++i) {
            crowd.Update(kDt);
            furthest = std::max(furthest, crowd.Position(a).x);
            topSpeed = std::max(topSpeed, crowd.Velocity(a).Magnitude());
        }
        const float left = Vector3::Distance(crowd.Position(a), goal);
        EXPECT_TRUE(crowd.Arrived(a));
        EXPECT_LT(crowd.Velocity(a).Magnitude(), 0.01f);
        // With a stopping distance of 3 the agent may get no further than x = 8 - 3 + 0.05 = 5.05.
        EXPECT_LE(furthest, goal.x - c.stoppingDistance + 0.05f) << "ran past where it stops";
        // A stopping distance of 0 still allows 0.1, as the agent need not halt exactly on the
        // point.
        EXPECT_LE(left, std::max(c.stoppingDistance, 0.1f) + 0.01f);
        EXPECT_GE(left, c.stoppingDistance - 0.25f) << "stopped well short";
        EXPECT_NEAR(crowd.RemainingDistance(a), left, 1e-3f);
        EXPECT_GT(topSpeed, c.speed * 0.9f) << "braked too early to reach its speed";
    }
}

TEST_F(CrowdTest, OffMeshPlacesAndTargetsAreRefused) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 2);
    EXPECT_EQ(crowd.AddAgent({0, 0, 50}, {}), NavCrowd::kNoAgent);
    // Inside the wall: put beside it, on the mesh.
    int beside = crowd.AddAgent({0.2f, 0, 0}, {});
    ASSERT_NE(beside, NavCrowd::kNoAgent);
    EXPECT_FALSE(InWall(crowd.Position(beside)));
    // The wall's face is at 0.5, and the mesh keeps room for an agent's radius beyond it.
    EXPECT_GT(crowd.Position(beside).x, 0.9f);
    crowd.RemoveAgent(beside);
    int a = crowd.AddAgent({-5, 0, 8}, {});
    ASSERT_NE(a, NavCrowd::kNoAgent);
    ASSERT_TRUE(crowd.SetDestination(a, {5, 0, 8}));
    // A refused target must leave the earlier one in force: the agent still walks to (5, 0, 8)
    // below.
    EXPECT_FALSE(crowd.SetDestination(a, {5, 30, 80}));
    EXPECT_EQ(crowd.Destination(a).x, 5.0f) << "keeps the old destination";
    ASSERT_TRUE(RunUntilArrived(crowd, a, 10));
    EXPECT_TRUE(crowd.Arrived(a));
}

TEST_F(CrowdTest, SlotsAreReusedAndTheCrowdHasACapacity) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 2);
    int a = crowd.AddAgent({-5, 0, 8}, {});
    int b = crowd.AddAgent({-5, 0, -8}, {});
    EXPECT_NE(a, b);
    // Both slots are taken, so a place that is on the mesh is refused too.
    EXPECT_EQ(crowd.AddAgent({5, 0, 8}, {}), NavCrowd::kNoAgent);
    crowd.RemoveAgent(a);
    EXPECT_FALSE(crowd.Valid(a));
    EXPECT_EQ(crowd.count(), 1);
    int c = crowd.AddAgent({5, 0, 8}, {});
    // The freed index is handed out again. An index kept after RemoveAgent may therefore come to
    // mean another agent.
    EXPECT_EQ(c, a);
    EXPECT_NEAR(crowd.Position(c).x, 5.0f, 1e-3f);
}

TEST_F(CrowdTest, WarpMovesAtOnceAndKeepsTheErrand) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 2);
    int a = crowd.AddAgent({-8, 0, -8}, {});
    ASSERT_TRUE(crowd.SetDestination(a, {8, 0, -8}));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    ASSERT_TRUE(crowd.Warp(a, {6, 0, 8}));
    EXPECT_NEAR(crowd.Position(a).x, 6.0f, 1e-3f);
    // Warping drops the speed the agent had built up, though not its destination.
    EXPECT_EQ(crowd.Velocity(a), (Vector3{}));
    ASSERT_TRUE(RunUntilArrived(crowd, a, 20));
    EXPECT_TRUE(crowd.Arrived(a));
    EXPECT_LT(Vector3::Distance(crowd.Position(a), {8, 0, -8}), 0.25f);
    // A warp to a place off the mesh is refused.
    EXPECT_FALSE(crowd.Warp(a, {0, 0, 60}));
}

// Two agents sent through each other's places get past without walking through each other.
TEST_F(CrowdTest, AgentsKeepApart) {
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, 4);
    int a = crowd.AddAgent({-8, 0, 8}, {});
    int b = crowd.AddAgent({8, 0, 8}, {});
    crowd.SetDestination(a, {8, 0, 8});
    crowd.SetDestination(b, {-8, 0, 8});
    // Larger than any distance on a 20 x 20 floor, whose diagonal is about 28, so the first update
    // replaces it.
    float closest = 100;
    for (int i = 0; i < 60 * 12; ++i) {
        crowd.Update(kDt);
        closest = std::min(closest, Vector3::Distance(crowd.Position(a), crowd.Position(b)));
    }
    // The smallest distance between the two centres over all updates, not just at the end.
    EXPECT_GT(closest, 0.7f);
    EXPECT_TRUE(crowd.Arrived(a));
    EXPECT_TRUE(crowd.Arrived(b));
}

}  // namespace
}  // namespace engine
