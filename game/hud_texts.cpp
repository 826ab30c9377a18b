/*
 * Keeps HUD texts in step with the numbers behind them. CoinsText polls: LateUpdate picks the
 * value and calls Show only when it differs from the one last drawn. VolumeSetting works on
 * demand: a press goes through Change, which stores the new value in the preferences and then
 * redraws by reading it back, so the component holds no copy.
 */
#include "game/hud_texts.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/scene/field_traits.h"
#include "engine/services/preferences.h"
#include "game/game_controller.h"
#include "save/save_data.h"

namespace game {

// ---------------------------------------------------------------- CoinsText

void CoinsText::Start() {
    // shown_ starts at -1, so a count of 0 is drawn here too.
    LateUpdate();
}

void CoinsText::LateUpdate() {
    std::int64_t value = save::SaveData::Instance.Coins;
    if (levelReward) {
        // While no controller is found, the search is repeated on each call and the reward reads
        // as 0.
        if (!controller_)
            if (engine::GameObject* o = engine::GameObject::FindWithTag("GameController"))
                controller_ = o->GetComponent<GameController>();
        const GameController* game = controller_.Get();
        value = game ? game->CoinsEarned : 0;
    }
    if (value != shown_) Show(value);
}

void CoinsText::Show(std::int64_t value) {
    shown_ = value;
    if (auto* text = gameObject().GetComponent<engine::Text>())
        text->text = prefix + std::to_string(value);
}

// ---------------------------------------------------------------- VolumeSetting

std::int32_t VolumeSetting::value() const {
    // A stored value out of range is pulled in: 250 reads as 100.
    return std::clamp(engine::PlayerPrefs::GetInt(preference, 100), 0, 100);
}

void VolumeSetting::Start() {
    Show();
}

void VolumeSetting::Louder() {
    // A step of 0 or less counts as 1, so this button never lowers the volume.
    Change(std::max(step, 1));
}

void VolumeSetting::Quieter() {
    Change(-std::max(step, 1));
}

void VolumeSetting::Change(std::int32_t by) {
    // At 95 a step of 10 gives 105, stored as 100; the next Quieter then gives 90.
    engine::PlayerPrefs::SetInt(preference, std::clamp(value() + by, 0, 100));
    Show();
}

void VolumeSetting::Show() {
    if (engine::Text* text = label.Get())
        text->text = caption + " " + std::to_string(value()) + " %";
}

// ---------------------------------------------------------------- field tables

TRIFORM_DEFINE_TYPE(CoinsText, t) {
    TRIFORM_FIELDS(t, CoinsText, prefix, levelReward);
    t.Help("prefix", "written before the number")
        .Help("levelReward", "show the coins the won level paid instead of the coins held");
}

TRIFORM_DEFINE_TYPE(VolumeSetting, t) {
    TRIFORM_FIELDS(t, VolumeSetting, preference, caption, step, label)
        .Method("Louder", &VolumeSetting::Louder)
        .Method("Quieter", &VolumeSetting::Quieter);
    t.Help("preference", "\"MusicVolume\" or \"EffectsVolume\", 0 to 100")
        .Help("step", "how much one press changes it")
        .Help("label", "where the value is shown");
}

}  // namespace game
