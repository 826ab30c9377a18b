#include "engine/render/render.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {

float Repeat01(float v) {
    if (!std::isfinite(v)) return 0.0f;
    const float r = v - std::floor(v);
    return r >= 1.0f ? 0.0f : r;
}

}  // namespace

Color Texture::Sample(Vector2 uv) const {
    const float u = Repeat01(uv.x), v = Repeat01(uv.y);
    const int n = cells > 0 ? cells : 1;
    switch (pattern) {
        case TexturePattern::Checker: {
            const int cx = static_cast<int>(u * float(n)), cy = static_cast<int>(v * float(n));
            return (cx + cy) % 2 == 0 ? color : color2;
        }
        case TexturePattern::Stripes:
            return static_cast<int>(u * float(n)) % 2 == 0 ? color : color2;
        case TexturePattern::Solid:
        case TexturePattern::File:
            break;
    }
    return color;
}

std::shared_ptr<Texture> Texture::Solid(std::string name, Color c) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->pattern = TexturePattern::Solid;
    t->color = c;
    return t;
}

std::shared_ptr<Texture> Texture::Checker(std::string name, Color a, Color b, int n) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->pattern = TexturePattern::Checker;
    t->color = a;
    t->color2 = b;
    t->cells = n;
    return t;
}

Color Material::Sample(Vector2 uv) const {
    if (!mainTexture) return color;
    const Vector2 at{uv.x * mainTextureScale.x + mainTextureOffset.x,
                     uv.y * mainTextureScale.y + mainTextureOffset.y};
    const Color t = mainTexture->Sample(at);
    return {t.r * color.r, t.g * color.g, t.b * color.b, t.a * color.a};
}

Camera* Camera::Showing() {
    Camera* best = nullptr;
    for (Camera* c : Engine::Get().FindObjectsOfType<Camera>())
        if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
    return best;
}

const char* PrimitiveName(Primitive primitive) {
    switch (primitive) {
        case Primitive::Box:
            return "Box";
        case Primitive::Sphere:
            return "Sphere";
        case Primitive::Cylinder:
            return "Cylinder";
        case Primitive::Capsule:
            return "Capsule";
        case Primitive::Plane:
            return "Plane";
    }
    return "Box";
}

}  // namespace engine
