/*
 * Flattens the scene's canvases into one list of drawable elements in window pixels, and answers
 * questions about that list. A window size first becomes a UiScreen, which CollectUi uses while it
 * walks the hierarchy from the root objects, one Group per enabled canvas, before sorting the
 * groups and joining them. KeepWorldBarsClear then works on the joined list through the bar
 * numbers set during the walk. ClickTarget reads the same list backwards, so the order of the
 * elements decides both what is drawn on top and what a click reaches.
 */
#include "app/window/ui_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/packages/movement/on_screen_joystick.h"

namespace app::window {
namespace {

using engine::Color;
using engine::GameObject;

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The elements gathered under one canvas, in the order they are visited. Its index in the vector
// is its identity during the walk.
struct Group {
    int sortingOrder = 0;
    std::vector<UiElement> elements;
    bool worldBar = false;
};

// Where the knob of a stick is shown: its own value, or while nobody holds it, the direction
// the keys (or a gamepad) give the movement axes, which move the form the same way.
engine::Vector2 ShownKnob(const engine::OnScreenJoystick& stick) {
    engine::Vector2 v = stick.Value();
    if (v.x != 0 || v.y != 0 || !stick.isActiveAndEnabled()) return v;
    v = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Two keys at once give (1, 1), of length 1.41, which is cut to (0.71, 0.71) so the knob stays
    // within its circle; shorter input keeps its length.
    return length > 1 ? engine::Vector2{v.x / length, v.y / length} : v;
}

// Starts at the object itself and climbs to the root, passing over disabled buttons, so a label
// under a disabled button can resolve to an enabled one further up.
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
    const auto* joystick = o.GetComponent<engine::OnScreenJoystick>();
    const auto* minimap = o.GetComponent<engine::Minimap>();
    // Disabled components are treated as absent. The button is left out of this, since a disabled
    // one must still produce an element that catches clicks.
    if (image && !image->enabled()) image = nullptr;
    if (text && !text->enabled()) text = nullptr;
    if (slider && !slider->enabled()) slider = nullptr;
    if (joystick && !joystick->enabled()) joystick = nullptr;
    if (minimap && !minimap->enabled()) minimap = nullptr;
    if (!image && !text && !slider && !button && !joystick && !minimap) return std::nullopt;

    UiElement e;
    e.path = engine::ObjectPath(o);
    e.rect = screen.ToPixels(engine::ScreenRect(o, screen.layoutSize));
    if (image) {
        e.hasImage = true;
        e.imageColor = image->sprite ? Times(image->color, image->sprite->color) : image->color;
        if (image->sprite) e.picture = image->sprite->image;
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
    if (joystick) {
        e.isJoystick = true;
        e.round = true;
        e.knob = ShownKnob(*joystick);
        e.knobTravel = std::max(joystick->handleRange, 0.0f) * screen.scale;
        e.hasKnob = joystick->handle.Get() != nullptr;
    }
    if (const engine::Transform* parent = o.transform().parent())
        if (const auto* stick = parent->gameObject().GetComponent<engine::OnScreenJoystick>())
            if (const engine::RectTransform* knob = stick->handle.Get();
                knob && &knob->gameObject() == &o) {
                // Reached only for a direct child that the stick names as its handle; other
                // children keep their rect unchanged.
                e.round = true;
                // The scene keeps the knob at the stick's own value; the keys show on it too.
                const engine::Vector2 extra = (ShownKnob(*stick) - stick->Value()) *
                                              std::max(stick->handleRange, 0.0f) * screen.scale;
                // While the stick itself has a value the offset is zero. With the right key held,
                // a handleRange of 50 and a scale of 1.5, the knob moves 75 pixels right. Y is
                // subtracted because the knob's y points up and pixel y down.
                e.rect = {e.rect.x0 + extra.x, e.rect.y0 - extra.y, e.rect.x1 + extra.x,
                          e.rect.y1 - extra.y};
            }
    if (minimap) e.minimap = minimap->State();
    return e;
}

// An inactive object or a disabled canvas drops its whole subtree. The group is an index, as the
// vector may grow during the recursion, and is passed by value, so siblings of a nested canvas
// stay in the outer one. While it is -1 no canvas has been met and nothing is collected.
void Visit(const GameObject& o, const UiScreen& screen, std::vector<Group>& groups, int group) {
    if (!o.activeInHierarchy()) return;
    if (const auto* canvas = o.GetComponent<engine::Canvas>()) {
        if (!canvas->enabled()) return;
        // A nested canvas gets a group of its own, with its own sorting order, and counts as a
        // world bar only if it carries the component itself.
        groups.push_back({canvas->sortingOrder, {}, o.GetComponent("WorldBar") != nullptr});
        group = static_cast<int>(groups.size()) - 1;
    }
    if (group >= 0)
        if (auto e = ElementOf(o, screen)) {
            // The number is taken before the groups are sorted, so afterwards it only tells bars
            // apart and says nothing about drawing order.
            if (groups[group].worldBar) e->worldBar = group;
            groups[group].elements.push_back(std::move(*e));
        }
    const engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i)
        Visit(t.GetChild(i)->gameObject(), screen, groups, group);
}

}  // namespace

UiScreen UiScreen::ForWindow(float width, float height) {
    UiScreen s;
    // A window without area keeps the default layout at scale 1, which avoids dividing by a zero
    // scale below.
    if (width < 1 || height < 1) return s;
    // The smaller ratio wins, so neither side of the layout falls below its minimum. 1920x1080
    // gives min(1.5, 2) = 1.5 and a layout of 1280x720; 600x800 gives 0.625 and 960x1280.
    s.scale = std::min(height / kMinimumLayout.y, width / kMinimumLayout.x);
    s.layoutSize = {width / s.scale, height / s.scale};
    return s;
}

PixelRect UiScreen::ToPixels(const engine::UiRect& r) const {
    const float top = layoutSize.y;
    // Layout y grows upwards, so the upper edge comes from max.y. With a layout 720 tall at scale
    // 1.5, y from 20 to 70 becomes 975 to 1050 pixels.
    return {r.min.x * scale, (top - r.max.y) * scale, r.max.x * scale, (top - r.min.y) * scale};
}

std::vector<UiElement> CollectUi(const UiScreen& screen) {
    std::vector<Group> groups;
    for (const GameObject* root : engine::Engine::Get().RootObjects())
        if (root && !root->IsDestroying()) Visit(*root, screen, groups, -1);
    // Stable, so canvases of equal sorting order keep their hierarchy order.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<UiElement> out;
    for (auto& g : groups)
        for (auto& e : g.elements) out.push_back(std::move(e));
    return out;
}

void KeepWorldBarsClear(std::vector<UiElement>& elements, const std::vector<PixelRect>& alsoClear) {
    std::vector<PixelRect> hud = alsoClear;
    for (const UiElement& e : elements) {
        if (e.worldBar >= 0) continue;
        // Fully transparent images and empty texts do not push bars away.
        const bool seen = (e.hasImage && e.imageColor.a > 0) || (e.hasText && !e.text.empty()) ||
                          e.isButton || e.minimap || e.isJoystick;
        if (seen) hud.push_back(e.rect);
    }
    std::vector<int> hidden;
    for (const UiElement& e : elements) {
        // One overlapping element is enough to hide a bar, so the rest of a bar already listed
        // need no test. Bars are not tested against each other.
        if (e.worldBar < 0 || std::find(hidden.begin(), hidden.end(), e.worldBar) != hidden.end())
            continue;
        for (const PixelRect& r : hud)
            if (e.rect.Overlaps(r)) {
                hidden.push_back(e.worldBar);
                break;
            }
    }
    if (hidden.empty()) return;
    // Removes the bar's elements together, including those that overlap nothing, and keeps the
    // order of the rest.
    std::erase_if(elements, [&](const UiElement& e) {
        return e.worldBar >= 0 &&
               std::find(hidden.begin(), hidden.end(), e.worldBar) != hidden.end();
    });
}

std::optional<std::string> ClickTarget(const std::vector<UiElement>& elements, float x, float y) {
    // Last drawn is topmost, hence the reverse walk.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->catchesClicks || !it->rect.Contains(x, y)) continue;
        // An image with no button above it swallows the click; the search does not go on to what
        // lies beneath.
        if (it->clickPath.empty()) return std::nullopt;
        return it->clickPath;
    }
    return std::nullopt;
}

}  // namespace app::window
