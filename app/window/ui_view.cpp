#include "app/window/ui_view.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace app::window {
namespace {

using engine::Color;
using engine::GameObject;

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

struct Group {
    int sortingOrder = 0;
    std::vector<UiElement> elements;
};

const engine::Button* NearestButton(const GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (const auto* b = t->gameObject().GetComponent<engine::Button>(); b && b->enabled())
            return b;
    return nullptr;
}

std::optional<UiElement> ElementOf(const GameObject& o, const UiScreen& screen) {
    const auto* image = o.GetComponent<engine::Image>();
    const auto* text = o.GetComponent<engine::Text>();
    const auto* slider = o.GetComponent<engine::Slider>();
    const auto* button = o.GetComponent<engine::Button>();
    if (image && !image->enabled()) image = nullptr;
    if (text && !text->enabled()) text = nullptr;
    if (slider && !slider->enabled()) slider = nullptr;
    if (!image && !text && !slider && !button) return std::nullopt;

    UiElement e;
    e.path = engine::ObjectPath(o);
    e.rect = screen.ToPixels(engine::ScreenRect(o, screen.layoutSize));
    if (image) {
        e.hasImage = true;
        e.imageColor = image->sprite ? Times(image->color, image->sprite->color) : image->color;
        e.fill = image->fillAmount();
    }
    if (slider) {
        e.hasSlider = true;
        e.sliderValue = slider->value();
    }
    if (text) {
        e.hasText = true;
        e.text = text->text;
        e.textColor = text->color;
        e.fontPixels = static_cast<float>(std::max(text->fontSize, 1)) * screen.scale;
    }
    if (button) {
        e.isButton = true;
        e.pressable = button->enabled() && button->interactable;
    }
    // A disabled button still catches the click (and the UI says why nothing happened).
    if (button)
        e.clickPath = e.path;
    else if (const auto* above = NearestButton(o))
        e.clickPath = engine::ObjectPath(above->gameObject());
    e.catchesClicks = image != nullptr || button != nullptr;
    return e;
}

void Visit(const GameObject& o, const UiScreen& screen, std::vector<Group>& groups, int group) {
    if (!o.activeInHierarchy()) return;
    if (const auto* canvas = o.GetComponent<engine::Canvas>()) {
        if (!canvas->enabled()) return;
        groups.push_back({canvas->sortingOrder, {}});
        group = static_cast<int>(groups.size()) - 1;
    }
    if (group >= 0)
        if (auto e = ElementOf(o, screen)) groups[group].elements.push_back(std::move(*e));
    const engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i)
        Visit(t.GetChild(i)->gameObject(), screen, groups, group);
}

}  // namespace

UiScreen UiScreen::ForWindow(float width, float height) {
    UiScreen s;
    if (width < 1 || height < 1) return s;
    s.scale = height / kReferenceHeight;
    s.layoutSize = {width / s.scale, kReferenceHeight};
    return s;
}

PixelRect UiScreen::ToPixels(const engine::UiRect& r) const {
    const float top = layoutSize.y;
    return {r.min.x * scale, (top - r.max.y) * scale, r.max.x * scale, (top - r.min.y) * scale};
}

std::vector<UiElement> CollectUi(const UiScreen& screen) {
    std::vector<Group> groups;
    for (const GameObject* root : engine::Engine::Get().RootObjects())
        if (root && !root->IsDestroying()) Visit(*root, screen, groups, -1);
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<UiElement> out;
    for (auto& g : groups)
        for (auto& e : g.elements) out.push_back(std::move(e));
    return out;
}

std::optional<std::string> ClickTarget(const std::vector<UiElement>& elements, float x, float y) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->catchesClicks || !it->rect.Contains(x, y)) continue;
        if (it->clickPath.empty()) return std::nullopt;
        return it->clickPath;
    }
    return std::nullopt;
}

}  // namespace app::window
