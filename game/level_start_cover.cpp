/*
 * Fades a cover out once the level's object is active. Start records the colours and finds the
 * controller; Update then waits while left_ is negative, and afterwards counts it down and has
 * Show scale the recorded alphas. Colours are matched to components by position, so Start and Show
 * must gather them with the same calls.
 */
#include "game/level_start_cover.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"
#include "game/game_controller.h"

namespace game {

void LevelStartCover::Start() {
    for (const engine::Image* i : gameObject().GetComponentsInChildren<engine::Image>(true))
        images_.push_back(i->color);
    for (const engine::Text* t : gameObject().GetComponentsInChildren<engine::Text>(true))
        texts_.push_back(t->color);
    if (engine::GameObject* o = engine::GameObject::FindWithTag("GameController"))
        controller_ = o->GetComponent<GameController>();
    if (!controller_) {
        engine::Log::Warning(engine::ObjectPath(gameObject()) +
                             ": LevelStartCover finds no GameController; it goes at once");
        gameObject().SetActive(false);
    }
}

void LevelStartCover::Update() {
    if (left_ < 0) {
        GameController* game = controller_.Get();
        const Level_Data* level = game ? game->CurrentLevelData() : nullptr;
        const engine::GameObject* content = level ? level->LevelObject.Get() : nullptr;
        // Without a controller this is passed over, as Start has already warned and switched the
        // object off.
        if (game && !content) {
            engine::Log::Warning(engine::ObjectPath(gameObject()) +
                                 ": LevelStartCover has no level object to wait for; it goes "
                                 "at once");
            gameObject().SetActive(false);
            return;
        }
        if (!content || !content->activeInHierarchy()) return;
        // A negative fade becomes 0, since a negative left_ means still waiting. With 0 the cover
        // goes in this same call.
        left_ = std::max(0.0f, fade);
    }
    left_ -= engine::Time::deltaTime();
    if (left_ <= 0) {
        gameObject().SetActive(false);
        return;
    }
    // With a fade of 0.5 and 0.4 seconds left, the share is 0.8.
    Show(fade > 0 ? left_ / fade : 0.0f);
}

void LevelStartCover::Show(float share) {
    std::size_t i = 0, t = 0;
    for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>(true))
        if (i < images_.size()) {
            // Starts from the recorded colour each frame, so shares don't multiply up: alpha 0.8
            // at share 0.5 gives 0.4. Images beyond the recorded count are left alone.
            image->color = images_[i++];
            image->color.a *= share;
        }
    for (engine::Text* text : gameObject().GetComponentsInChildren<engine::Text>(true))
        if (t < texts_.size()) {
            text->color = texts_[t++];
            text->color.a *= share;
        }
}

// ---------------------------------------------------------------- field table

TRIFORM_DEFINE_TYPE(LevelStartCover, t) {
    TRIFORM_FIELDS(t, LevelStartCover, fade);
    t.Help("fade", "seconds the cover takes to fade once the level's content is on");
}

}  // namespace game
