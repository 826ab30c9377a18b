#include "forms/last_task_pickup.h"

#include <vector>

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
    gameObject().ForEachComponent<engine::Collider>(
        [on](engine::Collider& c) { c.SetEnabled(on); });
    if (engine::Transform* part = transform().GetChild(0)) part->gameObject().SetActive(on);
}

// ---------------------------------------------------------------- field table

// No fields: the level's open tasks decide. It holds back what it switches: the colliders of its
// own object and everything below the first child. A collider elsewhere below the pickup stays
// on, and the pickup could be taken through it.
TRIFORM_DEFINE_TYPE(LastTaskPickup, t) {
    t.Contract([](const LastTaskPickup& guard, engine::ContractReport& report) {
        const engine::GameObject& o = guard.gameObject();
        if (!o.GetComponent<PowerUpCatch>())
            report.Add(o, "a LastTaskPickup sits beside no PowerUpCatch: it holds nothing back");
        if (o.transform().childCount() < 1)
            report.Add(o, "a LastTaskPickup needs the pickup's first child, the part it hides");
        const engine::Transform& t = o.transform();
        for (int i = 1; i < t.childCount(); ++i) {
            const std::vector<engine::Collider*> left =
                t.GetChild(i)->gameObject().GetComponentsInChildren<engine::Collider>(true);
            if (!left.empty())
                report.Add(left.front()->gameObject(),
                           "a collider of a held-back pickup stays on: the pickup can be taken "
                           "before it is offered");
        }
    });
}

}  // namespace game
