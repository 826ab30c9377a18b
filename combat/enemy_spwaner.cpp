/*
 * Makes enemies on a timer and opens one level task for each, which the enemy's own death steps
 * are expected to close. Start sets up the repeating call, SpawnEnemy picks a template at random,
 * and the same method ends the schedule once the EnemyBuilding beside it has begun its
 * destruction. The contract check reports entries that would spawn nothing or leave their task
 * open.
 */
#include "combat/enemy_spwaner.h"

#include <cstdint>
#include <string>

#include "combat/enemy_building.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/instantiate.h"
#include "game/game_manager.h"

namespace game {

namespace {
constexpr float kFirstSpawn = 5.0f;
constexpr float kSpawnHeight = 2.0f;

// Whether the template's own object lists a component of class `type`.
bool Lists(const engine::Template& entry, std::string_view type) {
    for (const engine::JsonValue& c : entry.root()["components"])
        if (c["type"].str() == type) return true;
    return false;
}
}  // namespace

void EnemySpwaner::Start() {
    // The name must match the one registered in the field table below. With a spwanTime of 10,
    // spawns come 5, 15 and 25 s after the start.
    InvokeRepeating("SpawnEnemy", kFirstSpawn, spwanTime);
}

void EnemySpwaner::SpawnEnemy() {
    if (!enemies.empty()) {
        // The pick is used as an index, so the upper bound has to be excluded: three templates
        // give 0, 1 or 2.
        const auto pick = engine::Random::Range(0, static_cast<int>(enemies.size()));
        const engine::Template& chosen = enemies[static_cast<std::size_t>(pick)];
        engine::GameObject* enemy =
            chosen ? engine::Instantiate(
                         chosen, transform().position() + engine::Vector3{0.0f, kSpawnHeight, 0.0f},
                         engine::Quaternion::Identity())
                   : nullptr;
        // An enemy that was never made could never be killed: opening a task for it would
        // leave the level unwinnable.
        if (enemy) {
            enemy->SetActive(true);
            GameManager& session = GameManager::Instance();
            // Held at INT32_MAX, since one more would overflow a signed 32-bit count.
            if (session.Objectives < INT32_MAX) ++session.Objectives;
        } else {
            engine::Log::Warning("EnemySpwaner on '" + engine::ObjectPath(gameObject()) +
                                 "': enemy " + std::to_string(pick) +
                                 " is no template; nothing spawned");
        }
    }
    // Checked after the spawn, so the first call after destroyBool is set still makes an enemy and
    // then cancels the rest. Without an EnemyBuilding here nothing in this method cancels.
    if (auto* building = GetComponent<EnemyBuilding>(); building && building->destroyBool)
        CancelInvoke("SpawnEnemy");
}

TRIFORM_DEFINE_TYPE(EnemySpwaner, t) {
    TRIFORM_FIELDS(t, EnemySpwaner, enemies).Help("templates of the enemies it can make");
    TRIFORM_FIELDS(t, EnemySpwaner, spwanTime).RunTime().Help("seconds between spawns");
    t.Method("SpawnEnemy", &EnemySpwaner::SpawnEnemy);
    // Only the building named "TelePorter" ends the schedule when it falls; each entry is made
    // as it is, and an entry that is no template makes nothing.
    t.Contract([](const EnemySpwaner& spawner, engine::ContractReport& report) {
        const engine::GameObject& o = spawner.gameObject();
        if (o.name() != "TelePorter")
            report.Add(o, "an EnemySpwaner sits on an object not named \"TelePorter\"");
        if (spawner.enemies.empty())
            report.Add(o, "a spawner has nothing to spawn (enemies is empty)");
        for (std::size_t i = 0; i < spawner.enemies.size(); ++i) {
            const engine::Template& entry = spawner.enemies[i];
            // The empty entry is ruled out first because Lists reads the template's root.
            if (!entry)
                report.Add(o, "a spawner's enemy " + std::to_string(i) +
                                  " is not a template; it would spawn nothing");
            else if (Lists(entry, "EnemyAgent") && !Lists(entry, "EnemyDeath"))
                report.Add(o, "a spawner's enemy " + std::to_string(i) + " ('" + entry.name() +
                                  "') is an enemy agent with no death steps (EnemyDeath): the "
                                  "task it opens never closes");
        }
    });
}

}  // namespace game
