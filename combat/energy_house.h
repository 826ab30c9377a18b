#pragma once
// The power house's flicker: from the moment it starts until its building is destroyed, the
// main texture offset of its material jumps to a random place every 0.5 s. The material is
// shared, so every object that uses it flickers along. Stopped, the flicker dies: the material's
// light stutters and goes down to a glimmer within a second, the texture left where it was. The
// material is an asset that outlives the scene, so it gets its colour back when the house is
// removed.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"

namespace game {

class EnergyHouse : public engine::Component {
    TRIFORM_COMPONENT(EnergyHouse)

    std::shared_ptr<engine::Material> powerHouseMaterial;

    void Start() override;
    void OnDestroy() override;
    engine::Routine LetMaterialDance();
    void StopMaterialDance();

    bool Dancing() const { return dance_.Running(); }
    bool DyingOut() const { return dying_.Running(); }

  private:
    engine::Routine FlickerOut();
    engine::RoutineHandle dance_, dying_;
    engine::Color lit_ = engine::Color::White();  // the material's colour at start
    bool started_ = false;
};

}  // namespace game
