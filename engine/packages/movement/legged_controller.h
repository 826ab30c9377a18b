#pragma once
// The robot's and the deer's controllers: walk (the deer's trot), run and jump on the ground.
//
// The stick gives the direction on the ground: with a `viewpoint` (usually the form's camera)
// up on the stick is that view's heading, otherwise the world's +Z; right is 90 degrees
// clockwise from it. The speed is walkSpeed (or runSpeed while running) times how far the stick
// is pushed. The character turns to face where it goes at turnSpeed degrees per second (0 or
// less: at once). Gravity and the jump are the mover's: a jump leaves the ground at jumpSpeed
// and is only taken while standing on something.
//
// Running: held while SetRun(true) is in force (the panel's run button) or the run key is held.
// Jumping: Jump() (the panel's jump button) or the jump key going down asks for one jump on the
// controller's next Update; a request made in the air is dropped, not saved for the landing.
// Calls made while the controller is switched off are ignored.
//
// Fields (scene names in quotes), besides MovementController's:
//   "walkSpeed"  float   units per second        robot 3, deer 4
//   "runSpeed"   float   units per second        robot 6, deer 9
//   "jumpSpeed"  float   upward units per second robot 5, deer 6.5
//   "turnSpeed"  float   degrees per second      robot 540, deer 720
//   "runKey"     string  default "LeftShift"; empty: none
//   "jumpKey"    string  default "Space"; empty: none
//   "viewpoint"  Ref<GameObject>  optional, see above
// Methods by name (button bindings): "SetRun" (true/false), "ToggleRun", "Jump".

#include <string>

#include "engine/core/game_object.h"
#include "engine/packages/movement/movement_controller.h"

namespace engine {

class LeggedController : public MovementController {
    TRIFORM_COMPONENT(LeggedController)
    float walkSpeed = 3.0f;
    float runSpeed = 6.0f;
    float jumpSpeed = 5.0f;
    float turnSpeed = 540.0f;
    std::string runKey = "LeftShift";
    std::string jumpKey = "Space";
    Ref<GameObject> viewpoint;

    void SetRun(bool run);
    void ToggleRun();
    void Jump();

    // What the run button has set (the run key is not included).
    bool runButton() const { return runButton_; }
    // Running in the last Update.
    bool isRunning() const { return running_; }
    // The ground direction (at most 1 long) the stick gives now.
    Vector3 MoveDirection() const;

    void Update() override;

  protected:
    void ResetState() override;

  private:
    bool runButton_ = false;
    bool jumpRequested_ = false;
    bool running_ = false;
};

class RobotController : public LeggedController {
    TRIFORM_COMPONENT(RobotController)
};

class DeerController : public LeggedController {
    TRIFORM_COMPONENT(DeerController)
    DeerController();
};

}  // namespace engine
