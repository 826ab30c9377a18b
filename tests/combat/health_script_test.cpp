// The forms' health: hits by bullets, the death that loses the level, regeneration from level 4
// on, and the kill zones.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/car_health.h"
#include "combat/destroy_player.h"
#include "combat/health_script.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"

using namespace game;

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;

namespace {

// The two health components, and the form objects each belongs on.
struct Kind {
    // Used only in the trace text, to tell which component a failing case ran.
    const char* type;
    // Selects what MakeForm builds: CarHealth on a rigid body, or HealthScript with an animator.
    bool car;
    // The object names for which this component restores health; under other names it still takes
    // hits but does not recover.
    std::vector<std::string> names;
};
const Kind kKinds[] = {{"HealthScript", false, {"Robot", "Deer"}}, {"CarHealth", true, {"Car"}}};

// Puts both health components through the same tests. A case calls Fresh, then MakeForm, which
// sets either legs_ or car_; Health, Damage and HealthComponent then pick whichever is there. No
// engine exists before the first Fresh.
class FormHealthTest : public ::testing::Test {
  protected:
    // Has to come before any MakeForm, which loads the Spark template from this directory.
    void SetUp() override {
        engine::ContentPaths::SetTemplatesDirectory(TRIFORM_FIXTURES_DIR "/forms/templates");
    }
    // The engine goes first, and then the content paths, which are static and would otherwise
    // carry over into the next test.
    void TearDown() override {
        engine_.reset();
        engine::ContentPaths::Reset();
    }
    // A new engine for the next case; the components of the last one went with it.
    void Fresh(int level = 1) {
        // Reset on its own first: with the assignment alone, the new engine would be built while
        // the old one still existed.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        GameManager::Instance().CurrentLevel = level;
        // Must be cleared, because Health and its companions test car_ first: a pointer left from
        // a car case would send a robot's case to a component that is gone.
        legs_ = nullptr;
        car_ = nullptr;
    }

    // A form object named `name` with the health component of its kind, a bar, an animator
    // with the hit and death states, and for the car a rigid body that only hits move.
    GameObject* MakeForm(const std::string& name, bool car) {
        // All references are filled in before the step at the end, so the component finds its bar
        // and effect when it starts. The level must be set before this too, which Fresh does.
        GameObject* form = GameObject::Create(name);
        form->SetTag("Player");
        form->transform().SetPosition({4, 0, 6});
        GameObject* bar = GameObject::Create(name + " Bar");
        bar_ = bar->AddComponent<engine::Image>();
        if (car) {
            body_ = form->AddComponent<engine::Rigidbody>();
            body_->mass = 1000.0f;
            // Without gravity, the velocity the tests read comes from hits alone.
            body_->useGravity = false;
            car_ = form->AddComponent<CarHealth>();
            car_->healthBar = bar;
            car_->bombEffect = engine::Template::Load("Spark");
        } else {
            animator_ = form->AddComponent<engine::Animator>();
            for (const char* state : {"Idle", "Hit", "Death"}) {
                animator_->states.push_back({});
                animator_->states.back().name = state;
            }
            legs_ = form->AddComponent<HealthScript>();
            legs_->healthBar = bar;
            legs_->deathEffect = engine::Template::Load("Spark");
        }
        engine_->Step();  // starts
        return form;
    }
    // Returns a reference so that tests can also set the health. Valid only after MakeForm, as
    // both pointers are null before it.
    std::int32_t& Health() { return car_ ? car_->health : legs_->health; }
    // The amount drawn by the latest hit.
    std::int32_t Damage() const { return car_ ? car_->damage : legs_->damage; }
    engine::Component& HealthComponent() {
        // The two types need a common one for the conditional, so one side is cast to the base
        // class.
        return car_ ? static_cast<engine::Component&>(*car_) : *legs_;
    }
    // Calls the handler directly, so one call is one hit, with no overlap or frame needed.
    void Hit(engine::Collider& with) { HealthComponent().OnTriggerEnter(with); }

    engine::Collider* Shot(const char* tag = "Bullet") {
        GameObject* shot = GameObject::Create(tag);
        shot->SetTag(tag);
        // Far from the form at (4, 0, 6), so physics cannot add a hit of its own to those made
        // through Hit.
        shot->transform().SetPosition({100, 100, 100});
        return shot->AddComponent<engine::SphereCollider>();
    }

    // Seeds the run so that the next draw of a hit is `damage`.
    static void NextHitDraws(int damage) {
        // Tries seeds on a separate generator until the first draw from 5 to 7 is the one wanted,
        // then gives the shared generator that seed. Call it right before the hit, since another
        // draw in between would use the value up. A damage outside 5 to 7 would keep it searching
        // forever.
        for (std::uint64_t seed = 1;; ++seed) {
            engine::RandomGenerator probe(seed);
            if (probe.Range(5, 8) == damage) {
                engine::Random::InitState(seed);
                return;
            }
        }
    }

    engine::ScopedLogCapture logs_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Image* bar_ = nullptr;
    engine::Animator* animator_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    HealthScript* legs_ = nullptr;
    CarHealth* car_ = nullptr;
};

}  // namespace

TEST_F(FormHealthTest, BulletsTakeFiveToSevenOffHealthAndBarAndNothingElseHurts) {
    for (const Kind& kind : kKinds)
        for (const std::string& name : kind.names) {
            SCOPED_TRACE(name);
            Fresh();
            const bool car = kind.car;
            GameObject* form = MakeForm(name, car);
            EXPECT_EQ(Health(), 100);

            Hit(*Shot("Untagged"));
            Hit(*Shot("Enemy"));
            EXPECT_EQ(Health(), 100);
            EXPECT_FLOAT_EQ(bar_->fillAmount(), 1.0f);

            engine::Collider* bullet = Shot();
            if (car) {
                // The same world-space knock whatever the shot's direction: 1000 per axis on 1000
                // kg.
                Hit(*bullet);
                engine_->Step();
                const Vector3 v = body_->velocity();
                EXPECT_NEAR(v.x, 1.0f, 1e-3f);
                EXPECT_NEAR(v.y, 1.0f, 1e-3f);
                EXPECT_NEAR(v.z, 1.0f, 1e-3f);
            }

            std::set<int> drawn;
            // Twelve hits, or thirteen for the car, take at most 91 of the 100 points, so health
            // cannot run out and every hit stays an ordinary one.
            for (int i = 0; i < 12; ++i) {
                const int before = Health();
                const float fill = bar_->fillAmount();
                Hit(*bullet);
                const int d = Damage();
                drawn.insert(d);
                ASSERT_GE(d, 5);
                ASSERT_LE(d, 7);
                EXPECT_EQ(Health(), before - d);
                EXPECT_NEAR(bar_->fillAmount(), fill - d / 100.0f, 1e-5f);
            }
            EXPECT_EQ(drawn, (std::set<int>{5, 6, 7}));
            EXPECT_EQ(form->tag(), "Player");

            if (!car) {
                EXPECT_EQ(animator_->currentState(), "Hit");
            }
        }
}

TEST_F(FormHealthTest, TheHitThatSpendsHealthOnlyLowersItAndTheNextOneKills) {
    for (const Kind& kind : kKinds)
        for (const std::string& name : kind.names) {
            SCOPED_TRACE(name);
            // Level 4, so that regeneration is running and its end at death can be seen.
            Fresh(4);
            const bool car = kind.car;
            GameObject* form = MakeForm(name, car);
            // Health and bar are separate values and have to be set together, 3 points and 0.03.
            Health() = 3;
            bar_->SetFillAmount(0.03f);
            engine::Collider* bullet = Shot();

            // 3 minus 7 leaves -4, which health keeps, while the bar stops at 0. Health below zero
            // is not yet death.
            NextHitDraws(7);
            Hit(*bullet);
            EXPECT_EQ(Health(), -4);
            EXPECT_EQ(bar_->fillAmount(), 0.0f);
            EXPECT_EQ(form->tag(), "Player");
            EXPECT_FALSE(GameManager::Instance().IsLost());
            EXPECT_TRUE(HealthComponent().IsInvoking("RegenerateHealth"));

            if (car) {
                // Lets the first knock take effect and then cancels it, so that the speed read
                // below comes from the fatal hit alone.
                engine_->Step();
                body_->SetVelocity({});
            }
            // Finds health already spent, so it subtracts nothing: it sets health to 0, changes
            // the tag, ends regeneration and loses the level.
            Hit(*bullet);
            EXPECT_EQ(Health(), 0);
            EXPECT_EQ(form->tag(), "Enemy");
            EXPECT_TRUE(GameManager::Instance().IsLost());
            EXPECT_FALSE(HealthComponent().IsInvoking("RegenerateHealth"));
            if (car) {
                engine_->Step();
                // Ten times the speed of 1 that an ordinary hit gives.
                EXPECT_NEAR(body_->velocity().x, 10.0f, 1e-3f);
                GameObject* boom = GameObject::Find("Spark");
                ASSERT_NE(boom, nullptr);
                EXPECT_NEAR(
                    (boom->transform().position() - form->transform().position()).Magnitude(), 0.0f,
                    0.5f);
            } else {
                EXPECT_EQ(animator_->currentState(), "Death");
            }

            // The level is lost: a spent form takes no more hits, and is not lost twice.
            Hit(*bullet);
            EXPECT_EQ(Health(), 0);
            EXPECT_EQ(logs_->Count(LogLevel::Warning, "Game loose being called multiple times !"),
                      0);
        }
}

TEST_F(FormHealthTest, FromLevelFourTheBarFillsBackByFiveEveryFiveSeconds) {
    // Health and fill before, and health after the first and the second 5 s.
    struct Step {
        int level;
        int health;
        float fill;
        int afterOne, afterTwo;
    };
    // In the first row 98 becomes 103 while the bar goes from 0.98 to its limit of 1; as the bar
    // is then full, the second 5 s add nothing. In the next row 40 becomes 45 and then 50.
    const Step onItsOwnForm[] = {
        {4, 98, 0.98f, 103, 103},  // a full bar stops it, not health
        {6, 40, 0.4f, 45, 50},    {4, 50, 0.5f, 55, 60},
        {3, 50, 0.5f, 50, 50},  // not up to level 3
        {1, 50, 0.5f, 50, 50},
    };
    struct Case {
        const char* type;
        bool car;
        std::string name;
        Step step;
    };
    // Each component runs all five rows under each of its own names, then one row that would
    // recover at level 4 under the other component's names and a stranger's: 12 cases for
    // HealthScript and 8 for CarHealth.
    std::vector<Case> cases;
    for (const Kind& kind : kKinds) {
        for (const std::string& name : kind.names)
            for (const Step& step : onItsOwnForm)
                cases.push_back({kind.type, kind.car, name, step});
        // Only the forms' own names: neither another form's nor any other object's.
        for (const Kind& other : kKinds)
            for (const std::string& name : other.names)
                if (&other != &kind)
                    cases.push_back({kind.type, kind.car, name, {4, 50, 0.5f, 50, 50}});
        cases.push_back({kind.type, kind.car, "Soldier", {4, 50, 0.5f, 50, 50}});
    }
    for (const Case& c : cases) {
        const Step& k = c.step;
        SCOPED_TRACE(std::string(c.type) + " on " + c.name + " at level " +
                     std::to_string(k.level));
        Fresh(k.level);
        MakeForm(c.name, c.car);
        // Lowered right after the form is made, well before the first 5 s are over, so the first
        // refill already works on these values.
        Health() = k.health;
        bar_->SetFillAmount(k.fill);
        // The checks fall at 4.9, 5.1 and 10.1 s: just before the first refill, just after it, and
        // just after the second.
        engine_->StepSeconds(4.9);
        EXPECT_EQ(Health(), k.health);
        engine_->StepSeconds(0.2);
        EXPECT_EQ(Health(), k.afterOne);
        // The bar is expected to rise only where health does, by 0.05 and no further than 1.
        const float fill = k.afterOne != k.health ? std::min(k.fill + 0.05f, 1.0f) : k.fill;
        EXPECT_NEAR(bar_->fillAmount(), fill, 1e-5f);
        engine_->StepSeconds(5.0);
        EXPECT_EQ(Health(), k.afterTwo);
    }
}

TEST_F(FormHealthTest, AKillZoneOnABuildingDestroysTheFormsByName) {
    struct Case {
        const char* zoneTag;
        const char* formTag;
        const char* formName;
        // The message comes before the name is looked at: the Drone is logged and survives. A
        // wrong tag on the zone or the form stops it before the message.
        bool logged;
        bool killed;
    };
    const Case cases[] = {
        {"Building", "Player", "Robot", true, true},   {"Building", "Player", "Deer", true, true},
        {"Building", "Player", "Car", true, true},     {"Building", "Player", "Drone", true, false},
        {"Untagged", "Player", "Robot", false, false}, {"Building", "Enemy", "Robot", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.zoneTag) + " " + k.formTag + " " + k.formName);
        Fresh();
        logs_->Clear();
        GameObject* form = MakeForm(k.formName, std::string(k.formName) == "Car");
        // Replaces the Player tag from MakeForm, which matters for the row with Enemy.
        form->SetTag(k.formTag);
        auto* mover = form->AddComponent<engine::SphereCollider>();
        GameObject* zone = GameObject::Create("Zone");
        zone->SetTag(k.zoneTag);
        auto* killer = zone->AddComponent<DestroyPlayer>();

        killer->OnTriggerEnter(*mover);
        EXPECT_EQ(logs_->Count(LogLevel::Info, "Here I am in destroyer"), k.logged ? 1 : 0);
        EXPECT_EQ(Health() == 0, k.killed);
        EXPECT_EQ(GameManager::Instance().IsLost(), k.killed);
        // The death shows: an empty bar, and the explosion where the form stood.
        EXPECT_EQ(bar_->fillAmount(), k.killed ? 0.0f : 1.0f);
        GameObject* boom = GameObject::Find("Spark");
        EXPECT_EQ(boom != nullptr, k.killed);
        if (boom) {
            EXPECT_LT((boom->transform().position() - form->transform().position()).Magnitude(),
                      0.5f);
        }
    }

    // It does not ask whether the level is lost already.
    Fresh();
    logs_->Clear();
    GameObject* robot = MakeForm("Robot", false);
    auto* mover = robot->AddComponent<engine::SphereCollider>();
    // Marks the level as lost beforehand. The zone still kills the robot and reports the loss
    // again, hence exactly one warning, whereas a bullet on a spent form causes none.
    GameManager::Instance().GameStatus = "Loose";
    GameObject* zone = GameObject::Create("Zone");
    zone->SetTag("Building");
    zone->AddComponent<DestroyPlayer>()->OnTriggerEnter(*mover);
    EXPECT_EQ(Health(), 0);
    EXPECT_EQ(robot->tag(), "Enemy");
    EXPECT_EQ(animator_->currentState(), "Death");
    EXPECT_EQ(logs_->Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
}

// A hit shows on the form: its models flash red for a moment on copies of their materials (a
// material shared with other objects stays as it is), and the robot and the deer are knocked a
// little away from the bullet. A form switched off mid-flash comes back in its own colours.
TEST_F(FormHealthTest, AHitFlashesTheFormRedAndKnocksTheLeggedFormsAway) {
    for (const Kind& kind : kKinds)
        for (const std::string& name : kind.names) {
            SCOPED_TRACE(name);
            Fresh();
            GameObject* form = MakeForm(name, kind.car);
            // One material shared by the form's part and the crate: if the flash coloured it in
            // place, the crate would turn red as well.
            auto paint = std::make_shared<engine::Material>();
            paint->color = {0.2f, 0.6f, 0.9f, 1.0f};
            GameObject* part = GameObject::Create("Body");
            part->transform().SetParent(&form->transform());
            auto* body = part->AddComponent<engine::MeshRenderer>();
            body->material = paint;
            auto* other = GameObject::Create("Crate")->AddComponent<engine::MeshRenderer>();
            other->material = paint;
            // The legged forms are pushed through this mover; the car already has its rigid body.
            if (!kind.car) form->AddComponent<engine::CharacterMover>();
            engine_->Step();

            engine::Collider* bullet = Shot();
            // 3 to the side along x and 1 up, so the push has to go along positive x with nothing
            // along z.
            bullet->transform().SetPosition(form->transform().position() + Vector3{-3, 1, 0});
            const Vector3 before = form->transform().position();
            Hit(*bullet);
            ASSERT_NE(body->material, paint);
            EXPECT_EQ(body->material->color.r, 1.0f);
            EXPECT_LT(body->material->color.b, 0.5f);
            EXPECT_EQ(other->material, paint);
            EXPECT_EQ(paint->color.r, 0.2f);

            // Five frames are enough for the whole knock distance to be covered, not just the
            // start of it.
            engine_->StepFrames(5);
            if (!kind.car) {
                const Vector3 moved = form->transform().position() - before;
                EXPECT_NEAR(moved.x, HealthScript::kKnockDistance, 0.05f);  // away from the shot
                EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
            }
            engine_->StepSeconds(0.2);
            // Compares pointers: the form gets its original material back, not a copy of the same
            // colour.
            EXPECT_EQ(body->material, paint);

            // Hit again, and switched off before the flash is over (a form change).
            Hit(*bullet);
            EXPECT_NE(body->material, paint);
            // No step follows, so switching the form off must itself restore the material, without
            // waiting for the flash to run out.
            form->SetActive(false);
            EXPECT_EQ(body->material, paint);
        }
}
