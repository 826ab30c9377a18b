/*
 * Steps the clock through the teleporter's spawn schedule and checks the number of enemies against
 * the session's open tasks. The schedule begins on the first frame the spawner is enabled, spawns
 * after five seconds and then at every interval; a spawn opens a task and that enemy's death
 * closes it. The detector switches the spawner as the player comes and goes, without starting a
 * second schedule, and destroying the teleporter ends it after at most one more tick. The last
 * test follows a shot drone from wreck to removal.
 */
#include "combat/detector.h"
#include "combat/enemy_building.h"
#include "combat/enemy_death.h"
#include "combat/enemy_spwaner.h"
#include "combat_fixture.h"
#include "engine/scene/instantiate.h"

namespace game::test {
namespace {

using game::Detector;
using game::EnemyBuilding;
using game::EnemySpwaner;

class SpawnTest : public CombatTest {
  protected:
    // The teleporter: its building and its spawner of grunts, at (4, 1, 6).
    EnemySpwaner* MakeTeleporter(bool spawnerOn = true) {
        teleporter_ = Make("TelePorter");
        teleporter_->transform().SetPosition({4, 1, 6});
        teleporter_->SetTag("Building");
        building_ = teleporter_->AddComponent<EnemyBuilding>();
        building_->health = Make("Bar")->AddComponent<engine::Image>();
        auto* spawner = teleporter_->AddComponent<EnemySpwaner>();
        spawner->enemies = {engine::Template::Load("Grunt")};
        // Set before any frame runs: a spawner that is off on its first frame has not started its
        // schedule, which is what the detector test needs.
        spawner->SetEnabled(spawnerOn);
        return spawner;
    }
    // Counts by EnemyDeath, which enemies carry and the teleporter made here does not.
    static int Grunts() {
        return static_cast<int>(engine::Engine::Get().FindObjectsOfType<game::EnemyDeath>().size());
    }

    GameObject* teleporter_ = nullptr;
    EnemyBuilding* building_ = nullptr;
};

TEST_F(SpawnTest, FirstSpawnAfterFiveSecondsThenEveryInterval) {
    for (float interval : {15.0f, 1.0f}) {
        SCOPED_TRACE(interval);
        Restart();
        Session().Objectives = 1;
        EnemySpwaner* spawner = MakeTeleporter();
        // The interval applies only from the second spawn on; the first comes at five seconds
        // whether this is 15 or 1.
        spawner->spwanTime = interval;
        // 4.98 and then 5.03 seconds close in on the five second mark from both sides.
        Run(4.98);
        EXPECT_EQ(Grunts(), 0);
        Run(0.05);
        ASSERT_EQ(Grunts(), 1);
        EXPECT_EQ(Session().Objectives, 2);
        GameObject* first =
            &engine::Engine::Get().FindObjectsOfType<game::EnemyDeath>()[0]->gameObject();
        EXPECT_TRUE(first->activeInHierarchy());
        // The teleporter stands at (4, 1, 6), so an enemy appears 2 units above it.
        EXPECT_EQ(first->transform().position(), Vector3(4, 3, 6));
        EXPECT_EQ(first->transform().rotation(), engine::Quaternion::Identity());

        // Two more ticks fit in: with 15 the clock reaches 35.03, past those at 20 and 35. Three
        // spawns on top of the one open task make 4.
        Run(interval * 2);
        EXPECT_EQ(Grunts(), 3);
        EXPECT_EQ(Session().Objectives, 4);
    }
}

TEST_F(SpawnTest, TickAfterTheTeleporterIsHitStillSpawnsThenTheScheduleEnds) {
    Session().Objectives = 1;
    MakeTeleporter();
    Run(5.1);  // first spawn
    ASSERT_EQ(Grunts(), 1);
    // Sets the latch directly instead of calling Damage, so the building is never removed and only
    // the spawner's own check can end the schedule.
    building_->destroyBool = true;  // destruction began between two ticks, the object stays
    // Reaches 20.1 seconds, just past the second tick, which still spawns.
    Run(15.0);
    EXPECT_EQ(Grunts(), 2);
    // Ticks would have come at 35, 50 and 65 seconds; none may spawn any more.
    Run(45.0);
    EXPECT_EQ(Grunts(), 2);
    EXPECT_EQ(Session().Objectives, 3);
}

TEST_F(SpawnTest, RemovingTheTeleporterEndsTheSchedule) {
    MakeTeleporter();
    const engine::Ref<GameObject> teleporter = teleporter_;  // empties once the object is gone
    Run(5.1);
    // Hit at 5.1 seconds, the teleporter is counted at about 5.6 and gone by about 7.6, long
    // before the tick due at 20.
    building_->Damage(100);
    Run(30.0);  // it fell, was counted and removed before the next tick
    EXPECT_FALSE(teleporter);
    EXPECT_EQ(Grunts(), 1);
}

TEST_F(SpawnTest, DetectorStartsOneScheduleHoweverOftenItSwitches) {
    Session().Objectives = 1;
    EnemySpwaner* spawner = MakeTeleporter(false);
    GameObject* zone = Make("Zone");
    auto* detector = zone->AddComponent<Detector>();
    detector->telePorter = teleporter_;
    GameObject* robot = Make("Robot");
    robot->SetTag("Player");
    auto* robotCollider = robot->AddComponent<engine::CapsuleCollider>();
    GameObject* rock = Make("Rock");
    auto* rockCollider = rock->AddComponent<engine::BoxCollider>();
    Run(20.0);
    EXPECT_EQ(Grunts(), 0);  // never switched on: never started

    detector->OnTriggerEnter(*rockCollider);
    EXPECT_FALSE(spawner->enabled());
    detector->OnTriggerEnter(*robotCollider);
    EXPECT_TRUE(spawner->enabled());
    Frames(1);  // starts: the schedule begins now
    // Five rounds of six frames, each leaving the spawner off for three of them; a schedule
    // restarted by any switch would spawn late or twice.
    for (int i = 0; i < 5; ++i) {
        detector->OnTriggerExit(*robotCollider);
        EXPECT_FALSE(spawner->enabled());
        Frames(3);
        detector->OnTriggerEnter(*robotCollider);
        Frames(3);
    }
    // One frame plus the 5 * 6 in the loop have passed, hence 31/60. The run ends 20.1 seconds
    // after the start, just past the ticks at 5 and 20, which come on time despite the switching.
    Run(5.0 - 31.0 / 60 + 15.0 + 0.1);  // the first spawn and one more
    EXPECT_EQ(Grunts(), 2);
    EXPECT_EQ(Session().Objectives, 3);

    detector->telePorter = nullptr;
    detector->OnTriggerExit(*robotCollider);  // no teleporter: nothing
    EXPECT_TRUE(spawner->enabled());
}

// An enemy that is never made must not open a task nobody could close.
TEST_F(SpawnTest, EmptyListOrMissingTemplateCreatesAndCountsNothing) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty list" : "no template");
        Restart();
        // Clears the log so that the warnings counted below belong to this pass alone.
        logs_->Clear();
        Session().Objectives = 1;
        EnemySpwaner* spawner = MakeTeleporter();
        spawner->enemies = empty ? std::vector<engine::Template>{}
                                 : std::vector<engine::Template>{engine::Template()};
        // Covers the ticks at 5 and 20 seconds, so a missing template warns twice, while an empty
        // list has nothing to warn about.
        Run(25.0);
        EXPECT_EQ(Session().Objectives, 1);
        EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning, "is no template"),
                  empty ? 0 : 2);
    }
}

// One open task and three spawns: four completions are needed, and dead enemies count once.
TEST_F(SpawnTest, EverySpawnedEnemyIsOneMoreTaskItsDeathCloses) {
    Session().Objectives = 1;
    EnemySpwaner* spawner = MakeTeleporter();
    spawner->spwanTime = 1.0f;
    // Takes in the ticks at 5, 6 and 7 seconds: three grunts, and 1 + 3 = 4 open tasks.
    Run(7.1);
    // Collected before the fourth grunt appears, so that one is never hit and its task stays open.
    auto grunts = engine::Engine::Get().FindObjectsOfType<engine::EnemyAgent>(true);
    ASSERT_EQ(grunts.size(), 3u);
    EXPECT_EQ(Session().Objectives, 4);
    building_->Damage(100);
    Run(1.0);  // counted at 7.6 s; the tick at 8 s still spawns and opens a task
    EXPECT_EQ(Grunts(), 4);
    // The teleporter closed one task and the late spawn opened one: 4 - 1 + 1 = 4.
    EXPECT_EQ(Session().Objectives, 4);
    for (engine::EnemyAgent* agent : grunts)
        for (int hit = 0; hit < 5; ++hit) agent->Damage(2);
    // Three deaths take 4 down to 1. The five hits on each grunt go on past its death, so counting
    // hits on the dead would push this lower.
    EXPECT_EQ(Session().Objectives, 1);
    EXPECT_EQ(logs_->Count(engine::LogLevel::Info, "DeadState"), 3);
}

TEST_F(SpawnTest, DroneWreckFallsLiesSixSecondsAndGoesTwoSecondsLater) {
    Session().Objectives = 2;
    GameObject* drone = engine::Instantiate(engine::Template::Load("Drone"));
    ASSERT_NE(drone, nullptr);
    GameObject* grunt = engine::Instantiate(engine::Template::Load("Grunt"));
    Frames(1);
    auto* agent = drone->GetComponent<engine::EnemyAgent>();
    auto* marker = drone->GetComponent<engine::MinimapMarker>();
    auto* wreck = drone->transform().GetChild(2)->gameObject().GetComponent<engine::MeshCollider>();
    GameObject* glow = &drone->transform().GetChild(1)->gameObject();
    GameObject* debris = &drone->transform().GetChild(3)->gameObject();

    bool markerGoneFirst = false;
    // Reads the marker while the death is being announced, which shows that its removal is already
    // under way when this listener is told.
    agent->AddDeathListener([&](engine::EnemyAgent&) { markerGoneFirst = marker->removing(); });
    agent->Damage(4);
    EXPECT_TRUE(agent->isDead());
    EXPECT_TRUE(markerGoneFirst);
    EXPECT_EQ(Session().Objectives, 1);
    EXPECT_TRUE(wreck->enabled());
    EXPECT_TRUE(debris->activeSelf());
    EXPECT_FALSE(drone->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(glow->activeSelf());

    // The plain pointers to the drone's parts go stale once it is removed, so from here on the Ref
    // decides whether it still exists.
    engine::Ref<GameObject> alive(drone);
    // The runs end at 5.9, 6.1, 7.9 and 8.1 seconds after death, one on each side of the six
    // second rest and of the removal two seconds later.
    Run(5.9);
    EXPECT_TRUE(wreck->enabled());
    Run(0.2);
    EXPECT_FALSE(wreck->enabled());
    Run(1.8);
    EXPECT_TRUE(alive);
    Run(0.2);
    EXPECT_FALSE(alive);

    // A "Drone" without the wreck's children still dies and counts.
    GameObject* bare = engine::Instantiate(engine::Template::Load("Grunt"));
    bare->SetName("Drone");
    Session().Objectives = 2;
    bare->GetComponent<engine::EnemyAgent>()->Damage(10);
    EXPECT_EQ(Session().Objectives, 1);

    // Any other agent is counted and loses its marker, and stays where it fell.
    grunt->GetComponent<engine::EnemyAgent>()->Damage(10);
    grunt->GetComponent<engine::EnemyAgent>()->Damage(10);
    EXPECT_EQ(Session().Objectives, 0);
    EXPECT_FALSE(grunt->GetComponent<engine::MinimapMarker>()->visible());
    // Longer than the 8 seconds after which a drone is removed, so a grunt treated like a drone
    // would be gone by now.
    Run(10.0);
    EXPECT_TRUE(engine::Ref<GameObject>(grunt));
}

}  // namespace
}  // namespace game::test
