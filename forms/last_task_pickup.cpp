#include "forms/last_task_pickup.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "forms/power_up_catch.h"
#include "game/game_manager.h"

namespace game {

void LastTaskPickup::Start() {
    Update();
}

void LastTaskPickup::Update() {
    const auto* pickup = GetComponent<PowerUpCatch>();
    if (pickup && pickup->isEntered) return;  // taken: its part is the sequence's now
    const bool last = GameManager::Instance().Objectives == 1;
    if (!settled_ || last != offered_) Offer(last);
}

void LastTaskPickup::Offer(bool on) {
    settled_ = true;
    offered_ = on;
    for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) c->SetEnabled(on);
    if (engine::Transform* part = transform().GetChild(0)) part->gameObject().SetActive(on);
}

// ---------------------------------------------------------------- field table

// No fields: the level's open tasks decide.
TRIFORM_DEFINE_TYPE(LastTaskPickup, t) {}

}  // namespace game
