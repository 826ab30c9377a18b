/*
 * Four small components log what happens around their objects, and two entry points put them to
 * use. BuildDemoScene attaches the beacon and the input echo to objects it creates in code, while
 * RegisterDemoTypes hands all four types to the registry. The components share no state and do not
 * call each other. The engine drives them through Start, Update, a repeating invoke or the trigger
 * callbacks.
 */
#include "app/demo_scene.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/field_traits.h"
#include "engine/services/application.h"

namespace app {
namespace {

class DemoBeacon : public engine::Component {
    TRIFORM_COMPONENT(DemoBeacon)
    void Start() override { InvokeRepeating("Tick", 1.0f, 1.0f); }
    void Tick() {
        // Counted before logging, so the first line a beacon writes says tick 1.
        ++ticks_;
        engine::Log::Info(name() + ": tick " + std::to_string(ticks_) + ", roll " +
                          std::to_string(engine::Random::Range(0, 100)));
    }

  private:
    int ticks_ = 0;
};

TRIFORM_DEFINE_TYPE(DemoBeacon, t) {
    // The string has to match the one Start gives to InvokeRepeating; rename the two together.
    t.Method("Tick", &DemoBeacon::Tick);
}

class DemoInputEcho : public engine::Component {
    TRIFORM_COMPONENT(DemoInputEcho)
    void Update() override {
        using engine::Input;
        if (Input::GetKeyDown("Space")) engine::Log::Info("demo: Space down");
        if (Input::GetKeyUp("Space")) engine::Log::Info("demo: Space up");
        float h = Input::GetAxis("Horizontal");
        // Exact comparison is enough to log changes only. An axis that rests at 0 from the start
        // logs nothing, because horizontal_ begins at 0.
        if (h != horizontal_) {
            horizontal_ = h;
            engine::Log::Info("demo: Horizontal " + std::to_string(h));
        }
        if (Input::GetKeyDown("Escape")) engine::Application::Quit();
    }

  private:
    float horizontal_ = 0.0f;
};

TRIFORM_DEFINE_TYPE(DemoInputEcho, t) {}

// Sends its object's NavMeshAgent to where `target` stands when it starts, and says once when
// it has got there.
class DemoGoTo : public engine::Component {
    TRIFORM_COMPONENT(DemoGoTo)
    engine::Ref<engine::GameObject> target;

    // Each early return leaves going_ false, which keeps Update idle for good after a failed
    // start.
    void Start() override {
        agent_ = GetComponent<engine::NavMeshAgent>();
        if (agent_ == nullptr) {
            engine::Log::Error(name() + ": DemoGoTo needs a NavMeshAgent");
            return;
        }
        if (!target) {
            engine::Log::Warning(name() + ": DemoGoTo has no target");
            return;
        }
        if (!agent_->SetDestination(target->transform().position())) {
            engine::Log::Warning(name() + ": cannot walk to " + target->name());
            return;
        }
        engine::Log::Info(name() + ": walking to " + target->name());
        going_ = true;
    }
    void Update() override {
        if (!going_ || !agent_ || !target) return;
        // Measured to the agent's destination, not to the target's present position, so a target
        // that moves later does not delay the message. With a stoppingDistance of 0.5, arrival
        // counts from 0.6 inwards.
        const engine::Vector3 here = transform().position();
        if (engine::Vector3::Distance(here, agent_->destination()) >
            agent_->stoppingDistance + kArrivalSlack)
            return;
        // Cleared before logging and set nowhere but in Start, so arrival is reported once.
        going_ = false;
        engine::Log::Info(name() + ": reached " + target->name());
    }

  private:
    // Without this margin, an agent halting a hair outside its stopping distance would not be
    // reported.
    static constexpr float kArrivalSlack = 0.1f;
    engine::NavMeshAgent* agent_ = nullptr;
    bool going_ = false;
};

TRIFORM_DEFINE_TYPE(DemoGoTo, t) {
    TRIFORM_FIELDS(t, DemoGoTo, target);
}

// Logs whatever enters or leaves the trigger on its object.
class DemoTriggerReporter : public engine::Component {
    TRIFORM_COMPONENT(DemoTriggerReporter)
    void OnTriggerEnter(engine::Collider& other) override {
        engine::Log::Info("Trigger " + name() + ": " + other.name() + " entered");
    }
    void OnTriggerExit(engine::Collider& other) override {
        engine::Log::Info("Trigger " + name() + ": " + other.name() + " left");
    }
};

TRIFORM_DEFINE_TYPE(DemoTriggerReporter, t) {}

}  // namespace

void RegisterDemoTypes() {
    engine::TypeRegistry::Add<DemoBeacon>();
    engine::TypeRegistry::Add<DemoInputEcho>();
    engine::TypeRegistry::Add<DemoGoTo>();
    engine::TypeRegistry::Add<DemoTriggerReporter>();
}

void BuildDemoScene() {
    for (const char* name : {"Beacon A", "Beacon B", "Beacon C"})
        engine::GameObject::Create(name)->AddComponent<DemoBeacon>();
    engine::GameObject::Create("Input Echo")->AddComponent<DemoInputEcho>();
    engine::Log::Info("Demo scene ready");
}

}  // namespace app
