/*
 * Reduces a scene frame and its UI frame to one 64-bit number, which the window compares with that
 * of the last frame drawn to decide whether to draw again. LookOf feeds the scene first, then the
 * window sizes, elements, ads, hover and overlay text into one running hash, whose result depends
 * on the order. A displayed field left out here would let a change to it go undrawn, while one
 * that varies without showing would only cost extra draws.
 */
#include "app/window/frame_look.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

namespace app::window {
namespace {

// FNV-1a over the bytes of the values given.
class LookHash {
  public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value, so padding would count too. That is why callers pack
    // fields of one type into arrays instead of passing whole structs.
    template <class T>
    void Value(const T& v) {
        // Rejects strings and vectors, whose bytes hold addresses and sizes rather than their
        // contents.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& text) {
        // The length goes first so neighbouring texts cannot run together: "ab" then "c" would
        // otherwise hash like "a" then "bc".
        Value(text.size());
        Bytes(text.data(), text.size());
    }
    void Color(const engine::Color& c) { Value(std::array<float, 4>{c.r, c.g, c.b, c.a}); }
    void Vector(const engine::Vector3& v) { Value(std::array<float, 3>{v.x, v.y, v.z}); }
    void Rect(const PixelRect& r) { Value(std::array<float, 4>{r.x0, r.y0, r.x1, r.y1}); }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

void Scene(LookHash& h, const SceneFrame& f) {
    h.Value(f.hasCamera);
    h.Value(f.projection.m);
    h.Value(f.view.m);
    h.Color(f.clear);
    h.Vector(f.light.toSun);
    h.Color(f.light.sun);
    h.Color(f.light.ambient);
    h.Value(f.light.shadows);
    h.Value(f.light.shadowStrength);
    h.Value(f.light.sunMatrix.m);
    h.Color(f.skyTop);
    h.Color(f.horizon);
    h.Color(f.fog);
    for (const engine::Vector3& r : f.skyRays) h.Vector(r);
    h.Value(std::array<float, 2>{f.fogStart, f.fogEnd});
    h.Value(f.pointLights.size());
    for (const ScenePointLight& l : f.pointLights) {
        h.Vector(l.position);
        h.Color(l.color);
        h.Value(l.range);
    }
    h.Value(f.vertices.size());
    // Vertices go in field by field, so a moved point or a changed colour shows up even when the
    // count stays the same.
    for (const SceneVertex& v : f.vertices) {
        h.Value(std::array<float, 8>{v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y,
                                     v.normal.x, v.normal.y, v.normal.z});
        h.Color(v.color);
    }
    // A texture rebuilt in place (another pattern or colour) looks different too.
    auto texture = [&h](const engine::Texture* t) {
        // The address tells textures apart, and for no texture the null pointer is all that goes
        // in.
        h.Value(t);
        if (!t) return;
        h.Value(std::array<int, 4>{static_cast<int>(t->pattern), t->cells, t->width, t->height});
        h.Color(t->color);
        h.Color(t->color2);
        h.Text(t->path);
    };
    for (const SceneBatch& b : f.batches) {
        texture(b.texture.get());
        // The range matters as well as the vertices, since the same vertices split differently can
        // be drawn with other textures.
        h.Value(std::array<int, 3>{b.first, b.count, static_cast<int>(b.kind)});
        h.Value(b.twoSided);
    }
    // A static mesh never changes; one made again has a new id.
    for (const StaticDraw& d : f.statics) {
        // The kind and flags are widened to 64 bits to share an array with the id without padding.
        h.Value(std::array<std::uint64_t, 4>{d.mesh->id, static_cast<std::uint64_t>(d.kind),
                                             static_cast<std::uint64_t>(d.shadow),
                                             static_cast<std::uint64_t>(d.shaded)});
        texture(d.mesh->texture.get());
    }
}

void Element(LookHash& h, const UiElement& e) {
    h.Text(e.path);
    h.Rect(e.rect);
    h.Value(std::array<bool, 8>{e.hasImage, e.hasSlider, e.hasText, e.isButton, e.pressable,
                                e.isJoystick, e.round, e.hasKnob});
    h.Color(e.imageColor);
    h.Value(std::array<float, 6>{e.fill, e.sliderValue, e.fontPixels, e.knob.x, e.knob.y,
                                 e.knobTravel});
    h.Text(e.text);
    h.Color(e.textColor);
    h.Text(e.keyHint);
    // Whether there is a minimap goes in before its contents, so one appearing or vanishing
    // changes the hash.
    h.Value(e.minimap.has_value());
    if (e.minimap) {
        h.Value(e.minimap->hasTarget);
        h.Value(e.minimap->heading);
        h.Value(e.minimap->markers.size());
        for (const auto& m : e.minimap->markers) {
            h.Value(std::array<float, 3>{m.map.x, m.map.y, m.size});
            h.Color(m.color);
            h.Value(m.isTarget);
        }
    }
}

}  // namespace

// Expects key hints and overlay text to be filled in already. The window sets the frame's seconds
// only after this call; hashing them would make nearly every pass look new.
std::uint64_t LookOf(const SceneFrame& f, const UiFrame& ui) {
    LookHash h;
    Scene(h, f);
    h.Value(std::array<int, 4>{ui.windowWidth, ui.windowHeight, ui.pixelWidth, ui.pixelHeight});
    // Hashes the elements themselves and not the pointer, because the window refills the same
    // vector on each draw and its address tells nothing.
    if (ui.elements) {
        h.Value(ui.elements->size());
        for (const UiElement& e : *ui.elements) Element(h, e);
    }
    h.Value(ui.ads != nullptr);
    if (ui.ads) {
        h.Value(std::array<bool, 2>{ui.ads->covering, ui.ads->dialog});
        h.Rect(ui.ads->panel);
        h.Text(ui.ads->title);
        h.Text(ui.ads->detail);
        h.Value(ui.ads->buttons.size());
        // A button's action and key are left out, as they decide what a press does; the key hint
        // stands for what is shown.
        for (const AdButton& b : ui.ads->buttons) {
            h.Rect(b.rect);
            h.Text(b.label);
            h.Text(b.keyHint);
        }
        h.Value(ui.ads->banners.size());
        for (const AdBanner& b : ui.ads->banners) {
            h.Rect(b.rect);
            h.Text(b.adUnitId);
        }
    }
    // Keeps nothing hovered apart from a hovered element with an empty path, which the text alone
    // would hash alike.
    h.Value(ui.hovered.has_value());
    h.Text(ui.hovered.value_or(""));
    h.Text(ui.overlay);
    return h.value();
}

}  // namespace app::window
