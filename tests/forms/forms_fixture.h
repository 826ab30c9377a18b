#pragma once
// The gameplay fixture of tests/game with what the form changes need on top: health components
// with their bars on the three forms, the two transformation models with their states, the car's
// box collider (off), the minimap and two enemy agents far away, one of them switched off.

#include <string>
#include <vector>

#include "combat/car_health.h"
#include "combat/health_script.h"
#include "engine/anim/animator.h"
#include "engine/packages/enemy_ai/enemy_agent.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "tests/game/gameplay_fixture.h"

namespace game::test {

using engine::GameObject;

class FormsTest : public game::test::GameplayTest {
  protected:
    // Six levels of three objectives each, so that a task done shows as one fewer open task.
    game::GameController& BuildForms() {
        game::GameController& c = Build(std::vector<game::test::LevelSpec>(6, {3}));
        for (int i = 0; i < 3; ++i) {
            GameObject* bar = Make(forms_[i].object->name() + "Bar");
            bars_.push_back(bar->AddComponent<engine::Image>());
            if (i == 2) {
                auto* health = forms_[i].object->AddComponent<game::CarHealth>();
                health->healthBar = bar;
                forms_[i].object->AddComponent<engine::Rigidbody>()->isKinematic = true;
                box_ = forms_[i].object->AddComponent<engine::BoxCollider>();
                box_->SetEnabled(false);
            } else {
                forms_[i].object->AddComponent<game::HealthScript>()->healthBar = bar;
            }
        }
        c.robotToCar = Model("RobotToCarModel", {"RobotToCar", "CarToRobot"}, 1.667f);
        c.robotToDeer = Model("RobotToDeerModel", {"RobotToDear", "DearToRobot"}, 1.5f);
        c.miniMap = Make("MiniMap");
        minimap_ = c.miniMap->AddComponent<engine::Minimap>();
        for (bool on : {true, false}) {
            GameObject* agent = Make(on ? "AgentOn" : "AgentOff", nullptr, on);
            agent->transform().SetPosition({5000, 0, 5000});
            agents_.push_back(agent->AddComponent<engine::EnemyAgent>());
            agents_.back()->attackDistance = 7.0f;
        }
        return c;
    }

    static GameObject* Model(const std::string& name, std::vector<std::string> states,
                             float seconds) {
        GameObject* model = Make(name, nullptr, false);
        auto* animator = model->AddComponent<engine::Animator>();
        animator->states.push_back({});
        animator->states.back().name = "Idle";
        animator->states.back().loop = true;
        for (const std::string& state : states) {
            engine::AnimatorState s;
            s.name = state;
            s.length = seconds;
            s.next = "Idle";
            animator->states.push_back(s);
        }
        return model;
    }

    std::int32_t& Health(int form) {
        if (form == 2) return forms_[2].object->GetComponent<game::CarHealth>()->health;
        return forms_[form].object->GetComponent<game::HealthScript>()->health;
    }

    // Steps until the scaled time has gone `seconds` further.
    void Run(double seconds) { engine().StepSeconds(seconds); }

    std::vector<engine::Image*> bars_;
    std::vector<engine::EnemyAgent*> agents_;
    engine::BoxCollider* box_ = nullptr;
    engine::Minimap* minimap_ = nullptr;
};

}  // namespace game::test
