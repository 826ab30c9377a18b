/*
 * Runs nav agents in small scenes and checks how they move, turn, stop and refuse destinations,
 * and when the nav mesh under them is built again. The fixture owns an engine and has helpers that
 * put boxes and agents into it; a test then sets destinations, steps the engine and reads
 * transforms, return values or logged warnings. The mesh comes into being with the first step, so
 * tests step once before asking about it. Changes made between steps to walkable geometry or to an
 * agent's position show after the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render.h"

namespace engine {
namespace {

class NavAgents : public ::testing::Test {
  protected:
    NavAgents() { RegisterRenderTypes(); }

    // The position is the box's centre, so a top at y = 0 takes a centre half the height below it.
    // The collider is returned so that a test can flip its flags or reach its object later.
    BoxCollider* Box(const char* name, Vector3 at, Vector3 size, bool walkable) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->walkable = walkable;
        return b;
    }
    // A 30 x 30 floor with its top at y = 0, and a wall across the middle at x = 0.
    void Level() {
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30}, true);
        // The wall spans z from -6 to 6 on a floor that reaches 15 either way, so there is a way
        // round at both ends; lanes at z = 8 or 10 miss it altogether.
        Box("Wall", {0, 1.5f, 0}, {1, 3, 12}, false);
    }
    NavMeshAgent* Agent(const char* name, Vector3 at) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        o->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
        return o->AddComponent<NavMeshAgent>();
    }
    static bool InWall(Vector3 p) { return std::fabs(p.x) < 0.5f && std::fabs(p.z) < 6.0f; }

    Engine engine;
};

TEST_F(NavAgents, AgentReachesItsDestinationAroundAnObstacle) {
    Level();
    NavMeshAgent* agent = Agent("Soldier", {-6, 0, 0});
    agent->stoppingDistance = 0.5f;
    EXPECT_TRUE(agent->SetDestination({6, 0, 0})) << "waits for the mesh of the first step";
    engine.Step();
    ASSERT_NE(NavSystem::Get().mesh(), nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    engine.Step();
    // Straight through is 12; by the wall's corners at z = 6 it is about 8.1 + 1 + 8.1 = 17.3, so
    // a distance above 13 means a detour.
    EXPECT_GT(agent->remainingDistance(), 13.0f) << "round the wall, not through it";

    bool clear = true;
    // The wall is checked in each of the 1200 frames, because an agent that cut through it would
    // also end in the right place. One flag gathers the result, so a long crossing fails once.
    for (int i = 0; i < 60 * 20; ++i) {
        engine.Step();
        clear = clear && !InWall(agent->transform().position());
    }
    EXPECT_TRUE(clear);
    const Vector3 end = agent->transform().position();
    EXPECT_LT(Vector3::Distance(end, {6, 0, 0}), 0.6f);
    EXPECT_NEAR(end.y, 0.0f, 0.1f);
    EXPECT_LT(agent->remainingDistance(), 0.6f);
    EXPECT_LT(agent->velocity().Magnitude(), 0.01f);
    // It faced where it went: east, more or less, at the end.
    EXPECT_GT(agent->transform().forward().x, 0.5f);
}

// The heading turns at no more than the agent's turning speed, and starts from wherever the
// object faces now: a turn by hand in between is where the next step turns from.
TEST_F(NavAgents, AgentTurnsAtItsSpeedFromWhereverItFaces) {
    Level();
    NavMeshAgent* agent = Agent("Soldier", {-12, 0, 10});
    agent->angularSpeed = 90;
    agent->SetDestination({12, 0, 10});  // east; it starts facing north (+Z)
    // 90 degrees a second is 1.5 a frame; the 0.01 allows for rounding.
    const float step = 90.0f / 60.0f + 0.01f;
    auto turnedSince = [&](Vector3 before) {  // degrees
        const float d = Vector3::Dot(before, agent->transform().forward());
        // Rounding can put the dot product of two unit vectors just past 1, where acos gives NaN,
        // hence the clamp.
        return std::acos(std::clamp(d, -1.0f, 1.0f)) * kRad2Deg;
    };
    for (int i = 0; i < 60 * 2; ++i) {
        const Vector3 before = agent->transform().forward();
        engine.Step();
        ASSERT_LE(turnedSince(before), step) << "frame " << i;
    }
    EXPECT_GT(agent->transform().forward().x, 0.999f) << "facing east after two seconds";
    // Turned by hand to face west: the next step turns from there, by one step at most.
    agent->transform().SetRotation(Quaternion::AngleAxis(-90, Vector3::Up()));
    const Vector3 west = agent->transform().forward();
    ASSERT_LT(west.x, -0.999f);
    engine.Step();
    EXPECT_LE(turnedSince(west), step);
    EXPECT_GT(turnedSince(west), 0.5f) << "it still turns toward where it goes";
}

TEST_F(NavAgents, DisabledAgentStandsStillAndKeepsItsPlace) {
    Level();
    NavMeshAgent* a = Agent("A", {-6, 0, 8});
    NavMeshAgent* b = Agent("B", {-6, 0, -8});
    a->SetDestination({6, 0, 8});
    b->SetDestination({6, 0, -8});
    engine.StepFrames(30);
    a->SetEnabled(false);
    const Vector3 held = a->transform().position();
    const Vector3 bBefore = b->transform().position();
    EXPECT_GT(held.x, -6.0f);
    // A disabled agent refuses a destination, and this one is not kept for later: once switched on
    // again, the agent stays put until it is given a new one.
    EXPECT_FALSE(a->SetDestination({0, 0, 0}));
    engine.StepFrames(120);
    EXPECT_EQ(a->transform().position(), held);
    EXPECT_EQ(a->velocity(), (Vector3{}));
    EXPECT_GT(b->transform().position().x, bBefore.x + 3.0f);

    // Back on: it starts where it stood and has forgotten where it was going.
    a->SetEnabled(true);
    engine.StepFrames(60);
    EXPECT_LT(Vector3::Distance(a->transform().position(), held), 0.05f);
    ASSERT_TRUE(a->SetDestination({6, 0, 8}));
    engine.StepFrames(30);
    EXPECT_GT(a->transform().position().x, held.x + 0.5f);

    // Its object switched off: the same.
    a->gameObject().SetActive(false);
    const Vector3 off = a->transform().position();
    engine.StepFrames(60);
    EXPECT_EQ(a->transform().position(), off);
}

TEST_F(NavAgents, TimeScaleZeroHoldsAgents) {
    Level();
    NavMeshAgent* a = Agent("A", {-6, 0, 8});
    a->SetDestination({6, 0, 8});
    engine.StepFrames(30);
    engine.SetTimeScale(0);
    const Vector3 held = a->transform().position();
    engine.StepFrames(60);
    // Compared exactly: with no scaled time passing, not even a small drift is allowed. The
    // destination survives the pause, as the agent moves on below without being given it again.
    EXPECT_EQ(a->transform().position(), held);
    engine.SetTimeScale(1);
    engine.StepFrames(10);
    EXPECT_GT(a->transform().position().x, held.x);
}

TEST_F(NavAgents, SceneWithoutWalkableGeometryWarnsOnceAndAgentsStandStill) {
    ScopedLogCapture log;
    Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, false);
    NavMeshAgent* a = Agent("A", {-3, 0, 0});
    NavMeshAgent* b = Agent("B", {3, 0, 0});
    a->SetDestination({3, 0, 3});
    engine.StepFrames(60);
    // The whole list is compared, so sixty steps and two agents must yield this single warning and
    // no other.
    EXPECT_EQ(
        log->Messages(LogLevel::Warning),
        (std::vector<std::string>{"The scene has no walkable geometry; nav agents stand still"}));
    EXPECT_EQ(a->transform().position(), (Vector3{-3, 0, 0}));
    EXPECT_EQ(b->transform().position(), (Vector3{3, 0, 0}));
    // Before the first step a destination can be accepted while there is no mesh yet; once the
    // steps have found no ground, it is refused.
    EXPECT_FALSE(b->SetDestination({0, 0, 0}));
    EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavAgents, AgentOffTheMeshIsLoggedOnceAndPlacedWhenMovedOntoIt) {
    ScopedLogCapture log;
    Level();
    // The floor ends at 15, so 100 is too far off for the agent to be put on the mesh, and it must
    // be left exactly where it is.
    NavMeshAgent* a = Agent("Lost", {100, 0, 100});
    engine.StepFrames(30);
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "Lost: NavMeshAgent is not on or near the nav mesh; it stands still"}));
    EXPECT_EQ(a->transform().position(), (Vector3{100, 0, 100}));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({5, 0, 5}));

    a->transform().SetPosition({-5, 0, 5});
    engine.Step();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({-5, 0, -10}));
    engine.StepFrames(60);
    EXPECT_LT(a->transform().position().z, 4.0f);
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "NavMeshAgent"), 1);
}

// Moved by hand, an agent goes on from there; one put on a walkable renderer's plane walks it.
TEST_F(NavAgents, MovedByHandAndWalkableRenderers) {
    GameObject* ground = GameObject::Create("Ground");
    auto* r = ground->AddComponent<MeshRenderer>();
    r->primitive = Primitive::Plane;
    r->size = {10, 0, 10};
    ground->transform().SetLocalScale({2, 1, 2});  // 20 x 20
    ground->AddComponent<NavWalkable>();
    NavMeshAgent* a = Agent("A", {-8, 0, -8});
    a->SetDestination({8, 0, -8});
    engine.StepFrames(30);
    ASSERT_TRUE(a->isOnNavMesh());
    // No new destination is given after the move: the agent must go on from z = 8 and cover about
    // 22.6 to the old goal within eight seconds.
    a->transform().SetPosition({-8, 0, 8});
    engine.Step();
    EXPECT_NEAR(a->transform().position().z, 8.0f, 0.2f) << "taken from where it was put";
    engine.StepFrames(60 * 8);
    EXPECT_LT(Vector3::Distance(a->transform().position(), {8, 0, -8}), 0.3f);
}

// The mesh is built after the start step and again whenever walkable geometry comes or goes, so
// a level switched off at start is not walked on. Moving things never cut holes.
TEST_F(NavAgents, MeshFollowsWhichLevelIsOn) {
    BoxCollider* one = Box("Level1", {-20, -0.5f, 0}, {20, 1, 20}, true);
    BoxCollider* two = Box("Level2", {20, -0.5f, 0}, {20, 1, 20}, true);
    GameObject* crate = GameObject::Create("Crate");  // a body on level 1
    crate->transform().SetPosition({-20, 0.5f, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    // Level1 covers x from -30 to -10 and Level2 from 10 to 30. Level2 goes off before the first
    // step, so the first mesh holds Level1 alone.
    two->gameObject().SetActive(false);
    NavMeshAgent* a = Agent("A", {-25, 0, 0});
    engine.Step();
    EXPECT_FALSE(a->SetDestination({20, 0, 0}));
    EXPECT_TRUE(a->SetDestination({-20, 0, 0})) << "the crate's place is not cut out";

    two->gameObject().SetActive(true);
    one->gameObject().SetActive(false);
    engine.Step();
    EXPECT_FALSE(a->isOnNavMesh()) << "its level is gone";
    a->transform().SetPosition({20, 0, 5});
    engine.Step();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({25, 0, 0}));
}

// Ground that a script marks walkable, or unmarks, or turns into a trigger, is ground (or no
// longer) from the next step on; writing what a field already holds builds nothing.
TEST_F(NavAgents, MeshFollowsTheWalkableAndTriggerFlags) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
    BoxCollider* deck = Box("Deck", {30, -0.5f, 0}, {20, 1, 20}, false);
    NavMeshAgent* a = Agent("A", {-5, 0, 0});
    engine.Step();
    NavSystem& nav = NavSystem::Get();
    const std::uint64_t builds = nav.buildCount();
    EXPECT_FALSE(a->SetDestination({30, 0, 0}));

    deck->walkable = true;
    engine.Step();
    EXPECT_EQ(nav.buildCount(), builds + 1);
    // The floor ends at x = 10 and the deck begins at 20, so true here means that the goal lies on
    // the mesh, not that the agent can walk to it.
    EXPECT_TRUE(a->SetDestination({30, 0, 0}));
    deck->walkable = true;
    deck->isTrigger = false;
    engine.Step();
    EXPECT_EQ(nav.buildCount(), builds + 1) << "nothing changed";

    deck->isTrigger = true;
    engine.Step();
    EXPECT_EQ(nav.buildCount(), builds + 2);
    EXPECT_FALSE(a->SetDestination({30, 0, 0})) << "a trigger is not ground";
    // As a trigger the deck was not ground, and unwalkable it is not ground either. The flags are
    // compared at the step, so the moment between the two writes, when the deck would count, is
    // not seen.
    deck->isTrigger = false;
    deck->walkable = false;
    engine.Step();
    EXPECT_EQ(nav.buildCount(), builds + 2) << "both written between two steps: no change";
}

TEST_F(NavAgents, TheScenesSettingsDecideHowFineTheMeshIs) {
    Level();
    Agent("A", {-6, 0, 0});
    GameObject* settings = GameObject::Create("Nav");
    auto* coarse = settings->AddComponent<NavMeshSettings>();
    coarse->cellSize = 0.5f;
    coarse->tileSize = 32;
    coarse->partition = NavPartition::Monotone;
    engine.Step();
    const NavMesh* mesh = NavSystem::Get().mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->settings().cellSize, 0.5f);
    EXPECT_EQ(mesh->settings().tileSize, 32);
    EXPECT_EQ(mesh->settings().partition, NavPartition::Monotone);
    EXPECT_GT(mesh->tileCount(), 1) << "30 m of floor in tiles of 16 m";
    // Starts as true so that the check below proves FindPath wrote to it.
    bool partial = true;
    const auto path = mesh->FindPath({-6, 0, 0}, {6, 0, 0}, &partial);
    EXPECT_FALSE(partial);
    EXPECT_GT(NavMesh::PathLength(path), 13.0f) << "round the wall, not through it";
    EXPECT_FLOAT_EQ(mesh->settings().agentRadius, NavBuildSettings{}.agentRadius);

    coarse->SetEnabled(false);
    NavSystem::Get().Rebuild();
    // Rebuild takes effect at once, without a step, and the mesh is fetched anew instead of being
    // read through the pointer taken before it.
    ASSERT_NE(NavSystem::Get().mesh(), nullptr);
    EXPECT_FLOAT_EQ(NavSystem::Get().mesh()->settings().cellSize, NavBuildSettings{}.cellSize)
        << "switched off, the system's own settings apply";
}

}  // namespace
}  // namespace engine
