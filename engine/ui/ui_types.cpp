// The UI library's registration and its "sprite" asset kind; the field tables sit with their
// classes.

#include "engine/scene/asset.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// A sprite is a flat colour, or a PNG file in the content folder, decoded when it loads (a file
// that fails is an error naming it, and the sprite is its colour).
std::shared_ptr<Asset> LoadSprite(const JsonValue& data, LoadContext& ctx) {
    auto sprite = std::make_shared<Sprite>();
    detail::LoadRecordFields(Sprite::StaticType(), sprite.get(), data, ctx, "kind");
    if (!sprite->path.empty())
        if (std::string problem;
            !(sprite->image = AssetDatabase::Get().LoadPicture(sprite->path, problem)))
            ctx.Error(problem);
    return sprite;
}

}  // namespace

void RegisterUiTypes() {
    TypeRegistry::Add<RectTransform>();
    TypeRegistry::Add<Canvas>();
    TypeRegistry::Add<Image>();
    TypeRegistry::Add<Text>();
    TypeRegistry::Add<Slider>();
    TypeRegistry::Add<Button>();
    AssetDatabase::RegisterKind("sprite", &LoadSprite, &Sprite::StaticType());
}

}  // namespace engine
