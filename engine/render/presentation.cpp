/*
 * Builds a JSON picture of what the player currently sees and hears, read from live engine state.
 * One pass over the engine's objects sorts their components into UI, audio, animator and particle
 * lists, with the object's path in each entry to tie it back to the scene. Dead or inactive
 * objects add nothing.
 */
#include "engine/render/presentation.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/fx/particle_system.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// Returns null when the object has no UI to report, which the caller takes as "leave it out". A
// json value stays null until its first key is set, so the path must go in last.
nlohmann::json UiEntry(const GameObject& o) {
    nlohmann::json e;
    if (const auto* t = o.GetComponent<Text>(); t && t->enabled()) e["text"] = t->text;
    if (const auto* i = o.GetComponent<Image>(); i && i->enabled())
        e["image"] = {{"sprite", i->sprite ? nlohmann::json(i->sprite->name) : nlohmann::json()},
                      {"fill", i->fillAmount()}};
    if (const auto* s = o.GetComponent<Slider>(); s && s->enabled()) e["slider"] = s->value();
    if (const auto* b = o.GetComponent<Button>(); b && b->enabled())
        e["button"] = {{"interactable", b->interactable}};
    // An object with a RectTransform and only a disabled Text still gets an entry, holding just
    // its path.
    if (e.is_null() && (o.GetComponent<RectTransform>() || o.GetComponent<Canvas>()))
        e = nlohmann::json::object();  // a panel
    if (!e.is_null()) e["path"] = ObjectPath(o);
    return e;
}

}  // namespace

nlohmann::json PresentationSnapshot() {
    Engine& engine = Engine::Get();
    nlohmann::json out;
    out["frame"] = engine.frameCount();
    out["time"] = engine.time();
    if (const Camera* c = Camera::Showing())
        out["camera"] = {{"path", ObjectPath(c->gameObject())}, {"fieldOfView", c->fieldOfView}};
    else
        out["camera"] = nullptr;
    // These references stay valid while more keys are added to `out`, because nlohmann::json keeps
    // object members in a std::map, whose nodes don't move.
    auto& ui = out["ui"] = nlohmann::json::array();
    auto& audio = out["audio"] = nlohmann::json::array();
    auto& animators = out["animators"] = nlohmann::json::array();
    auto& particles = out["particles"] = nlohmann::json::array();

    for (const auto& owned : engine.AllObjects()) {
        const GameObject* o = owned.get();
        if (!o || !o->IsAlive() || !o->activeInHierarchy()) continue;
        if (nlohmann::json e = UiEntry(*o); !e.is_null()) ui.push_back(std::move(e));
        for (const AudioSource* s : o->GetComponents<AudioSource>()) {
            if (!s->isPlaying()) continue;
            nlohmann::json clips = nlohmann::json::array();
            for (const auto& clip : s->playingClips()) clips.push_back(clip->name);
            audio.push_back({{"path", ObjectPath(*o)}, {"clips", std::move(clips)}});
        }
        // An object with two animators gives two entries with the same path, so paths are not
        // unique keys here.
        for (const Animator* a : o->GetComponents<Animator>())
            if (a->enabled() && !a->currentState().empty())
                animators.push_back({{"path", ObjectPath(*o)},
                                     {"state", a->currentState()},
                                     {"time", a->stateTime()}});
        for (const ParticleSystem* p : o->GetComponents<ParticleSystem>())
            if (p->isPlaying())
                particles.push_back({{"path", ObjectPath(*o)}, {"time", p->time()}});
    }
    out["audioPaused"] = AudioListener::IsPaused();
    return out;
}

}  // namespace engine
