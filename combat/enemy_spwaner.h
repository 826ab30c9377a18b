#pragma once
// The teleporter's spawner: 5 s after it first starts, and every `spwanTime` seconds after
// that, it makes one enemy from its list 2 units above itself and opens one more task of the
// level. Once the teleporter's destruction has begun, the tick that notices it still makes its
// enemy and then ends the schedule; removing the teleporter ends it too.
//
// A spawner the scene leaves switched off starts (and sets up its schedule) the first time the
// teleporter's Detector switches it on; later switches change only its enabled flag.

#include <vector>

#include "engine/core/component.h"
#include "engine/scene/asset.h"

namespace game {

class EnemySpwaner : public engine::Component {
    TRIFORM_COMPONENT(EnemySpwaner)

    std::vector<engine::Template> enemies;
    float spwanTime = 15.0f;

    void Start() override;
    void SpawnEnemy();
};

}  // namespace game
