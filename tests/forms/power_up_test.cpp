// The power-up pickups: armed until a form touches them, then the scripted sequence of the level.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "forms/last_task_pickup.h"
#include "forms/power_up_catch.h"
#include "tests/forms/forms_fixture.h"

using namespace game;

using engine::GameObject;
using engine::LogLevel;
using engine::test::Make;
using engine::Vector3;

namespace {

class PowerUps : public game::test::FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        engine::ContentPaths::SetTemplatesDirectory(TRIFORM_FIXTURES_DIR "/forms/templates");
    }
    void TearDown() override {
        FormsTest::TearDown();
        engine::ContentPaths::Reset();
    }

    // The scene at `level`, started, with a pickup and a "Player" collider to touch it with.
    void Start(int level) {
        Restart();
        bars_.clear();
        agents_.clear();
        manager().CurrentLevel = level;
        GameController& c = BuildForms();
        // The deer's second child is the glow its sequence switches on.
        Make("Antlers", forms_[1].object);
        glow_ = Make("Glow", forms_[1].object, false);
        GameObject* pickup = Make("PowerUp");
        orb_ = Make("Orb", pickup);
        pickup_ = pickup->AddComponent<PowerUpCatch>();
        pickup_->gc = &c;
        pickup_->parSys = engine::Template::Load("Spark");
        player_ = Make("Toucher")->AddComponent<engine::SphereCollider>();
        player_->gameObject().SetTag("Player");
        stranger_ = Make("Rock")->AddComponent<engine::SphereCollider>();
        engine().Step();
        forms_[0].object->transform().SetPosition({2, 0, 3});
        openTasks_ = manager().Objectives;
    }

    void Touch(engine::Collider& with) {
        touchedAt_ = engine().time();
        pickup_->OnTriggerEnter(with);
    }
    double Since() const { return engine_->time() - touchedAt_; }
    // Steps until `happened` holds (or `limit` seconds since the touch); the time since the touch.
    double When(const std::function<bool()>& happened, double limit = 6.0) {
        while (!happened() && Since() < limit) engine().Step();
        return Since();
    }
    bool TaskDone() { return manager().Objectives < openTasks_; }

    PowerUpCatch* pickup_ = nullptr;
    GameObject* orb_ = nullptr;
    GameObject* glow_ = nullptr;
    engine::Collider* player_ = nullptr;
    engine::Collider* stranger_ = nullptr;
    int openTasks_ = 0;
    double touchedAt_ = 0;
};

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

TEST_F(PowerUps, EachOfTheFirstThreeLevelsRunsItsSequenceAndEndsWithOneTask) {
    struct Case {
        int level;
        int form;         // the form that ends up on
        double changeAt;  // the robot goes off, or -1 when it stays
        double taskAt;
    };
    for (Case k : {Case{1, 1, 0.5, 4.01}, Case{2, 2, 0.5, 4.167}, Case{3, 0, -1, 2.5}}) {
        SCOPED_TRACE(k.level);
        Start(k.level);
        Touch(*player_);
        EXPECT_TRUE(pickup_->isEntered);
        EXPECT_FALSE(orb_->activeSelf());
        EXPECT_TRUE(pickup_->gameObject().activeSelf());

        if (k.changeAt > 0) {
            const double off = When([&] { return !forms_[0].object->activeSelf(); });
            EXPECT_GE(off, k.changeAt - 1e-6);
            EXPECT_LT(off, k.changeAt + kFrame);
        }
        const double task = When([&] { return TaskDone(); });
        EXPECT_GE(task, k.taskAt - 1e-6);
        EXPECT_LT(task, k.taskAt + kFrame);
        EXPECT_EQ(manager().Objectives, openTasks_ - 1);

        // The form the sequence leaves on, with its panel off.
        for (int f = 0; f < 3; ++f) EXPECT_EQ(forms_[f].object->activeSelf(), f == k.form) << f;
        EXPECT_FALSE(forms_[k.form].controls->activeSelf());
        EXPECT_EQ(Health(k.form), 100);
        engine().StepSeconds(2.0);
        EXPECT_FALSE(forms_[k.form].controls->activeSelf()) << "the panel came back";
        EXPECT_EQ(manager().Objectives, openTasks_ - 1);
        for (LogLevel level : {LogLevel::Warning, LogLevel::Error})
            for (const std::string& m : logs_->Messages(level))
                if (m.rfind("EnemyAgent on", 0) != 0) ADD_FAILURE() << m;  // the fixture's own

        GameObject* spark = GameObject::Find("Spark");
        if (k.level == 1) {
            EXPECT_TRUE(glow_->activeSelf());
            EXPECT_EQ(spark, nullptr);
        } else {
            ASSERT_NE(spark, nullptr);
            const Vector3 want =
                k.level == 2 ? forms_[2].object->transform().position() : Vector3{2, 1, 3};
            EXPECT_NEAR((spark->transform().position() - want).Magnitude(), 0.0f, 1e-3f);
        }
    }
}

TEST_F(PowerUps, TheCarSequenceSwitchesThePanelOffInTheFrameOfTheHandOver) {
    // Both 1.667 s waits end in one frame: the change began waiting first, so its hand-over
    // (which switches the car's panel on) runs before the sequence switches it off.
    Start(2);
    Touch(*player_);
    const double on = When([&] { return forms_[2].object->activeSelf(); });
    EXPECT_NEAR(on, 0.5 + 1.667, kFrame);
    EXPECT_FALSE(forms_[2].controls->activeSelf());
    EXPECT_NE(GameObject::Find("Spark"), nullptr) << "made in the same frame";
}

TEST_F(PowerUps, OnlyTheFirstTouchOfAFormCountsAndLaterLevelsOnlyHideThePickup) {
    Start(1);
    Touch(*stranger_);
    EXPECT_FALSE(pickup_->isEntered);
    EXPECT_TRUE(orb_->activeSelf());
    engine().StepSeconds(1.0);
    EXPECT_TRUE(forms_[0].object->activeSelf());

    Touch(*player_);
    engine().StepSeconds(1.0);
    Touch(*player_);  // while the sequence runs
    engine().StepSeconds(5.0);
    Touch(*player_);  // and after it
    engine().StepSeconds(5.0);
    EXPECT_EQ(manager().Objectives, openTasks_ - 1);
    EXPECT_EQ(logs_->CountContaining(LogLevel::Warning, "form change"), 0);

    for (int level : {4, 6}) {
        SCOPED_TRACE(level);
        Start(level);
        Touch(*player_);
        EXPECT_FALSE(orb_->activeSelf());
        engine().StepSeconds(5.0);
        EXPECT_TRUE(forms_[0].object->activeSelf());
        EXPECT_TRUE(forms_[0].controls->activeSelf());
        EXPECT_EQ(manager().Objectives, openTasks_);
    }
}

// The level-3 shield waits, hidden and untouchable, until it is the level's last open task;
// a form standing on it then takes it through the physics world.
TEST_F(PowerUps, AShieldKeptForLastIsOutOfReachWhileOtherTasksAreOpen) {
    Start(3);
    GameObject& pickup = pickup_->gameObject();
    auto* zone = pickup.AddComponent<engine::SphereCollider>();
    zone->isTrigger = true;
    zone->radius = 1.5f;
    auto* keeper = pickup.AddComponent<LastTaskPickup>();
    manager().Objectives = 3;
    player_->gameObject().transform().SetPosition(pickup.transform().position());
    engine().StepSeconds(1.0);
    EXPECT_FALSE(keeper->offered());
    EXPECT_FALSE(zone->enabled());
    EXPECT_FALSE(orb_->activeSelf());
    EXPECT_FALSE(pickup_->isEntered);

    manager().TaskComplete();  // 2 left: still out of reach
    engine().StepSeconds(1.0);
    EXPECT_FALSE(orb_->activeSelf());
    EXPECT_FALSE(pickup_->isEntered);
    EXPECT_TRUE(forms_[0].controls->activeSelf());

    manager().TaskComplete();  // the last one: it shows and the waiting form takes it
    engine().StepSeconds(0.1);
    EXPECT_TRUE(zone->enabled());
    EXPECT_TRUE(pickup_->isEntered);
    EXPECT_FALSE(orb_->activeSelf());
    engine().StepSeconds(3.0);
    EXPECT_EQ(manager().Objectives, 0);

    // Taken, it is the sequence's: nothing shows it again.
    manager().Objectives = 1;
    engine().StepSeconds(0.5);
    EXPECT_FALSE(orb_->activeSelf());
}
