/*
 * Gives the derived controllers their common input and mover lookup. Their Update calls Mover and
 * MoveInput, while enabling and disabling both run the derived class's ResetState.
 */
#include "engine/packages/movement/movement_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

float AxisOrZero(const std::string& name) {
    if (name.empty()) return 0.0f;
    const float v = Input::GetAxis(name);
    // Clamping alone would let NaN through, so a non-finite reading counts as 0.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

Vector2 MovementController::MoveInput() const {
    Vector2 in{AxisOrZero(horizontalAxis), AxisOrZero(verticalAxis)};
    if (const OnScreenJoystick* stick = joystick.Get()) in = in + stick->Value();
    // Axis and joystick can add up past the limit: 0.8 and 0.7 make 1.5, cut to 1.
    return {std::clamp(in.x, -1.0f, 1.0f), std::clamp(in.y, -1.0f, 1.0f)};
}

CharacterMover* MovementController::Mover() {
    CharacterMover* mover = GetComponent<CharacterMover>();
    // The lookup is repeated on each call, but the flag is never cleared, so the warning appears
    // once per controller.
    if (!mover && !warnedNoMover_) {
        warnedNoMover_ = true;
        Log::Warning(std::string(Type().name) + " on " + name() +
                     " has no CharacterMover to move it");
    }
    return mover;
}

void MovementController::Start() {
    // Called just for its warning, so a missing mover is reported at the start.
    Mover();
}

void MovementController::OnEnable() {
    ResetState();
}

void MovementController::OnDisable() {
    ResetState();
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(MovementController, t) {
    TRIFORM_FIELDS(t, MovementController, joystick, horizontalAxis, verticalAxis);
    t.Help("joystick", "read beside the input axes, when set");
}

}  // namespace engine
