// The enemy templates the levels place: each loads without a mistake and has the parts the
// code reaches for (child 2's hit effect, a drone's children 2 and 3, the bar a building fills,
// the marker, the spawner's list).

#include "combat/detector.h"
#include "combat/enemy_building.h"
#include "combat/enemy_death.h"
#include "combat/enemy_spwaner.h"
#include "combat/energy_house.h"
#include "combat/soldier.h"
#include "combat/world_bar.h"
#include "combat_fixture.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "game/game_manager.h"
#include "save/save_data.h"

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace game::test {
namespace {

// Works on the content directory the game ships, not on the small test fixtures, so a failure here
// points at a template's data or at how it loads.
class ContentTemplates : public CombatTest {
  protected:
    // The base SetUp points both paths at the fixture folders, so the content paths have to be set
    // after it; in the other order the base would overwrite them and Copy would read the fixtures.
    void SetUp() override {
        CombatTest::SetUp();
        engine::ContentPaths::SetTemplatesDirectory(TRIFORM_CONTENT_DIR "/templates");
        engine::ContentPaths::SetAssetsDirectory(TRIFORM_CONTENT_DIR "/assets");
    }
    // A failed copy is recorded and null is still returned, because gtest's ASSERT macros only
    // work in functions returning void. A caller that dereferences the result needs its own check.
    GameObject* Copy(const std::string& name) {
        GameObject* o = engine::Instantiate(engine::Template::Load(name), {0, 0, 0},
                                            engine::Quaternion::Identity());
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
};

TEST_F(ContentTemplates, BuildingsHaveTheirBarEffectsMarkerAndCollider) {
    for (const char* name : {"EnemyBuilding", "PowerHouse", "TelePorter", "KillZoneBuilding"}) {
        SCOPED_TRACE(name);
        Restart();
        GameObject* b = Copy(name);
        // An ASSERT inside the loop ends the whole test, not just this pass, so the names after a
        // failing one go unchecked.
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->CompareTag("Building"));
        auto* building = b->GetComponent<game::EnemyBuilding>();
        ASSERT_NE(building, nullptr);
        EXPECT_GT(building->buildigHealth, 0);
        ASSERT_TRUE(building->health);
        // A fill amount of 1 is a full bar; damage lowers it from there, so a template saved with
        // a partly drained bar would show the wrong health before the first hit.
        EXPECT_FLOAT_EQ(building->health->fillAmount(), 1.0f);
        ASSERT_TRUE(building->bombEffect);
        // Destruction switches the explosion on, so it has to be off in the template or it would
        // show from the moment the building is placed.
        EXPECT_FALSE(building->bombEffect->activeSelf());
        EXPECT_NE(b->GetComponent<engine::MinimapMarker>(), nullptr);
        EXPECT_NE(b->GetComponent<engine::Collider>(), nullptr);
        // EnemyBuilding plays this state when the command building enters its trigger, and finds
        // it by this exact name.
        EXPECT_TRUE(b->GetComponent<engine::Animator>()->HasState("EnemyBuilding"));
        const bool teleporter = b->name() == "TelePorter";
        ASSERT_NE(b->transform().GetChild(2), nullptr);
        // Two booleans are compared, so the check works both ways: an ordinary building must have
        // a particle system below child 2, and the teleporter must have none there.
        EXPECT_EQ(
            b->transform().GetChild(2)->gameObject().GetComponentInChildren<engine::ParticleSystem>(
                true) != nullptr,
            !teleporter);
        // The fill image has to sit under a WorldBar, the component that keeps a bar placed over
        // the object it marks.
        EXPECT_NE(building->health->gameObject().GetComponentInParent<game::WorldBar>(), nullptr);
    }
    EXPECT_TRUE(logs_->Messages(engine::LogLevel::Error).empty());
    EXPECT_TRUE(logs_->Messages(engine::LogLevel::Warning).empty());
}

TEST_F(ContentTemplates, SpecialBuildingsCarryTheirParts) {
    GameObject* house = Copy("PowerHouse");
    EXPECT_EQ(house->name(), "PowerHouse");
    ASSERT_NE(house->GetComponent<game::EnergyHouse>(), nullptr);
    EXPECT_TRUE(house->GetComponent<game::EnergyHouse>()->powerHouseMaterial);

    GameObject* teleporter = Copy("TelePorter");
    auto* spawner = teleporter->GetComponent<game::EnemySpwaner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_FALSE(spawner->enabled());  // the detector starts it
    ASSERT_EQ(spawner->enemies.size(), 2u);
    // The right number of entries is not enough: a tick that draws an entry without a template
    // logs a warning and makes no enemy.
    for (const engine::Template& t : spawner->enemies) EXPECT_TRUE(t.valid());
    ASSERT_NE(teleporter->GetComponent<engine::Rigidbody>(), nullptr);
    // The body is kinematic so that the teleporter stands still; destruction clears the flag and
    // lets it fall.
    EXPECT_TRUE(teleporter->GetComponent<engine::Rigidbody>()->isKinematic);
    auto* detector = teleporter->GetComponentInChildren<game::Detector>();
    ASSERT_NE(detector, nullptr);
    // The reference has to lead back to this very copy, since the detector switches the spawner of
    // whatever object telePorter names.
    EXPECT_EQ(detector->telePorter.Get(), teleporter);
    // The detector works through OnTriggerEnter and OnTriggerExit, which a solid collider would
    // not raise.
    EXPECT_TRUE(detector->gameObject().GetComponent<engine::Collider>()->isTrigger);
    EXPECT_TRUE(logs_->Messages(engine::LogLevel::Error).empty());
}

TEST_F(ContentTemplates, EnemiesCountWhenTheyDie) {
    for (const char* name : {"Soldier", "Drone"}) {
        SCOPED_TRACE(name);
        Restart();
        GameObject* e = Copy(name);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->CompareTag("Enemy"));
        EXPECT_NE(e->GetComponent<engine::EnemyAgent>(), nullptr);
        EXPECT_NE(e->GetComponent<game::EnemyDeath>(), nullptr);
        EXPECT_NE(e->GetComponent<engine::MinimapMarker>(), nullptr);
        EXPECT_NE(e->GetComponent<engine::NavMeshAgent>(), nullptr);
        EXPECT_NE(e->GetComponent<engine::Collider>(), nullptr);
        auto* bar = e->GetComponentInChildren<game::WorldBar>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->fill);
    }
    // Finds the copy made by the last pass of the loop. No Restart has run since, so "Drone" has
    // to stay last in the list of names.
    GameObject* drone = engine::Engine::Get().Find("Drone");
    ASSERT_NE(drone, nullptr);
    // Children 2 and 3 are dereferenced below, so at least four children must exist first.
    ASSERT_GE(drone->transform().childCount(), 4);
    auto* wreck = drone->transform().GetChild(2)->gameObject().GetComponent<engine::MeshCollider>();
    ASSERT_NE(wreck, nullptr);
    // The wreck's collider is off while the drone lives; its death turns it on, and child 3 with
    // it.
    EXPECT_FALSE(wreck->enabled());
    EXPECT_FALSE(drone->transform().GetChild(3)->gameObject().activeSelf());
    for (const std::string& m : logs_->Messages(engine::LogLevel::Error)) ADD_FAILURE() << m;

    Restart();
    GameObject* soldier = Copy("Soldier");
    auto* s = soldier->GetComponent<game::Soldier>();
    EXPECT_TRUE(s->m_Audio);
    EXPECT_TRUE(s->GunSound);
    EXPECT_TRUE(s->DeathSound);
    EXPECT_TRUE(soldier->GetComponent<engine::Animator>()->HasState("Shoot"));
}

TEST_F(ContentTemplates, EffectsAndShots) {
    for (const char* name : {"Explosion", "HitEffect", "EnemyBullet", "EnemyHealthBar"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Copy(name), nullptr);
    }
    // All four copies share one scene, as the loop never restarts, so the explosion can still be
    // found by name here.
    EXPECT_TRUE(engine::Engine::Get()
                    .Find("Explosion")
                    ->GetComponent<engine::ParticleSystem>()
                    ->playOnAwake);
    EXPECT_TRUE(logs_->Messages(engine::LogLevel::Error).empty());
}

// The drones placed in the levels are the ones the death steps know by name: each one that is
// shot down turns into its wreck, smoke and all.
TEST(ShippedDrones, EveryPlacedDroneBecomesAWreck) {
    // This is a plain TEST with no fixture behind it, so the types, the paths and the data folder
    // are set up by hand here and put back at the end.
    app::DefaultRunHooks().registerTypes();
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder; the remove_all below clears what an earlier process with the same id may have left.
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("triform-shipped-drones-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    engine::DataFolder::SetOverride(data.string());
    engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
    for (int level : {5, 6}) {
        SCOPED_TRACE(level);
        auto engine = std::make_unique<engine::Engine>();
        // The level has to be chosen before GamePlay loads, because the content looked up below,
        // "Levels/Level 5" or "Levels/Level 6", depends on it.
        game::GameManager::Instance().CurrentLevel = level;
        game::GameManager::Instance().SessionStatus = 1;
        ASSERT_TRUE(engine::SceneManager::LoadScene("GamePlay"));
        engine->StepSeconds(2.5);  // the level's content comes on
        GameObject* content = GameObject::Find("Levels/Level " + std::to_string(level));
        ASSERT_NE(content, nullptr);
        std::vector<GameObject*> drones;
        for (int i = 0; i < content->transform().childCount(); ++i) {
            GameObject& o = content->transform().GetChild(i)->gameObject();
            engine::Transform* wreck = o.transform().GetChild(2);
            // Drones are picked by their build, an agent whose child 2 is called "Wreck", and not
            // by their own name. One placed under another name is therefore still found, and then
            // fails the name check below.
            if (o.GetComponent<engine::EnemyAgent>() && wreck &&
                wreck->gameObject().name() == "Wreck")
                drones.push_back(&o);
        }
        ASSERT_EQ(drones.size(), 2u);
        for (GameObject* d : drones) {
            EXPECT_EQ(d->name(), "Drone");
            d->GetComponent<engine::EnemyAgent>()->Damage(1000);
        }
        // Half a second is well inside the six seconds a wreck keeps its collider, so it must
        // still be enabled when checked.
        engine->StepSeconds(0.5);
        for (GameObject* d : drones) {
            EXPECT_TRUE(d->transform().GetChild(3)->gameObject().activeSelf()) << "no smoke";
            EXPECT_TRUE(d->transform()
                            .GetChild(2)
                            ->gameObject()
                            .GetComponent<engine::MeshCollider>()
                            ->enabled());
        }
        // The pointers in content and drones die with this engine. Dropping the SaveData instance
        // afterwards keeps what level 5 left in it from reaching level 6.
        engine.reset();
        save::SaveData::ResetInstance();
    }
    // These settings belong to the process and not to an engine, so tests that run later would
    // inherit them if they stayed.
    engine::ContentPaths::Reset();
    engine::DataFolder::ClearOverride();
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace game::test
