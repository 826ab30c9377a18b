#include "engine/scene/instantiate.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/object_builder.h"

namespace engine {

namespace {

void Place(GameObject& root, const Vector3* position, const Quaternion* rotation,
           Transform* parent) {
    if (position) root.transform().SetPosition(*position);
    if (rotation) root.transform().SetRotation(*rotation);
    if (parent) root.transform().SetParent(parent, true);
}

GameObject* FromTemplate(const Template& tmpl, const Vector3* position, const Quaternion* rotation,
                         Transform* parent) {
    if (!tmpl) {
        Log::Error("The template you want to instantiate is empty.");
        return nullptr;
    }
    LoadContext ctx(tmpl.file());
    ctx.SetQuiet(tmpl.BuiltBefore());
    std::vector<Ref<GameObject>> objects;
    detail::ObjectBuilder builder(ctx, objects);
    builder.EnterTemplate(tmpl.name());
    GameObject* root = builder.Build(tmpl.root(), nullptr, "", tmpl.name());
    if (!root) return nullptr;
    Place(*root, position, rotation, parent);
    ctx.ResolveAll(builder);
    Engine::Get().FinishConstruction(detail::LiveObjects(objects));
    return root;
}

// Maps what the original's fields referred to onto the copy.
class CopyResolver : public LoadContext::Resolver {
  public:
    explicit CopyResolver(const CopySession& session) : session_(session) {}
    std::unordered_map<const Object*, Object*> mapping;

    Object* FindPath(std::string_view) override { return nullptr; }
    Object* FindToken(std::uint32_t token) override {
        Object* source = session_.Target(token);
        if (!source || !session_.Alive(token)) return nullptr;
        auto it = mapping.find(source);
        return it != mapping.end() ? it->second : source;
    }

  private:
    const CopySession& session_;
};

GameObject* CopyTree(const GameObject& source, Transform* parent, LoadContext& ctx,
                     CopyResolver& resolver, std::vector<Ref<GameObject>>& objects) {
    GameObject* copy = Engine::Get().CreateObjectDeferred(source.name());
    objects.emplace_back(copy);
    resolver.mapping[&source] = copy;
    copy->SetTag(source.tag());
    copy->layer = source.layer;
    copy->SetActive(source.activeSelf());
    const Transform& st = source.transform();
    Transform& ct = copy->transform();
    ct.SetLocalPosition(st.localPosition());
    ct.SetLocalRotation(st.localRotation());
    ct.SetLocalScale(st.localScale());
    if (parent) ct.SetParent(parent, false);

    ctx.SetObjectPath(ObjectPath(*copy));
    for (const auto& owned : source.components()) {
        const Component& c = *owned;
        const TypeInfo& type = c.Type();
        if (!type.createComponent) {
            ctx.Error("'" + type.name + "' cannot be copied (no default construction)");
            continue;
        }
        Component* nc = copy->AddComponent(type.createComponent());
        resolver.mapping[&c] = nc;
        nc->SetEnabled(c.enabled());
        nlohmann::json saved;
        detail::SaveRecord(type, static_cast<const void*>(&c), saved);
        const JsonDocument data = JsonDocument::FromNlohmann(saved);
        ctx.SetOwner(type.name, nc);
        void* self = static_cast<void*>(nc);
        for (auto it = data.root().begin(); it != data.root().end(); ++it) {
            const FieldInfo* field = type.FindField(it.key());
            if (!field) continue;
            LoadContext::FieldScope scope(ctx, it.key());
            std::string error;
            if (!field->load(self, *it, ctx, error)) ctx.FieldError(error);
        }
    }
    for (int i = 0; i < st.childCount(); ++i)
        CopyTree(st.GetChild(i)->gameObject(), &ct, ctx, resolver, objects);
    return copy;
}

GameObject* FromObject(const GameObject& original, const Vector3* position,
                       const Quaternion* rotation, Transform* parent) {
    if (!original.IsAlive()) {
        Log::Error("The object you want to instantiate is destroyed.");
        return nullptr;
    }
    CopySession session;
    CopyResolver resolver(session);
    LoadContext ctx("copy of '" + original.name() + "'");
    std::vector<Ref<GameObject>> objects;
    GameObject* root = CopyTree(original, nullptr, ctx, resolver, objects);
    Place(*root, position, rotation, parent);
    ctx.ResolveAll(resolver);
    Engine::Get().FinishConstruction(detail::LiveObjects(objects));
    return root;
}

}  // namespace

GameObject* Instantiate(const Template& tmpl) {
    return FromTemplate(tmpl, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return FromTemplate(tmpl, &position, &rotation, parent);
}

GameObject* Instantiate(const GameObject& original) {
    Vector3 p = original.transform().position();
    Quaternion r = original.transform().rotation();
    return FromObject(original, &p, &r, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return FromObject(original, &position, &rotation, parent);
}

}  // namespace engine
