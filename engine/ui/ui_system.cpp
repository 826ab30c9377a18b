/*
 * Turns a click on an object path into a press of that object's button, or into one logged
 * warning. The constructor hands the input a handler that looks up the current engine's system for
 * each click, and the destructor takes it away. A click then finds the object, checks it in a
 * fixed order and runs the button's own click.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace engine {

UiSystem::UiSystem() {
    // The handler outlives engines, so it holds no pointer to this system: it asks the running
    // engine for its own.
    Input::SetClickHandler([](const std::string& path) {
        if (UiSystem* ui = Engine::CurrentSystem<UiSystem>())
            ui->Click(path);
        else
            Log::Warning("click ignored: " + path + " is hidden");
    });
}

UiSystem::~UiSystem() {
    Input::SetClickHandler(nullptr);
}

namespace {

// Accepts null, so lookup results can be passed straight in. An object being destroyed counts as
// absent.
bool Usable(const GameObject* o) {
    return o && o->IsAlive() && !o->IsDestroying();
}

}  // namespace

GameObject* UiSystem::FindIncludingInactive(std::string_view path) {
    Engine* engine = Engine::Current();
    if (!engine || path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    GameObject* fallback = nullptr;
    // A name without a slash matches an object at any depth, not just a root. The first active
    // match ends the search; otherwise the first inactive one is returned.
    if (slash == std::string_view::npos) {
        for (const auto& owned : engine->AllObjects()) {
            GameObject* o = owned.get();
            if (!Usable(o) || o->name() != path) continue;
            if (o->activeInHierarchy()) return o;
            if (!fallback) fallback = o;
        }
        return fallback;
    }
    // "Menu/Play" splits into the root "Menu" and the rest "Play"; "Menu/" leaves the rest empty
    // and means the root itself.
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = path.substr(slash + 1);
    // The roots in the engine's order, walked in place: a lookup a frame allocates nothing.
    for (const auto& owned : engine->AllObjects()) {
        GameObject* root = owned.get();
        if (!Usable(root) || root->transform().parent() || root->name() != rootName) continue;
        GameObject* found = root;
        if (!rest.empty()) {
            Transform* t = root->transform().Find(rest);
            found = t ? &t->gameObject() : nullptr;
        }
        // A root that lacks the rest of the path does not end the search, since a later root of
        // the same name may have it.
        if (!Usable(found)) continue;
        if (found->activeInHierarchy()) return found;
        if (!fallback) fallback = found;
    }
    return fallback;
}

namespace {
// Only a click that goes nowhere builds a line.
void Ignored(std::string_view path, const char* why) {
    std::string line = "click ignored: ";
    line += path;
    line += why;
    Log::Warning(line);
}
}  // namespace

ClickResult UiSystem::Click(std::string_view path) {
    GameObject* o = FindIncludingInactive(path);
    // Visibility is tested before the button, so a switched-off object without a button is
    // reported as hidden.
    if (!o || !o->activeInHierarchy()) {
        Ignored(path, " is hidden");
        return ClickResult::Hidden;
    }
    Button* button = o->GetComponent<Button>();
    if (!button) {
        Ignored(path, " has no button");
        return ClickResult::NoButton;
    }
    if (!button->enabled() || !button->interactable) {
        Ignored(path, " is not interactable");
        return ClickResult::NotInteractable;
    }
    // Bindings and listeners run inside this call and may change the scene, so neither the object
    // nor the button is read afterwards.
    button->Click();
    return ClickResult::Pressed;
}

}  // namespace engine
