/*
 * Makes live copies of game objects, either from a parsed template or from an object already in
 * the scene. Both routes run in the same order: build the whole tree, place its root, resolve the
 * references between objects, and only then hand the new objects to the engine to finish.
 * Resolving has to wait for the whole tree, because a field may refer to an object that is built
 * later. The template route borrows its working lists from a small shared pool, while the object
 * route saves each component's fields to JSON and loads them into a new component.
 */
#include "engine/scene/instantiate.h"

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/object_builder.h"

namespace engine {

namespace {

// A null pointer leaves that part as it was built. The pose is set before the parent is linked, so
// the given position and rotation are applied to a root that this function has not yet attached.
void Place(GameObject& root, const Vector3* position, const Quaternion* rotation,
           Transform* parent) {
    if (position) root.transform().SetPosition(*position);
    if (rotation) root.transform().SetRotation(*rotation);
    if (parent) root.transform().SetParent(parent, true);
}

// What one copy of a template is built in, kept from copy to copy: a template copied in the
// middle of play then takes memory only for its objects, which come from their own pools.
// A copy made while another is woken (from an Awake) takes the next room; past the last one
// a copy brings its own.
struct CopyRoom {
    std::vector<Ref<GameObject>> objects;
    std::vector<GameObject*> live;
    detail::BuildRoom build;
    // Clearing the vectors drops their contents but keeps their capacity, which is what lets the
    // next copy reuse the memory.
    void Clear() {
        objects.clear();
        live.clear();
        build.paths.Clear();
        build.chain.clear();
    }
};
constexpr int kCopyRooms = 4;
// Made before the program starts; never freed, as copies may be made until the very end.
std::array<CopyRoom, kCopyRooms>* const g_copyRooms = [] {
    auto* rooms = new std::array<CopyRoom, kCopyRooms>();
    for (CopyRoom& room : *rooms) {
        room.objects.reserve(64);
        room.live.reserve(64);
        room.build.paths.Reserve(64);
        room.build.chain.reserve(8);
    }
    return rooms;
}();
int g_copyRoomsTaken = 0;

// The next free room for the length of a copy.
class TakenRoom {
  public:
    TakenRoom() {
        if (g_copyRoomsTaken < kCopyRooms) {
            room_ = &(*g_copyRooms)[static_cast<std::size_t>(g_copyRoomsTaken++)];
        } else {
            own_ = std::make_unique<CopyRoom>();
            room_ = own_.get();
        }
    }
    ~TakenRoom() {
        // An own room never raised the count, so it must not lower it.
        if (own_) return;
        room_->Clear();
        --g_copyRoomsTaken;
    }
    TakenRoom(const TakenRoom&) = delete;
    TakenRoom& operator=(const TakenRoom&) = delete;
    CopyRoom& operator*() const { return *room_; }

  private:
    CopyRoom* room_ = nullptr;
    std::unique_ptr<CopyRoom> own_;
};

GameObject* FromTemplate(const Template& tmpl, const Vector3* position, const Quaternion* rotation,
                         Transform* parent) {
    if (!tmpl) {
        Log::Error("The template you want to instantiate is empty.");
        return nullptr;
    }
    LoadContext ctx(LoadContext::BorrowedName{}, tmpl.file());
    ctx.SetQuiet(tmpl.BuiltBefore());
    // Held until return, so a copy started during FinishConstruction cannot overwrite the lists
    // still in use here. An early return gives the room back too.
    const TakenRoom taken;
    CopyRoom& room = *taken;
    detail::ObjectBuilder builder(ctx, room.objects, room.build);
    builder.EnterTemplate(tmpl.name());
    GameObject* root = builder.Build(tmpl.root(), nullptr, "", tmpl.name());
    if (!root) return nullptr;
    Place(*root, position, rotation, parent);
    ctx.ResolveAll(builder);
    detail::AppendLiveObjects(room.objects, room.live);
    Engine::Get().FinishConstruction(room.live);
    return root;
}

// Maps what the original's fields referred to onto the copy.
class CopyResolver : public LoadContext::Resolver {
  public:
    explicit CopyResolver(const CopySession& session) : session_(session) {}
    std::unordered_map<const Object*, Object*> mapping;

    Object* FindPath(std::string_view) override { return nullptr; }
    // A target inside the copied tree becomes its counterpart, and one outside stays shared. If A
    // has a child B, a field of A that refers to B gets the new B, but one that refers to an
    // unrelated C still gets C. A dead target gives null.
    Object* FindToken(std::uint32_t token) override {
        Object* source = session_.Target(token);
        if (!source || !session_.Alive(token)) return nullptr;
        auto it = mapping.find(source);
        return it != mapping.end() ? it->second : source;
    }

  private:
    const CopySession& session_;
};

// Works parent first: each object is recorded and mapped, then its components, then its children
// by recursion.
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
    // The local values are already copied from the source, so false is passed here where Place
    // passes true.
    if (parent) ct.SetParent(parent, false);

    ctx.SetObjectPath(ObjectPath(*copy));
    for (const auto& owned : source.components()) {
        const Component& c = *owned;
        const TypeInfo& type = c.Type();
        // A skipped component gets no mapping entry, so copied fields that refer to it resolve to
        // the original component.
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
            // A field that fails is reported and the remaining ones still load.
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
    // Must outlive ResolveAll, since the resolver keeps a reference to it and looks tokens up
    // there.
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

// World pose is passed because the copy has no parent. For a child at local x = 2 under an
// unrotated, unscaled parent at x = 10, CopyTree alone would leave the root at 2; Place moves it
// to 12.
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
