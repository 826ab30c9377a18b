/*
 * Runs the gatling gun inside a stepped engine and checks what a fire press sets off: the range
 * sphere grows, a tagged collider is locked, timed hits land, and the target is let go. GunTest
 * builds the gun with its cameras, tests place targets with MakeAgent or MakeBuilding, then Frames
 * and Run move time on. A lock comes about either through physics, once the sphere overlaps a
 * collider, or by calling OnTriggerEnter directly, which settles the target without waiting for a
 * frame. The fixture's pointers belong to the latest MakeGun call, so looping tests call Restart
 * and MakeGun again for each case.
 */
#include "combat/gatling_gun.h"

#include <cmath>
#include <set>

#include "combat/enemy_building.h"
#include "combat_fixture.h"
#include "forms/car_controls.h"
#include "forms/deer_controls.h"
#include "forms/robot_controls.h"

namespace game::test {
namespace {

using game::EnemyBuilding;
using game::GatlingGun;

// One thing to shoot at. Either agent or building is set, depending on the helper that made it,
// and bar goes with building; the others stay null.
struct Target {
    GameObject* object = nullptr;
    engine::Collider* collider = nullptr;
    engine::EnemyAgent* agent = nullptr;
    EnemyBuilding* building = nullptr;
    engine::Image* bar = nullptr;
};

// The pointers are null until MakeGun has run, and a further call overwrites them all.
class GunTest : public CombatTest {
  protected:
    // A form named `form` carrying its gun under a mount, with its own camera and a gun camera.
    GatlingGun* MakeGun(const std::string& form = "Robot") {
        // The name decides how the gun behaves: Robot, Deer and Car differ in camera switching and
        // in what is re-centred.
        formObject_ = Make(form);
        formObject_->SetTag("Player");
        GameObject* mount = Make("Gun Mount", formObject_);
        mount->transform().SetLocalPosition({0, 1.5f, 0});
        gunObject_ = Make("Gatling Gun", mount);
        // The sphere starts as a disabled trigger of radius 0, the same state the gun returns it
        // to when it stops, so nothing can be detected before the first fire press.
        range_ = gunObject_->AddComponent<engine::SphereCollider>();
        range_->isTrigger = true;
        range_->radius = 0;
        range_->SetEnabled(false);
        gunAnimator_ = gunObject_->AddComponent<engine::Animator>();
        // The states of all three forms are registered, so each bring and put-away method finds
        // its own by name whichever form is under test.
        for (const char* s : {"Idle", "BringGun", "TakeBackGun", "DeerGunBring", "DeerGunBack",
                              "BringCarGun", "BackCarGun"})
            gunAnimator_->states.push_back({s, 1, false, "", {}});
        sound_ = gunObject_->AddComponent<engine::AudioSource>();
        sound_->clip = engine::AudioClip::Tone("rattle", 5.0f);
        body_ = Make("Body", gunObject_);
        // The barrel hangs under the body and the flash under the barrel: turning the body to aim
        // carries both along, while the spin stays on the barrel alone.
        barrel_ = Make("Barrel", body_);
        flash_ = Make("Flash", barrel_)->AddComponent<engine::ParticleSystem>();
        flash_->loop = true;

        formCamera_ = Make("Robot Camera");
        formCamera_->AddComponent<engine::ThirdPersonCamera>();
        gunCamera_ = Make("Gun Camera");
        rig_ = gunCamera_->AddComponent<engine::FollowCameraRig>();
        // Off at the start, so that a switch to it on firing can be seen.
        gunCamera_->SetActive(false);

        auto* gun = gunObject_->AddComponent<GatlingGun>();
        gun->asShoot = sound_;
        gun->RoboCamera = formCamera_;
        gun->gunCamera = gunCamera_;
        gun->go_GunBody = body_;
        gun->go_barrel = barrel_;
        gun->muzzelFlash = flash_;
        // The full spin speed; the tests compare currentRotationSpeed with this value and with
        // what is left of it after slowing.
        gun->barrelRotationSpeed = 600;
        return gun;
    }
    // The default of 1000 outlasts these tests: one damage routine takes about 20 a second, so it
    // would need some 50 s to kill.
    Target MakeAgent(const std::string& name, Vector3 at, float health = 1000) {
        Target t;
        t.object = Make(name);
        t.object->SetTag("Enemy");
        t.object->transform().SetPosition(at);
        t.collider = t.object->AddComponent<engine::CapsuleCollider>();
        t.agent = t.object->AddComponent<engine::EnemyAgent>();
        t.agent->SetEnabled(false);  // holds still, keeps its health
        t.agent->health = health;
        return t;
    }
    // The bar sits on an object of its own and is handed to the building as its health image. Its
    // fill is where the tests read damage, 0.01 for a point.
    Target MakeBuilding(const std::string& name, Vector3 at) {
        Target t;
        t.object = Make(name);
        t.object->SetTag("Building");
        t.object->transform().SetPosition(at);
        t.collider = t.object->AddComponent<engine::BoxCollider>();
        t.building = t.object->AddComponent<EnemyBuilding>();
        t.bar = Make(name + " Bar")->AddComponent<engine::Image>();
        t.building->health = t.bar;
        return t;
    }
    // Health lost so far, for agent targets only. `from` must be the health the agent was made
    // with: 980 left of 1000 gives 20.
    float Dealt(const Target& t, float from = 1000) const { return from - t.agent->health; }

    GameObject* formObject_ = nullptr;
    GameObject* gunObject_ = nullptr;
    engine::SphereCollider* range_ = nullptr;
    engine::Animator* gunAnimator_ = nullptr;
    engine::AudioSource* sound_ = nullptr;
    GameObject* body_ = nullptr;
    GameObject* barrel_ = nullptr;
    engine::ParticleSystem* flash_ = nullptr;
    GameObject* formCamera_ = nullptr;
    GameObject* gunCamera_ = nullptr;
    engine::FollowCameraRig* rig_ = nullptr;
};

// Through the physics world: the sphere grows to 50 and the first tagged collider in it is taken.
TEST_F(GunTest, FiresIntoTheAirThenLocksTheFirstThatEntersAndIgnoresTheNext) {
    // The gun fires only while tasks remain; with 0 here the next step would undo the fire press.
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target depot = MakeBuilding("Depot", {0, 0, 30});
    // 70 away, so outside the sphere of 50 that takes in the depot at 30.
    Target far = MakeAgent("Far", {0, 0, 70});
    GameObject* rock = Make("Rock");
    rock->AddComponent<engine::BoxCollider>();
    // About 7 from the gun and the nearest of the three colliders, so a lock on the depot shows
    // that nearness alone does not make a target.
    rock->transform().SetPosition({5, 0, 5});
    Frames(2);
    EXPECT_FALSE(gun->isDetected);  // the sphere is off before the first fire

    gun->OnFire();
    EXPECT_TRUE(gun->canFire);
    EXPECT_TRUE(sound_->isPlaying());
    EXPECT_FALSE(formCamera_->activeSelf());
    EXPECT_TRUE(gunCamera_->activeSelf());
    // The camera follows the body because that is the part that turns towards the target.
    EXPECT_EQ(rig_->Target(), &body_->transform());
    EXPECT_TRUE(range_->enabled());
    EXPECT_FLOAT_EQ(range_->radius, 50.0f);

    Frames(1);  // physics: the depot enters, the rock is untagged
    EXPECT_TRUE(gun->isDetected);
    EXPECT_EQ(gun->go_target.Get(), depot.object);
    EXPECT_TRUE(gun->canBuildingDamage);
    // Full speed is there in the frame of the lock; only the slowing down is gradual.
    EXPECT_FLOAT_EQ(gun->currentRotationSpeed, 600.0f);
    EXPECT_TRUE(flash_->isPlaying());
    EXPECT_FLOAT_EQ(depot.bar->fillAmount(), 1.0f);
    Run(0.1);
    EXPECT_LT(depot.bar->fillAmount(), 1.0f);  // 0.1 s later the first hit

    // The body aims at the target lifted by 2, keeping world up.
    const Vector3 toTarget =
        (depot.object->transform().position() + Vector3(0, 2, 0) - body_->transform().position())
            .Normalized();
    // 0.999 allows about 2.6 degrees. From 1.5 up, the lifted point lies about 1 degree above
    // level and the depot's own position about 3 below it, so aiming without the lift would fail.
    EXPECT_GT(Vector3::Dot(body_->transform().forward(), toTarget), 0.999f);

    // Now nearer than the locked depot at 30: a lock is kept and not traded for a closer target.
    far.object->transform().SetPosition({0, 0, 20});  // walks into range
    Frames(2);
    EXPECT_EQ(gun->go_target.Get(), depot.object);
    EXPECT_FLOAT_EQ(far.agent->health, 1000.0f);
}

TEST_F(GunTest, AnyTaggedColliderLeavingStopsTheGunCompletely) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target depot = MakeBuilding("Depot", {0, 0, 30});
    Target passer = MakeAgent("Passer", {0, 0, 20});
    Frames(1);
    gun->OnFire();
    Frames(1);
    ASSERT_TRUE(gun->isDetected);
    // Both colliders are in range when the sphere opens, so the test accepts either as the target
    // and moves the one that was not chosen.
    engine::GameObject* locked = gun->go_target.Get();
    ASSERT_TRUE(locked == depot.object || locked == passer.object);
    GameObject* other = locked == depot.object ? passer.object : depot.object;

    other->transform().SetPosition({0, 0, 200});  // not the target, and still it stops the gun
    Frames(1);
    EXPECT_FALSE(gun->canFire);
    EXPECT_FALSE(gun->isDetected);
    EXPECT_EQ(gun->go_target.Get(), nullptr);
    // The sphere is back to disabled and 0, so nothing new is detected until the next fire press
    // opens it again.
    EXPECT_FALSE(range_->enabled());
    EXPECT_FLOAT_EQ(range_->radius, 0.0f);
    EXPECT_TRUE(formCamera_->activeSelf());
    EXPECT_FALSE(gunCamera_->activeSelf());
    EXPECT_FALSE(sound_->isPlaying());

    // The same frame's step already slows the spin (rate 10) and puts out the flash.
    EXPECT_NEAR(gun->currentRotationSpeed, 600.0f * (1 - 10.0f / 60), 0.01f);
    EXPECT_FALSE(flash_->isPlaying());
    // The first step leaves 5/6 of the speed, 600 to 500. At that rate it takes about 36 steps to
    // fall below 1, well within the 120 steps of 2 s.
    Run(2.0);
    EXPECT_LT(gun->currentRotationSpeed, 1.0f);
}

// A further press does not replace the running damage routine but adds one beside it, so damage
// per second grows with the number of presses: about 20, 40 and 60.
TEST_F(GunTest, EachFirePressOnALiveTargetAddsADamageRoutine) {
    for (int presses : {1, 2, 3}) {
        SCOPED_TRACE(presses);
        Restart();
        Session().Objectives = 3;
        GatlingGun* gun = MakeGun();
        Target soldier = MakeAgent("Soldier", {0, 0, 10});
        Frames(1);
        gun->OnFire();
        // Called by hand because the lock has to exist before the further presses, with no frame
        // in between.
        gun->OnTriggerEnter(*soldier.collider);  // locks; the first press started the routine
        for (int p = 1; p < presses; ++p) gun->OnFire();
        Run(1.0);
        // A routine deals 2 points every 0.1 s. The tolerance is one such tick per routine, as the
        // second may end just before or just after one.
        EXPECT_NEAR(Dealt(soldier), 20.0f * static_cast<float>(presses), 2.0f * presses);
    }
}

TEST_F(GunTest, UndamageableTargetIsReleasedAndTheGunRecentres) {
    struct Case {
        const char* form;
        // True where letting go leaves the gun's own offset alone. The rotations of gun and body
        // are reset for every form.
        bool keepsPosition;
    };
    for (const Case c : {Case{"Robot", false}, Case{"Deer", false}, Case{"Car", true}}) {
        SCOPED_TRACE(c.form);
        Restart();
        Session().Objectives = 3;
        GatlingGun* gun = MakeGun(c.form);
        Target dead = MakeAgent("Dead", {0, 0, 10}, 2);
        Target ruin = MakeBuilding("Ruin", {0, 0, 12});
        // Set directly and not through Damage, so the bar stays full and any hit on the ruin would
        // show on it.
        ruin.building->buildigHealth = 0;
        Frames(1);
        dead.agent->Damage(5);
        ASSERT_TRUE(dead.agent->isDead());

        for (Target* t : {&dead, &ruin}) {
            // The pose is disturbed anew for each target; otherwise the second would find the gun
            // already centred by the first and prove nothing.
            gunObject_->transform().SetLocalPosition({0.4f, 0.2f, 0.1f});
            gunObject_->transform().SetLocalEulerAngles({0, 40, 0});
            body_->transform().SetLocalEulerAngles({10, 30, 0});
            gun->OnFire();
            gun->OnTriggerEnter(*t->collider);
            EXPECT_FALSE(gun->isDetected);
            EXPECT_EQ(gun->go_target.Get(), nullptr);
            EXPECT_FALSE(gun->canDamage);
            EXPECT_FALSE(gun->canBuildingDamage);
            EXPECT_TRUE(gun->canFire);  // it goes on firing into the air
            const Vector3 pos = gunObject_->transform().localPosition();
            // These two checks exclude each other: the car keeps the offset (0.4, 0.2, 0.1), the
            // robot and the deer end at zero.
            EXPECT_EQ(pos == Vector3(0.4f, 0.2f, 0.1f), c.keepsPosition);
            EXPECT_EQ(pos == Vector3::Zero(), !c.keepsPosition);
            EXPECT_EQ(gunObject_->transform().localRotation(), engine::Quaternion::Identity());
            EXPECT_EQ(body_->transform().localRotation(), engine::Quaternion::Identity());
        }
        // Time for about ten damage ticks, none of which may reach the ruin.
        Run(1.0);
        EXPECT_FLOAT_EQ(ruin.bar->fillAmount(), 1.0f);
    }
}

TEST_F(GunTest, DeerNeverSwitchesCamerasButStoppingStillShowsTheFormCamera) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun("Deer");
    Frames(1);
    gun->OnFire();
    EXPECT_TRUE(formCamera_->activeSelf());
    EXPECT_FALSE(gunCamera_->activeSelf());
    // The gun camera is not even given a target, unlike with the robot, where it is hooked to the
    // body.
    EXPECT_EQ(rig_->Target(), nullptr);

    // Firing left the cameras alone, so the switched state is set up by hand to show that
    // StopFiring restores the form camera without regard to the form.
    formCamera_->SetActive(false);
    gunCamera_->SetActive(true);
    gun->StopFiring();
    EXPECT_TRUE(formCamera_->activeSelf());
    EXPECT_FALSE(gunCamera_->activeSelf());
}

// Tasks reaching 0 stop the gun but keep its target: each routine lands one last hit.
TEST_F(GunTest, LastTaskDoneStopsTheGunAfterOneLastTickPerRoutine) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target soldier = MakeAgent("Soldier", {0, 0, 10});
    Frames(1);
    gun->OnFire();
    gun->OnTriggerEnter(*soldier.collider);
    gun->OnFire();  // two routines
    // Ends midway between the ticks at 0.5 and 0.6 s, so no hit falls between reading the damage
    // and the step that notices the missing tasks.
    Run(0.55);
    const float before = Dealt(soldier);
    const engine::Quaternion barrelTurn = barrel_->transform().localRotation();

    Session().Objectives = 0;
    Frames(1);
    EXPECT_FALSE(gun->canFire);
    // Unlike a stop caused by a collider leaving, which clears the target, this one keeps it, and
    // that is why the waiting routines still have something to hit.
    EXPECT_EQ(gun->go_target.Get(), soldier.object);
    Run(1.0);
    // Two routines with one hit of 2 points each. Had they gone on, the second would have cost
    // about 40.
    EXPECT_FLOAT_EQ(Dealt(soldier), before + 4.0f);
    EXPECT_TRUE(flash_->isPlaying());  // only the firing step puts it out
    EXPECT_EQ(barrel_->transform().localRotation(), barrelTurn);  // no longer turns

    gun->OnFire();  // pressed while nothing is left to do: undone at the next step
    Frames(1);
    EXPECT_FALSE(gun->canFire);
    EXPECT_TRUE(formCamera_->activeSelf());
    Run(0.5);
    EXPECT_EQ(barrel_->transform().localRotation(), barrelTurn);
}

// A target that is gone, whichever way it went, is let go; the gun re-centres and, still
// firing, takes the next live one that was already in range.
TEST_F(GunTest, ATargetThatIsGoneIsLetGoAndTheNextInRangeIsTaken) {
    struct Case {
        const char* what;
        bool building;
        // Makes the target go in the way `what` names. A plain function pointer is enough because
        // the lambdas capture nothing.
        void (*end)(Target&);
    };
    const Case cases[] = {
        {"agent killed", false, [](Target& t) { t.agent->Damage(5000); }},
        {"agent removed", false, [](Target& t) { GameObject::Destroy(t.object); }},
        {"agent switched off", false, [](Target& t) { t.object->SetActive(false); }},
        {"agent out of reach", false,
         [](Target& t) {
             // Here the locked target itself leaves the sphere of 50, and the gun goes on to the
             // next one. When a collider other than the target leaves, the gun stops instead.
             t.object->transform().SetPosition({0, 0, 200});
         }},
        {"building brought down", true, [](Target& t) { t.building->Damage(500); }},
        {"building removed", true, [](Target& t) { GameObject::Destroy(t.object); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Session().Objectives = 3;
        GatlingGun* gun = MakeGun();
        Target first =
            c.building ? MakeBuilding("First", {0, 0, 10}) : MakeAgent("First", {0, 0, 10});
        Target next = MakeAgent("Next", {0, 0, 20});
        Frames(1);
        gun->OnFire();
        Frames(1);  // both enter; the older collider is taken
        ASSERT_EQ(gun->go_target.Get(), first.object);
        Run(0.25);
        EXPECT_FLOAT_EQ(next.agent->health, 1000.0f);

        // Turned away from centre so that the re-centring on release can be seen.
        gunObject_->transform().SetLocalEulerAngles({0, 40, 0});
        c.end(first);
        Frames(2);
        EXPECT_TRUE(gun->canFire);
        EXPECT_TRUE(gun->isDetected);
        EXPECT_EQ(gun->go_target.Get(), next.object);
        EXPECT_EQ(gunObject_->transform().localRotation(), engine::Quaternion::Identity());
        Run(0.5);
        // 0.5 s at 20 a second is 10. A second routine started by the change of target would make
        // it 20, far outside the tolerance.
        EXPECT_NEAR(Dealt(next), 10.0f, 2.0f);  // one routine: 20 a second
    }
}

// With nothing else in range the gun fires into the air until a live one comes in.
TEST_F(GunTest, AfterItsTargetDiesTheGunWaitsForTheNextToEnter) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target first = MakeAgent("First", {0, 0, 10});
    Target later = MakeAgent("Later", {0, 0, 90});
    Frames(1);
    gun->OnFire();
    Frames(1);
    ASSERT_EQ(gun->go_target.Get(), first.object);
    first.agent->Damage(5000);
    Frames(2);
    EXPECT_TRUE(gun->canFire);
    EXPECT_FALSE(gun->isDetected);
    EXPECT_EQ(gun->go_target.Get(), nullptr);
    // One frame in range is enough for the lock, and no new fire press is made: the gun is still
    // firing and its sphere is still open.
    later.object->transform().SetPosition({0, 0, 30});
    Frames(1);
    EXPECT_EQ(gun->go_target.Get(), later.object);
    Run(0.5);
    EXPECT_NEAR(Dealt(later), 10.0f, 2.0f);
}

// An "Enemy" that loses its agent: the loop shrinks the sphere, and everything in it leaves.
TEST_F(GunTest, TargetWithoutAnAgentCollapsesTheSphereAndTheGunStops) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target soldier = MakeAgent("Soldier", {0, 0, 10});
    Frames(1);
    gun->OnFire();
    Frames(1);  // the sphere takes the soldier
    ASSERT_EQ(gun->go_target.Get(), soldier.object);
    ASSERT_TRUE(gun->canDamage);
    // Only the component goes. The object, its tag and its collider remain, so this differs from a
    // removed target, where the gun moves on.
    GameObject::Destroy(soldier.agent);
    // One damage tick, the moment at which the routine misses the agent.
    Run(0.1);
    EXPECT_FLOAT_EQ(range_->radius, 0.0f);
    EXPECT_FALSE(gun->canDamage);
    Frames(1);  // it shrank out of the sphere: the exit stops the gun
    EXPECT_FALSE(gun->canFire);
    EXPECT_FALSE(gun->isDetected);
    EXPECT_EQ(gun->go_target.Get(), nullptr);
}

TEST_F(GunTest, BuildingTakesTwoToFourPointsATick) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    Target depot = MakeBuilding("Depot", {0, 0, 10});
    depot.building->Damage(-400);  // a bar that lasts: the image clamps at 1, so start lower
    Frames(1);
    gun->OnFire();
    gun->OnTriggerEnter(*depot.collider);
    std::set<int> seen;
    float last = depot.bar->fillAmount();
    // Thirty ticks of 2 to 4 points add up to 60 to 120, so a bar of 100 may run empty before the
    // loop ends.
    for (int tick = 0; tick < 30; ++tick) {
        Run(0.1);
        const float now = depot.bar->fillAmount();
        // A fall from 1.00 to 0.97 is 3 points; rounding removes the float error of the
        // subtraction.
        const int points = static_cast<int>(std::lround((last - now) * 100));
        // The hit that empties the bar is cut off at 0 and would look too small: with 0.01 left, a
        // hit of 3 shows as 1. Samples at zero are therefore left out.
        if (now > 0) seen.insert(points);
        last = now;
    }
    // The exact set also pins the rhythm, since a sample without a hit would have added 0.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(GunTest, BringAndPutAwayPlayTheirStatesAndResetAsTheFormWants) {
    struct Case {
        const char* form;
        void (GatlingGun::*bring)();
        void (GatlingGun::*back)();
        const char* bringState;
        const char* backState;
        // What putting away re-centres: the robot's gun gets both position and rotation reset, the
        // deer's neither, the car's only the rotation.
        bool resetsPosition;
        bool resetsRotation;
    };
    const Case cases[] = {
        {"Robot", &GatlingGun::BringGun, &GatlingGun::TakeGunBack, "BringGun", "TakeBackGun", true,
         true},
        {"Deer", &GatlingGun::DeerGunBring, &GatlingGun::DeerGunBack, "DeerGunBring", "DeerGunBack",
         false, false},
        {"Car", &GatlingGun::CarGunBring, &GatlingGun::CarGunBack, "BringCarGun", "BackCarGun",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        Restart();
        Session().Objectives = 3;
        GatlingGun* gun = MakeGun(c.form);
        gunObject_->SetActive(false);
        // Cleared so that the count below sees only the warning of the call that follows.
        logs_->Clear();
        (gun->*c.bring)();  // no panel of that form yet: told, nothing else changes
        EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning, "Controls in the scene"), 1);
        GameObject* bringButton = Make("Gun Bring");
        GameObject* panel = Make("Controls");
        // Wrapped in std::string to compare the text; comparing two char pointers would compare
        // addresses.
        if (c.form == std::string("Robot"))
            panel->AddComponent<game::RobotControls>()->gunBringButton = bringButton;
        else if (c.form == std::string("Deer"))
            panel->AddComponent<game::DeerControls>()->gunBringButton = bringButton;
        else
            panel->AddComponent<game::CarControls>()->gunBringButton = bringButton;
        // Switched off again so that the second call starts from a hidden gun whatever the first
        // one left behind.
        gunObject_->SetActive(false);
        Frames(1);
        (gun->*c.bring)();
        EXPECT_FALSE(bringButton->activeSelf());
        EXPECT_TRUE(gunObject_->activeSelf());
        EXPECT_EQ(gunAnimator_->currentState(), c.bringState);

        gun->OnFire();
        // Away from zero, as are the two rotations below, so that a reset can be told from a pose
        // that was centred all along.
        const Vector3 pos{0.3f, 0, 0};
        gunObject_->transform().SetLocalPosition(pos);
        gunObject_->transform().SetLocalEulerAngles({0, 25, 0});
        body_->transform().SetLocalEulerAngles({5, 0, 0});
        (gun->*c.back)();
        // The object is still on right after the call, as the put-away state needs it to play.
        EXPECT_TRUE(gunObject_->activeSelf());
        EXPECT_EQ(gunAnimator_->currentState(), c.backState);
        EXPECT_TRUE(gun->canFire);  // putting it away does not stop it
        EXPECT_TRUE(bringButton->activeSelf());
        EXPECT_EQ(gunObject_->transform().localPosition() == Vector3::Zero(), c.resetsPosition);
        EXPECT_EQ(body_->transform().localRotation() == engine::Quaternion::Identity(),
                  c.resetsRotation);
    }
}

TEST_F(GunTest, CameraRoutinesReframeTheFormCameraAfterOneSecond) {
    GatlingGun* gun = MakeGun();
    auto* cam = formCamera_->GetComponent<engine::ThirdPersonCamera>();
    Frames(1);
    gun->StartRoutine(gun->WaitForCamera());
    // Just short of the second, where the camera still has its starting distance; the 0.1 s that
    // follows carries it past.
    Run(0.95);
    EXPECT_FLOAT_EQ(cam->distance, 5.0f);
    Run(0.1);
    EXPECT_FLOAT_EQ(cam->sideOffset, 0.18f);
    EXPECT_FLOAT_EQ(cam->distance, 1.5f);
    EXPECT_FLOAT_EQ(cam->height, 3.4f);
    // The way back also takes a second and ends at the distance of 5 that the camera began with.
    gun->StartRoutine(gun->WaitForCameraBack());
    Run(1.05);
    EXPECT_FLOAT_EQ(cam->sideOffset, 0.0f);
    EXPECT_FLOAT_EQ(cam->distance, 5.0f);
    EXPECT_FLOAT_EQ(cam->height, 2.5f);
}

// The reach display follows what a fire press would take: the nearest face of a collider, not
// its centre, and only targets that can still be hurt.
TEST_F(GunTest, TheReticleShowsWhetherATargetIsInReachAndFireOutOfReachSaysSo) {
    Session().Objectives = 3;
    GatlingGun* gun = MakeGun();
    GameObject* reticle = Make("Reticle");
    auto* tick = Make("Tick", reticle)->AddComponent<engine::Image>();
    auto* label = Make("Label", reticle)->AddComponent<engine::Text>();
    reticle->SetActive(false);
    GameObject* message = Make("Out Of Reach");
    message->SetActive(false);
    gun->reticle = reticle;
    gun->reticleLabel = label;
    gun->outOfReachMessage = message;
    Target depot = MakeBuilding("Depot", {0, 0, 54});
    // Half of 6 is 3, which puts the near face at 51 while the centre is at 54. The cast holds
    // because MakeBuilding adds a BoxCollider.
    static_cast<engine::BoxCollider*>(depot.collider)->size = {6, 6, 6};
    // Only 10 away, so the label would say a target is in reach if the dead were counted.
    Target dead = MakeAgent("Dead", {0, 0, 10}, 1);
    Frames(1);
    dead.agent->Damage(5);
    ASSERT_TRUE(dead.agent->isDead());
    EXPECT_FALSE(reticle->activeSelf());  // the gun is not out yet

    gun->BringGun();
    Frames(1);
    EXPECT_TRUE(reticle->activeSelf());
    EXPECT_EQ(label->text, "Nothing in reach (50 m)");
    const engine::Color none = tick->color;

    gun->OnFire();
    EXPECT_TRUE(message->activeSelf());
    // The message stays for more than 1 s and is gone by 1.6 s, with no further press needed.
    Run(1.0);
    EXPECT_TRUE(message->activeSelf());
    Run(0.6);
    EXPECT_FALSE(message->activeSelf());
    gun->StopFiring();

    // 54 to its centre, 51 to its near face: moved 2 closer it is within the 50.
    depot.object->transform().SetPosition({0, 0, 52});
    // At 52 the centre is still beyond 50 but the near face is at 49, so measuring to the centre
    // would fail here.
    Frames(1);
    EXPECT_EQ(label->text, "Target in reach");
    EXPECT_NE(tick->color, none);
    EXPECT_EQ(tick->color, label->color);
    gun->OnFire();
    EXPECT_FALSE(message->activeSelf());
    gun->StopFiring();

    // A building that is coming down is no target.
    depot.building->destroyBool = true;
    Frames(1);
    EXPECT_EQ(label->text, "Nothing in reach (50 m)");
    EXPECT_EQ(tick->color, none);

    gun->OnFire();
    EXPECT_TRUE(message->activeSelf());
    gun->StopFiring();
    // Called while the message is still up, well before it would have run out. The message goes at
    // once, the reticle in the next frame.
    gun->TakeGunBack();  // putting it away takes the message and the reticle with it
    EXPECT_FALSE(message->activeSelf());
    Frames(1);
    EXPECT_FALSE(reticle->activeSelf());
}

}  // namespace
}  // namespace game::test
