#pragma once
// The bot behind `--autoplay`. It plays only through engine::Input, exactly as a player or an
// input script would: it queues `click PATH` for a button it can see and sets the "Horizontal"
// and "Vertical" axes as a joystick does. It reads the scene the way a player reads the
// screen, and it draws no random numbers, so a run with the bot is as repeatable as a scripted
// one: the same seed and options give the same run.
//
// Buttons. Once a second of unscaled time (first at 1 s, then each time a second has passed
// since the last look), at the end of the frame, after any scene load of that frame:
//
//  1. Candidates are the buttons that are shown (their object is active in the hierarchy) and
//     pressable (the Button is enabled and interactable), sorted by object path.
//  2. A button's name (its object's own name, not the path) is split into words at spaces,
//     punctuation and case changes, and a run of digits is a word of its own ("Play Button",
//     "btnNext", "OKButton", "Level2" give {play, button}, {btn, next}, {ok, button},
//     {level, 2}); words compare without case, so "Notes" holds no "no".
//  3. A name with a word that leaves or stalls the game is never clicked:
//        pause, quit, exit, menu, help, back, home.
//  4. The rest rank, best first:
//        a. advance: ok, next, continue, resume, play, start, skip
//        b. retry, restart, replay, but only on a result panel: a button with an ancestor
//           whose name has one of complete, completed, failed, fail, over, result, results,
//           win, won, lose, lost, loose, victory, defeat
//        c. dismiss, when nothing better is shown: close, no, cancel
//     A button matching none of these (a form change, "Yes", a shop item...) is not clicked by
//     this rule.
//  5. The first button, by path, of the best rank that has one is clicked. With none, and on
//     the gameplay scene, the bot presses what its plan asks for (below): the gun's bring and
//     fire buttons, or a change button, always on the panel of the form it steers.
//
// Playing. On a scene with a GameController the bot looks again four times a second and makes
// a plan from what is on screen:
//
//  - the form it steers is the Players entry whose object is on; with none, or while the game
//    is frozen (time scale 0), a form change runs or the level is won, it lets go of the stick;
//    so it does until the level has a nav mesh (for kNoMeshWait at most: then straight lines);
//  - an enemy ("Enemy" tag) or an enemy building still standing within the gun's reach: it
//    stops, brings the gun out and fires (once a second while the gun has locked on nothing;
//    after three presses that lock on nothing it steps out of the gun's reach and back);
//  - else the current objective's finish point while it is shown, or the pickup not yet taken
//    that lies at it: it walks or drives there along the nav mesh's path;
//  - else, with a gun on the form, a target still standing elsewhere (or, once it has stood at
//    the finish point, beyond it): it goes toward it until it is in reach;
//  - else, when the current objective has no finish point and the panel shows a change
//    button, it presses that button (the change is the task);
//  - else it waits.
//
// The stick follows the path's next corner every frame: the robot and the deer are pushed
// relative to their controller's viewpoint, as the movement controllers read the stick; the
// car gets throttle and steering from the angle between its heading and the corner, and backs
// up when the goal lies inside its turning circle. Kill zones (DestroyPlayer triggers) reach
// beyond the walls the mesh goes round: path corners near one are moved out past its edge, and
// a step that would enter one is turned along its edge.
//
// Each click is logged as "autoplay: click PATH" when it is queued, and each change of plan as
// "autoplay: ..." (go to, take, fight, change, wait); the stick itself is not logged. A level
// that starts is announced with its clock: "autoplay: level 2, 1:30 on the clock".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class NavMesh;
}

namespace app {

class AutoplayBot : public engine::EngineSystem {
  public:
    // Seconds of unscaled time between two looks at the buttons.
    static constexpr double kInterval = 1.0;
    // Seconds between two plans on the gameplay scene.
    static constexpr double kThinkInterval = 0.25;
    // The gun's reach, less a margin so that the target is well inside it when the bot fires.
    static constexpr float kFightRange = 42.0f;

    AutoplayBot();
    ~AutoplayBot() override;

    engine::SystemOrder Order() const override { return engine::SystemOrder::Autoplay; }
    void EndOfFrame() override;

    // The button the front-end rule picks among those shown now, as an object path; empty when
    // none.
    static std::string Choose();

    // The plan's words as last logged ("go to Markers/Level 2/Finish 1"), empty before any.
    const std::string& decision() const { return decision_; }

  private:
    // Lists a look works in, kept with the bot so that a look allocates only when they grow.
    struct Lists;
    // What a look sees of the game (Perceive), from which the plan is made.
    struct Sight;

    static std::string Choose(Lists& lists);
    // What a plan asks of the legs or wheels: nothing (it stands, fires, presses or waits), to
    // step out of the gun's reach, or to go to the plan's goal.
    enum class Plan { Stay, BackOff, Go };

    // A look at the game, four times a second: perceive, choose a plan, plan a path.
    void Think();
    // False when the scene has no game to play; `sight.form` is empty while there is no form
    // to steer (none on, the game frozen, a form change running, the level won).
    bool Perceive(Sight& sight);
    // Decides and logs what to do next; `goal` is where to go for BackOff and Go.
    Plan ChoosePlan(const Sight& sight, engine::Vector3& goal);
    // The path from where the form stands to `goal` along the nav mesh, round the kill zones.
    void PlanPath(const Sight& sight, engine::Vector3 goal);
    // The nav mesh's path from `from` to `goal` into path_, without its first corner (where
    // the form stands); empty without a mesh.
    void PathTo(engine::Vector3 from, engine::Vector3 goal);
    static const engine::NavMesh* Mesh();
    void Steer();
    void SetStick(float x, float y);
    void Unstick(const engine::GameObject& form, engine::Vector3 at, bool car);
    void WalkToward(const engine::GameObject& form, engine::Vector3 way);
    // Logs "autoplay: <aim> (<detail>)" when the aim differs from the last one logged.
    void Decide(std::string_view aim, std::string_view detail = {});

    double nextLook_ = kInterval;
    double nextThink_ = 0.0;
    std::string decision_;
    // Texts of the plan, kept between looks so that a look allocates nothing once they grew.
    std::string aim_, goal_, detail_;

    // The plan: the path to walk (corners, the goal last), how close counts as there, the
    // button the plan wants pressed at the next look.
    // Seconds a level may go without a nav mesh before the bot walks in straight lines.
    static constexpr double kNoMeshWait = 4.0;
    engine::Ref<engine::Component> seen_;      // the level controller last announced
    double levelSeen_ = 0.0;                   // unscaled time it was announced
    engine::Ref<engine::GameObject> form_;     // the form being steered
    engine::Ref<engine::GameObject> reached_;  // the last finish point it stood at
    std::vector<engine::Vector3> path_;
    float arrive_ = 1.0f;
    std::string want_;
    bool wantIsFire_ = false;
    // Fire presses since the gun last had a target in its sights; after kFireMisses the bot
    // steps out of the gun's reach (to kBackOffRange) and comes back, which opens it afresh.
    static constexpr int kFireMisses = 3;
    static constexpr float kBackOffRange = 54.0f;
    int fireMisses_ = 0;
    bool backOff_ = false;
    // Kill zones seen at the last plan: centre and half size on the ground.
    struct Zone {
        engine::Vector3 center, half;
    };
    std::vector<Zone> zones_;
    float stickX_ = 0.0f, stickY_ = 0.0f;
    std::unique_ptr<Lists> lists_;

    // Stuck: steering for kStuckTime without getting kStuckDistance further, it backs away
    // (the car in reverse, turning the other way; legs sideways and back) for kUnstickTime,
    // then takes up its path again; stuck again at the same place, it tries the other side for
    // longer.
    static constexpr double kStuckTime = 2.5, kUnstickTime = 1.5;
    static constexpr float kStuckDistance = 1.0f;
    engine::Vector3 progressAt_{}, progressGoal_{};
    double progressSince_ = -1.0;  // below 0: not steering
    double unstickUntil_ = -1.0;
    float unstickX_ = 0.0f, unstickY_ = 0.0f;  // the car's stick meanwhile
    engine::Vector3 unstickWay_{};             // where legs go meanwhile
    static constexpr float kClearDistance = 8.0f;
    engine::Vector3 stuckAt_{};
    int stuckTimes_ = 0;  // in a row, at the same place
};

// The words of a button or panel name, lower case (rule step 2).
std::vector<std::string> NameWords(std::string_view name);
// The same into a list the caller keeps.
void NameWords(std::string_view name, std::vector<std::string>& words);

// Puts the bot into the running engine (what `--autoplay` does).
void StartAutoplay();

}  // namespace app
