#pragma once
// Draws the on-screen UI and the ads over the 3D view with Dear ImGui's draw lists, rendered
// by the library's own OpenGL 2 backend. ImGui's widgets are not used: the game's UI is laid out by
// the engine and only painted here, and clicks are decided by ClickTarget / AdClickAt. Needs the
// window's GL context to be current.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/ad_overlay.h"
#include "app/window/ui_view.h"

struct ImDrawList;
struct ImFont;

namespace app::window {

struct UiFrame {
    int windowWidth = 0, windowHeight = 0;  // in window coordinates, as the UI is laid out
    int pixelWidth = 0, pixelHeight = 0;    // the framebuffer's
    float seconds = 1.0f / 60.0f;           // since the last frame
    const std::vector<UiElement>* elements = nullptr;
    const AdOverlay* ads = nullptr;
    std::optional<std::string> hovered;  // the button under the mouse
    bool adHovered = false;              // the mouse is over an ad button or banner
    std::string overlay;                 // a line of figures for the top left corner, if any
    // The scene was drawn with ScreenShade's colour on it: that element is not drawn again,
    // and what the HUD draws before it is darkened alike.
    bool shadeInScene = false;
};

// The element that covers the whole window (width x height, window coordinates) in a
// see-through flat colour, as behind a message, if any. The scene can take its colour on as it
// is drawn, where blending it over the window would cost a pass over every pixel. Not where a
// picture lies under a shade that is not black: a picture's pixels cannot be darkened toward a
// colour by its tint alone.
std::optional<std::size_t> ScreenShade(const std::vector<UiElement>& elements, float width,
                                       float height);

// The triangles, three corner numbers each, that cover a convex shape of `corners` corners
// (numbered in order around it) by cutting ears: every other corner, then every other one of
// those left, and so on. They cover what a fan from one corner covers, with far shorter inner
// edges.
std::vector<int> EarTriangles(int corners);

class GlUi {
  public:
    // `fontFile` is a TrueType font to use if it can be read; ImGui's own font otherwise.
    explicit GlUi(const std::string& fontFile);
    ~GlUi();
    GlUi(const GlUi&) = delete;
    GlUi& operator=(const GlUi&) = delete;

    void Draw(const UiFrame& frame);

  private:
    void DrawElement(ImDrawList& list, const UiElement& e, bool hovered);
    void DrawJoystick(ImDrawList& list, const UiElement& e);
    void DrawKeyHint(ImDrawList& list, const PixelRect& button, const std::string& key,
                     bool greyed);
    void DrawMinimap(ImDrawList& list, const PixelRect& rect, const engine::MinimapState& map);
    void DrawAds(ImDrawList& list, const AdOverlay& ads, float scale);
    void DrawText(ImDrawList& list, const std::string& text, const PixelRect& rect, float pixels,
                  unsigned color);
    // Gives everything drawn so far the colour it would have under `shade` blended over it.
    void Darken(ImDrawList& list, engine::Color shade);

    // A flat rectangle painted by GL itself in its place among ImGui's commands: ImGui's
    // backend would sample its font texture for each of its pixels, which for a rectangle
    // over the whole screen costs more than all the rest of the HUD.
    void AddFlatRect(ImDrawList& list, const PixelRect& rect, unsigned color);
    struct FlatRect {
        PixelRect rect;
        unsigned color = 0;
    };
    std::deque<FlatRect> flatRects_;  // this frame's; a deque keeps them where the list points

    // The GL texture of a sprite's picture, made on its first draw.
    unsigned PictureTexture(const std::shared_ptr<const engine::PngImage>& picture);

    ImFont* font_ = nullptr;
    std::map<std::shared_ptr<const engine::PngImage>, unsigned> pictures_;
};

}  // namespace app::window
