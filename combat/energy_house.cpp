#include "combat/energy_house.h"

#include "engine/core/random.h"
#include "engine/scene/field_traits.h"

namespace game {

namespace {
constexpr float kFlickerPeriod = 0.5f;
constexpr float kOffsetRange = 100.0f;
// A dying flicker: the wait before each step and the share of the light it leaves.
constexpr float kDyingWaits[] = {0.08f, 0.12f, 0.2f, 0.3f, 0.45f};
constexpr float kDyingLight[] = {0.2f, 0.75f, 0.15f, 0.45f, 0.12f};
}  // namespace

void EnergyHouse::Start() {
    if (powerHouseMaterial) lit_ = powerHouseMaterial->color;
    started_ = true;
    dance_ = StartRoutine(LetMaterialDance());
}

void EnergyHouse::OnDestroy() {
    if (started_ && powerHouseMaterial) powerHouseMaterial->color = lit_;
}

engine::Routine EnergyHouse::LetMaterialDance() {
    for (;;) {
        co_await engine::Wait(kFlickerPeriod);
        const float x = engine::Random::Range(-kOffsetRange, kOffsetRange);
        const float y = engine::Random::Range(-kOffsetRange, kOffsetRange);
        // A missing material skips only the write; the loop goes on, so one assigned later begins
        // to flicker at the next tick.
        if (powerHouseMaterial) powerHouseMaterial->mainTextureOffset = {x, y};
    }
}

void EnergyHouse::StopMaterialDance() {
    const bool wasDancing = dance_.Running();
    StopRoutine(dance_);
    if (wasDancing && powerHouseMaterial) dying_ = StartRoutine(FlickerOut());
}

// The light drops out, comes back weaker, drops again and stays at a glimmer; the texture
// stays where the last jump left it.
engine::Routine EnergyHouse::FlickerOut() {
    for (std::size_t i = 0; i < std::size(kDyingWaits); ++i) {
        co_await engine::Wait(kDyingWaits[i]);
        if (!powerHouseMaterial) co_return;
        const float left = kDyingLight[i];
        powerHouseMaterial->color = {lit_.r * left, lit_.g * left, lit_.b * left, lit_.a};
    }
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
