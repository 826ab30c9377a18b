// One frame of a fighting level: 50 soldiers on the nav mesh chasing the player, 20 enemy
// buildings with their bars and markers, 3 gatling guns firing at buildings, and the
// teleporter's spawner ticking. BM_CombatFrame runs it with the game's components;
// BM_BareFrame builds the same objects with only the engine's parts (colliders, the guns'
// 50-unit spheres, nav agents that are told to head for the player every frame), so the pair
// shows what the combat layer costs. The ratio is printed at the end of the run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "combat/enemy_building.h"
#include "combat/enemy_death.h"
#include "combat/enemy_spwaner.h"
#include "combat/gatling_gun.h"
#include "combat/soldier.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kSoldiers = 50;
constexpr int kBuildings = 20;
constexpr int kGuns = 3;

GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    return o;
}

// The bare side's stand-in for a soldier: heads for the player every frame, nothing else.
class Chaser : public engine::Component {
  public:
    engine::Ref<GameObject> target;
    void Update() override {
        if (auto* nav = GetComponent<engine::NavMeshAgent>(); nav && target)
            nav->SetDestination(target->transform().position());
    }
};

// The player walks a wide circle, so the soldiers never settle.
class Circler : public engine::Component {
  public:
    float angle = 0.0f;
    void Update() override {
        angle += engine::Time::deltaTime() * 0.3f;
        transform().SetPosition({std::cos(angle) * 25.0f, 1.0f, std::sin(angle) * 25.0f});
    }
};

// Keeps the fight going: the guns wear the bars down and this fills them up again, and a gun
// that stopped (a soldier ran out of its sphere) is fired again at once, as a player would.
class Refill : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Image>> bars;
    std::vector<engine::Ref<game::GatlingGun>> guns;
    void Update() override {
        for (auto& bar : bars)
            if (engine::Image* b = bar.Get(); b && b->fillAmount() < 0.5f) b->SetFillAmount(1.0f);
        for (auto& gun : guns)
            if (game::GatlingGun* g = gun.Get(); g && !g->canFire) g->OnFire();
    }
};

void BuildLevel(bool game) {
    GameObject* floor = Make("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* ground = floor->AddComponent<engine::BoxCollider>();
    ground->size = {200, 1, 200};
    ground->walkable = true;

    GameObject* player = Make("Robot");
    player->SetTag("Player");
    player->AddComponent<engine::CapsuleCollider>();
    player->AddComponent<Circler>();

    auto* refill = Make("Refill")->AddComponent<Refill>();
    std::vector<GameObject*> buildings;
    for (int i = 0; i < kBuildings; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBuildings;
        GameObject* b = Make(i == 0 ? "TelePorter" : "Enemy Building");
        b->SetTag("Building");
        b->transform().SetPosition({std::cos(a) * 60.0f, 0, std::sin(a) * 60.0f});
        auto* box = b->AddComponent<engine::BoxCollider>();
        box->center = {0, 2.5f, 0};
        box->size = {6, 5, 6};
        b->AddComponent<engine::MinimapMarker>();
        Make("Roof", b);
        Make("Door", b);
        Make("Hit Effect", b)->AddComponent<engine::ParticleSystem>();
        auto* bar = Make("Bar", b)->AddComponent<engine::Image>();
        refill->bars.push_back(bar);
        if (game) {
            auto* eb = b->AddComponent<game::EnemyBuilding>();
            eb->health = bar;
            if (i == 0) {
                b->AddComponent<engine::Rigidbody>()->isKinematic = true;
                b->AddComponent<game::EnemySpwaner>();  // an empty list: it ticks, spawns nothing
            }
        }
        buildings.push_back(b);
    }

    for (int i = 0; i < kGuns; ++i) {
        // Each gun stands by a building, so the first thing its sphere takes is that building.
        GameObject* turret = Make("Robot");
        const Vector3 at = buildings[static_cast<std::size_t>(i * 6)]->transform().position();
        turret->transform().SetPosition(at * 0.8f);
        GameObject* gunObject = Make("Gatling Gun", turret);
        auto* sphere = gunObject->AddComponent<engine::SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = game ? 0.0f : 50.0f;
        sphere->SetEnabled(!game);
        GameObject* body = Make("GunBody", gunObject);
        GameObject* barrel = Make("Barrel", body);
        auto* flash = Make("Flash", barrel)->AddComponent<engine::ParticleSystem>();
        if (game) {
            auto* gun = gunObject->AddComponent<game::GatlingGun>();
            gun->go_GunBody = body;
            gun->go_barrel = barrel;
            gun->muzzelFlash = flash;
            gun->barrelRotationSpeed = 900;
            gun->OnFire();
            refill->guns.push_back(gun);
        }
    }

    for (int i = 0; i < kSoldiers; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSoldiers;
        GameObject* s = Make("Soldier");
        s->SetTag("Enemy");
        s->transform().SetPosition({std::cos(a) * 35.0f, 0, std::sin(a) * 35.0f});
        s->AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
        auto* nav = s->AddComponent<engine::NavMeshAgent>();
        nav->radius = 0.4f;
        auto* animator = s->AddComponent<engine::Animator>();
        animator->states = {{"Idle", 2, true, "", {}}, {"Run", 0.7f, true, "", {}}};
        if (game) {
            auto* agent = s->AddComponent<engine::EnemyAgent>();
            agent->SetEnabled(false);
            s->AddComponent<game::EnemyDeath>();
            auto* soldier = s->AddComponent<game::Soldier>();
            soldier->FollowDistance = 200;  // everyone joins the chase
        } else {
            s->AddComponent<Chaser>()->target = player;
        }
    }
}

void RunFrames(benchmark::State& state, bool game) {
    engine::Log::ClearSinks();
    {
        engine::Engine engine;
        game::GameManager::Instance().Objectives = 1000;
        BuildLevel(game);
        engine.StepFrames(120);  // the mesh is built, the guns have locked, the chase is on
        for (auto _ : state) engine.Step();
        state.counters["objects"] = static_cast<double>(engine.AllObjects().size());
    }
}

void BM_CombatFrame(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_BareFrame(benchmark::State& state) {
    RunFrames(state, false);
}

BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

// Prints "combat / bare" once everything has run (the medians with repetitions).
class RatioReporter : public bench::MedianReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& times = Times();
        auto combat = times.find("BM_CombatFrame"), bare = times.find("BM_BareFrame");
        if (combat == times.end() || bare == times.end() || bare->second <= 0) return;
        std::printf("combat frame %.1f us, bare frame %.1f us: %.2fx\n", combat->second,
                    bare->second, combat->second / bare->second);
    }
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return bench::RunWithRepetitions(argc, argv, reporter);
}
