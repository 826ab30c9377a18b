/*
 * Works out surface colours and picks the camera that shows. A material scales and shifts a
 * texture coordinate, asks its texture for the colour there and multiplies it by its own tint.
 * Cameras put themselves in a shared list when constructed and leave it when destroyed, so the
 * search for the showing one walks that list and not the scene. The field tables at the end name
 * the members that can be set from data.
 */
#include "engine/render/render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

using engine::Primitive;
using engine::TexturePattern;
TRIFORM_ENUM_NAMES(TexturePattern, "Solid", "Checker", "Stripes", "File");
TRIFORM_ENUM_NAMES(Primitive, "Box", "Sphere", "Cylinder", "Capsule", "Plane");

namespace engine {
namespace {

float Repeat01(float v) {
    // Infinity and NaN have no fraction to take, and the callers' later conversion to int would be
    // undefined for them.
    if (!std::isfinite(v)) return 0.0f;
    // Flooring makes negative coordinates repeat in the same direction: -0.25 gives 0.75.
    const float r = v - std::floor(v);
    // For a tiny negative v the subtraction rounds to exactly 1, which would land one cell past
    // the last.
    return r >= 1.0f ? 0.0f : r;
}

}  // namespace

Color Texture::Sample(Vector2 uv) const {
    const float u = Repeat01(uv.x), v = Repeat01(uv.y);
    const int n = cells > 0 ? cells : 1;
    switch (pattern) {
        case TexturePattern::Checker: {
            // With 8 cells, u 0.3 and v 0.1 fall in squares 2 and 0; the sum is even, so `color`
            // shows.
            const int cx = static_cast<int>(u * float(n)), cy = static_cast<int>(v * float(n));
            return (cx + cy) % 2 == 0 ? color : color2;
        }
        case TexturePattern::Stripes:
            return static_cast<int>(u * float(n)) % 2 == 0 ? color : color2;
        case TexturePattern::File:
            // A picture that is missing or has no pixels falls through to the plain `color` below.
            if (image && image->width > 0 && image->height > 0) {
                // The nearest pixel; rows run down from the top of the picture.
                const int x = std::min(static_cast<int>(u * float(image->width)), image->width - 1);
                const int y =
                    std::min(static_cast<int>(v * float(image->height)), image->height - 1);
                const std::uint8_t* p = image->At(x, y);
                return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            }
            break;
        case TexturePattern::Solid:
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
    // Scale comes before offset: 0.5 with scale 4 and offset 0.25 becomes 2.25, which the texture
    // then repeats to 0.25.
    const Vector2 at{uv.x * mainTextureScale.x + mainTextureOffset.x,
                     uv.y * mainTextureScale.y + mainTextureOffset.y};
    const Color t = mainTexture->Sample(at);
    return {t.r * color.r, t.g * color.g, t.b * color.b, t.a * color.a};
}

namespace {
// Every camera alive, in the order they were made: asked several times a frame (each health bar
// over a building asks), the showing camera is found among a handful instead of every object.
std::vector<Camera*>& LiveCameras() {
    // Built on first use, so it is ready for a camera constructed at any point. The pointers do
    // not own their cameras; the destructor must take each one out.
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() {
    LiveCameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = LiveCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::Showing() {
    Camera* best = nullptr;
    for (Camera* c : LiveCameras()) {
        // A camera is listed from its constructor on, possibly before it has an object, so
        // `attached` must be tested before `gameObject` is asked for.
        if (!c->attached() || !c->enabled()) continue;
        const GameObject& o = c->gameObject();
        if (o.IsDestroying() || o.IsConstructing() || !o.activeInHierarchy()) continue;
        // The `>=` lets a later entry win a tie: of depths 0, 1 and 1 the third camera shows.
        if (!best || c->depth >= best->depth) best = c;
    }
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
    // Reached only by a value outside the enumerators.
    return "Box";
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(Texture, t) {
    TRIFORM_FIELDS(t, Texture, pattern, color, color2, cells, width, height, path);
    t.Help("cells", "checker squares along each side; stripes across")
        .Help("width", "pixels, for a front end that builds an image from the pattern")
        .Help("path", "a PNG file, relative to the assets folder");
}

TRIFORM_DEFINE_TYPE(Material, t) {
    TRIFORM_FIELDS(t, Material, mainTexture, mainTextureOffset, mainTextureScale, color);
}

TRIFORM_DEFINE_TYPE(Mesh, t) {
    TRIFORM_FIELDS(t, Mesh, path, offset, scale);
    t.Help("path", "a glTF 2.0 model (.gltf or .glb), relative to the assets folder")
        .Help("offset", "moves the model in its object's space")
        .Help("scale", "of the model, on top of the object's");
}

TRIFORM_DEFINE_TYPE(MeshRenderer, t) {
    TRIFORM_FIELDS(t, MeshRenderer, primitive, size, material, mesh);
    t.Help("mesh", "a model drawn instead of the primitive; the primitive is the fallback");
}

TRIFORM_DEFINE_TYPE(Camera, t) {
    TRIFORM_FIELDS(t, Camera, fieldOfView, depth)
        .Help("of the cameras that are on, the one with the highest depth shows");
    t.Help("fieldOfView", "vertical, degrees");
}

}  // namespace engine
