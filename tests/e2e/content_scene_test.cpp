// The game's own scenes, loaded in-process with every component type the game registers. The
// gameplay scene is started once for each of its levels, which the executable alone cannot do:
// a run always starts on level 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"
#include "combat/enemy_building.h"
#include "combat/energy_house.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "game/game_controller.h"
#include "game/game_manager.h"
#include "save/save_data.h"
#include "tests/support/test_support.h"

using namespace game;
using namespace save;

using engine::GameObject;
using engine::LogLevel;

namespace {

class ContentScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app::DefaultRunHooks().registerTypes(); }
    void SetUp() override {
        engine::ContentPaths::SetScenesDirectory(TRIFORM_CONTENT_DIR "/scenes");
        SaveData::ResetInstance();
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        SaveData::ResetInstance();
        engine::ContentPaths::Reset();
    }

    // Loads a scene and runs `seconds` of it.
    void Load(const std::string& scene, double seconds) {
        ASSERT_TRUE(engine::SceneManager::LoadScene(scene));
        const int frames = 2 + static_cast<int>(seconds / engine_->fixedStep());
        for (int i = 0; i < frames; ++i) engine_->Step();
    }

    void ExpectCleanLog() {
        for (LogLevel level : {LogLevel::Error, LogLevel::Warning})
            for (const std::string& m : logs_->Messages(level)) ADD_FAILURE() << m;
    }

    engine::ScopedLogCapture logs_;
    engine::test::TempDataFolder data_{"triform-content"};
    std::unique_ptr<engine::Engine> engine_;
};

class GamePlayLevel : public ContentScene, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(GamePlayLevel, StartsCleanlyWithItsFormTasksAndRewards) {
    const int n = GetParam();
    GameManager::Instance().CurrentLevel = n;
    GameManager::Instance().SessionStatus = 1;
    // Past the 2 s after which the level's own content comes on.
    Load("GamePlay", 2.1);
    ExpectCleanLog();

    GameObject* holder = GameObject::FindWithTag("GameController");
    ASSERT_NE(holder, nullptr);
    GameController& c = *holder->GetComponent<GameController>();
    ASSERT_EQ(c.Levels.size(), 9u);
    ASSERT_EQ(c.PlayableLevels, 9);
    const Level_Data& level = c.Levels[static_cast<std::size_t>(n - 1)];

    // Only this level's content is left, and it is on.
    for (std::size_t i = 0; i < c.Levels.size(); ++i) {
        GameObject* content = c.Levels[i].LevelObject.Get();
        if (static_cast<int>(i) == n - 1) {
            ASSERT_NE(content, nullptr);
            EXPECT_TRUE(content->activeInHierarchy());
        } else {
            EXPECT_EQ(content, nullptr) << "level " << i + 1 << " content is still there";
        }
    }

    // The robot starts, at its spawn point, with its own panel and camera.
    ASSERT_EQ(c.Players.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Player_Attributes& form = c.Players[i];
        ASSERT_TRUE(form.PlayerObject && form.PlayerControls && form.playerCamera) << i;
        const bool on = i == 0;
        EXPECT_EQ(form.PlayerObject->activeSelf(), on) << form.PlayerObject->name();
        EXPECT_EQ(form.PlayerControls->activeSelf(), on) << form.PlayerControls->name();
        EXPECT_EQ(form.playerCamera->activeSelf(), on) << form.playerCamera->name();
    }
    const GameObject* spawn = level.PrimaryPlayer.SpawnPoint.Get();
    ASSERT_NE(spawn, nullptr);
    const engine::Vector3 at = c.Players[0].PlayerObject->transform().position();
    const engine::Vector3 want = spawn->transform().position();
    // The robot stands on its own mover by now, which may settle it by a hair; a level off the
    // ground boxes would have it falling.
    EXPECT_NEAR(at.x, want.x, 1e-3f);
    EXPECT_NEAR(at.z, want.z, 1e-3f);
    EXPECT_NEAR(at.y, want.y, 0.5f);

    // Tasks: one per objective, the first one's instruction showing.
    ASSERT_FALSE(level.Objectives.empty());
    EXPECT_EQ(GameManager::Instance().Objectives, static_cast<int>(level.Objectives.size()));
    ASSERT_TRUE(level.Objectives[0].Instruction.has_value());
    EXPECT_FALSE(level.Objectives[0].Instruction->empty());
    EXPECT_EQ(c.Game_Elements.InstructionText->text, *level.Objectives[0].Instruction);
    EXPECT_EQ(c.Game_Elements.Timer->activeSelf(), level.isTimeBased);

    // Rewards: the brackets cover 0 to 100 % without a gap or an overlap, list the same kinds,
    // and the limit they are shares of is not 0 (else no bracket can ever match).
    ASSERT_TRUE(level.GiveReward);
    EXPECT_GT(level.Minutes * 60 + level.Seconds, 0);
    // Level n has at least n brackets: the reward kinds are read from bracket n.
    ASSERT_GE(level.RewardLevels.size(), static_cast<std::size_t>(n));
    int from = 0;
    for (const Reward_Data& bracket : level.RewardLevels) {
        EXPECT_EQ(bracket.MinTime, from);
        EXPECT_GE(bracket.MaxTime, bracket.MinTime);
        from = bracket.MaxTime + 1;
        ASSERT_EQ(bracket.RewardInfo.size(), level.RewardLevels[0].RewardInfo.size());
        for (std::size_t k = 0; k < bracket.RewardInfo.size(); ++k) {
            EXPECT_EQ(bracket.RewardInfo[k].RewardType,
                      level.RewardLevels[0].RewardInfo[k].RewardType);
            EXPECT_GT(bracket.RewardInfo[k].RewardAmount, 0);
        }
    }
    EXPECT_EQ(from, 101);
}

// The lighter build of the fir is only for woods the player sees from afar: every one stands
// 20 m or more beyond the rim the banks close, where the camera cannot come nearer.
TEST_P(GamePlayLevel, FarTreesStandWellBeyondTheRim) {
    const int n = GetParam();
    GameManager::Instance().CurrentLevel = n;
    GameManager::Instance().SessionStatus = 1;
    Load("GamePlay", 2.1);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    int banks = 0;
    for (const engine::BoxCollider* box : engine_->FindObjectsOfType<engine::BoxCollider>()) {
        const engine::Transform& t = box->transform();
        if (!t.gameObject().name().starts_with("Bank ")) continue;
        ++banks;
        const engine::Vector3 at = t.position(), half = t.lossyScale() * 0.5f;
        x0 = std::min(x0, at.x - half.x);
        x1 = std::max(x1, at.x + half.x);
        z0 = std::min(z0, at.z - half.z);
        z1 = std::max(z1, at.z + half.z);
    }
    int far = 0;
    for (const engine::MeshRenderer* r : engine_->FindObjectsOfType<engine::MeshRenderer>()) {
        if (!r->mesh || !r->mesh->path.ends_with("/FarTree.gltf")) continue;
        ++far;
        ASSERT_EQ(banks, 4) << "far trees round a level without its four banks";
        const engine::Vector3 p = r->transform().position();
        const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
        const float dz = std::max({z0 - p.z, 0.0f, p.z - z1});
        EXPECT_GE(std::hypot(dx, dz), 20.0f) << r->gameObject().name();
    }
    // The forest level's woods are mostly far.
    if (n == 5) {
        EXPECT_GT(far, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GamePlayLevel, ::testing::Range(1, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(ContentScene, TheTrainingLevelShowsItsFirstTutorialMessage) {
    Load("GamePlay", 2.1);
    GameObject* message = GameObject::Find("Canvas/Tutorial/Message 1/OK");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Canvas/Tutorial/Message 2/OK"), nullptr);
}

// The shipped buildings as they are destroyed: ordinary ones come down with their ruin shown (a
// scorch mark among it), the teleporter drops out of sight, and the power house's light dies.
TEST_F(ContentScene, DestroyedBuildingsComeDownFallOrDieOut) {
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        engine_ = std::make_unique<engine::Engine>();
        GameManager::Instance().CurrentLevel = n;
        GameManager::Instance().SessionStatus = 1;
        Load("GamePlay", 2.1);
        GameObject* content = GameObject::Find("Levels/Level " + std::to_string(n));
        ASSERT_NE(content, nullptr);
        struct Struck {
            engine::Ref<GameObject> object;
            float height;
            engine::Color light;  // of the power house's material
        };
        std::vector<Struck> struck;
        for (int i = 0; i < content->transform().childCount(); ++i) {
            GameObject& o = content->transform().GetChild(i)->gameObject();
            auto* building = o.GetComponent<EnemyBuilding>();
            if (!building) continue;
            const auto* house = o.GetComponent<EnergyHouse>();
            struck.push_back({&o, o.transform().position().y,
                              house ? house->powerHouseMaterial->color : engine::Color{}});
            building->Damage(100);
        }
        ASSERT_FALSE(struck.empty());
        const int steps = static_cast<int>(1.5 / engine_->fixedStep());
        for (int i = 0; i < steps; ++i) engine_->Step();
        for (const Struck& s : struck) {
            ASSERT_TRUE(s.object);
            GameObject& o = *s.object;
            SCOPED_TRACE(o.name());
            if (o.name() == "TelePorter") {
                EXPECT_LT(o.transform().position().y, s.height - 3.0f);
                continue;
            }
            EXPECT_EQ(o.GetComponent<engine::Animator>()->currentState(), "Collapse");
            ASSERT_TRUE(o.GetComponent<EnemyBuilding>()->health);
            EXPECT_FALSE(o.GetComponent<EnemyBuilding>()->health->gameObject().activeInHierarchy());
            const GameObject* ruin = o.GetComponent<EnemyBuilding>()->bombEffect.Get();
            ASSERT_NE(ruin, nullptr);
            EXPECT_TRUE(ruin->activeInHierarchy());
            const GameObject* scorch = GameObject::Find(engine::ObjectPath(*ruin) + "/Scorch");
            ASSERT_NE(scorch, nullptr);
            EXPECT_NE(scorch->GetComponent<engine::MeshRenderer>(), nullptr);
            if (const auto* house = o.GetComponent<EnergyHouse>()) {
                EXPECT_LT(house->powerHouseMaterial->color.r, 0.5f * s.light.r);
            }
        }
    }
    ExpectCleanLog();
}

// A button whose binding names a missing object, component or method only fails when it is
// pressed; here every button of every scene is checked without pressing it.
class SceneButtons : public ContentScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(SceneButtons, CallMethodsTheirTargetsHave) {
    Load(GetParam(), 0);
    int buttons = 0;
    for (const auto& owned : engine::Engine::Get().AllObjects()) {
        const GameObject* o = owned.get();
        const auto* button = o->GetComponent<engine::Button>();
        if (!button) continue;
        ++buttons;
        const std::string where = engine::ObjectPath(*o);
        EXPECT_FALSE(button->onClick.empty()) << where << " does nothing";
        for (const engine::ButtonBinding& b : button->onClick) {
            const std::string what = where + ": " + b.component + "." + b.method;
            const GameObject* target = b.target.Get();
            ASSERT_NE(target, nullptr) << what;
            if (b.component == "GameObject") {
                EXPECT_EQ(b.method, "SetActive") << what;
                EXPECT_EQ(b.argument.kind, engine::MethodArg::Kind::Bool) << what;
                continue;
            }
            const engine::Component* component = target->GetComponent(b.component);
            ASSERT_NE(component, nullptr) << what << ": " << target->name() << " has none";
            const engine::MethodInfo* method = component->Type().FindMethod(b.method);
            ASSERT_NE(method, nullptr) << what;
            const bool widened = method->arg == engine::MethodArg::Kind::Float &&
                                 b.argument.kind == engine::MethodArg::Kind::Int;
            EXPECT_TRUE(method->arg == b.argument.kind || widened) << what;
        }
    }
    EXPECT_GT(buttons, 0);
}

INSTANTIATE_TEST_SUITE_P(Content, SceneButtons,
                         ::testing::Values("GamePlay", "Vorn_AdsSampleScene"),
                         [](const auto& info) { return std::string(info.param); });
