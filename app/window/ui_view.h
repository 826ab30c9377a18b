#pragma once
// The on-screen UI as the window draws it: every element that is switched on under a canvas,
// in drawing order (canvases by sorting order, then the hierarchy depth first, parents before
// children), with its rect in window pixels; and which button a click at a pixel presses.
//
// The UI is laid out on a screen at least kMinimumLayout units wide and tall, of the window's
// shape, then scaled to the window, so the scenes' pixel sizes keep their proportions in a
// window of any size (at 1280x720 a unit is a pixel). From 4:3 to wider shapes the screen is
// 720 units tall and as wide as the shape makes it (960 at 4:3, 1680 at 21:9); a window
// narrower than 4:3 gets a screen 960 wide and taller than 720. Panels are laid out to keep
// their controls apart on a screen 960 by 720.
//
// Bars over things in the world (a canvas that carries a WorldBar) stay clear of the HUD: a
// bar that would meet a shown image or text of another canvas, or an ad banner, is left out.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/ui/ui.h"

namespace app::window {

constexpr float kReferenceHeight = 720.0f;
constexpr engine::Vector2 kMinimumLayout{960.0f, 720.0f};

// A rect in window pixels, y down, from (x0, y0) top left to (x1, y1) bottom right.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // Whether the two share some area (touching edges do not count).
    bool Overlaps(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool operator==(const PixelRect&) const = default;
};

// The layout screen of a window and the way back to its pixels.
struct UiScreen {
    engine::Vector2 layoutSize{1280, 720};
    float scale = 1.0f;  // window pixels per layout unit

    static UiScreen ForWindow(float width, float height);
    PixelRect ToPixels(const engine::UiRect& rect) const;
};

struct UiElement {
    std::string path;
    PixelRect rect;
    bool hasImage = false;
    engine::Color imageColor;  // the image's colour times its sprite's
    // The sprite's decoded picture, drawn tinted by imageColor; none: a flat colour.
    std::shared_ptr<const engine::PngImage> picture;
    float fill = 1.0f;  // share of the width drawn, from the left
    bool hasSlider = false;
    float sliderValue = 0.0f;
    bool hasText = false;
    std::string text;
    engine::Color textColor;
    float fontPixels = 14.0f;
    bool isButton = false;  // the object itself carries a Button
    std::string keyHint;    // the key that presses it, as shown on it (the window fills it in)
    bool pressable = true;  // its Button is enabled and interactable (drawn greyed otherwise)
    // The button a click on this element presses: the object's own, or the nearest one above
    // it (a button's label or icon). Empty when there is none.
    std::string clickPath;
    // Images and buttons catch clicks; what lies under them does not get them. Texts and
    // sliders let clicks through.
    bool catchesClicks = false;
    // An on-screen joystick on this object: where its knob stands, -1..1 on each axis (y up),
    // and how far the knob may travel, in window pixels.
    bool isJoystick = false;
    engine::Vector2 knob{};
    float knobTravel = 0.0f;
    bool hasKnob = false;  // the joystick's knob is an element of its own (its handle)
    bool round = false;    // a joystick or its knob: its image is drawn as a disc
    // A minimap on this object: what it shows, drawn inside the rect.
    std::optional<engine::MinimapState> minimap;
    // The elements of one bar over a thing in the world share a number; -1 for the rest.
    int worldBar = -1;
};

std::vector<UiElement> CollectUi(const UiScreen& screen);

// Leaves out every bar over a thing in the world that meets a shown image or text of the HUD
// or one of `alsoClear` (the ad banners, in window pixels).
void KeepWorldBarsClear(std::vector<UiElement>& elements, const std::vector<PixelRect>& alsoClear);

// The object path of the button a click at window pixel (x, y) presses, if any: the topmost
// element under the point that catches clicks decides.
std::optional<std::string> ClickTarget(const std::vector<UiElement>& elements, float x, float y);

}  // namespace app::window
