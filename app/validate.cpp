#include "app/validate.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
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

    std::string file_;
};

// What loading said: each warning and error is a problem of the file.
void Said(const engine::LogCapture& log, const std::string& file, std::vector<Problem>& out) {
    for (const auto& r : log.records())
        if (r.level != engine::LogLevel::Info) out.push_back({file, r.message});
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
    engine::SceneManager::SetScenesDirectory(before);
    return problems;
}

int ReportProblems(const std::vector<Problem>& problems, std::ostream& out) {
    for (const Problem& p : problems) out << p.file << ": " << p.what << "\n";
    out << problems.size() << (problems.size() == 1 ? " problem" : " problems") << "\n";
    return problems.empty() ? kExitOk : kExitValidationFailed;
}

}  // namespace app
