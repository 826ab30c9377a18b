// The field tables of the render classes, their asset kinds, and the library's registration.

#include <nlohmann/json.hpp>

#include "engine/render/render.h"
#include "engine/scene/asset.h"
#include "engine/scene/field_traits.h"

using engine::Primitive;
using engine::TexturePattern;
TRIFORM_ENUM_NAMES(TexturePattern, "Solid", "Checker", "Stripes", "File");
TRIFORM_ENUM_NAMES(Primitive, "Box", "Sphere", "Cylinder", "Capsule", "Plane");

namespace engine {

TRIFORM_DEFINE_TYPE(Texture, t) {
    t.Field("pattern", &Texture::pattern)
        .Field("color", &Texture::color)
        .Field("color2", &Texture::color2)
        .Field("cells", &Texture::cells)
        .Field("width", &Texture::width)
        .Field("height", &Texture::height)
        .Field("path", &Texture::path);
}

TRIFORM_DEFINE_TYPE(Material, t) {
    t.Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Field("color", &Material::color);
}

TRIFORM_DEFINE_TYPE(MeshRenderer, t) {
    t.Field("primitive", &MeshRenderer::primitive)
        .Field("size", &MeshRenderer::size)
        .Field("material", &MeshRenderer::material);
}

TRIFORM_DEFINE_TYPE(Camera, t) {
    t.Field("fieldOfView", &Camera::fieldOfView).Field("depth", &Camera::depth);
}

namespace {

std::shared_ptr<Asset> LoadTexture(const JsonValue& data, LoadContext& ctx) {
    auto texture = std::make_shared<Texture>();
    detail::LoadRecordFields(Texture::StaticType(), texture.get(), data, ctx, "kind");
    // A texture that names a file and no pattern is that file.
    if (!data.contains("pattern") && !texture->path.empty())
        texture->pattern = TexturePattern::File;
    if (texture->pattern == TexturePattern::File) {
        if (texture->path.empty())
            ctx.Error("a file texture needs a path");
        else if (std::string problem =
                     detail::CheckAssetFile(texture->path, detail::kPngSignature, "PNG");
                 !problem.empty())
            ctx.Error(problem);
    }
    if (texture->cells < 1) {
        ctx.Error("a texture needs at least one cell");
        texture->cells = 1;
    }
    return texture;
}

}  // namespace

void RegisterRenderTypes() {
    TypeRegistry::Add<MeshRenderer>();
    TypeRegistry::Add<Camera>();
    AssetDatabase::RegisterKind("texture", &LoadTexture, &Texture::StaticType());
    AssetDatabase::RegisterKind<Material>("material");
}

}  // namespace engine
