#pragma once
// The bot behind `--autoplay`; what it does, rule by rule, is in README.md ("The autoplay bot").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

namespace engine {
class NavMesh;
}
namespace game {
class GameController;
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

    // A level the bot plays to win and has not won within this bound (its clock, or
    // kUntimedBound without one; unscaled seconds from the end of its random play, or from a
    // retry) is logged as a soft-lock and left; kBoundSlack covers the panels and the tutorial.
    static constexpr double kUntimedBound = 300.0, kBoundSlack = 15.0;

    AutoplayBot();
    ~AutoplayBot() override;

    // Seconds of game time the bot plays each level at random before it plays to win, with a
    // generator of its own seeded from `seed` (the game's own draws stay as they are).
    void SetChaos(double seconds, std::uint64_t seed);

    engine::SystemOrder Order() const override { return engine::SystemOrder::Autoplay; }
    void EndOfFrame() override;

    // The button the front-end rule picks among those shown now, as an object path; empty when
    // none.
    static std::string Choose();

    // The plan's words as last logged ("go to Markers/Level 2/Finish 1"), empty before any.
    const std::string& decision() const { return decision_; }
    // The levels it logged as soft-locked, in the order it gave them up.
    const std::vector<int>& softLocks() const { return givenUp_; }

  private:
    // Lists a look works in, kept with the bot so that a look allocates only when they grow.
    struct Lists;
    // What a look sees of the game (Perceive), from which the plan is made.
    struct Sight;

    // The front-end rule into `out`, with what the bot knows of the levels when there is one:
    // on the level selection it takes the button of the level it means to play and never one
    // it gave up.
    static void Choose(Lists& lists, const AutoplayBot* bot, std::string& out);
    // What a plan asks of the legs or wheels: nothing (it stands, fires, presses or waits), to
    // step out of the gun's reach, or to go to the plan's goal.
    enum class Plan { Stay, BackOff, Go };

    // A look at the game, four times a second: perceive, choose a plan, plan a path.
    void Think();
    // One walk over the scene's objects for what a look needs of them: the level controllers,
    // kill zones, enemy buildings and pickups of active objects, and every gun.
    static void Survey(Lists& lists);
    // False when the scene has no game to play; `sight.form` is empty while there is no form
    // to steer (none on, the game frozen, a form change running, the level won).
    bool Perceive(Sight& sight);
    // Decides and logs what to do next; `goal` is where to go for BackOff and Go.
    Plan ChoosePlan(const Sight& sight, engine::Vector3& goal);
    // The form the current objective's instruction names, when another is on and its panel
    // offers the way there (or the gun is out and would first have to be put away).
    std::optional<Plan> ChooseForm(const Sight& sight);
    // A target in the gun's reach (or one it would not lock on to): the plan, or nothing.
    std::optional<Plan> ChooseFight(const Sight& sight, engine::Vector3& goal);
    // Otherwise the objective's finish point or pickup, a target out of reach, a form change.
    Plan ChooseGoal(const Sight& sight, engine::Vector3& goal);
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

    // The controller of the level being played, while its scene is there.
    game::GameController* Playing() const;
    // Random play: true while the level being played still has some of it left.
    bool InChaos() const;
    // Counts the frame's game time against the level's random play; logs its end.
    void CountChaos();
    // A plan drawn at random now and then: a way to steer, a pickup or finish point, or none.
    void ThinkAtRandom(const Sight& sight);
    // Any shown, pressable button, or none (about half of the looks).
    std::string PressAtRandom();
    // The level has run past its bound: logs what the bot saw and sets off for the menu.
    void CheckBound(const Sight& sight);
    // On the way to the menu: the button that leads there, or empty.
    void ChooseLeave(Lists& lists, std::string& out) const;
    std::string ShownButtons();

    double nextLook_ = kInterval;
    double nextThink_ = 0.0;
    std::string decision_;
    // Texts of the plan, kept between looks so that a look allocates nothing once they grew.
    std::string aim_, goal_, detail_;
    // The bot's log line, built in place for the same reason.
    std::string line_;
    std::string click_;  // the button a look presses
    void Say(std::string_view first, std::string_view second);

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

    // Random play, per level number: game seconds given to it and spent on it so far.
    double chaos_ = 0.0;
    engine::RandomGenerator random_;
    std::vector<double> chaosSpent_;
    int next_ = 0;  // the level it means to play next (0: whichever the menu offers first)
    std::vector<int> givenUp_;
    double boundFrom_ = 0.0;  // unscaled time the bound is counted from
    bool leaving_ = false;    // soft-locked: on its way to the menu
    // The random plan: until when it holds, the stick it holds, or a goal to go to.
    double chaosUntil_ = -1.0;
    bool chaosStick_ = false;
    bool chaosGoal_ = false;
    float chaosX_ = 0.0f, chaosY_ = 0.0f;
    engine::Vector3 chaosAt_{};
    std::string chaosAim_;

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

// Puts the bot into the running engine (what `--autoplay` does); `chaos` as for the bot.
void StartAutoplay(double chaos = 0.0, std::uint64_t seed = 0);

}  // namespace app
