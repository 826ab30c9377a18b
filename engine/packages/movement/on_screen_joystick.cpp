/*
 * Merges pointer drags, values set by code and named input axes into one stick deflection, and
 * moves the knob to match. held_ records who owns value_: PointerDown can take over a hold made by
 * SetInput, but not the reverse. With no hold, Value reads the axes afresh on each call.
 * LateUpdate places the knob from Value, so it follows whichever source is in force.
 */
#include "engine/packages/movement/on_screen_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/scene/field_traits.h"

namespace engine {
namespace {

// A NaN or infinite part zeroes the whole vector, as scaling could not bring it back to length 1.
// Otherwise direction is kept: (3, 4) has length 5 and becomes (0.6, 0.8).
Vector2 ClampToCircle(Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    const float length = v.Length();
    return length > 1.0f ? v * (1.0f / length) : v;
}

float StickAxisOrZero(const std::string& name) {
    return name.empty() ? 0.0f : std::clamp(Input::GetAxis(name), -1.0f, 1.0f);
}

}  // namespace

Vector2 OnScreenJoystick::Value() const {
    if (!isActiveAndEnabled()) return {};
    if (isHeld()) return value_;
    // Axes both at 1 come out near (0.71, 0.71); deadZone is not applied here.
    return ClampToCircle({StickAxisOrZero(horizontalAxis), StickAxisOrZero(verticalAxis)});
}

void OnScreenJoystick::SetInput(Vector2 value) {
    if (!isActiveAndEnabled()) return;
    // A finger on the stick wins over code until it lets go.
    if (held_ == Hold::Pointer) return;
    held_ = Hold::Code;
    value_ = ClampToCircle(value);
}

void OnScreenJoystick::Release() {
    held_ = Hold::None;
    value_ = {};
}

Vector2 OnScreenJoystick::FromPointer(Vector2 screenPoint, Vector2 screenSize) const {
    const UiRect rect = ScreenRect(gameObject(), screenSize);
    const float range = handleRange > 0 ? handleRange : 1.0f;
    // With handleRange 50, a pointer 30 right of centre gives 0.6; one 4 right gives 0.08, which a
    // deadZone of 0.1 turns into 0.
    Vector2 v = ClampToCircle((screenPoint - rect.center()) * (1.0f / range));
    if (v.Length() < deadZone) v = {};
    return v;
}

bool OnScreenJoystick::PointerDown(Vector2 screenPoint, Vector2 screenSize) {
    if (!isActiveAndEnabled()) return false;
    const UiRect rect = ScreenRect(gameObject(), screenSize);
    const bool inside = screenPoint.x >= rect.min.x && screenPoint.x <= rect.max.x &&
                        screenPoint.y >= rect.min.y && screenPoint.y <= rect.max.y;
    if (!inside) return false;
    held_ = Hold::Pointer;
    value_ = FromPointer(screenPoint, screenSize);
    return true;
}

void OnScreenJoystick::PointerMove(Vector2 screenPoint, Vector2 screenSize) {
    if (held_ != Hold::Pointer || !isActiveAndEnabled()) return;
    value_ = FromPointer(screenPoint, screenSize);
}

void OnScreenJoystick::PointerUp() {
    // A hold set by code survives a pointer release.
    if (held_ == Hold::Pointer) Release();
}

void OnScreenJoystick::OnDisable() {
    Release();
    if (RectTransform* knob = handle.Get()) knob->anchoredPosition = {};
}

void OnScreenJoystick::LateUpdate() {
    if (RectTransform* knob = handle.Get()) knob->anchoredPosition = Value() * handleRange;
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(OnScreenJoystick, t) {
    TRIFORM_FIELDS(t, OnScreenJoystick, horizontalAxis, verticalAxis, handleRange, deadZone, handle)
        .Method("Release", &OnScreenJoystick::Release);
    t.Help("horizontalAxis", "the input axis the stick sets")
        .Help("handleRange", "UI units the handle moves from the centre")
        .Help("deadZone", "share of the range that still reads as 0");
}

}  // namespace engine
