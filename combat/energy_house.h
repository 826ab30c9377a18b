#pragma once
// The power house's flicker: from the moment it starts until its building is destroyed, the
// main texture offset of its material jumps to a random place every 0.5 s. The material is
// shared, so every object that uses it flickers along.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"

namespace game {

class EnergyHouse : public engine::Component {
    TRIFORM_COMPONENT(EnergyHouse)

    std::shared_ptr<engine::Material> powerHouseMaterial;

    void Start() override;
    engine::Routine LetMaterialDance();
    void StopMaterialDance();

    bool Dancing() const { return dance_.Running(); }

  private:
    engine::RoutineHandle dance_;
};

}  // namespace game
