#include "app/window/gl_ui.h"

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/window/gl_scene.h"

namespace app::window {
namespace {

// Glyphs are rasterised this large and scaled down to each text's size.
constexpr float kFontPixels = 48.0f;

// Scales the colour but not its alpha, and rounds to bytes: 0.5 becomes 128. The clamp matters
// when `dim` is above 1: 0.95 * 1.12 is 1.064, which would give 271 and spill into the
// neighbouring channel of the packed colour.
ImU32 ToImColor(engine::Color c, float dim = 1.0f) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r * dim), byte(c.g * dim), byte(c.b * dim), byte(c.a));
}

// Brightness by the Rec. 709 weights. They add up to 1, so white gives 1 and black gives 0.
float Luminance(engine::Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Greyed out: the colour's own brightness, a little darker, without its hue.
engine::Color Greyed(engine::Color c) {
    // Squeezes 0..1 into 0.1..0.85, so greyed white is 0.85 and greyed black is 0.1.
    const float l = Luminance(c) * 0.75f + 0.1f;
    return {l, l, l, c.a};
}

// Moves both corners equally, which keeps the size. DrawElement uses it to put a text's shadow
// below and to the right.
PixelRect Shifted(PixelRect r, float by) {
    return {r.x0 + by, r.y0 + by, r.x1 + by, r.y1 + by};
}

ImVec2 Min(const PixelRect& r) {
    return {r.x0, r.y0};
}
ImVec2 Max(const PixelRect& r) {
    return {r.x1, r.y1};
}

// ImGui fills a convex shape as a fan from its first corner: long thin triangles, and the
// rasteriser shades every block an inner edge crosses once for each triangle on it. The same
// corners cut into ears cover the same pixels, each once, for a fraction of that. Only the
// fill's own triangles are reordered; its anti-aliased rim stays as it was.
// The ear order for a fill of so many corners, worked out once for each count: the HUD asks
// for the same few every frame.
const std::vector<int>& EarsOf(int corners) {
    static std::vector<std::vector<int>> known;
    const auto at = static_cast<std::size_t>(corners);
    if (at >= known.size()) known.resize(at + 1);
    if (known[at].empty()) known[at] = EarTriangles(corners);
    return known[at];
}

void CutIntoEars(ImDrawList& list, int firstIndex) {
    const int added = list.IdxBuffer.Size - firstIndex;
    if (added < 9 || (added + 6) % 9 != 0) return;
    const int corners = (added + 6) / 9;  // fill (corners - 2) * 3, rim corners * 6 indices
    if (corners < 3) return;
    ImDrawIdx* idx = list.IdxBuffer.Data + firstIndex;
    const unsigned base = idx[0];
    auto corner = [&](int i) {
        return static_cast<ImDrawIdx>(base + 2u * static_cast<unsigned>(i));
    };
    for (int t = 0; t < corners - 2; ++t)
        if (idx[3 * t] != corner(0) || idx[3 * t + 1] != corner(t + 1) ||
            idx[3 * t + 2] != corner(t + 2))
            return;  // not the fan this expects: left alone
    for (int i : EarsOf(corners)) *idx++ = corner(i);
}

// A fill takes the font atlas's white pixel for its texture, which changes nothing but costs a
// texture read for every pixel; between these two the backend draws without it. Lines and
// text keep it: their anti-aliased edges come from the atlas.
void Untextured(ImDrawList& list, bool on) {
    if (on)
        list.AddCallback([](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_TEXTURE_2D); },
                         nullptr);
    else
        list.AddCallback([](const ImDrawList*, const ImDrawCmd*) { glEnable(GL_TEXTURE_2D); },
                         nullptr);
}

void FillCircle(ImDrawList& list, ImVec2 centre, float radius, ImU32 color, int segments = 0) {
    Untextured(list, true);
    const int first = list.IdxBuffer.Size;
    list.AddCircleFilled(centre, radius, color, segments);
    CutIntoEars(list, first);
    Untextured(list, false);
}

void FillRect(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float rounding = 0) {
    Untextured(list, true);
    const int first = list.IdxBuffer.Size;
    list.AddRectFilled(min, max, color, rounding);
    if (rounding > 0) CutIntoEars(list, first);
    Untextured(list, false);
}

}  // namespace

std::vector<int> EarTriangles(int corners) {
    std::vector<int> triangles;
    std::vector<int> left;
    for (int i = 0; i < corners; ++i) left.push_back(i);
    std::vector<int> next;
    while (left.size() >= 3) {
        next.clear();
        std::size_t i = 0;
        for (; i + 2 < left.size(); i += 2) {
            triangles.insert(triangles.end(), {left[i], left[i + 1], left[i + 2]});
            next.push_back(left[i]);
        }
        for (; i < left.size(); ++i) next.push_back(left[i]);
        left.swap(next);
    }
    return triangles;
}

std::optional<std::size_t> ScreenShade(const std::vector<UiElement>& elements, float width,
                                       float height) {
    bool pictures = false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const UiElement& e = elements[i];
        const engine::Color c = e.imageColor;
        const bool flat = e.hasImage && !e.picture && !e.isButton && !e.round && !e.isJoystick &&
                          !e.minimap && !e.hasSlider && e.fill >= 1.0f &&
                          (!e.hasText || e.text.empty());
        if (flat && c.a > 0 && c.a < 1 && e.rect.x0 <= 0 && e.rect.y0 <= 0 && e.rect.x1 >= width &&
            e.rect.y1 >= height) {
            if (pictures && (c.r > 0 || c.g > 0 || c.b > 0)) return std::nullopt;
            return i;
        }
        pictures = pictures || (e.hasImage && e.picture);
    }
    return std::nullopt;
}

GlUi::GlUi(const std::string& fontFile) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code ec;
    if (!fontFile.empty() && std::filesystem::is_regular_file(fontFile, ec))
        font_ = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kFontPixels);
    if (!font_) {
        ImFontConfig config;
        config.SizePixels = 13.0f;
        font_ = io.Fonts->AddFontDefault(&config);
    }
    // The backend builds the font atlas's texture on its first frame.
    ImGui_ImplOpenGL2_Init();
}

GlUi::~GlUi() {
    for (auto& [picture, id] : pictures_) glDeleteTextures(1, &id);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
}

unsigned GlUi::PictureTexture(const std::shared_ptr<const engine::PngImage>& picture) {
    unsigned& id = pictures_[picture];
    if (id != 0) return id;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &id);
    UploadPicture(id, *picture, false);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return id;
}

void GlUi::AddFlatRect(ImDrawList& list, const PixelRect& rect, unsigned color) {
    if ((color >> IM_COL32_A_SHIFT & 0xFF) == 0) return;
    flatRects_.push_back({rect, color});
    list.AddCallback(
        [](const ImDrawList*, const ImDrawCmd* cmd) {
            const FlatRect& f = *static_cast<const FlatRect*>(cmd->UserCallbackData);
            auto channel = [&](int shift) {
                return static_cast<GLubyte>(f.color >> static_cast<unsigned>(shift) & 0xFF);
            };
            // The backend's state holds: blending on, its projection in window coordinates;
            // only the texture is left out.
            glDisable(GL_TEXTURE_2D);
            glColor4ub(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT),
                       channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT));
            glBegin(GL_QUADS);
            glVertex2f(f.rect.x0, f.rect.y0);
            glVertex2f(f.rect.x1, f.rect.y0);
            glVertex2f(f.rect.x1, f.rect.y1);
            glVertex2f(f.rect.x0, f.rect.y1);
            glEnd();
            glEnable(GL_TEXTURE_2D);
        },
        &flatRects_.back());
}

void GlUi::Darken(ImDrawList& list, engine::Color shade) {
    const float a = std::clamp(shade.a, 0.0f, 1.0f);
    // Blended over a colour c, a shade leaves c * (1 - a) + shade * a; for what is drawn over
    // it with its own alpha, the same of its colour gives the same sum. The font's and the
    // flat pixels are white, so the tint is all there is to change.
    auto darken = [&](unsigned color) {
        unsigned out = color & (0xFFu << IM_COL32_A_SHIFT);
        const float to[3] = {shade.r, shade.g, shade.b};
        const int shifts[3] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
        for (int k = 0; k < 3; ++k) {
            const float v = static_cast<float>(color >> static_cast<unsigned>(shifts[k]) & 0xFF);
            const float d = v * (1 - a) + std::clamp(to[k], 0.0f, 1.0f) * 255.0f * a;
            out |= static_cast<unsigned>(std::clamp(d + 0.5f, 0.0f, 255.0f))
                   << static_cast<unsigned>(shifts[k]);
        }
        return out;
    };
    for (ImDrawVert& v : list.VtxBuffer) v.col = darken(v.col);
    for (FlatRect& f : flatRects_) f.color = darken(f.color);
}

// Lines are collected before any is drawn, because the first one's position depends on how many
// there are. Nothing is clipped to the rect: text that is too tall runs over its top and bottom
// equally.
void GlUi::DrawText(ImDrawList& list, const std::string& text, const PixelRect& rect, float pixels,
                    unsigned color) {
    // Centred in the rect, line by line, wrapped at its width.
    const float scale = pixels / font_->FontSize;
    const float wrap = std::max(rect.width(), pixels);
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    std::vector<Line> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        const char* newline = std::find(s, end, '\n');
        const char* lineEnd = font_->CalcWordWrapPositionA(scale, s, newline, wrap);
        // The same fallback handles an empty line: `s` is already at `newline`, so a line of width
        // 0 is stored and the newline is stepped over below.
        if (lineEnd == s) lineEnd = std::min(newline, s + 1);  // one glyph wider than the rect
        const float width = font_->CalcTextSizeA(pixels, FLT_MAX, 0.0f, s, lineEnd).x;
        lines.push_back({s, lineEnd, width});
        s = lineEnd;
        while (s < newline && *s == ' ') ++s;  // the spaces a wrap broke at
        if (s == newline && newline < end) ++s;
    }
    // The loop stores nothing for empty text or after a final newline, so that last empty line is
    // added here: "A\n" counts as two lines.
    if (text.empty() || text.back() == '\n') lines.push_back({end, end, 0.0f});
    const float lineHeight = pixels * 1.15f;
    // The block is centred, then each glyph row within its line. Two lines of 20 pixels in a rect
    // 100 high: the line height is 23, the block 46, so y starts at 27 + 1.5 = 28.5 and the second
    // line is at 51.5.
    float y = rect.y0 + (rect.height() - lineHeight * static_cast<float>(lines.size())) / 2 +
              (lineHeight - pixels) / 2;
    for (const Line& line : lines) {
        const float x = rect.x0 + (rect.width() - line.width) / 2;
        list.AddText(font_, pixels, {x, y}, color, line.begin, line.end);
        y += lineHeight;
    }
}

void GlUi::DrawElement(ImDrawList& list, const UiElement& e, bool hovered) {
    const bool greyed = e.isButton && !e.pressable;
    const float dim = greyed ? 0.55f : (hovered ? 1.12f : 1.0f);
    // What the label sits on, so it can be told apart from it whatever colours the scene chose.
    engine::Color under{0, 0, 0, 0};
    if (e.isButton) {
        // Buttons are plates with a rim: a white picture on a bright field still reads as one.
        const float round = std::min(e.rect.height(), e.rect.width()) * 0.18f;
        engine::Color plate = e.hasImage ? e.imageColor : engine::Color{0.85f, 0.85f, 0.85f, 1};
        if (greyed) plate = Greyed(plate);
        plate.a = std::max(plate.a, 0.85f);
        FillRect(list, Min(e.rect), Max(e.rect), ToImColor(plate, dim), round);
        list.AddRect(Min(e.rect), Max(e.rect), IM_COL32(0, 0, 0, greyed ? 90 : 170), round, 0,
                     2.0f);
        if (hovered && e.pressable)
            list.AddRect(Min(e.rect), Max(e.rect), IM_COL32(255, 255, 255, 220), round, 0, 2.5f);
        under = plate;
        if (!e.keyHint.empty()) DrawKeyHint(list, e.rect, e.keyHint, greyed);
    } else if (e.hasImage && e.round) {
        const ImVec2 c{(e.rect.x0 + e.rect.x1) / 2, (e.rect.y0 + e.rect.y1) / 2};
        const float radius = std::min(e.rect.width(), e.rect.height()) / 2;
        FillCircle(list, c, radius, ToImColor(e.imageColor, dim), 48);
        list.AddCircle(c, radius, IM_COL32(20, 24, 32, 160), 48, 2.0f);
    } else if (e.hasImage) {
        PixelRect r = e.rect;
        r.x1 = r.x0 + r.width() * e.fill;
        if (r.width() > 0 && e.picture)
            // The picture's rows run from its top, as the screen's do; a part-filled bar shows
            // the left part of the picture.
            list.AddImage(reinterpret_cast<ImTextureID>(
                              static_cast<std::intptr_t>(PictureTexture(e.picture))),
                          Min(r), Max(r), ImVec2(0, 0), ImVec2(e.fill, 1),
                          ToImColor(e.imageColor, dim));
        else if (r.width() > 0)
            AddFlatRect(list, r, ToImColor(e.imageColor, dim));
        under = e.imageColor;
    }
    if (e.isJoystick) DrawJoystick(list, e);
    if (e.minimap) DrawMinimap(list, e.rect, *e.minimap);
    if (e.hasSlider) {
        const float h = std::max(e.rect.height() * 0.35f, 2.0f);
        const float cy = (e.rect.y0 + e.rect.y1) / 2;
        const ImVec2 a{e.rect.x0, cy - h / 2}, b{e.rect.x1, cy + h / 2};
        FillRect(list, a, b, IM_COL32(40, 40, 48, 220), h / 2);
        const float x = e.rect.x0 + e.rect.width() * e.sliderValue;
        if (x > a.x) FillRect(list, a, {x, b.y}, IM_COL32(90, 200, 110, 255), h / 2);
        FillCircle(list, {x, cy}, h * 0.9f, IM_COL32(235, 235, 235, 255));
    }
    if (e.hasText && !e.text.empty()) {
        engine::Color color = e.textColor;
        if (greyed) color = Greyed(color);
        // A label its own colour would hide is drawn in black or white instead, whichever
        // stands out from what it sits on.
        if (under.a > 0.5f && std::fabs(Luminance(color) - Luminance(under)) < 0.35f)
            color = Luminance(under) > 0.5f ? engine::Color{0.05f, 0.05f, 0.08f, color.a}
                                            : engine::Color{1, 1, 1, color.a};
        else if (under.a <= 0.5f)
            DrawText(list, e.text, Shifted(e.rect, 1.5f), e.fontPixels,
                     IM_COL32(0, 0, 0, static_cast<int>(160 * color.a)));
        DrawText(list, e.text, e.rect, e.fontPixels, ToImColor(color, e.isButton ? dim : 1));
    }
}

void GlUi::DrawKeyHint(ImDrawList& list, const PixelRect& button, const std::string& key,
                       bool greyed) {
    // A key cap in the top right corner of the button.
    const float size = std::clamp(button.height() * 0.28f, 11.0f, 18.0f);
    const float width =
        std::max(size * 1.4f, font_->CalcTextSizeA(size, FLT_MAX, 0.0f, key.c_str()).x + 8);
    const PixelRect cap{button.x1 - width - 3, button.y0 + 3, button.x1 - 3,
                        button.y0 + 3 + size + 4};
    FillRect(list, Min(cap), Max(cap), IM_COL32(20, 22, 30, greyed ? 120 : 210), 3.0f);
    DrawText(list, key, cap, size, IM_COL32(250, 250, 250, greyed ? 130 : 255));
}

void GlUi::DrawJoystick(ImDrawList& list, const UiElement& e) {
    const ImVec2 c{(e.rect.x0 + e.rect.x1) / 2, (e.rect.y0 + e.rect.y1) / 2};
    const float radius = std::min(e.rect.width(), e.rect.height()) / 2;
    if (!e.hasImage) FillCircle(list, c, radius, IM_COL32(20, 24, 32, 120), 48);
    list.AddCircle(c, radius, IM_COL32(255, 255, 255, 150), 48, 3.0f);
    list.AddCircle(c, radius * 0.55f, IM_COL32(255, 255, 255, 60), 40, 1.5f);
    if (e.hasKnob) return;  // the scene draws its own knob
    const float travel = std::min(e.knobTravel > 0 ? e.knobTravel : radius * 0.6f, radius * 0.7f);
    const ImVec2 k{c.x + e.knob.x * travel, c.y - e.knob.y * travel};
    FillCircle(list, k, radius * 0.36f, IM_COL32(235, 238, 245, 230), 32);
    list.AddCircle(k, radius * 0.36f, IM_COL32(30, 34, 44, 200), 32, 2.0f);
}

void GlUi::DrawMinimap(ImDrawList& list, const PixelRect& rect, const engine::MinimapState& map) {
    const ImVec2 c{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    const float half = std::min(rect.width(), rect.height()) / 2 - 4;
    if (half <= 0) return;
    FillRect(list, Min(rect), Max(rect), IM_COL32(16, 28, 22, 215), 6.0f);
    list.AddRect(Min(rect), Max(rect), IM_COL32(200, 230, 210, 200), 6.0f, 0, 2.0f);
    for (float ring : {0.33f, 0.66f})
        list.AddCircle(c, half * ring, IM_COL32(200, 230, 210, 50), 40, 1.0f);
    list.AddLine({c.x - half, c.y}, {c.x + half, c.y}, IM_COL32(200, 230, 210, 40));
    list.AddLine({c.x, c.y - half}, {c.x, c.y + half}, IM_COL32(200, 230, 210, 40));
    for (const engine::MinimapBlip& b : map.markers) {
        if (b.isTarget) continue;
        // Far markers stay on the rim, so the way to them is still shown.
        engine::Vector2 m = b.map;
        const float len = std::sqrt(m.x * m.x + m.y * m.y);
        if (len > 1) m = {m.x / len, m.y / len};
        const ImVec2 p{c.x + m.x * half, c.y - m.y * half};
        const float r = std::clamp(4.0f * b.size, 3.0f, 10.0f);
        FillCircle(list, p, r, ToImColor(b.color), 16);
        list.AddCircle(p, r, IM_COL32(0, 0, 0, 160), 16, 1.0f);
    }
    // The player's own arrow at the centre: with a rotating map it always points up.
    if (map.hasTarget) {
        const float s = std::max(half * 0.09f, 5.0f);
        list.AddTriangleFilled({c.x, c.y - s * 1.4f}, {c.x - s, c.y + s}, {c.x + s, c.y + s},
                               IM_COL32(255, 240, 120, 255));
    }
}

void GlUi::DrawAds(ImDrawList& list, const AdOverlay& ads, float scale) {
    for (const AdBanner& b : ads.banners) {
        FillRect(list, Min(b.rect), Max(b.rect), IM_COL32(250, 214, 72, 255));
        list.AddRect(Min(b.rect), Max(b.rect), IM_COL32(120, 90, 0, 255), 0.0f, 0, 2.0f);
        // Unit ids are long; their first digits tell banners apart well enough.
        DrawText(list, "Banner ad " + b.adUnitId.substr(0, 8), b.rect, 20 * scale,
                 IM_COL32(40, 30, 0, 255));
    }
    if (!ads.covering) return;
    // An ad hides the game; the consent dialog lets it show through a little.
    FillRect(list, Min(ads.panel), Max(ads.panel),
             ads.dialog ? IM_COL32(18, 22, 40, 235) : IM_COL32(18, 22, 40, 255));
    const float h = ads.panel.height();
    PixelRect title{ads.panel.x0, ads.panel.y0 + h * 0.25f, ads.panel.x1, ads.panel.y0 + h * 0.4f};
    DrawText(list, ads.title, title, 40 * scale, IM_COL32(255, 255, 255, 255));
    if (!ads.detail.empty()) {
        PixelRect detail{title.x0, title.y1, title.x1, title.y1 + h * 0.08f};
        DrawText(list, ads.detail, detail, 22 * scale, IM_COL32(170, 180, 210, 255));
    }
    for (const AdButton& b : ads.buttons) {
        FillRect(list, Min(b.rect), Max(b.rect), IM_COL32(230, 230, 235, 255), 6.0f * scale);
        DrawText(list, b.label, b.rect, 26 * scale, IM_COL32(20, 20, 30, 255));
        if (!b.keyHint.empty()) DrawKeyHint(list, b.rect, b.keyHint, false);
    }
}

void GlUi::Draw(const UiFrame& frame) {
    ImGuiIO& io = ImGui::GetIO();
    const float w = static_cast<float>(std::max(frame.windowWidth, 1));
    const float h = static_cast<float>(std::max(frame.windowHeight, 1));
    io.DisplaySize = {w, h};
    io.DisplayFramebufferScale = {static_cast<float>(frame.pixelWidth) / w,
                                  static_cast<float>(frame.pixelHeight) / h};
    io.DeltaTime = frame.seconds > 0 ? frame.seconds : 1.0f / 60.0f;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    flatRects_.clear();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const std::optional<std::size_t> shade =
        frame.shadeInScene && frame.elements
            ? ScreenShade(*frame.elements, static_cast<float>(frame.windowWidth),
                          static_cast<float>(frame.windowHeight))
            : std::nullopt;
    if (frame.elements)
        for (std::size_t i = 0; i < frame.elements->size(); ++i) {
            const UiElement& e = (*frame.elements)[i];
            if (shade && i == *shade) {
                Darken(list, e.imageColor);
                continue;
            }
            DrawElement(list, e, e.isButton && frame.hovered && *frame.hovered == e.path);
        }
    if (frame.ads) DrawAds(list, *frame.ads, UiScreen::ForWindow(w, h).scale);
    if (!frame.overlay.empty()) {
        const float size = 18.0f;
        const ImVec2 extent = font_->CalcTextSizeA(size, FLT_MAX, 0.0f, frame.overlay.c_str());
        FillRect(list, {4, 4}, {14 + extent.x, 12 + extent.y}, IM_COL32(0, 0, 0, 170), 4.0f);
        list.AddText(font_, size, {9, 8}, IM_COL32(170, 255, 170, 255), frame.overlay.c_str());
    }
    ImGui::Render();
    if (frame.pixelWidth > 0 && frame.pixelHeight > 0)
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace app::window
