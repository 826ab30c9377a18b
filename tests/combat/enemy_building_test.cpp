/*
 * Damages buildings made in code and steps the clock to follow their destruction: the bar drains,
 * an empty bar latches destroyBool, one task comes off the session's count after a delay, and the
 * object goes two seconds after that. MakeBuilding supplies the parts and Until measures how long
 * a change takes. Further tests cover the power house's flickering material, the animation set off
 * by the command building, and the bar that follows an agent on screen. Session().Objectives is
 * shared state, so the tests that count tasks set it first.
 */
#include "combat/enemy_building.h"

#include <cmath>
#include <functional>

#include "combat/energy_house.h"
#include "combat/world_bar.h"
#include "combat_fixture.h"
#include "game/object_rotator.h"

namespace game::test {
namespace {

using game::EnemyBuilding;
using game::EnergyHouse;

// Plain pointers into the scene that own nothing. Those to the building and its parts go stale
// when the building is removed, so a test that runs past that point has to ask an engine::Ref
// first.
struct Building {
    GameObject* object = nullptr;
    EnemyBuilding* building = nullptr;
    engine::Image* bar = nullptr;
    GameObject* bomb = nullptr;
    engine::ParticleSystem* sparks = nullptr;
    engine::BoxCollider* collider = nullptr;
    engine::BoxCollider* zone = nullptr;
    engine::MinimapMarker* marker = nullptr;
    engine::Animator* animator = nullptr;
};

class BuildingTest : public CombatTest {
  protected:
    // A building as the templates make it: collider, marker, rotator, animator, the hit effect
    // two levels below child 2, a bar and an explosion kept off.
    Building MakeBuilding(const std::string& name) {
        Building b;
        b.object = Make(name);
        b.object->SetTag("Building");
        b.collider = b.object->AddComponent<engine::BoxCollider>();
        b.zone = b.object->AddComponent<engine::BoxCollider>();  // a kill zone's trigger
        b.zone->isTrigger = true;
        b.marker = b.object->AddComponent<engine::MinimapMarker>();
        b.object->AddComponent<game::ObjectRotator>()->RotarSpeed = 30;
        b.animator = b.object->AddComponent<engine::Animator>();
        // The animator begins in Idle without a call to Play, which the command building test
        // relies on.
        b.animator->states = {{"Idle", 1, true, "", {}},
                              {"EnemyBuilding", 1, false, "", {}},
                              {"Collapse", 3.9f, false, "", {}}};
        // The order of these calls matters: Roof and Door become children 0 and 1, so that Hit is
        // child 2, where the building looks for its effect.
        Make("Roof", b.object);
        Make("Door", b.object);
        GameObject* sparksHolder = Make("Sparks", Make("Chimney", Make("Hit", b.object)));
        b.sparks = sparksHolder->AddComponent<engine::ParticleSystem>();
        b.sparks->loop = true;
        b.bar = Make("Bar")->AddComponent<engine::Image>();
        b.bomb = Make("Explosion", b.object);
        b.bomb->SetActive(false);
        // Only the teleporter gets a body, held still until its destruction lets it drop; the
        // other buildings come down by animation.
        if (name == "TelePorter") b.object->AddComponent<engine::Rigidbody>()->isKinematic = true;
        b.building = b.object->AddComponent<EnemyBuilding>();
        // The bar has to be set before the first frame, since a building that starts without one
        // logs a warning.
        b.building->health = b.bar;
        b.building->bombEffect = b.bomb;
        return b;
    }
    // Steps until `done` holds; the game time it took, or -1 after `limit` seconds.
    double Until(const std::function<bool()>& done, double limit = 10.0) {
        // The condition is tested before each frame, so one that already holds gives 0, and
        // results are exact to one frame. It also runs once a frame, which lets callers do work in
        // it. The -1 of a timeout falls outside the tolerance of the EXPECT_NEAR checks.
        const double from = Now();
        while (!done()) {
            if (Now() - from > limit) return -1;
            Frames(1);
        }
        return Now() - from;
    }
};

TEST_F(BuildingTest, CountsOneTaskAtTheRightTimeHoweverMuchDamageFollows) {
    struct Case {
        const char* name;
        double countAfter;  // bar empty to task counted
    };
    for (const Case c : {Case{"Depot", 2.0}, Case{"PowerHouse", 2.0}, Case{"TelePorter", 0.5}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // Starting from 3 leaves room to see a double count: one task counted gives 2, a second
        // would give 1.
        Session().Objectives = 3;
        Building b = MakeBuilding(c.name);
        Frames(2);

        // A building starts with 100 health, so 60 damage leaves the bar at 1 - 60/100 = 0.4, and
        // the next 40 empty it.
        b.building->Damage(60);
        EXPECT_FLOAT_EQ(b.bar->fillAmount(), 0.4f);
        EXPECT_FALSE(b.building->destroyBool);
        b.building->Damage(40);
        EXPECT_TRUE(b.building->destroyBool);
        EXPECT_TRUE(b.bomb->activeSelf());
        EXPECT_TRUE(b.marker->removing());
        EXPECT_FALSE(b.object->GetComponent<game::ObjectRotator>()->enabled());
        // The empty bar only starts the destruction; the task is counted later, after the delay
        // measured below.
        EXPECT_EQ(Session().Objectives, 3);
        // Ordinary buildings come down; the teleporter falls instead.
        const bool teleporter = std::string(c.name) == "TelePorter";
        EXPECT_EQ(b.animator->currentState() == "Collapse", !teleporter);

        // The gun keeps hitting the empty bar every frame; the latch holds.
        engine::Ref<GameObject> object(b.object);
        // Both hits the building and checks the count. Over the 2 seconds of an ordinary building
        // that is about 120 further hits, none of which may restart the delay or count again.
        std::function<bool()> counted = [&] {
            if (object) b.building->Damage(3);
            return Session().Objectives != 3;
        };
        const double took = Until(counted);
        EXPECT_NEAR(took, c.countAfter, 1.0 / 60 + 1e-6);
        EXPECT_EQ(Session().Objectives, 2);
        EXPECT_FALSE(b.collider->enabled());
        // The trigger must go off along with the solid collider, so a kill zone stops working once
        // its building is counted.
        EXPECT_FALSE(b.zone->enabled());
        const float height = b.object->transform().position().y;
        if (teleporter) {
            EXPECT_FALSE(b.object->GetComponent<engine::Rigidbody>()->isKinematic);
        }

        float lowest = height;
        // The clock starts again at the moment of counting, so removal comes about 4 seconds after
        // the bar empties for an ordinary building and 2.5 for the teleporter. The height is read
        // only while the object still exists.
        EXPECT_NEAR(Until([&] {
                        if (object) lowest = std::min(lowest, object->transform().position().y);
                        return !object;
                    }),
                    2.0, 1.0 / 60 + 1e-6);
        // The teleporter's fall shows: it drops well out of sight before it is removed.
        if (teleporter) {
            EXPECT_LT(lowest, height - 5.0f);
        } else {
            EXPECT_FLOAT_EQ(lowest, height);
        }
        // Runs on past the removal to catch a second count that arrives late.
        Run(3.0);
        EXPECT_EQ(Session().Objectives, 2);
    }
}

TEST_F(BuildingTest, HitEffectPlaysOnOrdinaryBuildingsOnlyAndStopsAtDestruction) {
    Building depot = MakeBuilding("Depot");
    // This teleporter has the same sparks below child 2 as the depot, so its silence comes from
    // the building code and not from a missing effect.
    Building teleporter = MakeBuilding("TelePorter");
    Frames(1);
    depot.building->Damage(2);
    teleporter.building->Damage(2);
    EXPECT_TRUE(depot.sparks->isPlaying());
    EXPECT_FALSE(teleporter.sparks->isPlaying());

    // With the 2 from before this makes exactly 100, so the hit that empties the bar must also
    // leave the effect stopped.
    depot.building->Damage(98);
    EXPECT_FALSE(depot.sparks->isPlaying());
    teleporter.building->Damage(98);
    EXPECT_FALSE(teleporter.sparks->isPlaying());
    // A hit after destruction began replays the effect and does nothing else.
    depot.building->Damage(2);
    EXPECT_TRUE(depot.sparks->isPlaying());
}

TEST_F(BuildingTest, BuildingWithoutBarOrHitEffectStillFalls) {
    Session().Objectives = 1;
    GameObject* shed = Make("Shed");
    auto* building = shed->AddComponent<EnemyBuilding>();
    Frames(1);
    EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning, "has no health bar"), 1);
    building->Damage(50);
    building->Damage(50);
    EXPECT_TRUE(building->destroyBool);
    // Just past the 2 seconds an ordinary building waits before its task is counted.
    Run(2.1);
    EXPECT_EQ(Session().Objectives, 0);
}

TEST_F(BuildingTest, PowerHouseFlickersFromTheStartUntilDestroyed) {
    Building house = MakeBuilding("PowerHouse");
    auto material = std::make_shared<engine::Material>();
    material->color = {1.0f, 0.8f, 0.4f, 1.0f};
    // Copied now, because the house changes the colour of this same material while it dies out.
    const engine::Color lit = material->color;
    auto* energy = house.object->AddComponent<EnergyHouse>();
    energy->powerHouseMaterial = material;
    Frames(1);

    // Stopping short of half a second puts the samples between flickers, so each Run(0.5) below
    // should take in a change of offset and none lands right on one.
    Run(0.45);
    EXPECT_EQ(material->mainTextureOffset, engine::Vector2(0, 0));
    engine::Vector2 last = material->mainTextureOffset;
    for (int flicker = 0; flicker < 4; ++flicker) {
        Run(0.5);
        const engine::Vector2 now = material->mainTextureOffset;
        EXPECT_NE(now, last);
        EXPECT_LE(std::abs(now.x), 100.0f);
        EXPECT_LE(std::abs(now.y), 100.0f);
        last = now;
    }
    house.building->Damage(100);
    EXPECT_FALSE(energy->Dancing());
    EXPECT_TRUE(energy->DyingOut());
    // The fade takes time, so the colour is still the full one right after the hit.
    EXPECT_EQ(material->color, lit);
    Run(2.0);
    EXPECT_EQ(material->mainTextureOffset, last);
    // Its light has died down to a glimmer, and the material, an asset that outlives the
    // scene, gets it back once the house is gone.
    EXPECT_FALSE(energy->DyingOut());
    EXPECT_LT(material->color.r, 0.2f * lit.r);
    EXPECT_FLOAT_EQ(material->color.a, 1.0f);
    // Now 4.5 seconds after the hit, past the removal at about 4, which is when the colour must be
    // restored.
    Run(2.5);
    EXPECT_EQ(GameObject::Find("PowerHouse"), nullptr);
    EXPECT_EQ(material->color, lit);
}

TEST_F(BuildingTest, CommandBuildingPlaysTheStateOnceAndOtherPlayersNever) {
    Building b = MakeBuilding("Depot");
    GameObject* command = Make("CommandBuilding");
    auto* commandCollider = command->AddComponent<engine::BoxCollider>();
    GameObject* robot = Make("Robot");
    robot->SetTag("Player");
    auto* robotCollider = robot->AddComponent<engine::BoxCollider>();
    Frames(1);

    // The handler is called directly, so no physics step is needed and each condition, tag and
    // name, can be tried alone.
    b.building->OnTriggerEnter(*commandCollider);  // untagged: nothing
    b.building->OnTriggerEnter(*robotCollider);    // tagged, wrong name: nothing
    EXPECT_FALSE(b.building->isEntered);
    EXPECT_EQ(b.animator->currentState(), "Idle");

    command->SetTag("Player");
    b.building->OnTriggerEnter(*commandCollider);
    EXPECT_TRUE(b.building->isEntered);
    EXPECT_EQ(b.animator->currentState(), "EnemyBuilding");

    // Back to Idle, so that a replay on the second entry would show as a change of state.
    b.animator->Play("Idle");
    b.building->OnTriggerEnter(*commandCollider);
    EXPECT_EQ(b.animator->currentState(), "Idle");
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(BuildingTest, BarHangsOverWhatItMarksAndFollowsAnAgentsHealth) {
    GameObject* eye = Make("Eye");
    eye->AddComponent<engine::Camera>()->fieldOfView = 60;
    GameObject* soldier = Make("Soldier");
    soldier->transform().SetPosition({0, 0, 10});
    auto* agent = soldier->AddComponent<engine::EnemyAgent>();
    // Switched off so that the agent does not act on its own and leave its place; Damage still
    // works on it.
    agent->SetEnabled(false);
    // Set before the first frame, so the bar takes 40 as full: after 10 damage it shows 30/40 =
    // 0.75.
    agent->health = 40;
    GameObject* canvas = Make("Health Bar", soldier);
    canvas->AddComponent<engine::Canvas>();
    auto* bar = canvas->AddComponent<game::WorldBar>();
    GameObject* frame = Make("Frame", canvas);
    auto* rect = frame->AddComponent<engine::RectTransform>();
    bar->fill = Make("Fill", frame)->AddComponent<engine::Image>();
    Frames(1);
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_NEAR(rect->anchoredPosition.x, 0.0f, 1e-3f);
    // With a 60 degree view, half the canvas height, 360, divided by tan(30°) gives about 623.5
    // canvas units for a height equal to the depth. The bar hangs 3 units up at a depth of 10, a
    // ratio of 0.3, so it belongs about 187 above the centre.
    EXPECT_NEAR(rect->anchoredPosition.y, 0.3f * 360.0f / std::tan(30.0f * engine::kDeg2Rad), 0.1f);

    agent->Damage(10);
    Frames(1);
    EXPECT_FLOAT_EQ(bar->fill->fillAmount(), 0.75f);

    soldier->transform().SetPosition({0, 0, -10});  // behind the camera
    // A point behind the camera would still project to a place on the screen, mirrored, so the
    // frame has to be hidden.
    Frames(1);
    EXPECT_FALSE(frame->activeSelf());
}

}  // namespace
}  // namespace game::test
