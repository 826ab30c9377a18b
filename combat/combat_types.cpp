/*
 * Registers the combat components with the engine's type registry in one call, so that scene files
 * can name them.
 */
#include "combat/combat_types.h"

#include "combat/car_health.h"
#include "combat/destroy_player.h"
#include "combat/detector.h"
#include "combat/enemy_building.h"
#include "combat/enemy_death.h"
#include "combat/enemy_spwaner.h"
#include "combat/energy_house.h"
#include "combat/gatling_gun.h"
#include "combat/health_script.h"
#include "combat/soldier.h"
#include "combat/soldier_gun.h"
#include "combat/world_bar.h"
#include "engine/scene/field_traits.h"

namespace game {

// Nothing is registered by merely being compiled in here: a new combat component needs its header
// above and its own Add line in this list.
void RegisterCombatTypes() {
    engine::TypeRegistry::Add<HealthScript>();
    engine::TypeRegistry::Add<CarHealth>();
    engine::TypeRegistry::Add<DestroyPlayer>();
    engine::TypeRegistry::Add<EnemyBuilding>();
    engine::TypeRegistry::Add<EnergyHouse>();
    engine::TypeRegistry::Add<Detector>();
    engine::TypeRegistry::Add<EnemySpwaner>();
    engine::TypeRegistry::Add<Soldier>();
    engine::TypeRegistry::Add<SoldierGun>();
    engine::TypeRegistry::Add<EnemyDeath>();
    engine::TypeRegistry::Add<GatlingGun>();
    engine::TypeRegistry::Add<WorldBar>();
}

}  // namespace game
