#pragma once
// On-screen UI as state. The game sets it (show a panel, fill a bar, change a label, make a
// button pressable); a front end draws it, and headless runs read it back.
//
// A panel is an ordinary object with a RectTransform under a Canvas: showing and hiding it is
// the object's active flag. Rects follow the usual anchor layout: the anchors pick a region of
// the parent's rect, sizeDelta grows that region, anchoredPosition moves the pivot.
//
// Clicks from a user (the window front end, or `click PATH` in an input script) go through the
// UiSystem, which decides whether the button can be pressed at all; Button::Click() itself runs
// the bindings unconditionally, as code that presses a button on purpose expects.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace engine {

// A picture for images: a PNG file (decoded when the asset loads) or, without one, a plain
// colour.
class Sprite : public Asset {
  public:
    TRIFORM_RECORD(Sprite)
    static constexpr const char* kAssetKind = "Sprite";
    std::string path;  // relative to the assets folder
    Color color = Color::White();
    // The decoded file (not a field); nullptr without a path or when it failed.
    std::shared_ptr<const PngImage> image;
};

// A screen rect in pixels, y up, from `min` (bottom left) to `max`.
struct UiRect {
    Vector2 min;
    Vector2 max;
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
    TRIFORM_COMPONENT(RectTransform)
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // This element's rect inside its parent's rect.
    UiRect Layout(const UiRect& parent) const;
};

// The root of a UI tree. A canvas covers the whole screen.
class Canvas : public Component {
    TRIFORM_COMPONENT(Canvas)
    int sortingOrder = 0;  // higher canvases are drawn over lower ones
};

class Image : public Component {
    TRIFORM_COMPONENT(Image)
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();

    // Always within 0..1, whatever was set or loaded (a value that is not a number reads 0).
    float fillAmount() const;
    void SetFillAmount(float value);

  private:
    float fillAmount_ = 1.0f;
};

class Text : public Component {
    TRIFORM_COMPONENT(Text)
    std::string text;
    Color color = Color::Black();
    int fontSize = 14;
};

class Slider : public Component {
    TRIFORM_COMPONENT(Slider)
    // Always within 0..1.
    float value() const;
    void SetValue(float value);

  private:
    float value_ = 0.0f;
};

// One scene binding of a button: call `method` on the `component` (class name) of `target`
// with `argument` (none, true/false, a whole number, a number or a text, as the scene writes
// it; a whole number also serves a method that takes a float). The component name
// "GameObject" with method "SetActive" and a true/false argument switches the target on or off.
struct ButtonBinding {
    TRIFORM_RECORD(ButtonBinding)
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg argument;
};

class Button : public Component {
    TRIFORM_COMPONENT(Button)
    bool interactable = true;
    std::vector<ButtonBinding> onClick;

    // Runs the scene bindings in their order, then the listeners added in code. A binding whose
    // target, component or method is missing is skipped with a warning.
    void Click();
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners() { listeners_.clear(); }

    void Awake() override;

  private:
    std::vector<std::function<void()>> listeners_;
};

// Where an element lands on a screen of the given size: the nearest canvas above it fills the
// screen, each RectTransform below lays out inside its parent, other objects pass their
// parent's rect through.
UiRect ScreenRect(const GameObject& object, Vector2 screenSize);

// Registers the UI classes and the "sprite" asset kind.
void RegisterUiTypes();

}  // namespace engine
