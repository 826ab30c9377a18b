#pragma once
// The on-screen joystick: a UI element (an object with a RectTransform under a Canvas) whose
// two values, Horizontal() and Vertical(), a movement controller adds to the input axes when
// the joystick is assigned to it.
//
// Three ways to move it, in this order of precedence:
//  1. A front end's pointer: PointerDown inside the element's screen rect takes hold of it,
//     PointerMove drags the handle (the offset from the rect's centre, divided by handleRange
//     pixels, at most 1 long; anything shorter than deadZone reads 0), PointerUp lets go.
//  2. Code: SetInput() holds it at a value until Release().
//  3. Otherwise it reads the input axes named by horizontalAxis and verticalAxis, so an input
//     script or a gamepad can work the on-screen stick ("axis JoystickHorizontal 1").
// A joystick that is switched off (its object or the component) reads 0 and lets go of any
// hold, so nothing is still pressed when it comes back.
//
// Fields (scene names in quotes):
//   "horizontalAxis" string   default "JoystickHorizontal"; empty: no axis
//   "verticalAxis"   string   default "JoystickVertical"; empty: no axis
//   "handleRange"    float    pixels from the centre to full deflection, default 50
//   "deadZone"       float    pointer deflections shorter than this read 0, default 0.1
//   "handle"         Ref<RectTransform>  optional knob; its anchoredPosition is kept at the
//                    deflection times handleRange, for a front end to draw

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {

class OnScreenJoystick : public Component {
    TRIFORM_COMPONENT(OnScreenJoystick)
    std::string horizontalAxis = "JoystickHorizontal";
    std::string verticalAxis = "JoystickVertical";
    float handleRange = 50.0f;
    float deadZone = 0.1f;
    Ref<RectTransform> handle;

    // -1..1 each, together at most 1 long; 0 while switched off.
    float Horizontal() const { return Value().x; }
    float Vertical() const { return Value().y; }
    Vector2 Value() const;

    // Code: hold the stick at `value` (clamped to length 1) until Release().
    void SetInput(Vector2 value);
    void Release();

    // A front end's pointer, in screen pixels (y up) on a screen of `screenSize`. PointerDown
    // takes hold only inside the element's rect (and while it is on); it returns whether it did.
    bool PointerDown(Vector2 screenPoint, Vector2 screenSize);
    void PointerMove(Vector2 screenPoint, Vector2 screenSize);
    void PointerUp();

    // Held by a pointer or by code.
    bool isHeld() const { return held_ != Hold::None; }

    void OnDisable() override;
    void LateUpdate() override;

  private:
    enum class Hold { None, Pointer, Code };
    Vector2 FromPointer(Vector2 screenPoint, Vector2 screenSize) const;

    Hold held_ = Hold::None;
    Vector2 value_{};
};

}  // namespace engine
