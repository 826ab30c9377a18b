#pragma once
// Builds scene objects from object descriptions (scene files and templates share the form).
// Objects are made inert (Engine::CreateObjectDeferred); the caller resolves references and
// then wakes them with Engine::FinishConstruction(objects()).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"

namespace engine::detail {

class ObjectBuilder : public LoadContext::Resolver {
  public:
    // `ctx` names the file in messages and collects reference fix-ups; `objects` receives every
    // object built, parents before children (shared when one file embeds another).
    ObjectBuilder(LoadContext& ctx, std::vector<Ref<GameObject>>& objects)
        : ctx_(ctx), objects_(objects) {}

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
    void EnterTemplate(const std::string& name) { templateChain_.push_back(name); }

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
    std::vector<std::string> templateChain_;
    std::size_t built_ = 0;
    // Whether this load has reached its bound on objects (shared with the builders of the
    // templates inside it, so the bound is reported once).
    bool full_ = false;
    bool* fullFlag_ = &full_;
    std::unordered_map<std::string, Ref<GameObject>> paths_;
};

// Objects in a description, counting children (for progress).
std::size_t CountObjects(const JsonValue& desc);

// The built objects still alive (game code may destroy some before they wake), to wake.
std::vector<GameObject*> LiveObjects(const std::vector<Ref<GameObject>>& objects);

}  // namespace engine::detail
