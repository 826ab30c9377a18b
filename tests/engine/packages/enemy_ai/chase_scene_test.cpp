/*
 * Plays one whole encounter from a scene file: an enemy closes in on the robot over the nav mesh,
 * halts and shoots it, and is then damaged to death. The fixture registers the component types,
 * loads the scene and steps twice; the single test then goes through the phases in order, each
 * starting from the world the last one left. Bullet contacts are counted by a component the test
 * adds to the robot, and marker removal is checked from inside a death step.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

class HitCounter : public Component {
  public:
    int hits = 0;
    void OnTriggerEnter(Collider& other) override {
        if (other.CompareTag("Bullet")) ++hits;
    }
};

bool Lists(const MinimapState& s, const std::string& name) {
    for (const MinimapBlip& b : s.markers)
        if (b.name == name) return true;
    return false;
}

class ChaseScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        RegisterEnemyAiTypes();
        RegisterMinimapTypes();
    }
    void SetUp() override {
        SceneManager::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/packages");
        SceneManager::SetTemplatesDirectory(TRIFORM_FIXTURES_DIR "/packages/templates");
        // A failed load ends SetUp here, and GoogleTest then skips the test body, so the lookups
        // there never run on a scene that did not load.
        ASSERT_TRUE(SceneManager::LoadScene("chase"));
        engine.Step();  // the scene switches in
        engine.Step();  // and starts
    }
    void TearDown() override { ContentPaths::Reset(); }

    // Declared before the engine, so it is built first and destroyed last: the capture is already
    // in place when the engine and the scene come up.
    ScopedLogCapture log;
    Engine engine;
};

TEST_F(ChaseScene, AgentChasesShootsAndDiesOnceWhenDamaged) {
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
    GameObject* robot = GameObject::Find("Robot");
    GameObject* agentObject = GameObject::Find("Agent");
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(agentObject, nullptr);
    auto* agent = agentObject->GetComponent<EnemyAgent>();
    ASSERT_NE(agent, nullptr);
    auto* map = GameObject::Find("MiniMap")->GetComponent<Minimap>();
    ASSERT_EQ(map->target(), robot);
    auto* hits = robot->AddComponent<HitCounter>();

    // The game's death steps, as its enemy-death handling registers them.
    int steps = 0;
    bool markerGoneBeforeDead = false;
    // Runs inside Damage() further down and writes to this test's locals by reference. The removal
    // is immediate because a fading marker would still be listed when State() is read in the next
    // statement.
    agent->AddDeathStep([&] {
        ++steps;
        agentObject->GetComponent<MinimapMarker>()->DestroyMarker(true);
        markerGoneBeforeDead = !agent->isDead() && !Lists(map->State(), "Agent");
    });
    EXPECT_TRUE(Lists(map->State(), "Agent"));

    // 24 apart, attack distance 10: it closes in on the nav mesh.
    EXPECT_EQ(agent->state(), EnemyAgentState::Chasing);
    const float startGap =
        Vector3::Distance(agentObject->transform().position(), robot->transform().position());
    engine.StepSeconds(1.0);
    ASSERT_NE(NavSystem::Get().mesh(), nullptr);
    EXPECT_LT(Vector3::Distance(agentObject->transform().position(), robot->transform().position()),
              startGap - 2.0f);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Bullet").empty());

    // In range it halts and shoots copies of its shot template; they reach the robot.
    bool sawBullet = false;
    // At most 480 steps, 8 seconds at 60 steps a second; the second hit ends the loop early. Shots
    // are inspected after each step because they are gone once they hit.
    for (int i = 0; i < 60 * 8 && hits->hits < 2; ++i) {
        engine.Step();
        for (GameObject* b : GameObject::FindGameObjectsWithTag("Bullet")) {
            sawBullet = true;
            EXPECT_EQ(b->name(), "EnemyShot");
            auto* sphere = b->GetComponent<SphereCollider>();
            ASSERT_NE(sphere, nullptr);
            EXPECT_TRUE(sphere->isTrigger) << "made a trigger, whatever the template says";
            EXPECT_FLOAT_EQ(sphere->radius, 0.2f);
            EXPECT_EQ(b->GetComponent<EnemyProjectile>()->damage, 6);
        }
    }
    EXPECT_TRUE(sawBullet);
    EXPECT_EQ(agent->state(), EnemyAgentState::Attacking);
    EXPECT_GE(hits->hits, 2);
    EXPECT_LT(Vector3::Distance(agentObject->transform().position(), robot->transform().position()),
              10.0f);

    // Damage as the gun deals it: 2 points every 0.1 s, going on past death.
    for (int tick = 0; tick < 15; ++tick) {
        // While the agent lives each tick hits, afterwards only the even ones: if it dies on tick
        // 9, it is hit again on 10, 12 and 14. Those late hits are what give the check for a
        // single death step its meaning. The loop can deal 30 points at most, so the agent's
        // health has to fit within that.
        if (!agent->isDead() || tick % 2 == 0) agent->Damage(2.0f, std::nullopt, nullptr, 100.0f);
        engine.StepSeconds(0.1);
    }
    EXPECT_TRUE(agent->isDead());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(markerGoneBeforeDead);
    EXPECT_FALSE(Lists(map->State(), "Agent"));
    EXPECT_TRUE(Lists(map->State(), "Robot"));

    // Dead: no more shots, once those in the air are gone.
    const int shots = agent->shotsFired();
    engine.StepSeconds(4.0);
    EXPECT_EQ(agent->shotsFired(), shots);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Bullet").empty());
    EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace engine
