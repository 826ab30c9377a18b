#include "engine/ui/ui.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

float Clamp01OrZero(float v) {
    // Written as a negated >= because comparisons with NaN are false: a plain v < 0 test would let
    // NaN through both lines.
    if (!(v >= 0.0f)) return 0.0f;  // negatives and NaN
    return v > 1.0f ? 1.0f : v;
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

// Works on both axes at once. With the default fields in a parent from (0,0) to (800,600), lo and
// hi are both (400,300), the own size is 100 by 100, and the result runs from (350,250) to
// (450,350).
UiRect RectTransform::Layout(const UiRect& parent) const {
    const Vector2 size = parent.size();
    const Vector2 lo = parent.min + Mul(size, anchorMin);
    const Vector2 hi = parent.min + Mul(size, anchorMax);
    // Equal anchors span nothing, so sizeDelta is then the whole size. With anchors 0 and 1 it is
    // a difference: -20 in an 800 wide parent gives 780.
    const Vector2 ownSize = (hi - lo) + sizeDelta;
    // The pivot counts twice: here as a share of the anchor span, below as a share of the
    // element's own size. Growing sizeDelta therefore spreads the element around its pivot point,
    // which stays put.
    const Vector2 pivotAt = lo + Mul(hi - lo, pivot) + anchoredPosition;
    const Vector2 min = pivotAt - Mul(ownSize, pivot);
    return {min, min + ownSize};
}

float Image::fillAmount() const {
    // Clamped on reading too, because the field table binds fillAmount_ directly and a loaded
    // value does not pass through SetFillAmount.
    return Clamp01OrZero(fillAmount_);
}

void Image::SetFillAmount(float value) {
    fillAmount_ = Clamp01OrZero(value);
}

float Slider::value() const {
    // As with Image::fillAmount, the table binds value_ itself, so the setter's clamp does not
    // cover loaded values.
    return Clamp01OrZero(value_);
}

void Slider::SetValue(float value) {
    value_ = Clamp01OrZero(value);
}

void Button::Awake() {
    // A scene with buttons can be clicked from an input script from its first frame.
    Engine::Get().System<UiSystem>();
}

void Button::AddListener(std::function<void()> listener) {
    // Calling an empty std::function throws, so empty ones are dropped here and Click can call its
    // listeners untested.
    if (listener) listeners_.push_back(std::move(listener));
}

namespace {

// `b` is the click's own copy: its argument may be changed to what the method takes.
void RunBinding(const Button& button, ButtonBinding& b) {
    GameObject* target = b.target.Get();
    if (!target) {
        Log::Warning("Button " + button.name() + ": the target of " + b.component + "." + b.method +
                     " is missing");
        return;
    }
    MethodArg& arg = b.argument;
    if (b.component == "GameObject") {
        if (b.method == "SetActive" && arg.kind == MethodArg::Kind::Bool)
            target->SetActive(arg.b);
        else
            Log::Warning("Button " + button.name() + ": GameObject offers only SetActive(bool)");
        return;
    }
    Component* c = target->GetComponent(b.component);
    if (!c) {
        Log::Warning("Button " + button.name() + ": " + target->name() + " has no " + b.component);
        return;
    }
    // A whole number in the scene is a fine argument for a method that takes a float.
    if (const MethodInfo* m = c->Type().FindMethod(b.method))
        if (m->arg == MethodArg::Kind::Float && arg.kind == MethodArg::Kind::Int) {
            arg.kind = MethodArg::Kind::Float;
            arg.f = static_cast<float>(arg.i);
        }
    c->CallMethod(b.method, arg);
}

// What a click runs, copied first: a binding may add listeners or change this button's
// bindings. One copy for each depth of clicks within clicks, kept from click to click, so that
// the copy goes into room it already has.
struct ClickCopy {
    std::vector<ButtonBinding> bindings;
    std::vector<std::function<void()>> listeners;
};
std::vector<std::unique_ptr<ClickCopy>> g_clickCopies;
std::size_t g_clickDepth = 0;

}  // namespace

void Button::Click() {
    if (g_clickCopies.size() <= g_clickDepth)
        g_clickCopies.push_back(std::make_unique<ClickCopy>());
    ClickCopy& copy = *g_clickCopies[g_clickDepth];
    ++g_clickDepth;
    copy.bindings = onClick;
    copy.listeners = listeners_;
    for (ButtonBinding& b : copy.bindings) RunBinding(*this, b);
    for (const auto& l : copy.listeners) l();
    // The texts keep their room; the handles and the listeners' captures are let go.
    for (ButtonBinding& b : copy.bindings) b.target.Reset();
    copy.listeners.clear();
    --g_clickDepth;
}

// The parent links lead from leaf to root, but a rect needs its parent's rect first, so the chain
// is collected upwards and then walked in reverse.
UiRect ScreenRect(const GameObject& object, Vector2 screenSize) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        chain.push_back(&t->gameObject());
    // Starting from the full screen gives a tree with no canvas a rect to lay out in as well.
    UiRect rect{{0, 0}, screenSize};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject& o = **it;
        // Tested before RectTransform, so a canvas ignores its own anchors, and one nested in a
        // panel starts again from the whole screen.
        if (o.GetComponent<Canvas>())
            rect = {{0, 0}, screenSize};
        else if (const auto* rt = o.GetComponent<RectTransform>())
            rect = rt->Layout(rect);
    }
    return rect;
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(Sprite, t) {
    TRIFORM_FIELDS(t, Sprite, path, color);
    t.Help("path", "a PNG file, relative to the assets folder; none: a flat colour");
}

TRIFORM_DEFINE_TYPE(RectTransform, t) {
    TRIFORM_FIELDS(t, RectTransform, anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot);
    t.Help("anchorMin", "share of the parent's rectangle, 0..1 on each axis")
        .Help("anchoredPosition", "of the pivot from the anchors, in UI units")
        .Help("sizeDelta", "size beyond the anchors' span, in UI units");
}

TRIFORM_DEFINE_TYPE(Canvas, t) {
    TRIFORM_FIELDS(t, Canvas, sortingOrder).Help("higher canvases are drawn over lower ones");
}

TRIFORM_DEFINE_TYPE(Image, t) {
    TRIFORM_FIELDS(t, Image, sprite, color)
        .Field("fillAmount", &Image::fillAmount_)
        .Help("share of the image shown, 0..1")
        .Method("SetFillAmount", &Image::SetFillAmount);
}

TRIFORM_DEFINE_TYPE(Text, t) {
    TRIFORM_FIELDS(t, Text, text, color, fontSize);
}

TRIFORM_DEFINE_TYPE(Slider, t) {
    t.Field("value", &Slider::value_).Method("SetValue", &Slider::SetValue);
}

namespace {

// What Button::Click would find wrong with a binding, told when the scene loads instead.
std::string CheckBinding(const ButtonBinding& b) {
    using Kind = MethodArg::Kind;
    // An empty result means the binding is fine. The target is not looked at here; RunBinding
    // warns about a missing one when clicked.
    if (b.component == "GameObject") {
        if (b.method == "SetActive" && b.argument.kind == Kind::Bool) return {};
        return "GameObject offers only SetActive with true or false";
    }
    const TypeInfo* type = TypeRegistry::Find(b.component);
    if (!type || !type->isComponent) return "no component class '" + b.component + "'";
    // The method may belong to a class derived from the one named.
    const MethodInfo* m = type->FindMethod(b.method);
    // Does nothing once m is set. Otherwise the first derived type that has the method supplies
    // the argument kind checked below.
    for (const TypeInfo* t : TypeRegistry::All())
        if (!m && t->IsA(*type)) m = t->FindMethod(b.method);
    if (!m) return "no method " + b.component + "." + b.method + " to call";
    // Int for Float passes because RunBinding converts it. The reverse, 2.5 for a method taking an
    // Int, is refused.
    if (m->arg != b.argument.kind && !(m->arg == Kind::Float && b.argument.kind == Kind::Int))
        return "method " + b.component + "." + b.method + " takes " + MethodArg::KindName(m->arg) +
               ", not " + MethodArg::KindName(b.argument.kind);
    return {};
}

}  // namespace

TRIFORM_DEFINE_TYPE(ButtonBinding, t) {
    TRIFORM_FIELDS(t, ButtonBinding, target, component, method, argument).Validate(CheckBinding);
    t.Help("target", "the object whose component is called")
        .Help("component", "a component class, or GameObject for SetActive")
        .Help("argument", "null, true/false, a number or a text, as the method takes");
}

TRIFORM_DEFINE_TYPE(Button, t) {
    TRIFORM_FIELDS(t, Button, interactable, onClick)
        .Help("called in order on each click")
        .Method("Click", &Button::Click);
    t.Help("interactable", "a button that is not interactable is greyed and takes no click");
}

}  // namespace engine
