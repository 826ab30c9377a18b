#pragma once
// What the three form controllers share: they move their object through the CharacterMover on
// the same object, steered by the input axes plus an optional on-screen joystick.
//
// Fields (scene names in quotes):
//   "joystick"        Ref<OnScreenJoystick>  optional; its values add to the axes while it is on
//   "horizontalAxis"  string  default "Horizontal"; empty: not read
//   "verticalAxis"    string  default "Vertical"; empty: not read
//
// A controller moves only in its Update, so a switched-off object, or a disabled controller,
// stays where it is. Whatever was pressed through the controller's own operations (run, jump)
// and whatever it had built up (the car's speed) is dropped when it is switched off and again
// when it is switched on, so a form that comes back starts from rest. While the time scale is
// 0 nothing moves and presses are dropped.
//
// Without a CharacterMover on its object a controller does nothing and logs one warning.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/packages/movement/on_screen_joystick.h"

namespace engine {

class CharacterMover;

class MovementController : public Component {
    TRIFORM_COMPONENT(MovementController)
    Ref<OnScreenJoystick> joystick;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    // This frame's stick: x from the horizontal axis, y from the vertical one, the joystick
    // added, each within -1..1 (a car steers and throttles fully at once; the legged forms
    // keep the pair to length 1 themselves).
    Vector2 MoveInput() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    // The mover on this object, or nullptr (warned about once).
    CharacterMover* Mover();
    // Forgets presses and built-up motion.
    virtual void ResetState() {}

  private:
    bool warnedNoMover_ = false;
};

}  // namespace engine
