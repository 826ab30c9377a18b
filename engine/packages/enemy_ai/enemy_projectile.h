#pragma once
// A shot of an enemy agent: an object tagged "Bullet" with a small trigger collider that flies
// in a straight line at `speed` and is removed (end of the frame) when its trigger meets any
// solid collider other than its shooter's, or once it has flown `lifetime` seconds of game time.
// Other triggers (zones, gun ranges) and other bullets do not stop it. It deals no damage by
// itself: whatever it hits sees the "Bullet" tag in its own trigger handler in the same physics
// step, and may read `damage`.
//
// It moves in Update, so it stands still while the game clock does. Fast shots can pass through
// thin colliders: keep speed x frame time below the bullet's diameter plus the thinnest target.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class EnemyProjectile : public Component {
    TRIFORM_COMPONENT(EnemyProjectile)
    Vector3 direction{0.0f, 0.0f, 1.0f};  // world axes; normalised at launch
    float speed = 20.0f;
    float lifetime = 3.0f;
    int damage = 5;
    Ref<GameObject> shooter;  // its colliders (and its children's) are passed through

    void Launch(Vector3 dir, float speed, float lifetime, int damage, GameObject* shooter);

    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    bool spent() const { return spent_; }
    // What it hit, while that still exists.
    GameObject* hitObject() const { return hit_.Get(); }
    float age() const { return age_; }

  private:
    void Spend();
    bool spent_ = false;
    float age_ = 0.0f;
    Ref<GameObject> hit_;
};

}  // namespace engine
