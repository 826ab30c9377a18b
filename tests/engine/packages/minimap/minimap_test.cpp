/*
 * Checks what the minimap reports through State(): which markers it lists, where they lie relative
 * to the target, and how they leave the list. Each State() call gives the picture at that moment,
 * so the tests change the world or a setting and then ask again. Markers can go at once or after a
 * fade; in both cases it is the marker component that is removed, and the fade runs on scaled game
 * time.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/packages/minimap/minimap.h"

namespace engine {
namespace {

// The result points into the given state, so that state must outlive it. Callers that read the
// blip keep the state in a local; a temporary will do only for a comparison with nullptr.
const MinimapBlip* Find(const MinimapState& s, const std::string& name) {
    for (const MinimapBlip& b : s.markers)
        if (b.name == name) return &b;
    return nullptr;
}

class MinimapTest : public ::testing::Test {
  protected:
    MinimapTest() {
        GameObject* holder = GameObject::Create("MiniMap");
        // Away from the origin, so that a centre taken from the map's own place cannot be confused
        // with a default of zero.
        holder->transform().SetPosition({100, 0, 100});
        map = holder->AddComponent<Minimap>();
        map->range = 50.0f;
    }
    MinimapMarker* Marker(const char* name, Vector3 at, Color color = Color::Red()) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        auto* m = o->AddComponent<MinimapMarker>();
        m->color = color;
        return m;
    }

    Engine engine;
    Minimap* map = nullptr;
};

TEST_F(MinimapTest, FollowsItsTargetAndPlacesMarkersAroundIt) {
    GameObject* robot = GameObject::Create("Robot");
    robot->transform().SetPosition({10, 3, 20});
    robot->transform().SetEulerAngles({0, 90, 0});  // facing +X
    Marker("Decoy", {}, Color::Green())->gameObject().SetActive(false);
    robot->AddComponent<MinimapMarker>()->size = 2.0f;
    Marker("Ahead", {20, 0, 20});  // 10 along +X: straight ahead of the robot
    Marker("Right", {10, 7, 5});   // 15 along -Z: on its right; height does not count
    Marker("Far", {10, 0, 90});    // 70 along +Z: on its left, beyond the rim
    Marker("Hidden", {0, 0, 0})->SetEnabled(false);

    MinimapState none = map->State();
    EXPECT_FALSE(none.hasTarget);
    EXPECT_EQ(none.center, (Vector3{100, 0, 100})) << "without a target it shows its own place";

    map->SetTarget(robot);
    EXPECT_EQ(map->target(), robot);
    const MinimapState s = map->State();
    EXPECT_TRUE(s.hasTarget);
    EXPECT_EQ(s.center, (Vector3{10, 3, 20}));
    EXPECT_NEAR(s.heading, 90.0f, 1e-3f);
    EXPECT_EQ(s.range, 50.0f);
    ASSERT_EQ(s.markers.size(), 4u) << "switched-off and disabled markers are not shown";
    EXPECT_EQ(s.markers[0].name, "Robot");
    EXPECT_TRUE(s.markers[0].isTarget);
    EXPECT_EQ(s.markers[0].size, 2.0f);

    struct Case {
        const char* name;
        bool rotate;
        // Expected place: the offset from the target divided by the range of 50, with y up the
        // map. "Ahead" lies 10 along +X, so it is at y = 0.2 when the map turns with the robot and
        // at x = 0.2 when it does not. "Far" gives 70 / 50 = 1.4, which is past the rim at 1 and
        // is reported without clamping.
        Vector2 map;
        bool inRange;
    };
    const Case cases[] = {
        {"Ahead", true, {0.0f, 0.2f}, true},   {"Right", true, {0.3f, 0.0f}, true},
        {"Far", true, {-1.4f, 0.0f}, false},   {"Ahead", false, {0.2f, 0.0f}, true},
        {"Right", false, {0.0f, -0.3f}, true}, {"Far", false, {0.0f, 1.4f}, false},
    };
    for (const Case& c : cases) {
        map->rotateWithTarget = c.rotate;
        // Asked again after the switch, since a state taken earlier keeps the old orientation.
        const MinimapState state = map->State();
        const MinimapBlip* b = Find(state, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_NEAR(b->map.x, c.map.x, 1e-4f) << c.name << " rotate " << c.rotate;
        EXPECT_NEAR(b->map.y, c.map.y, 1e-4f) << c.name << " rotate " << c.rotate;
        EXPECT_EQ(b->inRange, c.inRange) << c.name;
        EXPECT_FALSE(b->isTarget);
        EXPECT_EQ(b->color, Color::Red());
    }

    // The target goes: the map shows its own place again.
    GameObject::Destroy(robot);
    // Destruction takes effect during a step; only then does the map lose its target.
    engine.Step();
    EXPECT_FALSE(map->State().hasTarget);
    EXPECT_EQ(map->target(), nullptr);
}

TEST_F(MinimapTest, ImmediateRemovalTakesTheMarkerOffAtOnce) {
    MinimapMarker* building = Marker("Building", {5, 0, 5});
    Marker("Other", {6, 0, 6});
    engine.Step();
    Ref<MinimapMarker> handle = building;

    building->DestroyMarker(true);
    const MinimapState s = map->State();
    EXPECT_EQ(Find(s, "Building"), nullptr) << "gone within the same frame";
    EXPECT_NE(Find(s, "Other"), nullptr);
    // The pointer is still valid here because the component lives until the end of the frame;
    // after the next Step() it must not be used.
    building->DestroyMarker(true);  // a second call is harmless
    engine.Step();
    EXPECT_FALSE(handle) << "the component goes at the end of the frame";
    GameObject* object = GameObject::Find("Building");
    ASSERT_NE(object, nullptr) << "the object itself stays";
    EXPECT_EQ(object->GetComponent<MinimapMarker>(), nullptr);
}

TEST_F(MinimapTest, PlainRemovalFadesOutFirst) {
    MinimapMarker* m = Marker("Soldier", {5, 0, 5}, Color{1, 0, 0, 0.8f});
    m->fadeTime = 0.5f;
    engine.Step();
    Ref<MinimapMarker> handle = m;

    m->DestroyMarker();
    engine.StepSeconds(0.25);
    const MinimapState state = map->State();
    const MinimapBlip* b = Find(state, "Soldier");
    ASSERT_NE(b, nullptr);
    // Half of the 0.5 s fade has passed, so alpha is half of 0.8. One frame changes it by about
    // 0.027, which the tolerance covers.
    EXPECT_NEAR(b->color.a, 0.4f, 0.03f);
    m->DestroyMarker(false);  // does not restart the fade
    // 0.55 s since the first call, just past the fade time. Had the second call restarted the
    // fade, the marker would last until 0.75 s.
    engine.StepSeconds(0.3);
    EXPECT_EQ(Find(map->State(), "Soldier"), nullptr);
    EXPECT_FALSE(handle);

    // Paused, a fade holds; removal at once still works.
    MinimapMarker* n = Marker("Tank", {1, 0, 1});
    engine.Step();
    n->DestroyMarker();
    engine.SetTimeScale(0);
    engine.StepFrames(120);
    EXPECT_NE(Find(map->State(), "Tank"), nullptr);
    // Overrides the fade already under way, and needs neither a step nor a running clock.
    n->DestroyMarker(true);
    EXPECT_EQ(Find(map->State(), "Tank"), nullptr);
}

}  // namespace
}  // namespace engine
