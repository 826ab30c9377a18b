/*
 * Drives a Soldier one frame at a time and checks what it leaves behind: animator flags, the
 * agent's destination, log lines, bullets and health. Most tests build a bare soldier and player
 * by hand through MakeSoldier, then step frames so that the soldier picks a target and sets its
 * flags before anything is asserted. The gun is a separate component, added only where a bullet
 * matters, and its ShootEvent is called directly. The last test instantiates a full template
 * instead, to follow damage from the agent through to the task count and the death trigger.
 */
#include "combat/soldier.h"

#include "combat/enemy_death.h"
#include "combat/health_script.h"
#include "combat/soldier_gun.h"
#include "combat_fixture.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/scene/instantiate.h"

namespace game::test {
namespace {

using game::Soldier;

// Each MakeSoldier call overwrites the four pointers below, so a test that loops over cases always
// reads the soldier built last.
class SoldierTest : public CombatTest {
  protected:
    // Open walkable ground, a player form at `distance` along +X from a soldier at the origin.
    Soldier* MakeSoldier(float distance, float probability, bool moves = false) {
        GameObject* floor = Make("Floor");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the characters
        // are placed. Its 80 width reaches 40 each way, enough for the farthest case at 30.
        floor->transform().SetPosition({0, -0.5f, 0});
        auto* ground = floor->AddComponent<engine::BoxCollider>();
        ground->size = {80, 1, 80};
        ground->walkable = true;
        player_ = Make("Robot");
        player_->SetTag("Player");
        player_->transform().SetPosition({distance, 0, 0});

        soldierObject_ = Make("Soldier");
        nav_ = soldierObject_->AddComponent<engine::NavMeshAgent>();
        // Zero speed pins the soldier at the origin while it still sets destinations, so the
        // tested distance stays the same however many frames run.
        if (!moves) nav_->speed = 0.0f;
        animator_ = soldierObject_->AddComponent<engine::Animator>();
        animator_->states = {{"Run", 1, true, "", {}}};
        auto* soldier = soldierObject_->AddComponent<Soldier>();
        soldier->Player = player_;
        soldier->AttackProbability = probability;
        return soldier;
    }
    bool Shoot() const { return animator_->GetBool("Shoot"); }
    bool RunFlag() const { return animator_->GetBool("Run"); }

    GameObject* player_ = nullptr;
    GameObject* soldierObject_ = nullptr;
    engine::NavMeshAgent* nav_ = nullptr;
    engine::Animator* animator_ = nullptr;
};

TEST_F(SoldierTest, FollowsAndShootsOnlyStrictlyInsideItsDistances) {
    struct Case {
        float distance;
        bool run;
        bool shoot;
        bool headsForPlayer;
    };
    // Attack distance 10, follow distance 20, attack probability 1.
    const Case cases[] = {
        {20.0f, false, false, false},  // exactly at the follow distance: stands
        {19.9f, true, false, true},
        {10.0f, true, false, true},  // exactly at the attack distance: never shoots
        {9.9f, true, true, false},   // halts to shoot
        {30.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Restart();
        MakeSoldier(c.distance, 1.0f);
        Frames(1);
        EXPECT_EQ(RunFlag(), c.run);
        EXPECT_EQ(Shoot(), c.shoot);
        const Vector3 goal = nav_->destination();
        const Vector3 expected = c.headsForPlayer ? Vector3(c.distance, 0, 0) : Vector3(0, 0, 0);
        // Standing and halting cases expect the origin, so 0.3 is tight enough to tell a goal of 0
        // from one of 9.9.
        EXPECT_NEAR(goal.x, expected.x, 0.3f);
        EXPECT_NEAR(goal.z, expected.z, 0.3f);
    }
}

TEST_F(SoldierTest, AttackProbabilityIsDrawnAfreshEveryFrame) {
    struct Case {
        float probability;
        int minShots, maxShots;  // of 600 frames
    };
    // At 0.5 the mean is 300 shots of 600 with a standard deviation near 12, so 240 to 360 leaves
    // almost five deviations each side.
    for (const Case c : {Case{0.0f, 0, 0}, Case{1.0f, 600, 600}, Case{0.5f, 240, 360}}) {
        SCOPED_TRACE(c.probability);
        Restart();
        MakeSoldier(5.0f, c.probability);
        int shots = 0, flips = 0;
        bool last = false;
        for (int frame = 0; frame < 600; ++frame) {
            Frames(1);
            shots += Shoot() ? 1 : 0;
            flips += Shoot() != last ? 1 : 0;
            last = Shoot();
            EXPECT_TRUE(RunFlag());
        }
        EXPECT_GE(shots, c.minShots);
        EXPECT_LE(shots, c.maxShots);
        if (c.probability == 0.5f) {
            // A fresh draw each frame flips about 300 times. A draw held for two frames would
            // average only about 150, though its shot total would look the same.
            EXPECT_GT(flips, 150);
        }
    }
}

TEST_F(SoldierTest, WithoutAPlayerSetItFollowsTheActiveForm) {
    Soldier* soldier = MakeSoldier(8.0f, 0.0f);
    // Probability 0 keeps the soldier from halting to shoot, so its destination shows which form
    // it follows.
    soldier->Player = nullptr;
    GameObject* deer = Make("Deer");
    deer->SetTag("Player");
    deer->transform().SetPosition({0, 0, 15});
    deer->SetActive(false);
    Frames(1);
    EXPECT_EQ(soldier->Target(), player_);
    player_->SetActive(false);  // the form changes
    deer->SetActive(true);
    Frames(1);
    EXPECT_EQ(soldier->Target(), deer);
    EXPECT_NEAR(nav_->destination().z, 15.0f, 0.3f);
}

TEST_F(SoldierTest, ShootEventSoundsLogsAndSendsABullet) {
    Soldier* soldier = MakeSoldier(8.0f, 1.0f);
    auto* gun = soldierObject_->AddComponent<game::SoldierGun>();
    Frames(1);
    soldier->ShootEvent();  // no audio source: silent, still logged
    EXPECT_EQ(logs_->Count(engine::LogLevel::Info, "ShootEventTrigger"), 1);

    auto* audio = soldierObject_->AddComponent<engine::AudioSource>();
    soldier->m_Audio = audio;
    soldier->GunSound = engine::AudioClip::Tone("bang", 0.2f);
    soldier->ShootEvent();
    // The gun's call must not add to the soldier's log count, which stays at 2 below.
    gun->ShootEvent();
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(logs_->Count(engine::LogLevel::Info, "ShootEventTrigger"), 2);

    GameObject* bullet = GameObject::FindWithTag("Bullet");
    ASSERT_NE(bullet, nullptr);
    auto* flight = bullet->GetComponent<engine::EnemyProjectile>();
    ASSERT_NE(flight, nullptr);
    EXPECT_GT(flight->direction.x, 0.9f);  // toward the player along +X
    // The soldier's own two ShootEvent calls fired nothing; only the gun's call counts.
    EXPECT_EQ(gun->shotsFired(), 1);
}

// The shot is an ordinary enemy bullet: it flies to the form and the form's health takes it.
TEST_F(SoldierTest, AShotHurtsTheFormItHits) {
    Soldier* soldier = MakeSoldier(6.0f, 1.0f);
    player_->transform().SetPosition({6, 0, 0});
    auto* body = player_->AddComponent<engine::CapsuleCollider>();
    body->center = {0, 1, 0};
    auto* health = player_->AddComponent<game::HealthScript>();
    auto* gun = soldierObject_->AddComponent<game::SoldierGun>();
    // One frame lets the soldier settle on its target before the gun fires.
    Frames(1);
    ASSERT_EQ(soldier->Target(), player_);
    gun->ShootEvent();
    Run(1.0);
    // One hit costs 5 to 7 inclusive, so a remaining health of 93 to 95 passes.
    EXPECT_GE(100 - health->health, 5);
    EXPECT_LE(100 - health->health, 7);
    EXPECT_EQ(GameObject::FindWithTag("Bullet"), nullptr);  // spent on the hit
}

TEST_F(SoldierTest, DieFollowsTheTimeScaleAndStopsTheFrameStep) {
    Soldier* soldier = MakeSoldier(5.0f, 1.0f);
    auto* audio = soldierObject_->AddComponent<engine::AudioSource>();
    soldier->m_Audio = audio;
    soldier->DeathSound = engine::AudioClip::Tone("cry", 1.0f);
    Frames(1);
    ASSERT_TRUE(Shoot());

    // Set before Die, which gives the audio source its pitch: 0.25 here.
    engine_->SetTimeScale(0.25f);
    soldier->Die();
    EXPECT_FLOAT_EQ(audio->pitch, 0.25f);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FALSE(nav_->enabled());
    EXPECT_TRUE(animator_->IsTriggerSet("Die"));
    EXPECT_FALSE(animator_->GetBool("IsFollow"));
    EXPECT_FALSE(animator_->GetBool("Attack"));

    // Cleared by hand because at distance 5 with probability 1 a running frame step would set it
    // again at once; staying false for ten frames proves the step has stopped.
    animator_->SetBool("Shoot", false);
    Frames(10);
    EXPECT_FALSE(Shoot());  // the frame step no longer runs

    soldier->SetEnabled(false);
    // The first Die left the trigger set, so it is reset to show that Die on a disabled soldier
    // does nothing.
    animator_->ResetTrigger("Die");
    soldier->Die();
    EXPECT_FALSE(animator_->IsTriggerSet("Die"));
}

// The gun's hits land on the soldier's agent; its death counts the task and plays Die.
TEST_F(SoldierTest, AgentDeathCountsTheTaskAndPlaysTheDeath) {
    GameObject* s = engine::Instantiate(engine::Template::Load("Trooper"));
    ASSERT_NE(s, nullptr);
    Frames(1);
    Session().Objectives = 2;
    auto* trooperAgent = s->GetComponent<engine::EnemyAgent>();
    // The first of two equal hits must leave the count at 2; the second kills and takes exactly
    // one task off.
    trooperAgent->Damage(2, std::nullopt, nullptr, 100);
    EXPECT_EQ(Session().Objectives, 2);
    trooperAgent->Damage(2, std::nullopt, nullptr, 100);
    EXPECT_EQ(Session().Objectives, 1);
    EXPECT_FALSE(s->GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_TRUE(s->GetComponent<engine::Animator>()->IsTriggerSet("Die"));
}

}  // namespace
}  // namespace game::test
