#include "app/demo_scene.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/services/application.h"

namespace app {
namespace {

class DemoBeacon : public engine::Component {
    TRIFORM_COMPONENT(DemoBeacon)
    void Start() override { InvokeRepeating("Tick", 1.0f, 1.0f); }
    void Tick() {
        ++ticks_;
        engine::Log::Info(name() + ": tick " + std::to_string(ticks_) + ", roll " +
                          std::to_string(engine::Random::Range(0, 100)));
    }

  private:
    int ticks_ = 0;
};

TRIFORM_DEFINE_TYPE(DemoBeacon, t) {
    t.Method("Tick", &DemoBeacon::Tick);
}

class DemoInputEcho : public engine::Component {
    TRIFORM_COMPONENT(DemoInputEcho)
    void Update() override {
        using engine::Input;
        if (Input::GetKeyDown("Space")) engine::Log::Info("demo: Space down");
        if (Input::GetKeyUp("Space")) engine::Log::Info("demo: Space up");
        float h = Input::GetAxis("Horizontal");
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

}  // namespace

void RegisterDemoTypes() {
    engine::TypeRegistry::Add<DemoBeacon>();
    engine::TypeRegistry::Add<DemoInputEcho>();
}

void BuildDemoScene() {
    for (const char* name : {"Beacon A", "Beacon B", "Beacon C"})
        engine::GameObject::Create(name)->AddComponent<DemoBeacon>();
    engine::GameObject::Create("Input Echo")->AddComponent<DemoInputEcho>();
    engine::Log::Info("Demo scene ready");
}

}  // namespace app
