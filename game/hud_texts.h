#pragma once
// Small HUD pieces that show the session's numbers and settings.
//
// CoinsText keeps the Text on its object at `prefix` + a number: the coins of the progress
// record, or, with `levelReward`, the coins the won level paid (GameController's
// `CoinsEarned`, found by the tag "GameController"; other kinds of reward are not coins). The text
// is only rewritten when the number changes.
//
// VolumeSetting steps a volume preference ("MusicVolume" or "EffectsVolume", 0 to 100, 100 when
// never set) by `step` with its Louder and Quieter buttons, and shows it on `label` as
// `caption` + " " + the value + " %". The window's mixer reads the same preferences.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

class CoinsText : public engine::Component {
    TRIFORM_COMPONENT(CoinsText)
    std::string prefix = "Coins ";
    bool levelReward = false;

    void Start() override;
    void LateUpdate() override;

  private:
    void Show(std::int64_t value);
    std::int64_t shown_ = -1;
    engine::Ref<class GameController> controller_;
};

class VolumeSetting : public engine::Component {
    TRIFORM_COMPONENT(VolumeSetting)
    std::string preference = "MusicVolume";
    std::string caption = "Music";
    std::int32_t step = 10;
    engine::Ref<engine::Text> label;

    void Start() override;
    void Louder();
    void Quieter();
    std::int32_t value() const;

  private:
    void Change(std::int32_t by);
    void Show();
};

}  // namespace game
