/*
 * Builds a snapshot as JSON from the live engine and appends it to the output file as one line.
 * Snapshot() reads the clocks, merges in what the session callback returns, then calls
 * ObjectSnapshot() for each path, which goes through the object's components and their field
 * tables. Insertion order is output order here, so moving an assignment changes the written bytes.
 */
#include "app/snapshot.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/presentation.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

using nlohmann::ordered_json;

// Save() fills a plain json, which turns into an ordered_json on return.
ordered_json Vector(const engine::Vector3& v) {
    nlohmann::json out;
    engine::FieldTraits<engine::Vector3>::Save(v, out);
    return out;
}

// Base classes first, as a scene file lists them.
void SaveFields(const engine::TypeInfo& type, const engine::Component& component,
                ordered_json& out) {
    // If a derived class repeats a base field's name, its value replaces the base's but keeps the
    // base's place in the order.
    if (type.base) SaveFields(*type.base, component, out);
    // Each save function gets the address of the Component part, not of the derived class.
    const void* self = static_cast<const void*>(&component);
    for (const engine::FieldInfo& field : type.fields) {
        nlohmann::json value;
        field.save(self, value);
        out[field.name] = std::move(value);
    }
}

ordered_json ComponentSnapshot(const engine::Component& component) {
    const engine::TypeInfo& type = component.Type();
    ordered_json out;
    out["type"] = type.name;
    out["enabled"] = component.enabled();
    // Starting from object() makes a component without fields write {} rather than null. The
    // reference points into `out`, whose storage may move when a key is added, so add no key to
    // `out` while `fields` is in use.
    ordered_json& fields = out["fields"] = ordered_json::object();
    SaveFields(type, component, fields);
    return out;
}

}  // namespace

ordered_json ObjectSnapshot(const std::string& path) {
    ordered_json out;
    out["path"] = path;
    const engine::GameObject* o = engine::UiSystem::FindIncludingInactive(path);
    out["exists"] = o != nullptr;
    if (!o) return out;
    const engine::Transform& t = o->transform();
    out["activeSelf"] = o->activeSelf();
    out["activeInHierarchy"] = o->activeInHierarchy();
    out["name"] = o->name();
    out["tag"] = o->tag();
    out["position"] = Vector(t.position());
    out["localPosition"] = Vector(t.localPosition());
    nlohmann::json euler;
    engine::FieldTraits<engine::Quaternion>::Save(t.localRotation(), euler);
    out["localEulerAngles"] = std::move(euler);
    out["localScale"] = Vector(t.localScale());
    // An object without children writes [], not null. This reference is finished with before
    // "components" is added below.
    ordered_json& children = out["children"] = ordered_json::array();
    for (int i = 0; i < t.childCount(); ++i)
        if (const engine::Transform* child = t.GetChild(i))
            children.push_back(child->gameObject().name());
    ordered_json& components = out["components"] = ordered_json::array();
    for (const auto& c : o->components()) components.push_back(ComponentSnapshot(*c));
    return out;
}

ordered_json Snapshot(const std::vector<std::string>& paths, const SessionState& session) {
    engine::Engine& engine = engine::Engine::Get();
    ordered_json out;
    out["frame"] = engine.frameCount();
    out["time"] = engine.time();
    out["unscaled"] = engine.unscaledTime();
    // A missing callback, or one returning something other than an object (an array, say), leaves
    // a session of just the two keys set below.
    ordered_json state = session ? session() : ordered_json::object();
    if (!state.is_object()) state = ordered_json::object();
    // Set after the callback has run, so the engine's value wins over a "timeScale" of the game's
    // own.
    state["timeScale"] = engine::detail::ShortFloat(engine.timeScale());
    // No scene manager: no scene was ever loaded (a built-in scene).
    state["scene"] = engine.FindSystem<engine::SceneManager>()
                         ? engine::SceneManager::GetActiveScene().name
                         : std::string();
    out["session"] = std::move(state);
    out["presentation"] = engine::PresentationSnapshot();
    ordered_json& objects = out["objects"] = ordered_json::array();
    // A path listed twice gives two entries.
    for (const auto& path : paths) objects.push_back(ObjectSnapshot(path));
    return out;
}

SnapshotFile::SnapshotFile(const std::string& path) : file_(path) {}

SnapshotFile::~SnapshotFile() = default;

void SnapshotFile::Write(const nlohmann::ordered_json& snapshot) {
    // After a failure snapshots are dropped without a word here; the caller learns of it from ok()
    // or Close().
    if (!file_.ok()) return;
    // Names and texts are game data; a stray invalid byte is replaced rather than thrown on.
    std::string line = snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Indent -1 adds no line breaks and those inside strings are escaped, so this is the record's
    // only one.
    line.push_back('\n');
    file_.Write(line);
}

}  // namespace app
