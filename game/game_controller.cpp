// GameController's type table, and what the controller needs of its scene.

#include "game/game_controller.h"

#include <array>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/reflect.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"
#include "game/level_records.h"

namespace game {

namespace {

using engine::GameObject;

// The components of combat/ and forms/ are told by their class names: their headers build on
// this folder's, not the other way round.
bool Has(const GameObject& o, std::string_view type) {
    // Only presence is asked, so an object with two components of the type counts the same as one
    // with a single one.
    return o.GetComponent(type) != nullptr;
}

// Visits the object itself first, then everything beneath it, depth first. Walk filters nothing by
// active state, which matters because a scene holds all its levels and panels at once. A visitor
// that returns early skips only its own object; the children are still walked.
void Walk(const GameObject& o, const std::function<void(const GameObject&)>& visit) {
    visit(o);
    const engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), visit);
}

// The address test comes first so that a gun sitting on the form's root object counts as the
// form's own, whatever IsChildOf answers for an object and itself.
bool AtOrBelow(const GameObject& o, const GameObject& top) {
    return &o == &top || o.transform().IsChildOf(top.transform());
}

// Gives "1 objective", but "0 objectives" and "2 objectives". The plural is a bare s, so the noun
// has to be one that takes it.
std::string Count(int n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// The position in this list is the form index, and the names are compared letter for letter with
// the names of the scene's objects.
constexpr std::array<const char*, 3> kFormNames{"Robot", "Deer", "Car"};

// The forms in their places (0 robot, 1 deer, 2 car): the form changes, the pickups' sequences
// and the panels take them by index.
void CheckForms(const GameController& gc, engine::ContractReport& report) {
    const GameObject& self = gc.gameObject();
    // Entries 0 to 2 are indexed below without a further size test, so a short list has to end the
    // check here. A longer list passes, and its extra entries are not looked at in this function.
    if (gc.Players.size() < 3) {
        report.Add(self, "Players needs the robot, the deer and the car");
        return;
    }
    // One line for the whole list: what it holds against what it needs.
    std::string holds;
    // The loop does not stop at the first wrong entry, so that the report can show the whole list,
    // for example "Deer", nothing, "Car" where an entry is empty.
    bool inOrder = true;
    for (std::size_t i = 0; i < kFormNames.size(); ++i) {
        const GameObject* form = gc.Players[i].PlayerObject.Get();
        holds += std::string(i ? ", " : "") + (form ? "\"" + form->name() + "\"" : "nothing");
        // The pointer is tested before the name is read, so an empty reference counts as out of
        // order instead of being followed. Once false, the flag stays false.
        inOrder = inOrder && form && form->name() == kFormNames[i];
    }
    if (!inOrder) {
        report.Add(self, "Players holds " + holds +
                             ": it needs \"Robot\", \"Deer\" and \"Car\", in that order");
        return;
    }
    // Reached only when all three names matched, so the deer cannot be null here and is used
    // without a test. Moving this above the return would lose that guarantee.
    if (const GameObject* deer = gc.Players[1].PlayerObject.Get();
        deer->transform().childCount() < 2)
        report.Add(*deer, "the deer needs a second child (shown by its pickup)");
}

// A panel's gun buttons work the gun of the panel's own form.
void CheckGunButtons(const GameController& gc, engine::ContractReport& report) {
    // Covers every entry of Players, including any beyond the three forms.
    for (const Player_Attributes& entry : gc.Players) {
        const GameObject* form = entry.PlayerObject.Get();
        const GameObject* panel = entry.PlayerControls.Get();
        // Without both a form and a panel there is nothing to compare; the entry is passed over
        // without a report.
        if (!form || !panel) continue;
        Walk(*panel, [&](const GameObject& o) {
            const auto* button = o.GetComponent<engine::Button>();
            if (!button) return;
            // Each binding is judged on its own, so one button wired to two foreign guns gives two
            // reports.
            for (const engine::ButtonBinding& call : button->onClick) {
                const GameObject* gun = call.target.Get();
                // Three cases are let through: a call to some other component, a call with no
                // target object, and a gun on or under the panel's own form.
                if (call.component != "GatlingGun" || !gun || AtOrBelow(*gun, *form)) continue;
                report.Add(o, "a gun button of the panel of '" + engine::ObjectPath(*form) +
                                  "' works the gun of '" + engine::ObjectPath(*gun) +
                                  "', another form's");
            }
        });
    }
}

// Every open task has something that closes it, and the rewards can be read.
void CheckLevel(const GameController& gc, int number, engine::ContractReport& report) {
    // The level number counts from 1 and is not range-checked here: the caller must pass 1 up to
    // the size of Levels.
    const Level_Data& level = gc.Levels[static_cast<std::size_t>(number - 1)];
    const std::string name = "level " + std::to_string(number);
    const GameObject* content = level.LevelObject.Get();
    // Everything after this walks the content or reports on it, so a missing object ends the
    // check. A missing spawn point, by contrast, is reported and the check goes on.
    if (!content) {
        report.Add(gc.gameObject(), name + " has no LevelObject");
        return;
    }
    if (!level.PrimaryPlayer.SpawnPoint.Get())
        report.Add(*content, name + ": the primary player has no spawn point");
    // What closes a task: each building, each enemy agent placed in the level, each pickup of
    // levels 1 to 3, the tutorial, and the changes levels 5 and 6 teach. Spawned enemies open
    // and close their own. An enemy agent's death counts through its death steps.
    int closers = number == 5 || number == 6 ? 1 : 0;
    // Items are walked as well as the level object because an item need not lie beneath it.
    std::vector<const GameObject*> parts{content};
    for (const auto& item : level.Items)
        if (const GameObject* o = item.Item.Get()) parts.push_back(o);
    // An item that does lie beneath the level object is reached twice, once through each root.
    // Remembering the addresses makes it count as one closer, not two.
    std::set<const GameObject*> counted;
    for (const GameObject* part : parts)
        Walk(*part, [&](const GameObject& o) {
            if (!counted.insert(&o).second) return;
            // These tests are independent: an object that carries two of the components adds two
            // closers.
            if (Has(o, "EnemyBuilding")) ++closers;
            if (Has(o, "EnemyAgent")) {
                ++closers;
                // The agent is still counted, so a missing EnemyDeath gives this one report and
                // does not upset the totals compared below as well.
                if (!Has(o, "EnemyDeath"))
                    report.Add(o, "an enemy agent closes a task of " + name +
                                      " but has no death steps (EnemyDeath): its death never "
                                      "counts");
            }
            if (Has(o, "GameTutorial")) ++closers;
            if (Has(o, "PowerUpCatch") && number <= 3) ++closers;
        });
    const int objectives = static_cast<int>(level.Objectives.size());
    // A difference either way is reported. Level 5 starts with one closer, so with 3 objectives
    // and 2 buildings it has 1 + 2 = 3 and passes; with 1 building the report says "level 5 has 3
    // objectives but 2 things that close a task".
    if (closers != objectives)
        report.Add(*content, name + " has " + Count(objectives, "objective") + " but " +
                                 Count(closers, "thing") +
                                 (closers == 1 ? " that closes a task" : " that close a task"));
    // A level that gives no rewards may leave its brackets empty or uneven; neither bracket check
    // below applies to it.
    if (!level.GiveReward) return;
    // Level 4 needs at least 4 brackets; with 3 it is reported. There is no return, because the
    // loops below also cope with a short or empty list.
    if (static_cast<int>(level.RewardLevels.size()) < number)
        report.Add(*content,
                   name + " gives rewards but has " +
                       Count(static_cast<int>(level.RewardLevels.size()), "reward bracket") +
                       "; the rewards are read from bracket " + std::to_string(number));
    // Bracket 1 is the pattern for the others, so the loop starts at the second entry. With no
    // bracket or only one the body never runs, which is why entry 0 can be read inside it.
    for (std::size_t b = 1; b < level.RewardLevels.size(); ++b) {
        const auto& first = level.RewardLevels[0].RewardInfo;
        const auto& other = level.RewardLevels[b].RewardInfo;
        // The lengths are compared first, which keeps k within both lists. Only the kinds and
        // their order matter: the same kinds in another order are reported, different amounts are
        // not.
        bool same = first.size() == other.size();
        for (std::size_t k = 0; same && k < first.size(); ++k)
            same = first[k].RewardType == other[k].RewardType;
        if (!same)
            report.Add(*content, name + ": reward bracket " + std::to_string(b + 1) +
                                     " lists other kinds than bracket 1");
    }
    // A bracket from 50 to 50 passes and one from 60 to 40 is reported. Gaps and overlaps between
    // brackets are not examined.
    for (const auto& bracket : level.RewardLevels)
        if (bracket.MinTime > bracket.MaxTime)
            report.Add(*content, name + ": a reward bracket runs from " +
                                     std::to_string(bracket.MinTime) + " to " +
                                     std::to_string(bracket.MaxTime) + " % (backwards)");
}

// The skin chosen on the player selection indexes the texture lists.
void CheckSkins(const GameController& gc, engine::ContractReport& report) {
    // The order here has to match kSkinLists, since both are read with the same index; swapping
    // two entries would report a size under the wrong field's name.
    const std::size_t sizes[] = {gc.robotTextures.size(), gc.deerTextures.size(),
                                 gc.carTextures.size()};
    // The field and the size are copied into the callback, so it does not depend on this
    // function's locals or on the loop variable.
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        report.Compare(gc.gameObject(), kSkinEntries,
                       [field = kSkinLists[i], size = sizes[i]](int skins) {
                           // An empty text is handed back as it is; adding the ending to it would
                           // turn it into a message.
                           std::string what = ShortSkinList(field, size, skins);
                           return what.empty() ? what : what + " the player selection offers";
                       });
}

}  // namespace

TRIFORM_DEFINE_TYPE(GameController, t) {
    // The scene data, in the order in which the header declares it. Run-time values are listed
    // separately below, and private bookkeeping such as levelWon_ is in neither list.
    TRIFORM_FIELDS(t, GameController, robotMaterail, deerMaterail, carMaterail, robotTextures,
                   deerTextures, carTextures, deerRobot, carRobot, joystickControl, myRobogun,
                   roboRun, robotDeer, robotCar, miniMap, miniMapParent, PreviousScene, NextScene,
                   Players, robotToDeer, robotToCar, Game_Elements, SFX_Elements, PlayableLevels,
                   Levels, ReasonBased, States, GameWinDelay, GameLooseDelay, SequenceID);
    TRIFORM_STATE_FIELDS(t, GameController, PlayerMain, AudioSource_Parent, FX_AudioSource, minutes,
                         seconds, time, currentLevel, currentPlayer, FinishCount, isTimerEnabled,
                         Rewardamount, CoinsEarned, TimerPaused, StartLevel, StartPlayer,
                         ObjectivesLeft, LevelTime, reward, TimePerct)
        .Method("GameTimer", &GameController::GameTimer)
        .Method("OnLevelCheck", &GameController::OnLevelCheck)
        .Method("ShowInstruction", &GameController::ShowInstruction)
        .Method("PauseGame", &GameController::PauseGame)
        .Method("ResumeGame", &GameController::ResumeGame)
        .Method("RetryLevel", &GameController::RetryLevel)
        .Method("NextLevel", &GameController::NextLevel)
        .Method("MainMenu", &GameController::MainMenu)
        .Method("ShowAds", &GameController::ShowAds);
    // Help takes the field name as a plain string, so the compiler does not notice a member that
    // was renamed in the lists above but not here.
    t.Help("robotMaterail", "the robot's material; the chosen skin becomes its main texture")
        .Help("robotTextures", "robot skins, one per skin index")
        .Help("deerTextures", "deer skins, one per skin index")
        .Help("carTextures", "car skins, one per skin index")
        .Help("deerRobot", "the robot-to-deer change button")
        .Help("carRobot", "the robot-to-car change button")
        .Help("joystickControl", "the on-screen joystick")
        .Help("myRobogun", "the robot's gun button")
        .Help("roboRun", "the robot's run button")
        .Help("robotDeer", "the deer-to-robot button")
        .Help("robotCar", "the car-to-robot button")
        .Help("miniMap", "the object that carries the minimap")
        .Help("miniMapParent", "the minimap display, hidden while paused and at the end")
        .Help("PreviousScene", "loaded by the menu button")
        .Help("NextScene", "loaded by the next-level button")
        .Help("Players", "the three forms: 0 robot, 1 deer, 2 car")
        .Help("robotToDeer", "the model that plays the robot/deer transformation")
        .Help("robotToCar", "the model that plays the robot/car transformation")
        .Help("Game_Elements", "the panels and labels of the level")
        .Help("SFX_Elements", "the level's music and sounds")
        .Help("PlayableLevels", "the number of the last level")
        .Help("Levels", "the levels; level n is entry n - 1")
        .Help("ReasonBased", "whether the failure panel shows why the level was lost")
        .Help("States", "the reasons a level is lost, by reason index")
        .Help("GameWinDelay", "seconds before the win panel")
        .Help("GameLooseDelay", "seconds before the failure panel")
        .Help("SequenceID", "kept for scenes that set it; nothing reads it")
        .Help("PlayerMain", "the object of the form made active last")
        .Help("AudioSource_Parent", "the scene's \"SFXController\" object")
        .Help("FX_AudioSource", "the sound-effect player made at start-up")
        .Help("minutes", "minutes the timer shows")
        .Help("seconds", "seconds the timer shows")
        .Help("time", "the timer text shown last")
        .Help("currentLevel", "the level being played")
        .Help("currentPlayer", "the chosen player, then the index of the active form")
        .Help("FinishCount", "objectives shown so far")
        .Help("isTimerEnabled", "whether the level has a time limit")
        .Help("Rewardamount", "the reward worked out last")
        .Help("CoinsEarned", "the coins the won level added to the progress record")
        .Help("TimerPaused", "the timer skips its ticks")
        .Help("LevelTime", "seconds left in a timed level")
        .Help("TimePerct", "share of the time limit left at the win, in percent");

    // The form changes (forms/form_switching.cpp). The routines may be started by name too.
    TRIFORM_STATE_FIELDS(t, GameController, danceTime, addTime);
    t.Method("RobotToCar", &GameController::RobotToCar)
        .Method("RobotToDeer", &GameController::RobotToDeer)
        .Method("CarToRobot", &GameController::CarToRobot)
        .Method("DeerToRobot", &GameController::DeerToRobot)
        .Method("CarToDeer", &GameController::CarToDeer)
        .Method("DeerToCar", &GameController::DeerToCar)
        .Method("GetExtraHealth", &GameController::GetExtraHealth);
    // The routines return an engine::Routine, so they cannot be listed like the void methods
    // above. This wraps each in a call that creates the routine and hands it to StartRoutine on
    // the same controller.
    const auto routine = [&t](const char* name, engine::Routine (GameController::*start)()) {
        // The member pointer is captured by value because the parameter is gone once this helper
        // returns, while the table keeps the callback. The argument is ignored, in line with the
        // kind None.
        t.MethodFn(
            name, engine::MethodArg::Kind::None,
            [start](GameController& c, const engine::MethodArg&) { c.StartRoutine((c.*start)()); });
    };
    // Only these two are offered as routines. The working form changes are reached through
    // RobotToCar and its siblings, which refuse a request while another change runs.
    routine("WaitForCollider", &GameController::WaitForCollider);
    routine("TextureDance", &GameController::TextureDance);

    // The checks only read the controller and add to the report. They do not depend on one
    // another, so a fault in the forms does not keep the levels or skins from being checked.
    t.Contract([](const GameController& gc, engine::ContractReport& report) {
        CheckForms(gc, report);
        CheckGunButtons(gc, report);
        // Goes through every entry of Levels, whatever PlayableLevels says. Entry 0 is passed as
        // level 1.
        for (std::size_t i = 0; i < gc.Levels.size(); ++i)
            CheckLevel(gc, static_cast<int>(i) + 1, report);
        CheckSkins(gc, report);
    });
}

}  // namespace game
