/*
 * Loads the WalkAround fixture scene into a real engine, steps it for 600 frames and watches from
 * outside whether the nav agent reaches its goal without stepping into a crate. The positions come
 * from the agent's transform, while the gate crossing and the arrival are read from the captured
 * log. The crates and the gate are first reduced to footprints, so the walk is judged by plain
 * geometry and not by the nav mesh that planned it. The scene must have been switched in and
 * started by SetUp before objects can be found by name.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/demo_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

// A box collider's ground plan: the area its object covers seen from above.
struct Footprint {
    std::string name;
    Vector3 center;
    Vector3 half;
    Quaternion rotation;

    // Turning the offset by the inverse rotation puts p in the box's own axes, so a rotated box
    // needs just two range checks. Height is ignored, and a point exactly on an edge counts as
    // outside.
    bool Contains(Vector3 p) const {
        const Vector3 local = rotation.Inverse() * (p - center);
        return std::fabs(local.x) < half.x && std::fabs(local.z) < half.z;
    }
};

// An object without a BoxCollider gets no extents here; the test's check that half.x is above zero
// is what notices this for the crates.
Footprint FootprintOf(GameObject& object) {
    Footprint f;
    f.name = object.name();
    auto* box = object.GetComponent<BoxCollider>();
    if (box != nullptr) box->WorldBox(&f.center, &f.half, &f.rotation);
    return f;
}

class WalkAroundScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        app::RegisterDemoTypes();
    }
    void SetUp() override {
        // The directory has to be set before LoadScene, which is given a bare scene name. TearDown
        // resets the paths so that later tests do not look in this fixture.
        SceneManager::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/nav_walkaround/scenes");
        ASSERT_TRUE(SceneManager::LoadScene("WalkAround"));
        engine.Step();  // the scene switches in
        engine.Step();  // and starts
    }
    void TearDown() override { ContentPaths::Reset(); }

    // Declared before the engine, so it is constructed first and destroyed last. Messages logged
    // while the scene loads are therefore captured too, and the final checks for errors and
    // warnings cover them.
    ScopedLogCapture log;
    Engine engine;
};

TEST_F(WalkAroundScene, AgentWeavesRoundBothCratesThroughTheGateToTheGoal) {
    GameObject* objects[5];
    const char* names[5] = {"Agent", "Goal", "Crate West", "Crate East", "Gate"};
    for (int i = 0; i < 5; ++i) {
        objects[i] = GameObject::Find(names[i]);
        ASSERT_NE(objects[i], nullptr) << names[i];
    }
    GameObject& agentObject = *objects[0];
    const Vector3 goal = objects[1]->transform().position();
    auto* agent = agentObject.GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    const Footprint crates[] = {FootprintOf(*objects[2]), FootprintOf(*objects[3])};
    const Footprint gate = FootprintOf(*objects[4]);

    // The scene only proves something if the straight way is shut by both crates.
    const Vector3 start = agentObject.transform().position();
    // Samples 101 points from start to goal, one per hundredth of the way: on a 20 unit line they
    // lie 0.2 apart. If a crate were off the line, an agent walking straight ahead would pass the
    // test.
    for (const Footprint& crate : crates) {
        ASSERT_GT(crate.half.x, 0.0f) << crate.name << " has no BoxCollider";
        bool blocks = false;
        for (int i = 0; i <= 100; ++i)
            blocks = blocks || crate.Contains(start + (goal - start) * (i / 100.0f));
        EXPECT_TRUE(blocks) << crate.name << " does not stand on the straight line";
    }

    const std::string entered = "Trigger Gate: Agent entered";
    const std::string left = "Trigger Gate: Agent left";
    // -1 means the agent was never inside a crate. Just the first entry is kept, so the failure
    // message names the place where it went wrong.
    int firstInside = -1;
    Vector3 wentIn{};
    bool sawEnter = false;
    Vector3 atEnter{};
    bool leftBeforeEnter = false;
    // The loop does not stop on arrival, so an agent that wanders off again or crosses the gate
    // twice is caught as well.
    for (int frame = 0; frame < 60 * 10; ++frame) {
        engine.Step();
        const Vector3 p = agentObject.transform().position();
        for (const Footprint& crate : crates) {
            if (firstInside < 0 && crate.Contains(p)) {
                firstInside = frame;
                wentIn = p;
            }
        }
        // The log is read after each step, so atEnter is where the agent stood at the end of the
        // step that reported the entry. Because this runs before the check for leaving, both
        // messages in one frame do not count as leaving first.
        if (!sawEnter && log->Has(LogLevel::Info, entered)) {
            sawEnter = true;
            atEnter = p;
        }
        if (!sawEnter && log->Has(LogLevel::Info, left)) leftBeforeEnter = true;
    }

    EXPECT_EQ(firstInside, -1) << "walked into a crate at frame " << firstInside << ", at ("
                               << wentIn.x << ", " << wentIn.z << ")";
    const Vector3 end = agentObject.transform().position();
    EXPECT_LE(Vector3::Distance(end, goal), agent->stoppingDistance + 0.1f)
        << "stopped at (" << end.x << ", " << end.y << ", " << end.z << ")";
    EXPECT_LT(agent->velocity().Magnitude(), 0.05f);

    // The gate saw it come and go once each, and reported it as it crossed, not before.
    EXPECT_EQ(log->Count(LogLevel::Info, entered), 1);
    EXPECT_EQ(log->Count(LogLevel::Info, left), 1);
    EXPECT_FALSE(leftBeforeEnter);
    // With one entry and one exit counted above, a total of two leaves no room for a message about
    // another object.
    EXPECT_EQ(log->CountContaining(LogLevel::Info, "Trigger Gate:"), 2) << "nothing else in it";
    // Stops here if no entry was logged, since atEnter would still be its initial value and the
    // distance below would mean nothing.
    ASSERT_TRUE(sawEnter);
    // The agent's centre may be its own radius outside the gate when they touch, plus 0.2 for the
    // distance walked within a step. With half.x 0.25 and radius 0.5 the limit would be 0.95.
    EXPECT_LT(std::fabs(atEnter.x - gate.center.x), gate.half.x + agent->radius + 0.2f);

    EXPECT_EQ(log->Count(LogLevel::Info, "Agent: walking to Goal"), 1);
    EXPECT_EQ(log->Count(LogLevel::Info, "Agent: reached Goal"), 1);
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace engine
