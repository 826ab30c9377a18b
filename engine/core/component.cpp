/*
 * Gives components their shortcuts to the owning object and their access to the engine's timed
 * calls and coroutines. Almost nothing is stored here: starting, stopping and querying go to the
 * engine's schedulers with this component as the key. Methods called by name are looked up in the
 * type's method table, so only those registered there can be reached.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/schedulers.h"

namespace engine {

TRIFORM_DEFINE_TYPE(Component, t) {}

Component::~Component() = default;

// This and the three accessors below need an owning object, as they use the pointer unchecked.
// isActiveAndEnabled and StartRoutine also accept a component without one.
Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->CompareTag(t);
}

void Component::SetEnabled(bool value) {
    // Setting the same value again stops here, so the engine hears of real changes only.
    if (enabled_ == value) return;
    enabled_ = value;
    if (Engine* e = Engine::Current()) e->OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Only the object's activity counts: a component that is switched off on an active object can
    // still start a routine.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (gameObject_ ? gameObject_->name() : std::string()) + "' is inactive!");
        return {};
    }
    return Engine::Get().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* e = Engine::Current()) e->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->routines().StopAll(*this);
}

namespace {
// Looks the name up when the call is scheduled, so a wrong name is logged at once and nothing is
// queued.
const MethodInfo* FindInvokable(const Component& c, std::string_view method) {
    const MethodInfo* m = c.Type().FindMethod(method);
    if (!m)
        Log::Error("Trying to Invoke method: " + c.Type().name + "." + std::string(method) +
                   " couldn't be called.");
    return m;
}
constexpr float kMinRepeatPeriod = 1e-5f;
}  // namespace

void Component::Invoke(std::string_view method, float delay) {
    if (const MethodInfo* m = FindInvokable(*this, method)) {
        Engine& e = Engine::Get();
        // The negative period stands for a single call. InvokeRepeating can't pass one by
        // accident, since it refuses periods under 0.00001.
        e.invokes().Add(*this, *m, e.time(), delay, -1.0f);
    }
}

void Component::InvokeRepeating(std::string_view method, float delay, float period) {
    if (period < kMinRepeatPeriod) {
        Log::Error("Invoke repeat rate has to be larger than 0.00001 (" + Type().name + "." +
                   std::string(method) + ")");
        return;
    }
    if (const MethodInfo* m = FindInvokable(*this, method)) {
        Engine& e = Engine::Get();
        e.invokes().Add(*this, *m, e.time(), delay, period);
    }
}

void Component::CancelInvoke() {
    // Cancelling and querying do nothing harmful without a running engine: there is simply nothing
    // to cancel, and IsInvoking answers false.
    if (Engine* e = Engine::Current()) e->invokes().Cancel(*this);
}
void Component::CancelInvoke(std::string_view method) {
    if (Engine* e = Engine::Current()) e->invokes().Cancel(*this, method);
}
bool Component::IsInvoking(std::string_view method) const {
    Engine* e = Engine::Current();
    return e && e->invokes().IsInvoking(*this, method);
}
bool Component::IsInvoking() const {
    Engine* e = Engine::Current();
    return e && e->invokes().IsInvoking(*this);
}

// Runs the method at once and returns true, or logs a warning and returns false when the name is
// unknown or the argument doesn't fit.
bool Component::CallMethod(std::string_view method, const MethodArg& arg) {
    const MethodInfo* m = Type().FindMethod(method);
    if (!m) {
        Log::Warning("No method " + Type().name + "." + std::string(method) + " to call");
        return false;
    }
    // The kinds must match exactly; no conversion is tried, because the stored call relies on
    // getting the kind it was registered with.
    if (m->arg != arg.kind) {
        Log::Warning(std::string("Method ") + Type().name + "." + m->name + " takes " +
                     MethodArg::KindName(m->arg) + ", not " + MethodArg::KindName(arg.kind));
        return false;
    }
    m->call(*this, arg);
    return true;
}

}  // namespace engine
