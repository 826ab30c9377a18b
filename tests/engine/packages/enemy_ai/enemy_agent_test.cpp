/*
 * Checks the enemy agent's behaviour piece by piece in small worlds built in code: choosing a
 * target, chasing, halting, shooting, taking damage and dying. The fixture lays a walkable floor
 * and offers helpers for players and agents; a test places them, sets the few values it depends
 * on, and steps the engine to let states change. Distances and frame counts are chosen together,
 * at 60 frames a second, so moving an object or changing a speed usually means working out the
 * expected numbers again. Shots are found by their "Bullet" tag and held through Ref handles,
 * which turn false once the object is destroyed.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/enemy_ai/enemy_projectile.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Counts the "Bullet" contacts its object gets and what damage they carried, as the game's
// health code would see them.
class BulletProbe : public Component {
  public:
    std::vector<int> damages;
    void OnTriggerEnter(Collider& other) override {
        if (!other.CompareTag("Bullet")) return;
        auto* p = other.GetComponent<EnemyProjectile>();
        // A bullet without an EnemyProjectile is recorded as -1, so it still counts as a contact
        // but cannot pass for one with real damage.
        damages.push_back(p ? p->damage : -1);
    }
};

std::vector<GameObject*> Bullets() {
    return GameObject::FindGameObjectsWithTag("Bullet");
}

// Distance over the ground only. The vectors are taken by value, so zeroing the heights leaves the
// caller's positions alone.
float Flat(Vector3 a, Vector3 b) {
    a.y = b.y = 0;
    return Vector3::Distance(a, b);
}

class EnemyAgentTest : public ::testing::Test {
  protected:
    EnemyAgentTest() {
        GameObject* floor = GameObject::Create("Floor");
        // The box is one unit thick and centred at -0.5, which puts its top at y = 0, the height
        // the tests place objects at. It reaches from -40 to 40 in x and z.
        floor->transform().SetPosition({0, -0.5f, 0});
        auto* box = floor->AddComponent<BoxCollider>();
        box->size = {80, 1, 80};
        box->walkable = true;
    }

    // A player as the forms are: a capsule on a kinematic body, tagged "Player".
    GameObject* Player(Vector3 at, bool solid = true) {
        GameObject* p = GameObject::Create("Robot");
        p->SetTag("Player");
        p->transform().SetPosition(at);
        if (solid) {
            p->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
            auto* rb = p->AddComponent<Rigidbody>();
            // Kinematic and free of gravity, the player stays where a test puts it, so distances
            // to it change only through the agent's movement or an explicit SetPosition.
            rb->isKinematic = true;
            rb->useGravity = false;
        }
        return p;
    }

    EnemyAgent* Agent(Vector3 at, const char* name = "Agent") {
        GameObject* o = GameObject::Create(name);
        o->SetTag("Enemy");
        o->transform().SetPosition(at);
        o->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
        o->AddComponent<NavMeshAgent>()->speed = 4.0f;
        return o->AddComponent<EnemyAgent>();
    }

    Engine engine;
};

TEST_F(EnemyAgentTest, IdlesOutOfRangeThenChasesTheNearestPlayerAndHaltsToAttack) {
    GameObject* far = Player({0, 0, 25});
    // Both start outside the detection radius of 12: this one is about 23.4 from the agent (18
    // across, 15 along), the other 40.
    GameObject* near = Player({-18, 0, 0});
    EnemyAgent* agent = Agent({0, 0, -15});
    agent->attackDistance = 4.0f;
    agent->detectionRadius = 12.0f;

    engine.StepFrames(60);
    EXPECT_EQ(agent->state(), EnemyAgentState::Idle);
    EXPECT_EQ(agent->target(), nullptr);
    EXPECT_LT(Flat(agent->transform().position(), {0, 0, -15}), 0.01f);
    EXPECT_TRUE(Bullets().empty());

    // The near one comes within 12 (still 15 nearer than the other): it is chased, the other never.
    near->transform().SetPosition({-8, 0, -15});
    far->transform().SetPosition({0, 0, -4});  // 11 away: also within reach, but farther
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Chasing);
    EXPECT_EQ(agent->target(), near);
    // Out of reach again, so that from here on losing the near player must end in Idle and not in
    // a switch to this one.
    far->transform().SetPosition({0, 0, 30});

    // The gap has to shrink from 8 to under 4 at speed 4, about a second plus the time to get
    // moving; the limit of 300 steps only keeps a stuck agent from looping forever.
    for (int i = 0; i < 60 * 5 && agent->state() != EnemyAgentState::Attacking; ++i) engine.Step();
    ASSERT_EQ(agent->state(), EnemyAgentState::Attacking);
    EXPECT_LT(Vector3::Distance(agent->transform().position(), near->transform().position()), 4.0f);

    engine.StepFrames(60);  // it brakes
    const Vector3 halted = agent->transform().position();
    // The attack starts just under 4, so up to about 1.5 units of braking distance are allowed.
    EXPECT_GT(Vector3::Distance(halted, near->transform().position()), 2.5f)
        << "it halts once in range, not on top of the player";
    engine.StepFrames(60);
    EXPECT_LT(Flat(agent->transform().position(), halted), 0.05f);
    EXPECT_EQ(agent->state(), EnemyAgentState::Attacking);
    // It faces the player while it shoots.
    const Vector3 to = (near->transform().position() - agent->transform().position()).Normalized();
    // A dot product of 0.95 allows roughly 18 degrees between the facing and the direction to the
    // player.
    EXPECT_GT(Vector3::Dot(agent->transform().forward(), to), 0.95f);
    EXPECT_GT(agent->shotsFired(), 0);

    // The player runs off: the agent follows again, and gives up once it is out of reach.
    near->transform().SetPosition({-8, 0, -5});
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Chasing);
    near->transform().SetPosition({-38, 0, 38});
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Idle);
    const Vector3 stopped = agent->transform().position();
    engine.StepFrames(90);
    EXPECT_LT(Flat(agent->transform().position(), stopped), 1.0f) << "it brakes and stays";
}

TEST_F(EnemyAgentTest, ShotIsABulletThatFliesAtThePlayerAndGoesOnHit) {
    GameObject* player = Player({0, 0, 10});
    auto* probe = player->AddComponent<BulletProbe>();
    EnemyAgent* agent = Agent({0, 0, 0});
    agent->fireInterval = 10.0f;  // one shot in this test
    agent->projectileDamage = 6;
    // The shot starts inside the agent's own capsule: it must not stop there.
    agent->muzzleOffset = {0, 1, 0};

    engine.Step();  // Start
    engine.Step();  // first Update: in range at once, so it fires
    ASSERT_EQ(agent->shotsFired(), 1);
    std::vector<GameObject*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    GameObject* bullet = bullets[0];
    auto* collider = bullet->GetComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isTrigger);
    auto* shot = bullet->GetComponent<EnemyProjectile>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->damage, 6);
    // The raw pointer cannot tell whether the bullet still exists; the handle can, and the checks
    // after the hit depend on that.
    Ref<GameObject> handle = bullet;

    const Vector3 start = bullet->transform().position();
    engine.StepFrames(5);
    ASSERT_TRUE(handle);
    const Vector3 moved = handle->transform().position();
    // Five frames at speed 20 make 20 * 5 / 60, about 1.67 units.
    EXPECT_NEAR(moved.z - start.z, 20.0f * 5 / 60.0f, 0.05f) << "toward the player, at its speed";
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);

    // 45 frames of flight would cover 15 units, so a bullet that missed the player 10 away would
    // still be in the air and fail the next check.
    engine.StepFrames(40);
    EXPECT_FALSE(handle) << "it hit the player and went";
    ASSERT_EQ(probe->damages.size(), 1u) << "the player saw one Bullet contact";
    EXPECT_EQ(probe->damages[0], 6);
}

TEST_F(EnemyAgentTest, MissedShotPassesTriggersAndGoesAfterItsLifetime) {
    Player({0, 0, 10}, /*solid=*/false);  // nothing to hit
    GameObject* zone = GameObject::Create("Zone");
    // With radius 2 the trigger spans z = 3 to 7, right across the line of flight.
    zone->transform().SetPosition({0, 1, 5});
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 2.0f;

    EnemyAgent* agent = Agent({0, 0, 0});
    agent->fireInterval = 10.0f;
    // One second is 60 frames. After 57 the bullet is about 19 units out and must still exist; the
    // 3 frames that follow use up its time.
    agent->projectileLifetime = 1.0f;
    engine.StepFrames(2);
    ASSERT_EQ(Bullets().size(), 1u);
    Ref<GameObject> bullet = Bullets()[0];

    engine.StepFrames(57);  // 57 frames of flight: through the zone, past the player
    ASSERT_TRUE(bullet);
    EXPECT_GT(bullet->transform().position().z, 12.0f);
    engine.StepFrames(3);
    EXPECT_FALSE(bullet);
}

TEST_F(EnemyAgentTest, AttackDistanceIsReadEveryFrame) {
    GameObject* player = Player({0, 0, 6});
    EnemyAgent* agent = Agent({0, 0, 0});
    EnemyAgent* off = Agent({20, 0, 0}, "Off");
    off->gameObject().SetActive(false);
    EnemyAgent* disabled = Agent({-20, 0, 0}, "Disabled");
    disabled->SetEnabled(false);
    agent->fireInterval = 0.1f;

    engine.StepFrames(30);
    EXPECT_EQ(agent->state(), EnemyAgentState::Attacking);
    const int before = agent->shotsFired();
    // Half a second at one shot per 0.1 s, the first without waiting, gives about five; one fewer
    // is tolerated for frame rounding.
    EXPECT_GE(before, 4);

    // As the form changes do it: every switched-on agent, through the scene-wide query.
    const std::vector<EnemyAgent*> all = EnemyAgent::FindAll();
    // The inactive object and the disabled component are both left out, so the loop below cannot
    // change their attack distance.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], agent);
    for (EnemyAgent* a : all) a->attackDistance = 0.0f;
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Chasing);
    engine.StepFrames(120);
    EXPECT_EQ(agent->shotsFired(), before) << "at 0 no attack, even right next to the player";
    EXPECT_LT(Flat(agent->transform().position(), player->transform().position()), 2.0f);

    agent->attackDistance = 20.0f;
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Attacking);
    // Two seconds without firing are worth twenty intervals, yet the wait is not saved up: a
    // single shot comes at once.
    EXPECT_EQ(agent->shotsFired(), before + 1);
    EXPECT_EQ(off->attackDistance, 20.0f) << "a switched-off agent keeps its value";
}

TEST_F(EnemyAgentTest, NoShotsAndNoFlightWhileTheClockStands) {
    Player({0, 0, 8});
    EnemyAgent* agent = Agent({0, 0, 0});
    // 0.2 s is 12 frames, so the 120 paused frames below would allow ten more shots if paused time
    // counted.
    agent->fireInterval = 0.2f;
    engine.StepFrames(2);
    ASSERT_EQ(agent->shotsFired(), 1);
    Ref<GameObject> bullet = Bullets()[0];
    const Vector3 held = bullet->transform().position();

    engine.SetTimeScale(0);
    // One that starts while the game is paused, loaded and in range, waits as well.
    EnemyAgent* fresh = Agent({3, 0, 0}, "Fresh");
    engine.StepFrames(120);
    // Choosing a state does not need the clock: the new agent, about 8.5 from the player, already
    // attacks and only its shot is held back.
    EXPECT_EQ(fresh->state(), EnemyAgentState::Attacking);
    EXPECT_EQ(fresh->shotsFired(), 0);
    EXPECT_EQ(agent->shotsFired(), 1);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->transform().position(), held);
    engine.SetTimeScale(1);
    engine.Step();
    EXPECT_EQ(fresh->shotsFired(), 1);
    // 13 running frames have now passed since the pause, enough for one interval of 12 but not for
    // two.
    engine.StepFrames(12);
    EXPECT_EQ(agent->shotsFired(), 2);
}

TEST_F(EnemyAgentTest, DiesOnceWithTheGameStepsFirst) {
    GameObject* player = Player({0, 0, 40});
    EnemyAgent* agent = Agent({0, 0, 0});
    agent->health = 10.0f;
    auto* body = agent->gameObject().AddComponent<Rigidbody>();
    body->isKinematic = true;
    auto* anim = agent->gameObject().AddComponent<Animator>();
    // Only the names matter here: death has to switch the animator to the state called "Death".
    anim->states.resize(2);
    anim->states[0].name = "Idle";
    anim->states[0].loop = true;
    anim->states[1].name = "Death";

    std::vector<std::string> order;
    agent->AddDeathStep([&] {
        // The text records whether isDead() was already true. The expected "step 1" therefore
        // proves that the steps run before the agent counts as dead, while the listener further
        // down sees it dead.
        order.push_back(agent->isDead() ? "step 1 after" : "step 1");
        agent->Damage(50.0f);  // a hit while the steps run changes nothing
    });
    agent->AddDeathStep([&] {
        order.push_back("step 2");
        // A step added while the steps are running is not called in that run; "late step" must not
        // show up in the expected order.
        agent->AddDeathStep([&] { order.push_back("late step"); });
    });
    {
        GameObject* gone = GameObject::Create("Gone");
        auto* owner = gone->AddComponent<BulletProbe>();
        // Passing an owner ties the callback to that component's life. The owner is destroyed
        // before the agent dies, so neither of the two callbacks may run.
        agent->AddDeathStep([&] { order.push_back("owned step"); }, owner);
        agent->AddDeathListener([&](EnemyAgent&) { order.push_back("owned listener"); }, owner);
        GameObject::Destroy(gone);
    }
    agent->AddDeathListener(
        [&](EnemyAgent& a) { order.push_back(a.isDead() ? "notified dead" : "notified alive"); });
    // Lets the destruction of the owner take effect and the agent start before the first hit.
    engine.StepFrames(3);

    agent->Damage(6.0f, std::nullopt, nullptr, 100.0f);
    EXPECT_FALSE(agent->isDead());
    EXPECT_TRUE(order.empty());
    // Past zero, and past it again.
    agent->Damage(6.0f, std::nullopt, &player->transform(), 100.0f);
    agent->Damage(6.0f, std::nullopt, nullptr, 100.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"step 1", "step 2", "notified dead"}));
    EXPECT_TRUE(agent->isDead());
    EXPECT_EQ(agent->state(), EnemyAgentState::Dead);
    // It stays at -2: neither the 50 dealt from within step 1 nor the third hit of 6 is
    // subtracted.
    EXPECT_FLOAT_EQ(agent->health, -2.0f);
    EXPECT_FALSE(agent->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_EQ(anim->currentState(), "Death");
    // A kinematic body does not respond to forces, so it has to be released before the agent can
    // be thrown.
    EXPECT_FALSE(body->isKinematic);

    // Thrown away from the player that killed it (the player is at +Z), and upward.
    engine.Step();
    EXPECT_LT(body->velocity().z, -1.0f);
    EXPECT_GT(body->velocity().y, 0.0f);

    // Dead agents neither chase nor shoot, even with the player next to them.
    player->transform().SetPosition({0, 0, 3});
    engine.StepFrames(30);
    EXPECT_EQ(agent->shotsFired(), 0);
    EXPECT_EQ(agent->state(), EnemyAgentState::Dead);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(EnemyAgentTest, ChaseGoesOnAfterTheAgentIsSwitchedOffAndOn) {
    Player({0, 0, 20});
    EnemyAgent* agent = Agent({0, 0, 0});
    // Kept small so that the agent, starting 20 away, is still chasing when the test ends and
    // never halts to attack.
    agent->attackDistance = 3.0f;
    engine.StepFrames(30);
    ASSERT_EQ(agent->state(), EnemyAgentState::Chasing);
    agent->gameObject().SetActive(false);
    engine.StepFrames(10);
    agent->gameObject().SetActive(true);
    const Vector3 back = agent->transform().position();
    engine.StepFrames(60);
    // A full second at speed 4 would give up to 4 units; 1.5 leaves room for getting up to speed
    // again.
    EXPECT_GT(agent->transform().position().z, back.z + 1.5f);
}

TEST_F(EnemyAgentTest, DamageThatDoesNotCount) {
    struct Case {
        const char* what;
        float amount;
        std::optional<AttackerKind> kind;
        bool friendlyFire;
        float healthAfter;
    };
    const Case cases[] = {
        {"plain hit", 2.0f, std::nullopt, false, 98.0f},
        {"player hit", 2.0f, AttackerKind::Player, false, 98.0f},
        {"zero", 0.0f, std::nullopt, false, 100.0f},
        {"negative does not heal", -5.0f, std::nullopt, false, 100.0f},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), std::nullopt, false, 100.0f},
        {"fellow enemy", 2.0f, AttackerKind::Enemy, false, 100.0f},
        {"fellow enemy, friendly fire on", 2.0f, AttackerKind::Enemy, true, 98.0f},
    };
    for (const Case& c : cases) {
        // A new agent for each case, so health starts at 100 and no result carries over. The
        // engine is not stepped: Damage() changes health directly.
        EnemyAgent* agent = Agent({0, 0, 0});
        agent->friendlyFire = c.friendlyFire;
        agent->Damage(c.amount, c.kind);
        EXPECT_FLOAT_EQ(agent->health, c.healthAfter) << c.what;
    }
}

TEST_F(EnemyAgentTest, APlayerThatHurtsItFromAfarIsHunted) {
    // Farther than the agent notices by itself, as the Idle state after the rock's hit shows; only
    // the hit can make it a target.
    GameObject* sniper = Player({0, 0, 38});
    GameObject* rock = GameObject::Create("Rock");
    rock->transform().SetPosition({35, 0, 0});
    EnemyAgent* agent = Agent({0, 0, 0});
    engine.StepFrames(3);

    agent->Damage(1.0f, AttackerKind::Environment, &rock->transform());
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Idle) << "only players are hunted";

    agent->Damage(1.0f, AttackerKind::Player, &sniper->transform());
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Chasing);
    EXPECT_EQ(agent->target(), sniper);
    engine.StepFrames(60);
    EXPECT_GT(agent->transform().position().z, 1.0f);

    // Retagged (as a destroyed form is), it is no longer a target.
    sniper->SetTag("Enemy");
    engine.Step();
    EXPECT_EQ(agent->state(), EnemyAgentState::Idle);
    sniper->SetTag("Player");
    engine.Step();
    // Restoring the tag does not bring the target back, because the player is still more than 30
    // away and no new hit has come in.
    EXPECT_EQ(agent->state(), EnemyAgentState::Idle) << "forgotten once lost";
}

TEST_F(EnemyAgentTest, AgentWithoutNavAgentWarnsOnceAndStillShoots) {
    ScopedLogCapture log;
    Player({0, 0, 5});
    // Built by hand because the Agent() helper would add the NavMeshAgent that has to be absent
    // here.
    GameObject* o = GameObject::Create("Turret");
    auto* agent = o->AddComponent<EnemyAgent>();
    engine.StepFrames(10);
    EXPECT_EQ(log->CountContaining(LogLevel::Warning, "no NavMeshAgent"), 1);
    EXPECT_EQ(agent->state(), EnemyAgentState::Attacking);
    EXPECT_EQ(agent->shotsFired(), 1);
    EXPECT_EQ(o->transform().position(), (Vector3{}));
}

}  // namespace
}  // namespace engine
