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

#include <cstdint>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/fx/particle_system.h"

namespace engine {
class SphereCollider;
}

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

    void Update() override;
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

  private:
    enum class Panel { Robot, Deer, Car };
    // Switches the buttons of the form's panel to the gun-out or gun-away layout.
    static void TellPanel(Panel panel, bool gunOut);
    const std::string& FormName() const;
    engine::SphereCollider* Range() const;
    void Release();
    void PlayState(const char* state);
    void ResetRotations();
};

}  // namespace game
