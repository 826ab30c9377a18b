#include "app/autoplay.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "combat/destroy_player.h"
#include "combat/enemy_building.h"
#include "combat/gatling_gun.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/movement/car_controller.h"
#include "engine/packages/movement/legged_controller.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "forms/power_up_catch.h"
#include "game/game_controller.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vector3;

// The fixed steps add up to the exact second only within rounding.
constexpr double kTimeSlack = 1e-9;

using Words = std::vector<std::string>;

constexpr std::array kLeaves = {"pause", "quit", "exit", "menu", "help", "back", "home"};
constexpr std::array kAdvances = {"ok", "next", "continue", "resume", "play", "start", "skip"};
constexpr std::array kRetries = {"retry", "restart", "replay"};
constexpr std::array kResultPanels = {"complete", "completed", "failed",  "fail",  "over",
                                      "result",   "results",   "win",     "won",   "lose",
                                      "lost",     "loose",     "victory", "defeat"};
constexpr std::array kDismisses = {"close", "no", "cancel"};

template <std::size_t N>
bool HasAny(const Words& words, const std::array<const char*, N>& list) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    });
}

bool Has(const Words& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool OnResultPanel(const GameObject& object, Words& words) {
    for (const engine::Transform* t = object.transform().parent(); t; t = t->parent()) {
        NameWords(t->gameObject().name(), words);
        if (HasAny(words, kResultPanels)) return true;
    }
    return false;
}

// Rule steps 3 and 4: 0 is the best rank; -1 is never clicked.
// `words` is a list the caller keeps.
int Rank(const GameObject& object, Words& words) {
    NameWords(object.name(), words);
    if (HasAny(words, kLeaves)) return -1;
    if (HasAny(words, kAdvances)) return 0;
    if (HasAny(words, kRetries)) return OnResultPanel(object, words) ? 1 : -1;
    if (HasAny(words, kDismisses)) return 2;
    return -1;
}

bool Pressable(const engine::Button& button) {
    return button.enabled() && button.interactable && button.gameObject().activeInHierarchy() &&
           !button.gameObject().IsDestroying();
}

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// What PanelButton works in, kept by the caller: the bot asks several times a second.
struct PanelLists {
    std::vector<engine::Button*> buttons;
    Words name;
    std::string path;
};

// The shown, pressable button of `panel` whose name has every one of `words`, as a path into
// `out` (the first by path); false, `out` empty, when there is none.
bool PanelButton(const GameObject* panel, std::initializer_list<std::string_view> words,
                 std::string& out, PanelLists& lists) {
    out.clear();
    if (!panel || !panel->activeInHierarchy()) return false;
    std::vector<engine::Button*>& buttons = lists.buttons;
    Words& name = lists.name;
    std::string& path = lists.path;
    buttons.clear();
    panel->AppendComponentsInChildren(buttons);
    bool found = false;
    for (engine::Button* button : buttons) {
        if (!Pressable(*button)) continue;
        NameWords(button->gameObject().name(), name);
        if (!std::all_of(words.begin(), words.end(),
                         [&](std::string_view w) { return Has(name, w); }))
            continue;
        engine::ObjectPath(button->gameObject(), path);
        if (!found || path < out) out = path;
        found = true;
    }
    return found;
}

const GameObject* TopMost(const GameObject& object) {
    const engine::Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    return &t->gameObject();
}

// Something to shoot at and where it stands.
struct Target {
    const GameObject* object = nullptr;
    Vector3 at;
    float distance = 0;
};

// What Targets works in and answers in, kept by the caller.
struct TargetLists {
    std::vector<Target> out;
    std::vector<GameObject*> enemies;
    std::vector<game::EnemyBuilding*> buildings;
};

// The enemies and enemy buildings still standing, nearest first (ties by path), in `lists.out`;
// `lists.buildings` holds the enemy buildings of active objects already.
const std::vector<Target>& Targets(const GameObject& form, const game::GameController& controller,
                                   TargetLists& lists) {
    std::vector<Target>& out = lists.out;
    std::vector<GameObject*>& enemies = lists.enemies;
    std::vector<game::EnemyBuilding*>& buildings = lists.buildings;
    out.clear();
    const Vector3 from = form.transform().position();
    auto add = [&](const GameObject& o) {
        const Vector3 at = o.transform().position();
        out.push_back({&o, at, Vector3::FlatDistance(at, from)});
    };
    auto isForm = [&](const GameObject& o) {
        for (const game::Player_Attributes& p : controller.Players)
            if (p.PlayerObject.Get() == &o) return true;
        return false;
    };
    engine::Engine::Get().FindGameObjectsWithTag("Enemy", enemies);
    for (GameObject* o : enemies) {
        if (o->IsDestroying() || isForm(*o)) continue;
        if (const auto* agent = o->GetComponent<engine::EnemyAgent>(); agent && agent->isDead())
            continue;
        add(*o);
    }
    for (game::EnemyBuilding* b : buildings) {
        const GameObject& o = b->gameObject();
        if (b->destroyBool || o.IsDestroying() || !o.CompareTag("Building")) continue;
        add(o);
    }
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return engine::ObjectPath(*a.object) < engine::ObjectPath(*b.object);
    });
    return out;
}

// The level a button opens ("Play Level 3": 3), or 0.
int LevelNumber(const Words& words) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == "level" && std::isdigit(static_cast<unsigned char>(words[i + 1][0])))
            return std::atoi(words[i + 1].c_str());
    return 0;
}

std::string Meters(float distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f m", static_cast<double>(distance));
    return text;
}

}  // namespace

// The lists and texts start with room for a busy level, so that the bot's looks allocate
// nothing from the first one.
constexpr std::size_t kListRoom = 256;
constexpr std::size_t kTextRoom = 256;

struct AutoplayBot::Lists {
    Lists() {
        words.reserve(32);
        panel.buttons.reserve(kListRoom);
        panel.name.reserve(32);
        panel.path.reserve(kTextRoom);
        targets.out.reserve(kListRoom);
        targets.enemies.reserve(kListRoom);
        targets.buildings.reserve(kListRoom);
        buttons.reserve(kListRoom);
        controllers.reserve(kListRoom);
        killZones.reserve(kListRoom);
        colliders.reserve(kListRoom);
        guns.reserve(kListRoom);
        pickups.reserve(kListRoom);
        gunButton.reserve(kTextRoom);
        path.reserve(kTextRoom);
    }
    Words words;  // a button's or a panel's name
    PanelLists panel;
    TargetLists targets;
    std::vector<engine::Button*> buttons;
    std::vector<game::GameController*> controllers;
    std::vector<game::DestroyPlayer*> killZones;
    std::vector<engine::Collider*> colliders;
    std::vector<game::GatlingGun*> guns;
    std::vector<game::PowerUpCatch*> pickups;
    bool surveyed = false;         // whether the lists above hold a walk's answer
    std::uint64_t surveyedAt = 0;  // the engine's objectsVersion() at that walk
    std::string gunButton;
    std::string path;  // a button's, while a choice is made
};

struct AutoplayBot::Sight {
    game::GameController* controller = nullptr;
    GameObject* form = nullptr;         // the form to steer; none while there is nothing to do
    const GameObject* panel = nullptr;  // its control panel
    Vector3 at{};                       // where it stands
    const std::vector<Target>* targets = nullptr;
    const game::GatlingGun* gun = nullptr;  // the form's own gun, if it has one
};

AutoplayBot::AutoplayBot() : lists_(std::make_unique<Lists>()) {
    for (std::string* text : {&decision_, &aim_, &goal_, &detail_, &line_, &click_, &want_})
        text->reserve(kTextRoom);
    path_.reserve(kListRoom);
    zones_.reserve(kListRoom);
}
AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::SetChaos(double seconds, std::uint64_t seed) {
    chaos_ = seconds;
    // Apart from the run's own generator, so that the game draws what it always draws.
    random_.Seed(seed ^ 0x6368616f73ull);
}

std::vector<std::string> NameWords(std::string_view name) {
    Words words;
    NameWords(name, words);
    return words;
}

void NameWords(std::string_view name, std::vector<std::string>& words) {
    words.clear();
    enum class Kind { Other, Lower, Upper, Digit };
    auto kind = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (std::islower(u)) return Kind::Lower;
        if (std::isupper(u)) return Kind::Upper;
        if (std::isdigit(u)) return Kind::Digit;
        return Kind::Other;
    };
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const Kind k = kind(name[i]);
        if (k == Kind::Other) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const Kind prev = kind(name[i - 1]);
            const bool next = i + 1 < name.size() && kind(name[i + 1]) == Kind::Lower;
            // "btnNext" breaks before N, "OKButton" before B, "Level2" before 2.
            if ((prev == Kind::Digit) != (k == Kind::Digit) ||
                (k == Kind::Upper && (prev == Kind::Lower || (prev == Kind::Upper && next))))
                flush();
        }
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
    }
    flush();
}

std::string AutoplayBot::Choose() {
    Lists lists;
    std::string out;
    Choose(lists, nullptr, out);
    return out;
}

void AutoplayBot::Choose(Lists& lists, const AutoplayBot* bot, std::string& out) {
    // Best rank first, then by path; the order objects were made in plays no part.
    out.clear();
    int bestRank = 0;
    bool found = false;
    std::vector<engine::Button*>& buttons = lists.buttons;
    engine::Engine::Get().FindObjectsOfType(buttons);
    for (engine::Button* button : buttons) {
        if (!Pressable(*button)) continue;
        int rank = Rank(button->gameObject(), lists.words);
        if (rank < 0) continue;
        if (bot && bot->next_ > 0) {
            // The level it means to play or one after it, never one it gave up; the lowest
            // such comes first.
            NameWords(button->gameObject().name(), lists.words);
            if (const int level = LevelNumber(lists.words); level > 0) {
                const std::vector<int>& gaveUp = bot->givenUp_;
                if (level < bot->next_ ||
                    std::find(gaveUp.begin(), gaveUp.end(), level) != gaveUp.end())
                    continue;
                rank = level - 1000;
            }
        }
        if (found && rank > bestRank) continue;
        engine::ObjectPath(button->gameObject(), lists.path);
        if (found && rank == bestRank && lists.path >= out) continue;
        found = true;
        bestRank = rank;
        std::swap(out, lists.path);
    }
}

void AutoplayBot::ChooseLeave(Lists& lists, std::string& out) const {
    // Straight to the menu from a result panel, else the pause menu's way out.
    constexpr std::array kWay = {"menu", "yes", "quit", "pause"};
    out.clear();
    std::size_t bestRank = kWay.size();
    engine::Engine::Get().FindObjectsOfType(lists.buttons);
    for (engine::Button* button : lists.buttons) {
        if (!Pressable(*button)) continue;
        NameWords(button->gameObject().name(), lists.words);
        std::size_t rank = 0;
        while (rank < kWay.size() && !Has(lists.words, kWay[rank])) ++rank;
        if (rank > bestRank) continue;
        engine::ObjectPath(button->gameObject(), lists.path);
        if (rank == bestRank && lists.path >= out) continue;
        bestRank = rank;
        std::swap(out, lists.path);
    }
    if (bestRank == kWay.size()) out.clear();
}

std::string AutoplayBot::ShownButtons() {
    std::vector<std::string> paths;
    engine::Engine::Get().FindObjectsOfType(lists_->buttons);
    for (engine::Button* button : lists_->buttons)
        if (Pressable(*button)) paths.push_back(engine::ObjectPath(button->gameObject()));
    std::sort(paths.begin(), paths.end());
    std::string out;
    for (const std::string& p : paths) out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "none" : out;
}

std::string AutoplayBot::PressAtRandom() {
    if (random_.Range(0, 2) == 0) return {};
    std::vector<std::string> paths;
    engine::Engine::Get().FindObjectsOfType(lists_->buttons);
    for (engine::Button* button : lists_->buttons)
        if (Pressable(*button)) paths.push_back(engine::ObjectPath(button->gameObject()));
    if (paths.empty()) return {};
    std::sort(paths.begin(), paths.end());
    return paths[static_cast<std::size_t>(random_.Range(0, static_cast<int>(paths.size())))];
}

game::GameController* AutoplayBot::Playing() const {
    auto* controller = static_cast<game::GameController*>(seen_.Get());
    return controller && !controller->gameObject().IsDestroying() ? controller : nullptr;
}

bool AutoplayBot::InChaos() const {
    if (chaos_ <= 0) return false;
    const game::GameController* controller = Playing();
    if (!controller || controller->currentLevel < 1) return false;
    const auto level = static_cast<std::size_t>(controller->currentLevel);
    return level >= chaosSpent_.size() || chaosSpent_[level] < chaos_;
}

void AutoplayBot::CountChaos() {
    if (!InChaos()) return;
    const game::GameController& controller = *Playing();
    const auto level = static_cast<std::size_t>(controller.currentLevel);
    if (level >= chaosSpent_.size()) chaosSpent_.resize(level + 1, 0.0);
    chaosSpent_[level] += engine::Engine::Get().deltaTime();
    if (chaosSpent_[level] < chaos_) return;
    engine::Log::Info("autoplay: level " + std::to_string(level) +
                      ", done playing at random; now to win");
    // The bound counts from here; nothing of the random plan carries over.
    boundFrom_ = engine::Engine::Get().unscaledTime();
    chaosStick_ = chaosGoal_ = false;
    chaosUntil_ = -1.0;
    decision_.clear();
    backOff_ = false;
    fireMisses_ = 0;
    progressSince_ = unstickUntil_ = -1.0;
    stuckTimes_ = 0;
}

void AutoplayBot::ThinkAtRandom(const Sight& sight) {
    const double now = engine::Engine::Get().unscaledTime();
    if (now >= chaosUntil_) {
        chaosUntil_ = now + static_cast<double>(random_.Range(0.5f, 3.0f));
        chaosStick_ = chaosGoal_ = false;
        const int pick = random_.Range(0, 10);
        if (pick < 4) {
            // Any way at all, kill zones and walls included.
            chaosStick_ = true;
            chaosX_ = random_.Range(-1.0f, 1.0f);
            chaosY_ = random_.Range(-1.0f, 1.0f);
        } else if (pick < 8) {
            // Any task's finish point or any pickup, whichever order the game expects.
            std::vector<const GameObject*> goals;
            if (const game::Level_Data* level = sight.controller->CurrentLevelData())
                for (const game::Objectives_Info& o : level->Objectives)
                    if (const GameObject* finish = o.FinishPoint.Get()) goals.push_back(finish);
            for (const game::PowerUpCatch* pickup : lists_->pickups)
                if (!pickup->isEntered) goals.push_back(&pickup->gameObject());
            std::sort(goals.begin(), goals.end(), [](const GameObject* a, const GameObject* b) {
                return engine::ObjectPath(*a) < engine::ObjectPath(*b);
            });
            if (!goals.empty()) {
                const GameObject* goal = goals[static_cast<std::size_t>(
                    random_.Range(0, static_cast<int>(goals.size())))];
                chaosGoal_ = true;
                chaosAt_ = goal->transform().position();
                chaosAim_ = "at random: go to " + engine::ObjectPath(*goal);
                chaosUntil_ = now + static_cast<double>(random_.Range(3.0f, 12.0f));
            }
        }
    }
    if (chaosGoal_) {
        goal_ = chaosAim_;
        PlanPath(sight, chaosAt_);
    } else {
        Decide(chaosStick_ ? "at random: steer" : "at random: stand");
    }
}

void AutoplayBot::CheckBound(const Sight& sight) {
    game::GameController* controller = sight.controller;
    if (leaving_ || InChaos() || controller != Playing() || controller->LevelWon()) return;
    const game::Level_Data* level = controller->CurrentLevelData();
    const double bound =
        (level && level->isTimeBased ? static_cast<double>(level->TimeLimit()) : kUntimedBound) +
        kBoundSlack;
    if (engine::Engine::Get().unscaledTime() - boundFrom_ <= bound) return;
    const int number = controller->currentLevel;
    std::string seen = "autoplay: soft-lock on level " + std::to_string(number) + ": form ";
    const GameObject* form = nullptr;
    for (const game::Player_Attributes& p : controller->Players)
        if (const GameObject* o = p.PlayerObject.Get(); o && o->activeInHierarchy()) {
            form = o;
            break;
        }
    seen += form ? form->name() : std::string("none");
    seen += "; " + std::to_string(controller->ObjectivesLeft) + " task(s) open; objective " +
            std::to_string(controller->FinishCount);
    if (level) {
        seen += " of " + std::to_string(level->Objectives.size());
        if (controller->FinishCount >= 1 &&
            controller->FinishCount <= static_cast<std::int32_t>(level->Objectives.size())) {
            const GameObject* finish =
                level->Objectives[static_cast<std::size_t>(controller->FinishCount - 1)]
                    .FinishPoint.Get();
            seen += finish ? " at " + engine::ObjectPath(*finish) +
                                 (finish->activeInHierarchy() ? "" : " (hidden)")
                           : std::string(", no finish point");
        }
    }
    seen += "; buttons " + ShownButtons() + "; last plan " +
            (decision_.empty() ? std::string("none") : decision_);
    engine::Log::Warning(seen);
    givenUp_.push_back(number);
    next_ = number + 1;
    leaving_ = true;
}

void AutoplayBot::Decide(std::string_view aim, std::string_view detail) {
    // The detail in brackets (a distance) changes every look; only a new aim is worth a line.
    const std::string_view said = std::string_view(decision_).substr(0, decision_.find(" ("));
    if (aim == said) return;
    decision_.assign(aim);
    if (!detail.empty()) {
        decision_ += " (";
        decision_ += detail;
        decision_ += ')';
    }
    Say("autoplay: ", decision_);
}

void AutoplayBot::Say(std::string_view first, std::string_view second) {
    line_.assign(first);
    line_ += second;
    engine::Log::Info(line_);
}

void AutoplayBot::SetStick(float x, float y) {
    x = std::clamp(x, -1.0f, 1.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    // A joystick at rest sends nothing new; small wobbles are not worth a queued change.
    if (std::fabs(x - stickX_) < 1e-3f && std::fabs(y - stickY_) < 1e-3f) return;
    stickX_ = x;
    stickY_ = y;
    engine::Input::QueueAxis("Horizontal", x);
    engine::Input::QueueAxis("Vertical", y);
}

void AutoplayBot::Think() {
    path_.clear();
    want_.clear();
    wantIsFire_ = false;
    zones_.clear();
    form_ = nullptr;

    Sight sight;
    if (!Perceive(sight)) return;
    if (sight.controller->LevelWon()) next_ = sight.controller->currentLevel + 1;
    CheckBound(sight);
    if (leaving_) {
        Decide("go back to the menu");
        return;
    }
    if (!sight.form) {
        Decide("wait");
        return;
    }
    if (InChaos()) {
        ThinkAtRandom(sight);
        return;
    }
    Vector3 goal{};
    switch (ChoosePlan(sight, goal)) {
        case Plan::Stay:
            return;
        case Plan::BackOff:
            // Straight out of the gun's reach: the mesh's path, then the point itself.
            arrive_ = 1.0f;
            PathTo(sight.at, goal);
            path_.push_back(goal);
            return;
        case Plan::Go:
            PlanPath(sight, goal);
            return;
    }
}

void AutoplayBot::Survey(Lists& lists) {
    // While no object or component came, went or was switched on or off, the last walk's
    // answer stands.
    const std::uint64_t version = engine::Engine::Get().objectsVersion();
    if (lists.surveyed && lists.surveyedAt == version) return;
    lists.surveyed = true;
    lists.surveyedAt = version;
    lists.controllers.clear();
    lists.killZones.clear();
    lists.targets.buildings.clear();
    lists.guns.clear();
    lists.pickups.clear();
    engine::Engine::Get().ForEachComponent(
        [&](const GameObject& o, engine::Component* c) {
            // Guns count taken away as well (their objects off).
            if (auto* g = GameObject::As<game::GatlingGun>(c)) lists.guns.push_back(g);
            if (!o.activeInHierarchy()) return;
            if (auto* controller = GameObject::As<game::GameController>(c))
                lists.controllers.push_back(controller);
            if (auto* zone = GameObject::As<game::DestroyPlayer>(c))
                lists.killZones.push_back(zone);
            if (auto* b = GameObject::As<game::EnemyBuilding>(c))
                lists.targets.buildings.push_back(b);
            if (auto* pickup = GameObject::As<game::PowerUpCatch>(c))
                lists.pickups.push_back(pickup);
        },
        true);
}

bool AutoplayBot::Perceive(Sight& sight) {
    Lists& lists = *lists_;
    game::GameController* controller = nullptr;
    Survey(lists);
    for (game::GameController* c : lists.controllers)
        if (!c->gameObject().IsDestroying()) controller = c;
    if (!controller) return false;
    sight.controller = controller;
    if (seen_.Get() != controller && controller->currentLevel >= 1) {
        // A new level: what a player reads off the screen before setting out.
        seen_ = controller;
        levelSeen_ = engine::Engine::Get().unscaledTime();
        std::string clock = "no clock";
        if (const game::Level_Data* level = controller->CurrentLevelData();
            level && level->isTimeBased) {
            const auto limit = static_cast<long>(level->TimeLimit());
            char text[48];
            std::snprintf(text, sizeof text, "%ld:%02ld on the clock", limit / 60, limit % 60);
            clock = text;
        }
        engine::Log::Info("autoplay: level " + std::to_string(controller->currentLevel) + ", " +
                          clock);
        decision_.clear();
        // A level starts afresh, a retried one too: the bound counts from now (or from the
        // end of its random play), and a level given up is left at once.
        boundFrom_ = levelSeen_;
        next_ = controller->currentLevel;
        chaosUntil_ = -1.0;
        chaosStick_ = chaosGoal_ = false;
        leaving_ = std::find(givenUp_.begin(), givenUp_.end(), next_) != givenUp_.end();
        if (leaving_) engine::Log::Info("autoplay: level " + std::to_string(next_) + " given up");
    }

    GameObject* form = nullptr;
    const game::Player_Attributes* attributes = nullptr;
    for (const game::Player_Attributes& p : controller->Players)
        if (GameObject* o = p.PlayerObject.Get(); o && o->activeInHierarchy()) {
            form = o;
            attributes = &p;
            break;
        }
    // Frozen, changing form or won: nothing to steer until the game goes on.
    if (!form || engine::Engine::Get().timeScale() <= 0 || controller->FormChangeRunning() ||
        controller->LevelWon())
        return true;
    sight.form = form;
    form_ = form;
    sight.at = form->transform().position();
    sight.panel = attributes->PlayerControls.Get();

    for (game::DestroyPlayer* zone : lists.killZones) {
        lists.colliders.clear();
        zone->gameObject().AppendComponents(lists.colliders);
        for (engine::Collider* c : lists.colliders) {
            if (!c->isTrigger || !c->enabled()) continue;
            Vector3 center, half;
            engine::Quaternion rotation;
            c->WorldBox(&center, &half, &rotation);
            zones_.push_back({center, half});
        }
    }

    sight.targets = &Targets(*form, *controller, lists.targets);
    // A gun counts while it is out (or coming out) or its panel shows a button for it: some
    // levels take the gun away.
    const bool gunButton = PanelButton(sight.panel, {"gun"}, lists.gunButton, lists.panel) ||
                           PanelButton(sight.panel, {"fire"}, lists.gunButton, lists.panel);
    for (const game::GatlingGun* g : lists.guns)
        if (TopMost(g->gameObject()) == form && (gunButton || g->gameObject().activeInHierarchy()))
            sight.gun = g;
    return true;
}

AutoplayBot::Plan AutoplayBot::ChoosePlan(const Sight& sight, Vector3& goal) {
    if (const std::optional<Plan> change = ChooseForm(sight)) return *change;
    if (const std::optional<Plan> fight = ChooseFight(sight, goal)) return *fight;
    return ChooseGoal(sight, goal);
}

std::optional<AutoplayBot::Plan> AutoplayBot::ChooseForm(const Sight& sight) {
    game::GameController& controller = *sight.controller;
    const game::Level_Data* level = controller.CurrentLevelData();
    if (!level || controller.FinishCount < 1 ||
        controller.FinishCount > static_cast<std::int32_t>(level->Objectives.size()))
        return std::nullopt;
    // The first form the instruction names is the one it asks for.
    Lists& lists = *lists_;
    const std::optional<std::string>& instruction =
        level->Objectives[static_cast<std::size_t>(controller.FinishCount - 1)].Instruction;
    if (!instruction) return std::nullopt;
    NameWords(*instruction, lists.words);
    constexpr std::array<const char*, 3> kForms = {"robot", "deer", "car"};
    std::size_t wanted = kForms.size();
    for (const std::string& word : lists.words) {
        wanted = static_cast<std::size_t>(std::find(kForms.begin(), kForms.end(), word) -
                                          kForms.begin());
        if (wanted < kForms.size()) break;
    }
    std::size_t current = controller.Players.size();
    for (std::size_t i = 0; i < controller.Players.size(); ++i)
        if (controller.Players[i].PlayerObject.Get() == sight.form) current = i;
    if (wanted >= kForms.size() || current >= controller.Players.size() || wanted == current)
        return std::nullopt;
    // The deer and the car change only into the robot; the robot into either.
    const std::string_view to = current == 0 ? kForms[wanted] : kForms[0];
    if (PanelButton(sight.panel, {"to", to}, want_, lists.panel)) {
        aim_ = "change form with ";
        aim_ += want_;
        Decide(aim_);
        return Plan::Stay;
    }
    // The change buttons come back once the gun is put away.
    if (PanelButton(sight.panel, {"gun", "back"}, want_, lists.panel)) {
        aim_ = "put the gun away with ";
        aim_ += want_;
        Decide(aim_);
        return Plan::Stay;
    }
    return std::nullopt;
}

std::optional<AutoplayBot::Plan> AutoplayBot::ChooseFight(const Sight& sight, Vector3& goal) {
    const std::vector<Target>& targets = *sight.targets;
    const game::GatlingGun* gun = sight.gun;
    const GameObject* panel = sight.panel;
    if (backOff_ && gun && !targets.empty() && targets.front().distance < kBackOffRange) {
        // The gun would not lock on: out of its reach and back in opens its sights afresh.
        const Target& t = targets.front();
        engine::ObjectPath(*t.object, detail_);
        detail_ += ", ";
        detail_ += Meters(t.distance);
        Decide("back off to aim again", detail_);
        Vector3 out = Flat(sight.at - t.at).Normalized();
        if (out.SqrMagnitude() < 0.5f) out = Vector3::Forward() * -1.0f;
        goal = t.at + out * (kBackOffRange + 3.0f);
        return Plan::BackOff;
    }
    backOff_ = false;
    if (gun && !targets.empty() && targets.front().distance <= kFightRange) {
        // It stands still while the gun comes out and while it fires.
        aim_ = "fight ";
        engine::ObjectPath(*targets.front().object, detail_);
        aim_ += detail_;
        Decide(aim_, Meters(targets.front().distance));
        // The gun comes out first.
        if (PanelButton(panel, {"gun", "bring"}, want_, lists_->panel)) return Plan::Stay;
        if (std::any_of(targets.begin(), targets.end(),
                        [&](const Target& t) { return t.object == gun->go_target.Get(); })) {
            fireMisses_ = 0;  // locked on: the gun keeps at it by itself
        } else if (fireMisses_ >= kFireMisses) {
            fireMisses_ = 0;
            backOff_ = true;
        } else {
            wantIsFire_ = PanelButton(panel, {"fire"}, want_, lists_->panel);
        }
        return Plan::Stay;
    }
    fireMisses_ = 0;
    return std::nullopt;
}

AutoplayBot::Plan AutoplayBot::ChooseGoal(const Sight& sight, Vector3& goal) {
    Lists& lists = *lists_;
    const std::vector<Target>& targets = *sight.targets;
    const game::GatlingGun* gun = sight.gun;
    const GameObject* panel = sight.panel;
    const Vector3 at = sight.at;
    // Where the current objective asks the player to go.
    bool haveGoal = false;
    goal_.clear();
    game::GameController& controller = *sight.controller;
    const game::Level_Data* level = controller.CurrentLevelData();
    const game::Objectives_Info* objective = nullptr;
    if (level && controller.FinishCount >= 1 &&
        controller.FinishCount <= static_cast<std::int32_t>(level->Objectives.size()))
        objective = &level->Objectives[static_cast<std::size_t>(controller.FinishCount - 1)];
    if (objective) {
        if (const GameObject* finish = objective->FinishPoint.Get();
            finish && finish->activeInHierarchy()) {
            goal = finish->transform().position();
            haveGoal = true;
            engine::ObjectPath(*finish, detail_);
            goal_ = "go to ";
            goal_ += detail_;
            // A pickup at the marker is what the marker means; once it is taken, its sequence
            // closes the task and there is nothing left to walk to.
            for (game::PowerUpCatch* pickup : lists.pickups) {
                const Vector3 p = pickup->transform().position();
                if (Vector3::FlatDistance(p, goal) >= 8.0f) continue;
                engine::ObjectPath(pickup->gameObject(), detail_);
                if (pickup->isEntered) {
                    detail_ += " taken";
                    Decide("wait", detail_);
                    return Plan::Stay;
                }
                goal = p;
                goal_ = "take ";
                goal_ += detail_;
                break;
            }
        }
    }
    // Standing at the finish point with the task still open: what is left to do is a target
    // out of the gun's reach.
    GameObject* finish = objective ? objective->FinishPoint.Get() : nullptr;
    if (haveGoal && Vector3::FlatDistance(goal, at) < 3.0f) reached_ = finish;
    const bool atGoal = haveGoal && finish && reached_.Get() == finish;
    if ((!haveGoal || atGoal) && gun && !targets.empty()) {
        goal = targets.front().at;
        haveGoal = true;
        engine::ObjectPath(*targets.front().object, detail_);
        goal_ = "go toward ";
        goal_ += detail_;
    }
    if (haveGoal) return Plan::Go;
    if (objective && !objective->FinishPoint.Get()) {
        if (PanelButton(panel, {"to", "deer"}, want_, lists.panel) ||
            PanelButton(panel, {"to", "car"}, want_, lists.panel)) {
            aim_ = "change form with ";
            aim_ += want_;
            Decide(aim_);
            return Plan::Stay;
        }
    }
    Decide("wait");
    return Plan::Stay;
}

const engine::NavMesh* AutoplayBot::Mesh() {
    const engine::NavSystem* nav = engine::NavSystem::Find();
    return nav ? nav->mesh() : nullptr;
}

void AutoplayBot::PathTo(Vector3 from, Vector3 goal) {
    if (const engine::NavMesh* mesh = Mesh()) mesh->FindPath(from, goal, path_);
    // The path starts where the form stands.
    if (!path_.empty()) path_.erase(path_.begin());
}

void AutoplayBot::PlanPath(const Sight& sight, Vector3 goal) {
    const Vector3 at = sight.at;
    // Until the level's ground is there, there is no telling what stands in the way; a scene
    // that never gets a mesh is walked in straight lines after a while.
    if (!Mesh() && engine::Engine::Get().unscaledTime() < levelSeen_ + kNoMeshWait) {
        Decide("wait for the level");
        return;
    }
    Decide(goal_, Meters(Vector3::FlatDistance(goal, at)));
    const bool car = sight.form->GetComponent<engine::CarController>() != nullptr;
    // The car needs no more than to be over the ring or the pickup; it cannot turn on the spot.
    arrive_ = car ? 2.5f : 0.6f;
    // The path ends on the mesh nearest the goal; the goal itself may sit off the mesh (a pickup
    // inside its ring), so it is walked to at the end.
    PathTo(at, goal);
    if (path_.empty() || Vector3::FlatDistance(path_.back(), goal) > 0.3f) path_.push_back(goal);
    // The mesh keeps an agent's radius off a building's walls, but a kill zone reaches further
    // out than its walls: corners near one move out to a safe distance beyond its edge.
    const float clearance = car ? 2.5f : 1.5f;
    for (Vector3& corner : path_)
        for (const Zone& z : zones_) {
            const Vector3 d = Flat(corner - z.center);
            const float outX = z.half.x + clearance - std::fabs(d.x);
            const float outZ = z.half.z + clearance - std::fabs(d.z);
            if (outX <= 0 || outZ <= 0) continue;
            // The mesh turns round a building at its corners: out past both edges.
            corner.x += d.x >= 0 ? outX : -outX;
            corner.z += d.z >= 0 ? outZ : -outZ;
        }
}

void AutoplayBot::Steer() {
    GameObject* form = form_.Get();
    if (form && !form->activeInHierarchy()) form = nullptr;
    if (chaosStick_ && form && InChaos()) {
        SetStick(chaosX_, chaosY_);
        return;
    }
    const Vector3 at = form ? form->transform().position() : Vector3{};
    while (form && !path_.empty() && Vector3::FlatDistance(path_.front(), at) < arrive_ &&
           path_.size() > 1)
        path_.erase(path_.begin());
    if (!form || path_.empty() || Vector3::FlatDistance(path_.front(), at) < arrive_) {
        progressSince_ = -1.0;
        SetStick(0, 0);
        return;
    }
    const auto* car = form->GetComponent<engine::CarController>();

    const double now = engine::Engine::Get().unscaledTime();
    if (now < unstickUntil_) {
        if (car)
            SetStick(unstickX_, unstickY_);
        else
            WalkToward(*form, unstickWay_);
        return;
    }
    // Only a form asked to go somewhere new, or getting nowhere for a while, is stuck: a car
    // easing into a ring or pulling away from one is slow, not stuck.
    const bool easing = car && stickY_ > -0.6f && stickY_ < 0.6f;
    if (progressSince_ < 0 || easing || Vector3::FlatDistance(at, progressAt_) > kStuckDistance ||
        Vector3::FlatDistance(path_.back(), progressGoal_) > kStuckDistance) {
        // Well clear of where it last stuck: the next time starts afresh.
        if (Vector3::FlatDistance(at, stuckAt_) > kClearDistance) stuckTimes_ = 0;
        progressAt_ = at;
        progressGoal_ = path_.back();
        progressSince_ = now;
    } else if (now - progressSince_ > kStuckTime) {
        Unstick(*form, at, car != nullptr);
        return;
    }

    Vector3 want = Flat(path_.front() - at).Normalized();
    // Kill zones: a step that would take the form into one (or to within a body's width of it)
    // loses the part that points in, so the form slides along the edge (head-on, to its
    // right); very near one it is pushed off.
    for (const Zone& z : zones_) {
        constexpr float kMargin = 0.8f, kLook = 1.2f, kPushOff = 0.5f;
        auto inside = [&](Vector3 p) {
            const Vector3 d = Flat(p - z.center);
            return std::fabs(d.x) < z.half.x + kMargin && std::fabs(d.z) < z.half.z + kMargin;
        };
        if (!inside(at + want * kLook)) continue;
        const Vector3 d = Flat(at - z.center);
        const float gapX = std::fabs(d.x) - z.half.x, gapZ = std::fabs(d.z) - z.half.z;
        const Vector3 away = gapX > gapZ ? Vector3{d.x > 0 ? 1.0f : -1.0f, 0, 0}
                                         : Vector3{0, 0, d.z > 0 ? 1.0f : -1.0f};
        const float in = Vector3::Dot(want, away);
        if (in >= 0) continue;
        Vector3 along = want - away * in;
        if (along.SqrMagnitude() < 0.01f) along = Vector3::Cross(Vector3::Up(), away) * -1.0f;
        want = along.Normalized();
        if (const float gap = std::max(gapX, gapZ); gap < kPushOff)
            want = (want + away * (1.0f - std::max(gap, 0.0f) / kPushOff)).Normalized();
    }

    if (car) {
        const Vector3 heading = Flat(form->transform().forward()).Normalized();
        const float cross = Vector3::Cross(heading, want).y;
        const float dot = Vector3::Dot(heading, want);
        const float angle = std::atan2(cross, dot) * engine::kRad2Deg;
        const float left = Vector3::FlatDistance(path_.back(), at);
        float throttle = std::fabs(angle) < 30 ? 1.0f : std::fabs(angle) < 90 ? 0.6f : 0.35f;
        // Near the end it eases off so that it stops in the ring instead of overshooting it.
        if (path_.size() == 1 && left < 12.0f) throttle = std::min(throttle, 0.3f + left / 20.0f);
        if (path_.size() == 1 && left < 4.0f && car->speed() > 3.0f) throttle = -0.5f;
        float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
        // A goal well to the side and close by lies inside its turning circle (2.5 m at the
        // least): it backs up, the nose swinging toward the goal, rather than circle round it.
        if ((std::fabs(angle) > 60.0f && left < 6.0f) ||
            (std::fabs(angle) > 110.0f && left < 10.0f)) {
            throttle = -0.7f;
            steer = -steer;
        }
        SetStick(steer, throttle);
        return;
    }

    WalkToward(*form, want);
}

void AutoplayBot::WalkToward(const GameObject& form, Vector3 way) {
    // Legs go by where their camera looks: the stick is the way in the camera's axes.
    Vector3 forward = Vector3::Forward();
    if (const auto* legs = form.GetComponent<engine::LeggedController>())
        if (const GameObject* view = legs->viewpoint.Get()) {
            Vector3 f = Flat(view->transform().forward());
            if (f.SqrMagnitude() < 1e-8f) f = Flat(view->transform().up());
            if (f.SqrMagnitude() > 1e-8f) forward = f.Normalized();
        }
    const Vector3 right = Vector3::Cross(Vector3::Up(), forward);
    SetStick(Vector3::Dot(way, right), Vector3::Dot(way, forward));
}

void AutoplayBot::Unstick(const GameObject& form, Vector3 at, bool car) {
    const double now = engine::Engine::Get().unscaledTime();
    const Vector3 want = Flat(path_.front() - at).Normalized();
    // Each time in a row it tries the other side, and a little longer.
    const float side = stuckTimes_ % 2 == 0 ? 1.0f : -1.0f;
    const double length = kUnstickTime * (1.0 + 0.5 * std::min(stuckTimes_, 4));
    ++stuckTimes_;
    stuckAt_ = at;
    if (car) {
        // Back out with the wheels turned away from where it wants to go, so the nose comes
        // round toward it.
        const Vector3 heading = Flat(form.transform().forward()).Normalized();
        const float cross = Vector3::Cross(heading, want).y;
        unstickX_ = (cross >= 0 ? -1.0f : 1.0f) * side;
        unstickY_ = -1.0f;
    } else {
        // Legs: a step back and well to one side of the way it could not go.
        unstickWay_ = (Vector3::Cross(Vector3::Up(), want) * side - want * 0.5f).Normalized();
    }
    detail_ = Meters(Vector3::FlatDistance(path_.back(), at));
    detail_ += " to go";
    Decide("stuck, backing away", detail_);
    unstickUntil_ = now + length;
    progressSince_ = -1.0;
}

void AutoplayBot::EndOfFrame() {
    const double now = engine::Engine::Get().unscaledTime();
    CountChaos();
    // The scene it left for the menu is gone: the next level starts afresh.
    if (leaving_ && !Playing()) leaving_ = false;
    if (now + kTimeSlack >= nextThink_) {
        nextThink_ = now + kThinkInterval;
        Think();
    }
    Steer();

    if (now + kTimeSlack < nextLook_) return;
    nextLook_ = now + kInterval;
    std::string& path = click_;
    if (leaving_)
        ChooseLeave(*lists_, path);
    else if (InChaos())
        path = PressAtRandom();
    else
        Choose(*lists_, this, path);
    if (path.empty() && !leaving_ && !InChaos()) {
        path = want_;
        if (wantIsFire_) ++fireMisses_;
    }
    if (path.empty()) return;
    Say("autoplay: click ", path);
    engine::Input::QueueClick(path);
}

void StartAutoplay(double chaos, std::uint64_t seed) {
    engine::Engine::Get().System<AutoplayBot>().SetChaos(chaos, seed);
    engine::Log::Info("autoplay: on, looking at the buttons every " +
                      std::to_string(static_cast<int>(AutoplayBot::kInterval)) + " s");
    if (chaos > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "autoplay: %g s of random play on each level first",
                      chaos);
        engine::Log::Info(text);
    }
}

}  // namespace app
