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

struct Model;

enum class TexturePattern { Solid, Checker, Stripes, File };

// A texture described by a pattern and its two colours, or a PNG file (decoded when the asset
// loads; one that failed samples as `color`). Texture coordinates repeat outside 0..1; a
// picture's v runs down from its top row.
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
    // The decoded file of a File texture (not a field; shared by every texture on the file).
    std::shared_ptr<const PngImage> image;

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

// A model file (glTF 2.0, .gltf or .glb) that a mesh renderer draws in place of its primitive.
// The file is read (engine/render/model.h) when the asset loads, so a broken model is an error
// of the scene that names it, headless too; the front end draws what was read. A model
// is built to fill the box its primitive would (robot, deer, car) or stands on its origin
// (buildings, props); `offset` and `scale` fit it to an object built otherwise.
class Mesh : public Asset {
  public:
    TRIFORM_RECORD(Mesh)
    static constexpr const char* kAssetKind = "Mesh";
    std::string path;  // relative to the assets folder, e.g. "../models/Robot.gltf"
    Vector3 offset{};  // in the object's own space, before its scale
    float scale = 1.0f;
    // Where the file was found when the asset loaded, and what was read from it (not fields).
    std::string file;
    std::shared_ptr<const Model> model;
};

enum class Primitive { Box, Sphere, Cylinder, Capsule, Plane };

class MeshRenderer : public Component {
    TRIFORM_COMPONENT(MeshRenderer)
    Primitive primitive = Primitive::Box;
    Vector3 size{1, 1, 1};  // extents before the object's scale
    std::shared_ptr<Material> material;
    // Drawn instead of the primitive where it loads; the primitive stays the fallback. The
    // model's surfaces named "Paint" take `material`; its other surfaces keep their own colour.
    std::shared_ptr<Mesh> mesh;
};

class Camera : public Component {
    TRIFORM_COMPONENT(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees
    float depth = 0.0f;         // of the cameras that are on, the highest one shows

    Camera();
    ~Camera() override;

    // The camera that shows: enabled on an active object, highest depth, the latest made on a
    // tie. nullptr when none is on.
    static Camera* Showing();
};

const char* PrimitiveName(Primitive primitive);

// Registers the render classes and the "texture", "material" and "mesh" asset kinds.
void RegisterRenderTypes();

}  // namespace engine
