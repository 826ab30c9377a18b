// The field tables of the UI classes, and the library's registration.

#include "engine/scene/asset.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"

namespace engine {

TRIFORM_DEFINE_TYPE(Sprite, t) {
    t.Field("path", &Sprite::path).Field("color", &Sprite::color);
}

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

TRIFORM_DEFINE_TYPE(ButtonBinding, t) {
    t.Field("target", &ButtonBinding::target)
        .Field("component", &ButtonBinding::component)
        .Field("method", &ButtonBinding::method)
        .Field("argument", &ButtonBinding::argument);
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
    AssetDatabase::RegisterKind<Sprite>("sprite");
}

}  // namespace engine
