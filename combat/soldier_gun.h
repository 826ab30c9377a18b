#pragma once
// What a soldier's shot is made of. The soldier's shooting animation calls ShootEvent on every
// component of its object that lists it: Soldier plays the gun sound, and this component sends
// a "Bullet" toward the soldier's target, so the shot hurts the form it hits the way every
// enemy bullet does. A soldier without it only makes noise.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/asset.h"

namespace game {

class SoldierGun : public engine::Component {
    TRIFORM_COMPONENT(SoldierGun)

    engine::Template projectile;  // the look of a shot; none: a bare trigger sphere
    engine::Vector3 muzzleOffset{0.0f, 1.2f, 0.6f};
    float aimHeight = 1.0f;  // shots aim this far above the target's feet
    float projectileSpeed = 25.0f;
    float projectileLifetime = 2.0f;
    float projectileRadius = 0.15f;

    void ShootEvent();

    int shotsFired() const { return shots_; }

  private:
    int shots_ = 0;
};

}  // namespace game
