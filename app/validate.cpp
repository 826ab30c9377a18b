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

    // Every component of every object, whether switched on or not, is asked by its class (and
    // the classes it derives from) what it needs of its object and scene.
    void Contracts(engine::ContractReport& report) {
        WalkAll([&](const GameObject& o) {
            for (const auto& c : o.components())
                if (c) c->Type().CheckContract(*c, report);
        });
        for (const std::string& line : report.lines()) problems.push_back({file_, line});
    }

    // The gameplay scene's levels: whether the player can reach what each asks for.
    void Levels() {
        const game::GameController* gc = nullptr;
        WalkAll([&](const GameObject& o) {
            if (!gc) gc = o.GetComponent<game::GameController>();
        });
        if (!gc) return;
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

// What loading said: each warning and error is a problem of the file, told once (an asset that
// several objects use is loaded, and fails, for each of them).
void Said(const engine::LogCapture& log, const std::string& file, std::vector<Problem>& out) {
    std::set<std::string_view> told;
    for (const auto& r : log.records())
        if (r.level != engine::LogLevel::Info && told.insert(r.message).second)
            out.push_back({file, r.message});
}

// What one file's contracts asked of the figures other files state.
struct Questions {
    std::string file;
    std::vector<engine::ContractReport::Question> asked;
};

// Builds one file in an engine of its own, the way the game would, and adds what loading said
// and what the checks found. Only a scene can hold the gameplay controller's levels.
void CheckFile(const std::string& file, const RunHooks& hooks,
               const std::function<void(engine::Engine&)>& build, bool levels,
               std::vector<Problem>& problems, std::map<std::string, int>& figures,
               std::vector<Questions>& questions) {
    engine::Engine engine;
    if (hooks.createSystems) hooks.createSystems();
    engine::ScopedLogCapture log;
    build(engine);
    Said(*log, file, problems);
    Checker check(file);
    engine::ContractReport report;
    check.Contracts(report);
    if (levels) check.Levels();
    problems.insert(problems.end(), check.problems.begin(), check.problems.end());
    for (const auto& [figure, value] : report.figures()) figures[figure] = value;
    if (!report.questions().empty()) questions.push_back({file, report.questions()});
}

// Once every file is built: each question about a figure that some file stated.
void Answer(const std::map<std::string, int>& figures, const std::vector<Questions>& questions,
            std::vector<Problem>& problems) {
    for (const Questions& file : questions)
        for (const auto& q : file.asked) {
            const auto it = figures.find(q.figure);
            if (it == figures.end()) continue;
            if (std::string what = q.check(it->second); !what.empty())
                problems.push_back({file.file, q.objectPath + ": " + what});
        }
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
    std::map<std::string, int> figures;
    std::vector<Questions> questions;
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
            true, problems, figures, questions);
    }
    const std::string templates = engine::ContentPaths::TemplatesDirectory();
    for (const std::string& name : JsonFileNames(templates, false)) {
        CheckFile(
            "templates/" + name + ".json", hooks,
            [&](engine::Engine&) {
                const engine::Template tmpl = engine::Template::Load(name);
                if (tmpl.valid()) engine::Instantiate(tmpl);
            },
            false, problems, figures, questions);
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
            [&](engine::Engine&) { (void)engine::AssetDatabase::Get().Load(name); }, false, found,
            figures, questions);
        for (Problem& p : found)
            if (said.insert(p.what).second) problems.push_back(std::move(p));
    }
    Answer(figures, questions, problems);
    engine::SceneManager::SetScenesDirectory(before);
    return problems;
}

int ReportProblems(const std::vector<Problem>& problems, std::ostream& out) {
    for (const Problem& p : problems) out << p.file << ": " << p.what << "\n";
    out << problems.size() << (problems.size() == 1 ? " problem" : " problems") << "\n";
    return problems.empty() ? kExitOk : kExitValidationFailed;
}

}  // namespace app
