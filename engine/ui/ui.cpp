#include "engine/ui/ui.h"

#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

float Clamp01OrZero(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // negatives and NaN
    return v > 1.0f ? 1.0f : v;
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

UiRect RectTransform::Layout(const UiRect& parent) const {
    const Vector2 size = parent.size();
    const Vector2 lo = parent.min + Mul(size, anchorMin);
    const Vector2 hi = parent.min + Mul(size, anchorMax);
    const Vector2 ownSize = (hi - lo) + sizeDelta;
    const Vector2 pivotAt = lo + Mul(hi - lo, pivot) + anchoredPosition;
    const Vector2 min = pivotAt - Mul(ownSize, pivot);
    return {min, min + ownSize};
}

float Image::fillAmount() const {
    return Clamp01OrZero(fillAmount_);
}

void Image::SetFillAmount(float value) {
    fillAmount_ = Clamp01OrZero(value);
}

float Slider::value() const {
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
    if (listener) listeners_.push_back(std::move(listener));
}

namespace {

void RunBinding(const Button& button, const ButtonBinding& b) {
    const std::string what = b.component + "." + b.method;
    GameObject* target = b.target.Get();
    if (!target) {
        Log::Warning("Button " + button.name() + ": the target of " + what + " is missing");
        return;
    }
    MethodArg arg = b.argument;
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

}  // namespace

void Button::Click() {
    // Copies: a binding may add listeners or change this button's bindings.
    const std::vector<ButtonBinding> bindings = onClick;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const ButtonBinding& b : bindings) RunBinding(*this, b);
    for (const auto& l : listeners) l();
}

UiRect ScreenRect(const GameObject& object, Vector2 screenSize) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        chain.push_back(&t->gameObject());
    UiRect rect{{0, 0}, screenSize};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject& o = **it;
        if (o.GetComponent<Canvas>())
            rect = {{0, 0}, screenSize};
        else if (const auto* rt = o.GetComponent<RectTransform>())
            rect = rt->Layout(rect);
    }
    return rect;
}

}  // namespace engine
