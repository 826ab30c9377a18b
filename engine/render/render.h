#pragma once
// What the front end draws: textures, materials, mesh renderers and cameras. The simulation
// only sets these; nothing here draws.
//
// Materials are assets, so every renderer that names the same material shares one instance: a
// change of its texture or texture offset shows on all of them at once.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/scene/asset.h"

namespace engine {

enum class TexturePattern { Solid, Checker, Stripes, File };

// A texture described by a pattern and its two colours, or a PNG file (decoded by the front
// end; until then it samples as `color`). Texture coordinates repeat outside 0..1.
class Texture : public Asset {
  public:
    TRIFORM_RECORD(Texture)
    static constexpr const char* kAssetKind = "Texture";
    TexturePattern pattern = TexturePattern::Solid;
    Color color = Color::White();
    Color color2 = Color::Black();
    int cells = 8;   // checker squares along each side; stripes across
    int width = 64;  // pixels, for a front end that builds an image from the pattern
    int height = 64;
    std::string path;  // PNG, relative to the assets folder

    Color Sample(Vector2 uv) const;
    static std::shared_ptr<Texture> Solid(std::string name, Color color);
    static std::shared_ptr<Texture> Checker(std::string name, Color a, Color b, int cells);
};

class Material : public Asset {
  public:
    TRIFORM_RECORD(Material)
    static constexpr const char* kAssetKind = "Material";
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{};
    Vector2 mainTextureScale{1, 1};
    Color color = Color::White();

    // The colour at a point of a surface: the texture at uv x scale + offset, tinted by colour
    // (plain colour without a texture).
    Color Sample(Vector2 uv) const;
};

enum class Primitive { Box, Sphere, Cylinder, Capsule, Plane };

class MeshRenderer : public Component {
    TRIFORM_COMPONENT(MeshRenderer)
    Primitive primitive = Primitive::Box;
    Vector3 size{1, 1, 1};  // extents before the object's scale
    std::shared_ptr<Material> material;
};

class Camera : public Component {
    TRIFORM_COMPONENT(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees
    float depth = 0.0f;         // of the cameras that are on, the highest one shows

    // The camera that shows: enabled on an active object, highest depth, the latest made on a
    // tie. nullptr when none is on.
    static Camera* Showing();
};

const char* PrimitiveName(Primitive primitive);

// Registers the render classes and the "texture" and "material" asset kinds.
void RegisterRenderTypes();

}  // namespace engine
