#pragma once
// Builds scene objects from object descriptions (scene files and templates share the form).
// Objects are made inert (Engine::CreateObjectDeferred); the caller resolves references and
// then wakes them with Engine::FinishConstruction(objects()).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

namespace engine::detail {

// The paths of one build's objects ("Canvas/Panel"), each to the first object built at it. A
// kept index hands the entries of an earlier build to the next one instead of freeing them, so
// that once it has held as many paths it takes no memory.
class PathIndex {
  public:
    void Add(const std::string& path, GameObject* object);  // the first object of a path stays
    GameObject* Find(const std::string& path) const;
    // Forgets every path; the entries wait for the next build.
    void Clear();
    // Forgets every path at once, each entry kept under its path for a later build at the same
    // path (a level loaded again): only a path not seen before takes an entry then.
    void Forget() { ++round_; }
    // Room for `count` paths before any is added.
    void Reserve(std::size_t count);

  private:
    struct Entry {
        Ref<GameObject> object;
        std::uint64_t round = 0;  // the build it was added in; others' entries are forgotten
    };
    using Map = std::unordered_map<std::string, Entry>;
    Map map_;
    std::vector<Map::node_type> spare_;
    std::uint64_t round_ = 1;
};

// What a build keeps between uses when the caller lends it: its path index and the chain of
// templates it is inside.
struct BuildRoom {
    PathIndex paths;
    std::vector<std::string_view> chain;
};

class ObjectBuilder : public LoadContext::Resolver {
  public:
    // `ctx` names the file in messages and collects reference fix-ups; `objects` receives every
    // object built, parents before children (shared when one file embeds another).
    ObjectBuilder(LoadContext& ctx, std::vector<Ref<GameObject>>& objects)
        : ctx_(ctx), objects_(objects) {}
    // The same building into `room`, which the caller empties again (Clear) after the build.
    ObjectBuilder(LoadContext& ctx, std::vector<Ref<GameObject>>& objects, BuildRoom& room)
        : ctx_(ctx), objects_(objects), paths_(&room.paths), templateChain_(&room.chain) {}
    ObjectBuilder(const ObjectBuilder&) = delete;
    ObjectBuilder& operator=(const ObjectBuilder&) = delete;

    // One object description and its children, under `parent` (nullptr for a root).
    // `where` names the description in messages when it has no usable name ("objects[3]").
    // nullptr when the description is not an object.
    GameObject* Build(const JsonValue& desc, Transform* parent, const std::string& parentPath,
                      const std::string& where);

    // Paths from the file's roots: "Canvas/Panel". The first object of a path wins.
    Object* FindPath(std::string_view path) override;
    Object* FindToken(std::uint32_t) override { return nullptr; }

    std::size_t built() const { return built_; }
    // Building the named template's own file: a reference back to it is refused.
    // `name` must outlive the builder.
    void EnterTemplate(const std::string& name) { templateChain_->push_back(name); }

  private:
    void Register(const std::string& path, GameObject* object);
    void RegisterSubtree(const std::string& path, GameObject& object);
    void ApplyObjectKeys(GameObject& object, const JsonValue& desc, bool fromTemplate);
    void LoadTransform(GameObject& object, const JsonValue& value);
    void AddComponents(GameObject& object, const JsonValue& list);
    // The description's "children", built under `parent` (whose path is `path`).
    void BuildChildren(const JsonValue& desc, GameObject& parent, const std::string& path);
    GameObject* BuildFromTemplate(const JsonValue& desc, Transform* parent,
                                  const std::string& parentPath);

    LoadContext& ctx_;
    std::vector<Ref<GameObject>>& objects_;
    // Templates being built around this file, outermost first: one that contains itself is
    // refused rather than built forever.
    BuildRoom ownRoom_;
    PathIndex* paths_ = &ownRoom_.paths;
    std::vector<std::string_view>* templateChain_ = &ownRoom_.chain;
    std::size_t built_ = 0;
    // The rooms of the builders of the templates inside this file, one for each level of
    // templates within templates (shared with those builders): a load of many copies builds
    // each in the room the one before left.
    std::vector<std::unique_ptr<BuildRoom>> ownInnerRooms_;
    std::vector<std::unique_ptr<BuildRoom>>* innerRooms_ = &ownInnerRooms_;
    std::size_t templateLevel_ = 0;  // of the templates this builder's file is inside
    // A template's copy indexes its paths only when a reference in it asks for one: its objects
    // are then walked once, in the order they were built, which gives the index they would
    // have given one by one.
    bool pathsLater_ = false;
    // Whether this load has reached its bound on objects (shared with the builders of the
    // templates inside it, so the bound is reported once).
    bool full_ = false;
    bool* fullFlag_ = &full_;
};

// Objects in a description, counting children (for progress).
std::size_t CountObjects(const JsonValue& desc);

// The built objects still alive (game code may destroy some before they wake), to wake.
std::vector<GameObject*> LiveObjects(const std::vector<Ref<GameObject>>& objects);
// The same added to the end of `out`.
void AppendLiveObjects(const std::vector<Ref<GameObject>>& objects, std::vector<GameObject*>& out);

}  // namespace engine::detail
