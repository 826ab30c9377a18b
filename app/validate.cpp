#include "app/validate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "game/game_controller.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// The component on `o` whose class is called `type`, if any. Classes are told by name so that
// the checks follow the game's field tables, not its headers.
const engine::Component* Find(const GameObject& o, std::string_view type) {
    for (const auto& c : o.components())
        if (c && c->Type().name == type) return c.get();
    return nullptr;
}

void Walk(const GameObject& o, const std::function<void(const GameObject&)>& visit) {
    visit(o);
    const engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), visit);
}

void WalkAll(const std::function<void(const GameObject&)>& visit) {
    for (const GameObject* root : engine::Engine::Get().RootObjects())
        if (root && !root->IsDestroying()) Walk(*root, visit);
}

bool HasParticlesAtOrBelow(const GameObject& o) {
    bool found = false;
    Walk(o,
         [&](const GameObject& g) { found = found || g.GetComponent<engine::ParticleSystem>(); });
    return found;
}

std::string Count(int n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// ------------------------------------------------------------------ reachability
//
// Each level is walked as the game would set it up: its own content on, the other levels off,
// and the nav mesh built from that with the nav system's own settings. From the mesh point
// under the spawn, every place the level asks the player to go must be reachable by a full path
// (a partial one stops at the edge of an island or a closed ring):
// - a finish point or a pickup: a mesh point within a trigger's reach of it (2 m across, 3 m up
//   or down), as the rings and pickups are taken by standing in them;
// - a target (an enemy building or a placed enemy): a mesh point within 6 m of its sides. The
//   gun reaches much further, but buildings are cut out of the mesh and a target the player
//   cannot walk up to is a level built wrong (walled in, or on an island of its own).

using engine::Vector3;

constexpr float kSpawnReach = 2.0f;
constexpr float kTriggerReach = 2.0f;
constexpr float kTargetReach = 6.0f;
constexpr float kUpDown = 3.0f;
// Where a finished path may end short of the point it was asked for.
constexpr float kPathEndSlack = 0.5f;

// What the player goes to: a flat rectangle (a point when it has no size) at a height.
struct Goal {
    const GameObject* object = nullptr;
    Vector3 center{};
    float halfX = 0, halfZ = 0;
    float reach = kTriggerReach;
    bool target = false;
};

// How far `p` lies from the goal's rectangle, across the ground.
float FlatGap(const Goal& g, Vector3 p) {
    const float dx = std::max(0.0f, std::fabs(p.x - g.center.x) - g.halfX);
    const float dz = std::max(0.0f, std::fabs(p.z - g.center.z) - g.halfZ);
    return std::hypot(dx, dz);
}

// A target's footprint: the solid colliders on it and below it, as boxes in the world; the
// object's own position when it has none.
Goal TargetGoal(const GameObject& o) {
    Goal g{&o, o.transform().position(), 0, 0, kTargetReach, true};
    bool any = false;
    Vector3 lo{}, hi{};
    Walk(o, [&](const GameObject& part) {
        if (!part.activeInHierarchy()) return;
        for (const engine::Collider* c : part.GetComponents<engine::Collider>()) {
            if (!c->enabled() || c->isTrigger) continue;
            Vector3 center, half;
            engine::Quaternion rotation;
            c->WorldBox(&center, &half, &rotation);
            for (int k = 0; k < 8; ++k) {
                const Vector3 corner =
                    center + rotation * Vector3{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y,
                                                k & 4 ? half.z : -half.z};
                lo = any ? Vector3{std::min(lo.x, corner.x), std::min(lo.y, corner.y),
                                   std::min(lo.z, corner.z)}
                         : corner;
                hi = any ? Vector3{std::max(hi.x, corner.x), std::max(hi.y, corner.y),
                                   std::max(hi.z, corner.z)}
                         : corner;
                any = true;
            }
        }
    });
    if (any) {
        g.center = {(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f};
        g.halfX = (hi.x - lo.x) * 0.5f;
        g.halfZ = (hi.z - lo.z) * 0.5f;
    }
    return g;
}

// Whether a full path leads from `from` (a mesh point) to some mesh point within the goal's
// reach. The point nearest the goal may lie in a pocket of its own (behind a wall that runs
// past it), so points round its sides are tried as well.
bool Reachable(const engine::NavMesh& mesh, Vector3 from, const Goal& g,
               std::vector<Vector3>& corners) {
    const float ax = g.halfX + g.reach * 0.5f, az = g.halfZ + g.reach * 0.5f;
    const float half = g.reach * 0.5f;
    const struct {
        Vector3 at;
        Vector3 box;
    } probes[] = {
        {g.center, {g.halfX + g.reach, kUpDown, g.halfZ + g.reach}},
        {g.center + Vector3{ax, 0, 0}, {half, kUpDown, half}},
        {g.center + Vector3{-ax, 0, 0}, {half, kUpDown, half}},
        {g.center + Vector3{0, 0, az}, {half, kUpDown, half}},
        {g.center + Vector3{0, 0, -az}, {half, kUpDown, half}},
        {g.center + Vector3{ax, 0, az}, {half, kUpDown, half}},
        {g.center + Vector3{-ax, 0, az}, {half, kUpDown, half}},
        {g.center + Vector3{ax, 0, -az}, {half, kUpDown, half}},
        {g.center + Vector3{-ax, 0, -az}, {half, kUpDown, half}},
    };
    for (const auto& probe : probes) {
        Vector3 to;
        if (!mesh.FindNearest(probe.at, probe.box, &to) || FlatGap(g, to) > g.reach) continue;
        bool partial = false;
        mesh.FindPath(from, to, corners, &partial);
        if (!corners.empty() && !partial &&
            Vector3::FlatDistance(corners.back(), to) <= kPathEndSlack)
            return true;
    }
    return false;
}

bool IsTarget(const GameObject& o) {
    return Find(o, "EnemyBuilding") || Find(o, "EnemyAgent") || Find(o, "Soldier");
}

class Checker {
  public:
    explicit Checker(std::string file) : file_(std::move(file)) {}

    void Add(const GameObject* o, const std::string& what) {
        problems.push_back({file_, o ? engine::ObjectPath(*o) + ": " + what : what});
    }

    // What the game's code takes for granted of single objects, wherever they stand.
    void Objects() {
        WalkAll([&](const GameObject& o) {
            const std::string& name = o.name();
            if ((name == "Robot" || name == "Deer" || name == "Car") &&
                (Find(o, "HealthScript") || Find(o, "CarHealth")) && o.tag() != "Player")
                Add(&o, "a form is tagged \"" + o.tag() + "\", not \"Player\"");
            if (Find(o, "DestroyPlayer") && o.tag() != "Building")
                Add(&o, "a kill zone is tagged \"" + o.tag() + "\", not \"Building\"");
            if (Find(o, "EnemyBuilding")) {
                if (o.tag() != "Building")
                    Add(&o, "an enemy building is tagged \"" + o.tag() + "\", not \"Building\"");
                const engine::Transform& t = o.transform();
                if (name != "TelePorter" &&
                    (t.childCount() < 3 || !HasParticlesAtOrBelow(t.GetChild(2)->gameObject())))
                    Add(&o,
                        "an enemy building needs a hit effect (a particle system) on its child 2");
                if (name == "TelePorter" && !Find(o, "EnemySpwaner"))
                    Add(&o, "the teleporter has no EnemySpwaner");
                if (name == "PowerHouse" && !Find(o, "EnergyHouse"))
                    Add(&o, "the power house has no EnergyHouse");
            }
            if (Find(o, "EnergyHouse") && name != "PowerHouse")
                Add(&o, "an EnergyHouse sits on an object not named \"PowerHouse\"");
            if (Find(o, "EnemySpwaner") && name != "TelePorter")
                Add(&o, "an EnemySpwaner sits on an object not named \"TelePorter\"");
            if (Find(o, "PowerUpCatch") && o.transform().childCount() < 1)
                Add(&o, "a pickup needs a first child, the part hidden when it is taken");
            if (name == "Drone" && Find(o, "EnemyAgent") && o.transform().childCount() < 4)
                Add(&o, "a drone needs children 2 (its wreck's collider) and 3");
        });
    }

    // The gameplay scene's levels: every open task has something that closes it, and the
    // rewards can be read.
    void Levels() {
        const game::GameController* gc = nullptr;
        WalkAll([&](const GameObject& o) {
            if (!gc) gc = o.GetComponent<game::GameController>();
        });
        if (!gc) return;
        const GameObject* where = &gc->gameObject();
        if (gc->Players.size() < 3) {
            Add(where, "Players needs the robot, the deer and the car");
        } else if (const GameObject* deer = gc->Players[1].PlayerObject.Get();
                   deer && deer->transform().childCount() < 2) {
            Add(deer, "the deer needs a second child (shown by its pickup)");
        }
        for (std::size_t i = 0; i < gc->Levels.size(); ++i) Level(*gc, static_cast<int>(i) + 1);
        // Each level as it starts: its content on, the others off. The switches are put back
        // as they were afterwards. The nav system comes with the first walkable switched on.
        std::vector<std::pair<GameObject*, bool>> switches;
        for (const auto& level : gc->Levels)
            if (GameObject* content = level.LevelObject.Get())
                switches.emplace_back(content, content->activeSelf());
        for (std::size_t i = 0; i < gc->Levels.size(); ++i) {
            GameObject* own = gc->Levels[i].LevelObject.Get();
            for (const auto& [content, on] : switches)
                if (content != own) content->SetActive(false);
            if (own) own->SetActive(true);
            Reach(gc->Levels[i], static_cast<int>(i) + 1);
        }
        for (const auto& [content, on] : switches) content->SetActive(on);
    }

    std::vector<Problem> problems;

  private:
    void Level(const game::GameController& gc, int number) {
        const game::Level_Data& level = gc.Levels[static_cast<std::size_t>(number - 1)];
        const std::string name = "level " + std::to_string(number);
        const GameObject* content = level.LevelObject.Get();
        if (!content) {
            Add(&gc.gameObject(), name + " has no LevelObject");
            return;
        }
        if (!level.PrimaryPlayer.SpawnPoint.Get())
            Add(content, name + ": the primary player has no spawn point");
        // What closes a task: each building, each enemy agent placed in the level, each pickup of
        // levels 1 to 3, the tutorial, and the changes levels 5 and 6 teach. Spawned enemies
        // open and close their own.
        int closers = number == 5 || number == 6 ? 1 : 0;
        std::vector<const GameObject*> parts{content};
        for (const auto& item : level.Items)
            if (const GameObject* o = item.Item.Get()) parts.push_back(o);
        std::set<const GameObject*> counted;
        for (const GameObject* part : parts)
            Walk(*part, [&](const GameObject& o) {
                if (!counted.insert(&o).second) return;
                if (Find(o, "EnemyBuilding")) ++closers;
                if (Find(o, "EnemyAgent")) ++closers;
                if (Find(o, "GameTutorial")) ++closers;
                if (Find(o, "PowerUpCatch") && number <= 3) ++closers;
            });
        const int objectives = static_cast<int>(level.Objectives.size());
        if (closers != objectives)
            Add(content, name + " has " + Count(objectives, "objective") + " but " +
                             Count(closers, "thing") +
                             (closers == 1 ? " that closes a task" : " that close a task"));
        if (level.GiveReward) {
            if (static_cast<int>(level.RewardLevels.size()) < number)
                Add(content,
                    name + " gives rewards but has " +
                        Count(static_cast<int>(level.RewardLevels.size()), "reward bracket") +
                        "; the rewards are read from bracket " + std::to_string(number));
            for (std::size_t b = 1; b < level.RewardLevels.size(); ++b) {
                const auto& first = level.RewardLevels[0].RewardInfo;
                const auto& other = level.RewardLevels[b].RewardInfo;
                bool same = first.size() == other.size();
                for (std::size_t k = 0; same && k < first.size(); ++k)
                    same = first[k].RewardType == other[k].RewardType;
                if (!same)
                    Add(content, name + ": reward bracket " + std::to_string(b + 1) +
                                     " lists other kinds than bracket 1");
            }
            for (const auto& bracket : level.RewardLevels)
                if (bracket.MinTime > bracket.MaxTime)
                    Add(content, name + ": a reward bracket runs from " +
                                     std::to_string(bracket.MinTime) + " to " +
                                     std::to_string(bracket.MaxTime) + " % (backwards)");
        }
    }

    // What the level asks the player to get to, against a mesh built from the level as it
    // starts; called with its content on and the other levels' off.
    void Reach(const game::Level_Data& level, int number) {
        const GameObject* content = level.LevelObject.Get();
        const GameObject* spawn = level.PrimaryPlayer.SpawnPoint.Get();
        if (!content || !spawn) return;  // told already
        const std::string name = "level " + std::to_string(number);

        std::vector<Goal> goals;
        std::set<const GameObject*> seen;
        for (const auto& objective : level.Objectives)
            if (const GameObject* finish = objective.FinishPoint.Get();
                finish && seen.insert(finish).second)
                goals.push_back({finish, finish->transform().position()});
        // Items stand at their spawn points once the level starts.
        for (const auto& item : level.Items) {
            const GameObject* o = item.Item.Get();
            if (!o || !seen.insert(o).second) continue;
            const GameObject* at = item.SpawnPoint.Get();
            if (IsTarget(*o)) {
                Goal g = TargetGoal(*o);
                if (at)
                    g.center = g.center + (at->transform().position() - o->transform().position());
                goals.push_back(g);
            } else {
                goals.push_back({o, (at ? at : o)->transform().position()});
            }
        }
        Walk(*content, [&](const GameObject& o) {
            if (seen.count(&o)) return;
            if (Find(o, "PowerUpCatch")) {
                seen.insert(&o);
                goals.push_back({&o, o.transform().position()});
            } else if (IsTarget(o)) {
                seen.insert(&o);
                goals.push_back(TargetGoal(o));
            }
        });
        if (goals.empty()) return;

        engine::NavBuildReport report;
        engine::NavSystem& nav = engine::NavSystem::Get();
        const std::unique_ptr<engine::NavMesh> mesh =
            engine::NavMesh::Build(nav.GatherGeometry(), nav.EffectiveSettings(), &report);
        if (!mesh) {
            Add(spawn, name + ": the spawn point is not on the nav mesh (there is none: " +
                           (report.error.empty() ? "nothing to walk on" : report.error) + ")");
            return;
        }
        const Vector3 from = spawn->transform().position();
        Vector3 start;
        if (!mesh->FindNearest(from, {kSpawnReach, kUpDown, kSpawnReach}, &start) ||
            Vector3::FlatDistance(start, from) > kSpawnReach) {
            Add(spawn, name + ": the spawn point is not on the nav mesh");
            return;
        }
        std::vector<Vector3> corners;
        for (const Goal& g : goals)
            if (!Reachable(*mesh, start, g, corners))
                Add(g.object,
                    name + ": not reachable on the nav mesh from the spawn point" +
                        (g.target ? " (no point within " +
                                        std::to_string(static_cast<int>(kTargetReach)) + " m of it)"
                                  : ""));
    }

    std::string file_;
};

// What loading said: each warning and error is a problem of the file.
// An asset that several objects use is loaded, and fails, for each of them: told once a file.
void Said(const engine::LogCapture& log, const std::string& file, std::vector<Problem>& out) {
    std::set<std::string_view> told;
    for (const auto& r : log.records())
        if (r.level != engine::LogLevel::Info && told.insert(r.message).second)
            out.push_back({file, r.message});
}

// Builds one file in an engine of its own, the way the game would, and adds what loading said
// and what the checks found. Only a scene can hold the gameplay controller's levels.
void CheckFile(const std::string& file, const RunHooks& hooks,
               const std::function<void(engine::Engine&)>& build, bool levels,
               std::vector<Problem>& problems) {
    engine::Engine engine;
    if (hooks.createSystems) hooks.createSystems();
    engine::ScopedLogCapture log;
    build(engine);
    Said(*log, file, problems);
    Checker check(file);
    check.Objects();
    if (levels) check.Levels();
    problems.insert(problems.end(), check.problems.begin(), check.problems.end());
}

}  // namespace

std::vector<std::string> JsonFileNames(const std::string& dir, bool skipIndex) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json" && !(skipIndex && e.path().stem() == "index"))
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Problem> ValidateContent(const std::string& scenesDir, const RunHooks& hooks) {
    std::vector<Problem> problems;
    // The type tables outlive the engines; filled once, they serve every file.
    if (hooks.registerTypes) hooks.registerTypes();
    const std::string before = engine::ContentPaths::ScenesDirectory();
    engine::SceneManager::SetScenesDirectory(scenesDir);
    for (const std::string& scene : JsonFileNames(scenesDir, true)) {
        CheckFile(
            "scenes/" + scene + ".json", hooks,
            [&](engine::Engine& engine) {
                if (engine::SceneManager::LoadScene(scene)) engine.Step();
            },
            true, problems);
    }
    const std::string templates = engine::ContentPaths::TemplatesDirectory();
    for (const std::string& name : JsonFileNames(templates, false)) {
        CheckFile(
            "templates/" + name + ".json", hooks,
            [&](engine::Engine&) {
                const engine::Template tmpl = engine::Template::Load(name);
                if (tmpl.valid()) engine::Instantiate(tmpl);
            },
            false, problems);
    }
    // Every asset file on its own too, so that a sound or a model no scene uses yet is read
    // (and its file checked) all the same.
    const std::string assets = engine::ContentPaths::AssetsDirectory();
    std::vector<std::string> assetNames;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(assets, ec))
        if (e.path().extension() == ".json")
            assetNames.push_back(
                e.path().lexically_relative(assets).replace_extension().generic_string());
    std::sort(assetNames.begin(), assetNames.end());
    // A broken asset that a scene already named, or that another asset's load already read, is
    // told once: its message names the asset file, whoever loaded it.
    std::set<std::string> said;
    for (const Problem& p : problems) said.insert(p.what);
    for (const std::string& name : assetNames) {
        std::vector<Problem> found;
        CheckFile(
            "assets/" + name + ".json", hooks,
            [&](engine::Engine&) { (void)engine::AssetDatabase::Get().Load(name); }, false,
            found);
        for (Problem& p : found)
            if (said.insert(p.what).second) problems.push_back(std::move(p));
    }
    engine::SceneManager::SetScenesDirectory(before);
    return problems;
}

int ReportProblems(const std::vector<Problem>& problems, std::ostream& out) {
    for (const Problem& p : problems) out << p.file << ": " << p.what << "\n";
    out << problems.size() << (problems.size() == 1 ? " problem" : " problems") << "\n";
    return problems.empty() ? kExitOk : kExitValidationFailed;
}

}  // namespace app
