#pragma once
// Moves on to the ad kit's sample scene 3 s of game time after it starts.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace ads {

class GotoSampleScene : public engine::Component {
    TRIFORM_COMPONENT(GotoSampleScene)

    void Start() override;

  private:
    engine::Routine LoadSampleScene();
};

}  // namespace ads
