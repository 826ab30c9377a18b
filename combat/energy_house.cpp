#include "combat/energy_house.h"

#include "engine/core/random.h"
#include "engine/scene/field_traits.h"

namespace game {

namespace {
constexpr float kFlickerPeriod = 0.5f;
constexpr float kOffsetRange = 100.0f;
}  // namespace

void EnergyHouse::Start() {
    dance_ = StartRoutine(LetMaterialDance());
}

engine::Routine EnergyHouse::LetMaterialDance() {
    for (;;) {
        co_await engine::Wait(kFlickerPeriod);
        const float x = engine::Random::Range(-kOffsetRange, kOffsetRange);
        const float y = engine::Random::Range(-kOffsetRange, kOffsetRange);
        if (powerHouseMaterial) powerHouseMaterial->mainTextureOffset = {x, y};
    }
}

void EnergyHouse::StopMaterialDance() {
    StopRoutine(dance_);
}

TRIFORM_DEFINE_TYPE(EnergyHouse, t) {
    TRIFORM_FIELDS(t, EnergyHouse, powerHouseMaterial)
        .Help("material whose texture offset flickers while the house stands");
    // Only a building named "PowerHouse" stops the flicker when it is destroyed.
    t.Contract([](const EnergyHouse& house, engine::ContractReport& report) {
        const engine::GameObject& o = house.gameObject();
        if (o.name() != "PowerHouse")
            report.Add(o, "an EnergyHouse sits on an object not named \"PowerHouse\"");
    });
}

}  // namespace game
