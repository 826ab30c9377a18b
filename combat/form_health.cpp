/*
 * Runs the hit, flash, refill and death steps that both forms share, reaching each form's own
 * fields and hooks through Self(). A bullet entering the trigger lowers health and bar together,
 * then puts on the red materials and starts the timer that takes them off. A hit never kills by
 * itself: death comes with a later bullet or through DieImmediate, and both end in Die. The bar is
 * optional, so its users check Bar() first.
 */
#include "combat/form_health.h"

#include <string>

#include "combat/car_health.h"
#include "combat/health_script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"

namespace game {

template <class Form>
engine::Image* FormHealth<Form>::Bar() const {
    engine::GameObject* bar = Self().healthBar.Get();
    return bar ? bar->template GetComponent<engine::Image>() : nullptr;
}

template <class Form>
void FormHealth<Form>::Start() {
    if (!Bar())
        engine::Log::Warning("No health bar has been assigned to " +
                             engine::ObjectPath(gameObject()) + " in the inspector !");
    if (GameManager::Instance().CurrentLevel > 3) InvokeRepeating("RegenerateHealth", 5.0f, 5.0f);
}

// The bar, not `health`, decides whether there is anything to refill: with no bar, or a full one,
// nothing is added. A step of 0.05 matches 5 points, as a full bar stands for 100.
template <class Form>
void FormHealth<Form>::RegenerateHealth() {
    if (!Form::Regenerates(gameObject())) return;
    engine::Image* bar = Bar();
    if (!bar || bar->fillAmount() >= 1.0f) return;
    bar->SetFillAmount(bar->fillAmount() + 0.05f);
    Self().health += 5;
}

template <class Form>
void FormHealth<Form>::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Bullet")) return;
    Form& form = Self();
    // With 3 points left, a hit of 6 leaves -3 and the form still stands; the next bullet takes
    // the other branch.
    if (form.health > 0) {
        form.damage = engine::Random::Range(5, 8);
        form.health -= form.damage;
        if (engine::Image* bar = Bar())
            bar->SetFillAmount(bar->fillAmount() - static_cast<float>(form.damage) / 100.0f);
        Flash();
        form.Struck(other);
    } else if (!GameManager::Instance().IsLost()) {
        Die();
    }
}

template <class Form>
void FormHealth<Form>::DieImmediate() {
    Die();
}

template <class Form>
void FormHealth<Form>::OnDisable() {
    // A form switched off mid-flash (a form change) must not come back red.
    EndFlash();
}

template <class Form>
void FormHealth<Form>::Flash() {
    // The own materials go back first, or a second hit would save a red copy as the form's own.
    // The old timer is stopped so that it cannot cut the new flash short.
    EndFlash();
    StopRoutine(flashing_);
    for (engine::MeshRenderer* renderer :
         gameObject().template GetComponentsInChildren<engine::MeshRenderer>()) {
        // Unshared copies: the material itself may dress other objects too.
        auto red = renderer->material ? std::make_shared<engine::Material>(*renderer->material)
                                      : std::make_shared<engine::Material>();
        red->color = {1.0f, red->color.g * 0.3f, red->color.b * 0.3f, red->color.a};
        flashed_.push_back({red, renderer->material});
        renderer->material = std::move(red);
    }
    flashing_ = StartRoutine(FlashRoutine());
}

template <class Form>
engine::Routine FormHealth<Form>::FlashRoutine() {
    // Real time, so a pause does not leave the form red.
    co_await engine::WaitRealtime(kHitFlashSeconds);
    EndFlash();
}

template <class Form>
void FormHealth<Form>::EndFlash() {
    if (flashed_.empty()) return;
    // Inactive renderers are included, since a part may have been switched off after it turned
    // red. A material set in the meantime matches no red copy and stays.
    for (engine::MeshRenderer* renderer :
         gameObject().template GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const Flashed& f : flashed_)
            if (renderer->material == f.red) renderer->material = f.own;
    flashed_.clear();
}

template <class Form>
void FormHealth<Form>::Die() {
    // Cancelled first, so that no timed call refills the emptied bar.
    CancelInvoke("RegenerateHealth");
    Self().health = 0;
    // The bar shows the death: whatever it held, it is empty now.
    if (engine::Image* bar = Bar()) bar->SetFillAmount(0.0f);
    Self().Fall();
    gameObject().SetTag("Enemy");
    GameManager::Instance().GameLoose(0);
}

// By name, as the kill zones tell the forms apart.
template <class Form>
void FormHealth<Form>::CheckContract(const Form& form, engine::ContractReport& report) {
    const engine::GameObject& o = form.gameObject();
    const std::string& name = o.name();
    if ((name == "Robot" || name == "Deer" || name == "Car") && o.tag() != "Player")
        report.Add(o, "a form is tagged \"" + o.tag() + "\", not \"Player\"");
}

// The template bodies live in this .cpp, so a new form needs its own line here to link.
template class FormHealth<HealthScript>;
template class FormHealth<CarHealth>;

}  // namespace game
