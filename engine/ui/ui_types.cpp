// The field tables of the UI classes, and the library's registration.

#include "engine/scene/asset.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"

namespace engine {

TRIFORM_DEFINE_TYPE(Sprite, t) {
    t.Field("path", &Sprite::path).Field("color", &Sprite::color);
}

namespace {

// A sprite is a flat colour, or a PNG file in the assets folder.
std::shared_ptr<Asset> LoadSprite(const JsonValue& data, LoadContext& ctx) {
    auto sprite = std::make_shared<Sprite>();
    detail::LoadRecordFields(Sprite::StaticType(), sprite.get(), data, ctx, "kind");
    if (!sprite->path.empty())
        if (std::string problem =
                detail::CheckAssetFile(sprite->path, detail::kPngSignature, "PNG");
            !problem.empty())
            ctx.Error(problem);
    return sprite;
}

}  // namespace

TRIFORM_DEFINE_TYPE(RectTransform, t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}

TRIFORM_DEFINE_TYPE(Canvas, t) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

TRIFORM_DEFINE_TYPE(Image, t) {
    t.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount_)
        .Method("SetFillAmount", &Image::SetFillAmount);
}

TRIFORM_DEFINE_TYPE(Text, t) {
    t.Field("text", &Text::text).Field("color", &Text::color).Field("fontSize", &Text::fontSize);
}

TRIFORM_DEFINE_TYPE(Slider, t) {
    t.Field("value", &Slider::value_).Method("SetValue", &Slider::SetValue);
}

namespace {

// What Button::Click would find wrong with a binding, told when the scene loads instead.
std::string CheckBinding(const ButtonBinding& b) {
    using Kind = MethodArg::Kind;
    if (b.component == "GameObject") {
        if (b.method == "SetActive" && b.argument.kind == Kind::Bool) return {};
        return "GameObject offers only SetActive with true or false";
    }
    const TypeInfo* type = TypeRegistry::Find(b.component);
    if (!type || !type->isComponent) return "no component class '" + b.component + "'";
    // The method may belong to a class derived from the one named.
    const MethodInfo* m = type->FindMethod(b.method);
    for (const TypeInfo* t : TypeRegistry::All())
        if (!m && t->IsA(*type)) m = t->FindMethod(b.method);
    if (!m) return "no method " + b.component + "." + b.method + " to call";
    if (m->arg != b.argument.kind && !(m->arg == Kind::Float && b.argument.kind == Kind::Int))
        return "method " + b.component + "." + b.method + " takes " + MethodArg::KindName(m->arg) +
               ", not " + MethodArg::KindName(b.argument.kind);
    return {};
}

}  // namespace

TRIFORM_DEFINE_TYPE(ButtonBinding, t) {
    t.Field("target", &ButtonBinding::target)
        .Field("component", &ButtonBinding::component)
        .Field("method", &ButtonBinding::method)
        .Field("argument", &ButtonBinding::argument)
        .Validate(CheckBinding);
}

TRIFORM_DEFINE_TYPE(Button, t) {
    t.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
}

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
