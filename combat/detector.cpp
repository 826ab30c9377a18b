/*
 * Turns the spawner on the linked teleporter on or off as the player enters or leaves the zone;
 * both trigger events go through Switch.
 */
#include "combat/detector.h"

#include "combat/enemy_spwaner.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"

namespace game {

void Detector::OnTriggerEnter(engine::Collider& other) {
    Switch(other, true);
}

void Detector::OnTriggerExit(engine::Collider& other) {
    Switch(other, false);
}

// Does nothing for other tags, an unset teleporter or one without a spawner.
void Detector::Switch(engine::Collider& other, bool on) {
    engine::GameObject* teleporter = telePorter.Get();
    if (!other.CompareTag("Player") || !teleporter) return;
    if (auto* spawner = teleporter->GetComponent<EnemySpwaner>()) spawner->SetEnabled(on);
}

TRIFORM_DEFINE_TYPE(Detector, t) {
    TRIFORM_FIELDS(t, Detector, telePorter).Help("the teleporter whose spawner the zone switches");
}

}  // namespace game
