// The render library's registration and its asset kinds; the field tables sit with their
// classes.

#include <nlohmann/json.hpp>

#include "engine/render/model.h"
#include "engine/render/render.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/static_batch.h"
#include "engine/render/terrain.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace {

// A file texture's picture is decoded here, when its scene loads; one that fails is an error
// naming the file, and the texture samples as its colour.
std::shared_ptr<Asset> LoadTexture(const JsonValue& data, LoadContext& ctx) {
    auto texture = std::make_shared<Texture>();
    detail::LoadRecordFields(Texture::StaticType(), texture.get(), data, ctx, "kind");
    // A texture that names a file and no pattern is that file.
    if (!data.contains("pattern") && !texture->path.empty())
        texture->pattern = TexturePattern::File;
    if (texture->pattern == TexturePattern::File) {
        if (texture->path.empty())
            ctx.Error("a file texture needs a path");
        else if (std::string problem;
                 !(texture->image = AssetDatabase::Get().LoadPicture(texture->path, problem)))
            ctx.Error(problem);
    }
    if (texture->cells < 1) {
        ctx.Error("a texture needs at least one cell");
        texture->cells = 1;
    }
    return texture;
}

// A model must be there, inside the content folder, and read as glTF with something to draw;
// a mesh that fails here is no mesh, and its renderers draw their primitive.
std::shared_ptr<Asset> LoadMesh(const JsonValue& data, LoadContext& ctx) {
    auto mesh = std::make_shared<Mesh>();
    detail::LoadRecordFields(Mesh::StaticType(), mesh.get(), data, ctx, "kind");
    if (mesh->path.empty()) {
        ctx.Error("a mesh needs a path");
        return nullptr;
    }
    const bool binary = mesh->path.ends_with(".glb");
    if (std::string problem = detail::CheckAssetFile(
            mesh->path, binary ? std::string_view("glTF") : std::string_view("{"), "glTF");
        !problem.empty()) {
        ctx.Error(problem);
        return nullptr;
    }
    if (!(mesh->scale > 0)) {
        ctx.Error("the scale of a mesh must be above 0");
        mesh->scale = 1.0f;
    }
    mesh->file = ContentPaths::AssetsDirectory() + "/" + mesh->path;
    std::string error;
    std::vector<std::string> warnings;
    mesh->model = ReadSharedModel(mesh->file, error, warnings);
    if (!mesh->model) {
        ctx.Error(error);
        return nullptr;
    }
    return mesh;
}

}  // namespace

void RegisterRenderTypes() {
    TypeRegistry::Add<MeshRenderer>();
    TypeRegistry::Add<Camera>();
    TypeRegistry::Add<SceneLighting>();
    TypeRegistry::Add<Terrain>();
    TypeRegistry::Add<StaticBatch>();
    AssetDatabase::RegisterKind("texture", &LoadTexture, &Texture::StaticType());
    AssetDatabase::RegisterKind<Material>("material");
    AssetDatabase::RegisterKind("mesh", &LoadMesh, &Mesh::StaticType());
}

}  // namespace engine
