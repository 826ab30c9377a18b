#pragma once
// The gatling gun every form carries on a child object. Fired from the form's panel, it opens
// a 50-unit sphere trigger and locks on to the first enemy agent ("Enemy") or enemy building
// ("Building") that enters it: the body turns toward the target, the barrel spins, the muzzle
// flashes, and a damage routine hits the target every 0.1 s. Any tagged collider leaving the
// sphere stops the gun; so does the level running out of open tasks.
//
// The form is told by the name of the top-most object: "Deer", "Car", anything else the robot.
// The deer keeps its own camera; the robot and the car switch to the gun camera while firing.
//
// Each fire press on a live target starts one more damage routine; they run side by side.
//
// A lock lasts only as long as its target: once the target has died, been brought down,
// removed or switched off, or has left the sphere, the gun lets go of it, points straight
// ahead again and, still firing, takes the first live enemy or building already inside the
// sphere (in the order they came in), or waits for one to enter. A routine ends when the gun
// no longer holds the target it was started for.
//
// While the gun is out (or firing) the HUD's reticle shows, in one colour when an enemy or a
// building it could hurt is within the 50 units and in another when none is; a fire press with
// none in reach shows the out-of-reach message for a moment.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/ui.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace game {

class GatlingGun : public engine::Component {
    TRIFORM_COMPONENT(GatlingGun)

    engine::Ref<engine::GameObject> go_target;  // the locked target's transform, or none
    engine::Ref<engine::AudioSource> asShoot;
    engine::Ref<engine::GameObject> RoboCamera;
    engine::Ref<engine::GameObject> gunCamera;
    bool isDetected = false;
    engine::Ref<engine::GameObject> go_baseRotation;
    engine::Ref<engine::GameObject> go_GunBody;
    engine::Ref<engine::GameObject> go_barrel;
    float barrelRotationSpeed = 0.0f;
    float currentRotationSpeed = 0.0f;
    engine::Ref<engine::ParticleSystem> muzzelFlash;
    bool canFire = false;
    bool canDamage = false;
    bool canBuildingDamage = false;
    // The HUD's reach display: its images and texts take the colour of what is in reach.
    engine::Ref<engine::GameObject> reticle;
    engine::Ref<engine::Text> reticleLabel;  // says whether anything is in reach
    engine::Ref<engine::GameObject> outOfReachMessage;

    // The list of what is in the sphere has its room from the start, not from the first target.
    GatlingGun() { inRange_.reserve(engine::GameObject::kKeptListRoom); }
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void OnFire();
    void StopFiring();
    void AimAndFire();
    engine::Routine StartGivingDamage();
    engine::Routine StartBuildingDamage();

    void BringGun();
    void TakeGunBack();
    void DeerGunBring();
    void DeerGunBack();
    void CarGunBring();
    void CarGunBack();

    engine::Routine WaitForCamera();
    engine::Routine WaitForCameraBack();

    // Whether an enemy or a building the gun could hurt is within its reach now.
    bool TargetInReach() const;
    bool gunOut() const { return out_; }

  private:
    enum class Panel { Robot, Deer, Car };
    // Switches the buttons of the form's panel to the gun-out or gun-away layout.
    static void TellPanel(Panel panel, bool gunOut);
    const std::string& FormName() const;
    engine::SphereCollider* Range() const;
    void Release();
    // Starts the damage routine the target needs, or lets go of a target that cannot be hurt.
    void Engage();
    // While firing: drops a target that is gone and, without one, locks on to the next.
    void KeepTarget();
    bool Holds(const engine::GameObject& target) const;
    void Search();
    void PlayState(const char* state);
    void ResetRotations();
    void SetOut(bool out);
    void ShowReach();
    void HideReach();
    engine::Routine ShowOutOfReach();

    // The enemies and buildings inside the sphere, in the order they came in. The physics
    // world forgets an overlap without an exit when either side is switched off, so entries
    // are checked when used, and the list is emptied whenever the sphere is.
    std::vector<engine::Ref<engine::Collider>> inRange_;
    bool out_ = false;  // brought out and not put away since
    engine::RoutineHandle message_;
};

}  // namespace game
