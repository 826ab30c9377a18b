/*
 * Aims and fires the gun a form carries. OnFire opens a trigger sphere, the colliders entering it
 * are listed in inRange_, and one of them becomes go_target. Engage then starts a routine that
 * deals damage tick by tick, while Update turns the gun and looks for another target once this one
 * is lost. Update and the routines share go_target, canFire and the damage flags, so the routines
 * check them again after every wait; StopFiring clears the flags to let them run out. The reach
 * display searches by tag and does not depend on the sphere being open.
 */
#include "combat/gatling_gun.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "combat/enemy_building.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/packages/camera_rigs/follow_camera_rig.h"
#include "engine/packages/camera_rigs/third_person_camera.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "forms/car_controls.h"
#include "forms/deer_controls.h"
#include "forms/robot_controls.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

namespace {
// The text for an empty reach spells out 50 m, so it has to change along with this value.
constexpr float kRange = 50.0f;
constexpr float kTick = 0.1f;
constexpr float kSpinDecay = 10.0f;           // per second
constexpr engine::Vector3 kAimLift{0, 2, 0};  // aim above the target's feet
constexpr float kAgentDamage = 2.0f;
constexpr float kRagdollForce = 100.0f;
// At one hit every 0.1 s, a building is dealt 20 to 40 points a second and an agent 2 / 0.1 = 20.
constexpr int kBuildingDamageMin = 2;  // inclusive
constexpr int kBuildingDamageMax = 4;  // inclusive
constexpr float kCameraDelay = 1.0f;
constexpr float kMessageTime = 1.5f;  // the out-of-reach message stays this long
constexpr engine::Color kInReach{1.0f, 0.33f, 0.2f, 1.0f};
constexpr engine::Color kNoneInReach{1.0f, 1.0f, 1.0f, 0.7f};
constexpr const char* kInReachText = "Target in reach";
constexpr const char* kNoneInReachText = "Nothing in reach (50 m)";
}  // namespace

// The topmost object's name tells which form holds the gun. It is compared with "Deer" and "Car"
// letter for letter, so renaming a form's root changes its camera handling and what Release does.
const std::string& GatlingGun::FormName() const {
    return transform().root()->gameObject().name();
}

engine::SphereCollider* GatlingGun::Range() const {
    return GetComponent<engine::SphereCollider>();
}

namespace {
bool Tagged(const engine::Collider& c) {
    return c.CompareTag("Enemy") || c.CompareTag("Building");
}
}  // namespace

void GatlingGun::Update() {
    // With no objectives left StopFiring runs every frame, so it must stay harmless to repeat. It
    // comes before the display because it clears canFire, which the next test reads.
    if (GameManager::Instance().Objectives != 0)
        AimAndFire();
    else
        StopFiring();
    // canFire counts as well as out_, so the reticle stays while a gun that was put away is still
    // firing.
    if (out_ || canFire)
        ShowReach();
    else
        HideReach();
}

namespace {
// How far a point lies from a collider's box (0 inside it).
float DistanceTo(const engine::Collider& collider, engine::Vector3 point) {
    engine::Vector3 centre, half;
    engine::Quaternion rotation;
    collider.WorldBox(&centre, &half, &rotation);
    // In the box's own axes the nearest point is found by clamping each coordinate, and the
    // rotation leaves lengths unchanged. With half sizes of 1, a local point (4, 5, 1) clamps to
    // (1, 1, 1), which leaves (3, 4, 0) and a distance of 5.
    const engine::Vector3 local = rotation.Inverse() * (point - centre);
    const engine::Vector3 clamped{std::clamp(local.x, -half.x, half.x),
                                  std::clamp(local.y, -half.y, half.y),
                                  std::clamp(local.z, -half.z, half.z)};
    return (local - clamped).Magnitude();
}

// Lists kept between frames so that the reach display, redone every frame, allocates nothing
// once they have grown.
// They start with their room, before the first frame.
template <class T>
std::vector<T> WithRoom() {
    std::vector<T> list;
    engine::GameObject::KeepRoom(list);
    return list;
}
// Every gun shares these four lists. Code walking one of them must not call anything that refills
// the same one, and their pointers are good only for the search or painting at hand.
std::vector<engine::Image*> g_images = WithRoom<engine::Image*>();
std::vector<engine::Text*> g_texts = WithRoom<engine::Text*>();
std::vector<engine::GameObject*> g_candidates = WithRoom<engine::GameObject*>();
std::vector<engine::Collider*> g_colliders = WithRoom<engine::Collider*>();

// Inactive children are painted too, so one switched on later already has the current colour. The
// alpha is overwritten along with the rest.
void Paint(engine::GameObject& object, engine::Color color) {
    g_images.clear();
    object.AppendComponentsInChildren(g_images, true);
    for (engine::Image* image : g_images) image->color = color;
    g_texts.clear();
    object.AppendComponentsInChildren(g_texts, true);
    for (engine::Text* text : g_texts) text->color = color;
}
}  // namespace

// What the sphere would take on a fire press: a live enemy or a standing building whose
// collider comes within the reach of the sphere's centre.
bool GatlingGun::TargetInReach() const {
    engine::Vector3 centre = transform().position();
    // Only the sphere's centre is used. Its radius is 0 after StopFiring, so the distance is
    // checked against kRange instead.
    if (const engine::SphereCollider* range = Range())
        centre = transform().TransformPoint(range->center);
    for (const char* tag : {"Enemy", "Building"}) {
        engine::Engine::Get().FindGameObjectsWithTag(tag, g_candidates);
        for (engine::GameObject* candidate : g_candidates) {
            if (!candidate->activeInHierarchy() || !Holds(*candidate)) continue;
            // Holds lets a target without its component pass, so the component is asked for
            // separately here.
            const bool hurtable = candidate->CompareTag("Building")
                                      ? candidate->GetComponent<EnemyBuilding>() != nullptr
                                      : candidate->GetComponent<engine::EnemyAgent>() != nullptr;
            if (!hurtable) continue;
            g_colliders.clear();
            candidate->AppendComponents(g_colliders);
            for (const engine::Collider* c : g_colliders)
                if (c->isActiveAndEnabled() && DistanceTo(*c, centre) <= kRange) return true;
        }
    }
    return false;
}

void GatlingGun::ShowReach() {
    engine::GameObject* marker = reticle.Get();
    engine::Text* label = reticleLabel.Get();
    // With neither part assigned, the search by tag is skipped. A target already held skips it as
    // well, since the test below stops at its first half.
    if (!marker && !label) return;
    const bool inReach = go_target.Get() != nullptr || TargetInReach();
    if (marker) {
        marker->SetActive(true);
        Paint(*marker, inReach ? kInReach : kNoneInReach);
    }
    if (label) label->text = inReach ? kInReachText : kNoneInReachText;
}

void GatlingGun::HideReach() {
    SwitchObject(reticle, false);
}

void GatlingGun::SetOut(bool out) {
    out_ = out;
    if (!out) {
        // A stopped routine never gets to its own hiding step, so the message is hidden here.
        StopRoutine(message_);
        SwitchObject(outOfReachMessage, false);
    }
}

engine::Routine GatlingGun::ShowOutOfReach() {
    SwitchObject(outOfReachMessage, true);
    co_await engine::Wait(kMessageTime);
    SwitchObject(outOfReachMessage, false);
}

void GatlingGun::AimAndFire() {
    const float dt = engine::Time::deltaTime();
    // The barrel turns before canFire is looked at, so it runs down visibly after the gun stops.
    // The angle uses the speed left by the previous frame.
    if (engine::GameObject* barrel = go_barrel.Get())
        barrel->transform().Rotate(engine::Vector3::Forward(), currentRotationSpeed * dt);
    engine::ParticleSystem* flash = muzzelFlash.Get();
    if (!canFire) {
        // At a frame time of 0.02 s the share is 0.2, so a speed of 500 falls to 400 in one frame.
        // The cap makes any frame of 0.1 s or longer land on 0 rather than beyond it.
        currentRotationSpeed =
            engine::Mathf::Lerp(currentRotationSpeed, 0.0f, std::min(dt * kSpinDecay, 1.0f));
        if (flash && flash->isPlaying()) flash->Stop();
        return;
    }
    currentRotationSpeed = barrelRotationSpeed;
    // KeepTarget may drop or replace go_target, so the pointer is read only after it.
    KeepTarget();
    engine::GameObject* target = go_target.Get();
    engine::GameObject* body = go_GunBody.Get();
    if (target && body)
        body->transform().LookAt(target->transform().position() + kAimLift, engine::Vector3::Up());
    if (flash && !flash->isPlaying()) flash->Play();
}

void GatlingGun::OnFire() {
    if (engine::AudioSource* sound = asShoot.Get()) sound->Play();
    canFire = true;
    // The deer keeps its own camera while firing. For the others the rig gets its target before
    // the gun camera is switched on, so it does not start out following an old one.
    if (FormName() != "Deer") {
        SwitchObject(RoboCamera, false);
        if (engine::GameObject* cam = gunCamera.Get()) {
            if (auto* rig = cam->GetComponent<engine::FollowCameraRig>())
                rig->SetTarget(go_GunBody ? &go_GunBody->transform() : nullptr);
            cam->SetActive(true);
        }
    }
    // StopFiring leaves the sphere both disabled and at radius 0, so both have to be restored.
    if (engine::SphereCollider* range = Range()) {
        range->SetEnabled(true);
        range->radius = kRange;
    }

    // Takes up a target that is already set, by OnTriggerEnter or left over from an earlier burst.
    // With none set this does nothing, and the sphere or a later Search supplies one.
    Engage();
    // The sphere may have reported nothing yet at this point, so an empty go_target alone does not
    // prove that nothing is near. Stopping the earlier message keeps its timer from hiding the new
    // one.
    if (!go_target && outOfReachMessage && !TargetInReach()) {
        StopRoutine(message_);
        message_ = StartRoutine(ShowOutOfReach());
    }
}

void GatlingGun::Engage() {
    engine::GameObject* target = go_target.Get();
    if (!target) return;
    if (target->CompareTag("Building")) {
        auto* building = target->GetComponent<EnemyBuilding>();
        if (!building) return;
        if (building->buildigHealth > 0) {
            // Set before the routine starts, because StartBuildingDamage gives up at once when it
            // finds the flag clear.
            canBuildingDamage = true;
            StartRoutine(StartBuildingDamage());
            return;
        }
        canBuildingDamage = false;
        Release();
    } else if (target->CompareTag("Enemy")) {
        auto* agent = target->GetComponent<engine::EnemyAgent>();
        if (!agent) return;
        if (!agent->isDead()) {
            canDamage = true;
            StartRoutine(StartGivingDamage());
            return;
        }
        canDamage = false;
        Release();
    }
}

// Lets go of a target that cannot be hurt and points the gun straight ahead again. The car's
// gun sits off its mount's origin, so it keeps its place.
void GatlingGun::Release() {
    // The damage flags are left to the callers, which clear them first. With isDetected false, the
    // next KeepTarget goes on to Search.
    isDetected = false;
    go_target.Reset();
    if (FormName() != "Car") transform().SetLocalPosition(engine::Vector3::Zero());
    ResetRotations();
}

// Whether the target can still be fought: there, switched on, not dead, not brought down. A
// target without the expected component is kept; the damage routines deal with it.
bool GatlingGun::Holds(const engine::GameObject& target) const {
    if (!target.activeInHierarchy()) return false;
    if (target.CompareTag("Building")) {
        const auto* building = target.GetComponent<EnemyBuilding>();
        return !building || (!building->destroyBool && building->buildigHealth > 0);
    }
    if (target.CompareTag("Enemy")) {
        const auto* agent = target.GetComponent<engine::EnemyAgent>();
        return !agent || !agent->isDead();
    }
    return true;
}

// Runs on each firing frame. A target that still holds is left alone; a lost one is released and
// replaced in the same call if inRange_ has another. Releasing also ends its damage routine, which
// finds go_target empty or changed after its wait.
void GatlingGun::KeepTarget() {
    if (isDetected) {
        const engine::GameObject* target = go_target.Get();
        if (target && Holds(*target)) return;
        canDamage = false;
        canBuildingDamage = false;
        Release();
    }
    Search();
}

// The first enemy or building in the sphere that can be hurt becomes the target.
void GatlingGun::Search() {
    // Colliders that are gone, switched off or no longer tagged are dropped first, so the loop
    // below can use each entry without checking it again.
    std::erase_if(inRange_, [](const engine::Ref<engine::Collider>& c) {
        return !c || !c->isActiveAndEnabled() || !Tagged(*c);
    });
    for (const engine::Ref<engine::Collider>& c : inRange_) {
        engine::GameObject& candidate = c->gameObject();
        const bool hurtable = candidate.CompareTag("Building")
                                  ? candidate.GetComponent<EnemyBuilding>() != nullptr
                                  : candidate.GetComponent<engine::EnemyAgent>() != nullptr;
        if (!hurtable || !Holds(candidate)) continue;
        isDetected = true;
        go_target = &candidate;
        // Engage is called rather than OnFire, as the gun is already firing and its sound and
        // cameras need no restart. Candidates are tried in the order they entered, not by
        // distance.
        Engage();
        return;
    }
}

void GatlingGun::ResetRotations() {
    transform().SetLocalRotation(engine::Quaternion::Identity());
    if (engine::GameObject* body = go_GunBody.Get())
        body->transform().SetLocalRotation(engine::Quaternion::Identity());
}

void GatlingGun::OnTriggerEnter(engine::Collider& other) {
    // Recorded even while another target is locked, so that Search has something to fall back on.
    // The check for duplicates keeps a collider that is reported twice from being listed twice.
    if (Tagged(other) && std::find(inRange_.begin(), inRange_.end(), &other) == inRange_.end())
        inRange_.emplace_back(&other);
    bool locked = false;
    if (other.CompareTag("Enemy") && !isDetected)
        locked = canDamage;
    else if (other.CompareTag("Building") && !isDetected)
        locked = canBuildingDamage;
    else
        return;
    // The target is set before OnFire, which engages whatever go_target holds. For a first enemy
    // canDamage is still false, so OnFire runs; a second one arriving during the lock has already
    // returned above and is only listed.
    isDetected = true;
    go_target = &other.gameObject();
    if (!locked) OnFire();
}

// The target going out of reach only ends the lock; any other enemy or building leaving, or
// everything leaving a sphere that shrank to nothing, stops the gun.
void GatlingGun::OnTriggerExit(engine::Collider& other) {
    if (!Tagged(other)) return;
    // Removed before Search runs, or the collider that has just left could be chosen again.
    std::erase(inRange_, &other);
    engine::SphereCollider* range = Range();
    // The radius tells a target that really moved away from one that leaves because the sphere was
    // shrunk to 0.
    if (canFire && isDetected && go_target.Get() == &other.gameObject() && range &&
        range->radius > 0.0f) {
        canDamage = false;
        canBuildingDamage = false;
        Release();
        Search();
        return;
    }
    // Cleared by hand because StopFiring keeps go_target.
    go_target.Reset();
    StopFiring();
    isDetected = false;
}

// Hides the reticle and the message directly instead of leaving that to Update or the message's
// timer. The list is emptied so that a gun switched on again starts without old colliders.
void GatlingGun::OnDisable() {
    inRange_.clear();
    HideReach();
    SwitchObject(outOfReachMessage, false);
}

// Undoes what OnFire set up: sound, cameras, flags and sphere. go_target is kept, so the next
// OnFire can engage it without waiting for the sphere.
void GatlingGun::StopFiring() {
    if (engine::AudioSource* sound = asShoot.Get()) sound->Stop();
    SwitchObject(RoboCamera, true);
    SwitchObject(gunCamera, false);
    canFire = false;
    isDetected = false;
    canBuildingDamage = false;
    canDamage = false;
    if (engine::SphereCollider* range = Range()) {
        range->SetEnabled(false);
        range->radius = 0.0f;
    }
    inRange_.clear();
}

// The hit lands before the flag is looked at: a stop that keeps the target lets the routine
// deal one last tick.
engine::Routine GatlingGun::StartGivingDamage() {
    if (!canFire) co_return;
    // Remembers whom this routine was started for. Once the gun has moved on, go_target differs
    // and the routine ends, leaving the new target to the routine Engage started for it.
    const engine::Ref<engine::GameObject> mine = go_target;
    co_await engine::Wait(kTick);
    for (;;) {
        engine::GameObject* target = go_target.Get();
        // go_target is read afresh after every wait, as it may have been reset or replaced in
        // between. Neither this check nor the one on canFire looks at canDamage, so clearing that
        // flag alone does not end the loop.
        if (!target || target != mine.Get()) co_return;
        if (auto* agent = target->GetComponent<engine::EnemyAgent>()) {
            if (!agent->isDead()) agent->Damage(kAgentDamage, std::nullopt, nullptr, kRagdollForce);
        } else {
            // Shrinking the sphere makes everything in it leave, which stops the gun.
            if (engine::SphereCollider* range = Range()) range->radius = 0.0f;
            canDamage = false;
        }
        if (!canFire) co_return;
        co_await engine::Wait(kTick);
    }
}

engine::Routine GatlingGun::StartBuildingDamage() {
    if (!canBuildingDamage) co_return;
    const engine::Ref<engine::GameObject> mine = go_target;
    co_await engine::Wait(kTick);
    for (;;) {
        engine::GameObject* target = go_target.Get();
        // An empty target does not end the routine here: it falls into the branch below, which
        // clears canBuildingDamage, and the routine leaves at the check after it.
        if (target && target != mine.Get()) co_return;  // the gun has moved on
        auto* building = target ? target->GetComponent<EnemyBuilding>() : nullptr;
        if (!building) {
            go_target.Reset();
            canBuildingDamage = false;
        } else if (building->buildigHealth >= 0) {
            // The upper bound of an integer range is exclusive, so 1 is added to let 4 come up.
            building->Damage(engine::Random::Range(kBuildingDamageMin, kBuildingDamageMax + 1));
        }
        if (!canBuildingDamage) co_return;
        co_await engine::Wait(kTick);
    }
}

namespace {
// A panel that is missing would leave the buttons as they were; say so rather than stay quiet.
template <class Controls>
void Tell(const char* className, bool gunOut) {
    Controls* controls = Controls::instance.Get();
    if (!controls) {
        engine::Log::Warning(std::string("GatlingGun: no ") + className + " in the scene !");
        return;
    }
    if (gunOut)
        controls->OnBringGun();
    else
        controls->OnBackGun();
}
}  // namespace

// Maps the panel to its class, whose name appears in the warning if none is in the scene. The
// switch has no default, so a new Panel value needs its own case or the call does nothing.
void GatlingGun::TellPanel(Panel panel, bool gunOut) {
    switch (panel) {
        case Panel::Robot:
            Tell<RobotControls>("RobotControls", gunOut);
            break;
        case Panel::Deer:
            Tell<DeerControls>("DeerControls", gunOut);
            break;
        case Panel::Car:
            Tell<CarControls>("CarControls", gunOut);
            break;
    }
}

void GatlingGun::PlayState(const char* state) {
    if (auto* animator = GetComponent<engine::Animator>()) animator->Play(state);
}

// The object is switched on before its animation state is played. The three methods that bring the
// gun follow the same steps and differ only in the state and the panel.
void GatlingGun::BringGun() {
    SetOut(true);
    gameObject().SetActive(true);
    PlayState("BringGun");
    TellPanel(Panel::Robot, true);
}

// Putting the gun away does not switch the object off or touch canFire; firing ends only through
// StopFiring.
void GatlingGun::TakeGunBack() {
    SetOut(false);
    PlayState("TakeBackGun");
    transform().SetLocalPosition(engine::Vector3::Zero());
    ResetRotations();
    TellPanel(Panel::Robot, false);
}

void GatlingGun::DeerGunBring() {
    SetOut(true);
    gameObject().SetActive(true);
    PlayState("DeerGunBring");
    TellPanel(Panel::Deer, true);
}

// Unlike the robot's version, this leaves the position and rotations as they are.
void GatlingGun::DeerGunBack() {
    SetOut(false);
    PlayState("DeerGunBack");
    TellPanel(Panel::Deer, false);
}

void GatlingGun::CarGunBring() {
    SetOut(true);
    gameObject().SetActive(true);
    PlayState("BringCarGun");
    TellPanel(Panel::Car, true);
}

// Only the rotations are reset, because the car's gun has a place of its own away from its mount's
// origin.
void GatlingGun::CarGunBack() {
    SetOut(false);
    PlayState("BackCarGun");
    ResetRotations();
    TellPanel(Panel::Car, false);
}

namespace {
// Does nothing if the camera or its ThirdPersonCamera is missing.
void Frame(const engine::Ref<engine::GameObject>& camera, float side, float distance,
           float height) {
    engine::GameObject* object = camera.Get();
    auto* rig = object ? object->GetComponent<engine::ThirdPersonCamera>() : nullptr;
    if (!rig) return;
    rig->sideOffset = side;
    rig->distance = distance;
    rig->height = height;
}
}  // namespace

// The camera is looked up after the wait, so one removed in the meantime is simply skipped.
// WaitForCameraBack works the same way with the wider framing, at distance 5 instead of 1.5.
engine::Routine GatlingGun::WaitForCamera() {
    co_await engine::Wait(kCameraDelay);
    Frame(RoboCamera, 0.18f, 1.5f, 3.4f);
}

engine::Routine GatlingGun::WaitForCameraBack() {
    co_await engine::Wait(kCameraDelay);
    Frame(RoboCamera, 0.0f, 5.0f, 2.5f);
}

TRIFORM_DEFINE_TYPE(GatlingGun, t) {
    TRIFORM_STATE_FIELDS(t, GatlingGun, go_target);
    TRIFORM_FIELDS(t, GatlingGun, asShoot).Help("firing sound");
    TRIFORM_FIELDS(t, GatlingGun, RoboCamera).Help("the form's own camera, hidden while firing");
    TRIFORM_FIELDS(t, GatlingGun, gunCamera)
        .Help("camera with a FollowCameraRig, shown while firing");
    TRIFORM_STATE_FIELDS(t, GatlingGun, isDetected);
    TRIFORM_FIELDS(t, GatlingGun, go_baseRotation, go_GunBody).Help("the part that turns to aim");
    TRIFORM_FIELDS(t, GatlingGun, go_barrel).Help("the part that spins about its Z axis");
    TRIFORM_FIELDS(t, GatlingGun, barrelRotationSpeed).Help("degrees a second while firing");
    TRIFORM_STATE_FIELDS(t, GatlingGun, currentRotationSpeed);
    TRIFORM_FIELDS(t, GatlingGun, muzzelFlash);
    TRIFORM_STATE_FIELDS(t, GatlingGun, canFire, canDamage, canBuildingDamage);
    TRIFORM_FIELDS(t, GatlingGun, reticle)
        .Help("HUD reticle shown while the gun is out; coloured by whether a target is in reach");
    TRIFORM_FIELDS(t, GatlingGun, reticleLabel).Help("text saying whether a target is in reach");
    TRIFORM_FIELDS(t, GatlingGun, outOfReachMessage)
        .Help("shown for a moment when fire is pressed with nothing in reach");
    // These strings are the names the methods are called by, so renaming a method in C++ must
    // leave them alone. The two camera routines are wrapped so that a call by name hands them to
    // StartRoutine.
    t.Method("OnFire", &GatlingGun::OnFire)
        .Method("StopFiring", &GatlingGun::StopFiring)
        .Method("BringGun", &GatlingGun::BringGun)
        .Method("TakeGunBack", &GatlingGun::TakeGunBack)
        .Method("DeerGunBring", &GatlingGun::DeerGunBring)
        .Method("DeerGunBack", &GatlingGun::DeerGunBack)
        .Method("CarGunBring", &GatlingGun::CarGunBring)
        .Method("CarGunBack", &GatlingGun::CarGunBack)
        .MethodFn(
            "WaitForCamera", engine::MethodArg::Kind::None,
            [](GatlingGun& g, const engine::MethodArg&) { g.StartRoutine(g.WaitForCamera()); })
        .MethodFn(
            "WaitForCameraBack", engine::MethodArg::Kind::None,
            [](GatlingGun& g, const engine::MethodArg&) { g.StartRoutine(g.WaitForCameraBack()); });
}

}  // namespace game
