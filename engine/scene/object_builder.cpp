/*
 * Turns object descriptions into inert objects by walking the JSON depth first: an object is
 * created, recorded and linked to its parent, then gets its keys and components, then its
 * children. Faults in the content are reported through the load context, and the piece at fault is
 * skipped while the rest goes on. A description that names a template runs a second builder over
 * the template's tree, with its own context but the same object list, and the description's
 * overrides go on top afterwards. Built objects enter a path index, through which references are
 * resolved once the tree stands.
 */
#include "engine/scene/object_builder.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine::detail {

namespace {

// Bounds two things separately: the ancestors of an object and the chain of templates within
// templates. A root has no ancestors, so an object on level 100 (99 ancestors) is built and one on
// level 101 is refused.
constexpr std::size_t kMaxDepth = 100;
// Objects one load may build, counting template copies. Content has a few hundred; the bound
// stops templates that copy each other many times over from filling memory.
constexpr std::size_t kMaxObjects = 100000;
// Paths a template's copy keeps room for from its first build on (content's templates have a
// few dozen objects; a larger one takes more the usual way).
constexpr std::size_t kTemplateRoom = 64;

// Keys that ApplyObjectKeys may pass over in silence because the build handles them elsewhere. A
// new object key has to be added here too, or it is reported as unknown.
bool IsObjectKey(std::string_view key) {
    return key == "name" || key == "tag" || key == "active" || key == "layer" ||
           key == "transform" || key == "components" || key == "children" || key == "template";
}

// "Canvas" and "Panel" give "Canvas/Panel"; a root's path is its bare name, with no slash in
// front.
std::string Join(const std::string& parentPath, const std::string& name) {
    return parentPath.empty() ? name : parentPath + "/" + name;
}

}  // namespace

std::vector<GameObject*> LiveObjects(const std::vector<Ref<GameObject>>& objects) {
    std::vector<GameObject*> out;
    out.reserve(objects.size());
    AppendLiveObjects(objects, out);
    return out;
}

// Keeps the order of `objects`, so parents still come before their children after the dead ones
// are dropped.
void AppendLiveObjects(const std::vector<Ref<GameObject>>& objects, std::vector<GameObject*>& out) {
    for (const auto& r : objects)
        if (GameObject* o = r.Get()) out.push_back(o);
}

// A description that names a template counts as one, plus the children it lists itself; the
// objects inside the template are not looked up. The result can therefore be lower than what a
// builder's built() reports.
std::size_t CountObjects(const JsonValue& desc) {
    // Without recursion: the count comes before any depth check.
    std::size_t n = 0;
    std::vector<const JsonValue*> todo{&desc};
    while (!todo.empty()) {
        const JsonValue* d = todo.back();
        todo.pop_back();
        if (!d->is_object()) continue;
        ++n;
        auto it = d->find("children");
        if (it != d->end() && it->is_array())
            for (const auto& c : *it) todo.push_back(&c);
    }
    return n;
}

// Three cases: the path is already in the map, a spare entry can be reused, or a new entry has to
// be allocated. An entry left by Forget is recognised by its older round and overwritten in place.
void PathIndex::Add(const std::string& path, GameObject* object) {
    if (auto it = map_.find(path); it != map_.end()) {
        // The first object of this build stays; one of a forgotten build gives way.
        if (it->second.round != round_) it->second = {Ref<GameObject>(object), round_};
        return;
    }
    if (spare_.empty()) {
        map_.try_emplace(path, Entry{Ref<GameObject>(object), round_});
        return;
    }
    // A key can be changed only while its entry is outside the map, hence the detached node. The
    // lookup above found no such path, so the insert below cannot meet a duplicate.
    Map::node_type entry = std::move(spare_.back());
    spare_.pop_back();
    entry.key() = path;  // in the room the last path left
    entry.mapped() = {Ref<GameObject>(object), round_};
    map_.insert(std::move(entry));
}

// nullptr covers an unknown path, a path from a forgotten round, and an object destroyed since it
// was added.
GameObject* PathIndex::Find(const std::string& path) const {
    auto it = map_.find(path);
    return it == map_.end() || it->second.round != round_ ? nullptr : it->second.object.Get();
}

void PathIndex::Clear() {
    while (!map_.empty()) {
        Map::node_type entry = map_.extract(map_.begin());
        // Emptied now so that a waiting entry holds no reference to an object of the finished
        // build.
        entry.mapped() = {};
        // Only within the capacity from Reserve, so that keeping an entry does not itself
        // allocate. Entries beyond it are freed here; without a Reserve that is all of them.
        if (spare_.size() < spare_.capacity()) spare_.push_back(std::move(entry));
    }
    ++round_;
}

void PathIndex::Reserve(std::size_t count) {
    map_.reserve(count);
    spare_.reserve(count);
    // Entries made now, each with room for a long path, wait for the first build.
    constexpr std::size_t kPathRoom = 64;
    // A throwaway map, since map entries can only be made inside one. The numbers serve as
    // distinct keys, and Add later writes the real path over them.
    Map made;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = std::to_string(i);
        key.reserve(kPathRoom);
        made.try_emplace(std::move(key));
    }
    while (!made.empty() && spare_.size() < spare_.capacity())
        spare_.push_back(made.extract(made.begin()));
}

void ObjectBuilder::Register(const std::string& path, GameObject* object) {
    if (!pathsLater_) paths_->Add(path, object);
}

// Goes parent first and children in order, as they were built, so the first of two objects at one
// path wins here as well. Names come from the live objects, so a rename must be done before the
// call.
void ObjectBuilder::RegisterSubtree(const std::string& path, GameObject& object) {
    if (pathsLater_) return;  // nor the paths below it
    paths_->Add(path, &object);
    Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        RegisterSubtree(path + "/" + child.name(), child);
    }
}

// One leading slash is optional: "/Canvas/Panel" and "Canvas/Panel" find the same object.
Object* ObjectBuilder::FindPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return paths_->Find(std::string(path));
}

GameObject* ObjectBuilder::Build(const JsonValue& desc, Transform* parent,
                                 const std::string& parentPath, const std::string& where) {
    if (!desc.is_object()) {
        ctx_.SetObjectPath(parentPath);
        ctx_.Error(where + ": expected an object description {\"name\": ...}, got " +
                   Describe(desc));
        return nullptr;
    }
    // Real content nests a handful of levels; a file nested thousands deep is a mistake that
    // must not exhaust the stack.
    std::size_t depth = 0;
    // Climbs the live parents rather than counting JSON levels, so a template's copy starts at the
    // depth of the place it is put into.
    for (const Transform* t = parent; t; t = t->parent()) ++depth;
    if (depth >= kMaxDepth) {
        ctx_.SetObjectPath(parentPath);
        ctx_.Error(where + ": objects nest deeper than " + std::to_string(kMaxDepth) +
                   " levels; the rest is left out");
        return nullptr;
    }
    // The list is shared with the builders of nested templates, so this one size covers the whole
    // load.
    if (objects_.size() >= kMaxObjects) {
        if (!*fullFlag_) {
            *fullFlag_ = true;
            ctx_.SetObjectPath(parentPath);
            ctx_.LimitError(where + ": more than " + std::to_string(kMaxObjects) +
                            " objects in one load; the rest is left out");
        }
        return nullptr;
    }
    if (desc.contains("template")) return BuildFromTemplate(desc, parent, parentPath);

    std::string name = "GameObject";
    // Only noted here, because the message needs the object's path, which is set after the name is
    // settled. The object is still built, as "GameObject".
    bool badName = false;
    if (auto it = desc.find("name"); it != desc.end()) {
        if (it->is_string())
            name = it->get<std::string>();
        else
            badName = true;
    }
    const std::string path = Join(parentPath, name);
    ctx_.SetObjectPath(path);
    if (badName) ctx_.Error("'name' must be a string, got " + Describe(desc["name"]));

    GameObject* object = Engine::Get().CreateObjectDeferred(name);
    ++built_;
    // Recorded before its children are built, which is what puts parents first in the list.
    objects_.emplace_back(object);
    // Linked before its children are built: their depth check climbs this chain.
    if (parent) object->transform().SetParent(parent, false);
    Register(path, object);

    // The object's own keys and components come before its children, whose builds move the
    // context's object path on to themselves.
    ApplyObjectKeys(*object, desc, false);
    if (auto it = desc.find("components"); it != desc.end()) AddComponents(*object, *it);

    BuildChildren(desc, *object, path);
    return object;
}

void ObjectBuilder::BuildChildren(const JsonValue& desc, GameObject& parent,
                                  const std::string& path) {
    auto it = desc.find("children");
    if (it == desc.end()) return;
    if (!it->is_array()) {
        ctx_.SetObjectPath(path);
        ctx_.Error("'children' must be a list, got " + Describe(*it));
        return;
    }
    // A child that cannot be built is left out and its siblings still follow. The index gives a
    // nameless one a label such as "children[2]".
    for (std::size_t i = 0; i < it->size(); ++i)
        Build((*it)[i], &parent.transform(), path, "children[" + std::to_string(i) + "]");
}

// Only keys present in `desc` change the object, so a template's copy keeps the template's values
// for the rest. With `fromTemplate` the name is applied too; a plain object was already created
// with it.
void ObjectBuilder::ApplyObjectKeys(GameObject& object, const JsonValue& desc, bool fromTemplate) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        const std::string_view key = it.key();
        if (key == "tag") {
            if (it->is_string())
                object.SetTag(it->get<std::string>());
            else
                ctx_.Error("'tag' must be a string, got " + Describe(*it));
        } else if (key == "active") {
            if (it->is_boolean())
                object.SetActive(it->get<bool>());
            else
                ctx_.Error("'active' must be true or false, got " + Describe(*it));
        } else if (key == "layer") {
            // The same rules as an int field: 2.0 is 2, and the value must fit.
            std::string error;
            // Loaded into a copy, so a value that is refused leaves the layer as it was.
            int layer = object.layer;
            if (FieldTraits<int>::Load(layer, *it, ctx_, error))
                object.layer = layer;
            else
                ctx_.Error("'layer': " + error);
        } else if (key == "transform") {
            LoadTransform(object, *it);
        } else if (fromTemplate && key == "name") {
            if (it->is_string()) object.SetName(it->get<std::string>());
            // a bad name was reported by the caller
        } else if (!IsObjectKey(key)) {
            ctx_.Error("unknown key '" + std::string(key) +
                       "' (an object has name, tag, active, layer, " +
                       "transform, components, children or template)");
        }
    }
}

// Each part starts from the present local value and is set only if it loads. An override giving
// just "position" thus keeps the template's rotation and scale, and a bad "scale" does not stop
// the position from being set.
void ObjectBuilder::LoadTransform(GameObject& object, const JsonValue& value) {
    if (!value.is_object()) {
        ctx_.Error("'transform' must be an object {position, rotation, scale}, got " +
                   Describe(value));
        return;
    }
    ctx_.SetOwner("Transform");
    Transform& t = object.transform();
    for (auto it = value.begin(); it != value.end(); ++it) {
        LoadContext::FieldScope scope(ctx_, it.key());
        std::string error;
        if (it.key() == "position") {
            Vector3 p = t.localPosition();
            if (LoadVector3(p, *it, error)) t.SetLocalPosition(p);
        } else if (it.key() == "rotation") {
            Quaternion q = t.localRotation();
            if (LoadQuaternion(q, *it, error)) t.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 s = t.localScale();
            if (LoadVector3(s, *it, error)) t.SetLocalScale(s);
        } else {
            error = "unknown (a transform has position, rotation and scale)";
        }
        if (!error.empty()) ctx_.FieldError(error);
    }
}

// A bad entry is skipped and the ones after it are still added. A component with a bad field stays
// on the object, with its other fields loaded.
void ObjectBuilder::AddComponents(GameObject& object, const JsonValue& list) {
    if (!list.is_array()) {
        ctx_.Error("'components' must be a list, got " + Describe(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        const std::string where = "components[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            ctx_.Error(where + ": expected {\"type\": ClassName, ...}, got " + Describe(entry));
            continue;
        }
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) {
            ctx_.Error(where + ": no \"type\" naming the component class");
            continue;
        }
        const std::string typeName(typeIt->str());
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            ctx_.Error("unknown component '" + typeName + "'");
            continue;
        }
        // The registry also holds types that are not components, or that have no function to
        // create one; neither can be added by name.
        if (!type->isComponent || !type->createComponent) {
            ctx_.Error("'" + typeName + "' is not a component class that can be added");
            continue;
        }
        Component* c = object.AddComponent(type->createComponent());
        // This is the address of the Component part. With multiple inheritance it can differ from
        // the start of the whole object, so a field's `load` has to cast back by way of Component.
        void* self = static_cast<void*>(c);
        ctx_.SetOwner(type->name, c);
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            // "type" and "enabled" are taken before the field table is asked, so a component's own
            // field under either name cannot be set from a file.
            const std::string_view key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (it->is_boolean())
                    c->SetEnabled(it->get<bool>());
                else
                    ctx_.Error("'enabled' on " + typeName + " must be true or false, got " +
                               Describe(*it));
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            if (!field) {
                ctx_.Error("unknown field '" + std::string(key) + "' on " + typeName);
                continue;
            }
            LoadContext::FieldScope scope(ctx_, key);
            std::string error;
            if (!field->load(self, *it, ctx_, error)) ctx_.FieldError(error);
        }
        // Cleared so that later messages about the object are not put down to this component.
        ctx_.SetOwner("");
    }
}

// Works in two stages. The template is built and its references resolved in a context of its own;
// then the description's name, keys, components and children are applied through ctx_. The order
// matters: a rename or an added child must not change what the template's own paths find.
GameObject* ObjectBuilder::BuildFromTemplate(const JsonValue& desc, Transform* parent,
                                             const std::string& parentPath) {
    const auto& nameValue = desc["template"];
    // A name for messages until the copy exists: the description's own, else the template's.
    // {"template": "Enemy"} under "Level" is reported as "Level/Enemy".
    std::string shownName = desc.contains("name") && desc["name"].is_string()
                                ? desc["name"].get<std::string>()
                                : (nameValue.is_string() ? nameValue.get<std::string>() : "?");
    if (shownName.empty()) shownName = "GameObject";
    ctx_.SetObjectPath(Join(parentPath, shownName));
    if (!nameValue.is_string()) {
        ctx_.Error("'template' must be a template name, got " + Describe(nameValue));
        return nullptr;
    }
    const std::string templateName = nameValue.get<std::string>();
    // If A holds B and B holds A, the chain is A, B when the inner A is reached, and it is refused
    // there. Two copies of A side by side are fine, since each gets its own copy of the chain.
    if (std::find(templateChain_->begin(), templateChain_->end(), templateName) !=
        templateChain_->end()) {
        ctx_.Error("template '" + templateName + "' contains itself");
        return nullptr;
    }
    // A template whose root is a copy of another does not add a level of objects; the chain of
    // such copies is bounded on its own, as deep nesting is.
    if (templateChain_->size() >= kMaxDepth) {
        ctx_.LimitError("templates nest deeper than " + std::to_string(kMaxDepth) + " levels; '" +
                        templateName + "' is left out");
        return nullptr;
    }
    std::string error;
    Template tmpl = ctx_.FindTemplate(templateName, error);
    if (!tmpl) {
        ctx_.Error(error);
        return nullptr;
    }
    // The template's own references resolve within its copy, by the template's own paths.
    LoadContext inner(tmpl.file());
    inner.SetQuiet(tmpl.BuiltBefore());
    std::vector<std::unique_ptr<BuildRoom>>& rooms = *innerRooms_;
    // Levels are entered one at a time, so at most one room is missing: level 0 makes rooms[0],
    // and a template inside it makes rooms[1].
    if (rooms.size() <= templateLevel_) {
        rooms.push_back(std::make_unique<BuildRoom>());
        rooms.back()->paths.Reserve(kTemplateRoom);
    }
    // The reference stays valid while deeper levels add rooms, because the vector holds pointers
    // and only those move.
    BuildRoom& room = *rooms[templateLevel_];
    room.chain = *templateChain_;
    // The chain holds views, and this one points into the local `templateName`. It must be cleared
    // before this function returns, as it is below.
    room.chain.push_back(templateName);
    GameObject* root = nullptr;
    {
        ObjectBuilder innerBuilder(inner, objects_, room);
        innerBuilder.innerRooms_ = innerRooms_;
        innerBuilder.templateLevel_ = templateLevel_ + 1;
        innerBuilder.fullFlag_ = fullFlag_;
        innerBuilder.pathsLater_ = true;
        // The empty parent path makes paths start at the copy's root: a template refers to
        // "Enemy/Gun" wherever the copy is placed. The real `parent` is still passed, for the link
        // and the depth check.
        root = innerBuilder.Build(tmpl.root(), parent, "", tmpl.name());
        built_ += innerBuilder.built();
        // Without pending references the walk is skipped altogether. `pathsLater_` has to be off
        // before it, or RegisterSubtree would return at once.
        if (root && inner.pendingFixups() > 0) {
            // The root's path is its name, as Build (or a template root's rename) left it.
            innerBuilder.pathsLater_ = false;
            innerBuilder.RegisterSubtree(root->name(), *root);
            inner.ResolveAll(innerBuilder);
        }
    }
    // Done even when the build failed, so that the next copy on this level finds the room empty.
    room.paths.Clear();
    room.chain.clear();
    if (!root) return nullptr;

    ctx_.SetObjectPath(Join(parentPath, shownName));
    if (desc.contains("name") && !desc["name"].is_string())
        ctx_.Error("'name' must be a string, got " + Describe(desc["name"]));
    ApplyObjectKeys(*root, desc, true);
    // Taken after the keys, which may have renamed the root: an "Enemy" renamed "Boss" under
    // "Level" is indexed as "Level/Boss", and its gun as "Level/Boss/Gun".
    const std::string path = Join(parentPath, root->name());
    // Before the description's extra children are built, so that at a shared path the template's
    // own child is the one found. Those children register themselves.
    RegisterSubtree(path, *root);
    if (auto it = desc.find("components"); it != desc.end()) {
        ctx_.SetObjectPath(path);
        // These are added beside the components the template brought; fields of the template's own
        // components are not overridden here.
        AddComponents(*root, *it);
    }
    BuildChildren(desc, *root, path);
    return root;
}

}  // namespace engine::detail
