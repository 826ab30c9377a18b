#include "game/game_tutorial.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/field_traits.h"
#include "game/game_manager.h"
#include "game/switch_object.h"

namespace game {

using game::SwitchObject;

void GameTutorial::Start() {
    if (Instruction.empty()) {
        engine::Log::Warning("No tutorial messages have been assigned in the inspector !");
        return;
    }
    SwitchObject(MsgPanel, true);
    SwitchObject(Instruction[0], true);
    nextMsg = true;
    if (x < INT32_MAX) ++x;
}

void GameTutorial::ShowInstruction(std::int32_t count) {
    if (!nextMsg || x != count) return;
    // Only a message that is up can be acknowledged, so count - 1 names an entry.
    if (count < 1 || count > static_cast<std::int32_t>(Instruction.size())) return;
    x = count + 1;
    engine::Time::SetTimeScale(1.0f);
    SwitchObject(MsgPanel, false);
    SwitchObject(Instruction[static_cast<std::size_t>(count - 1)], false);
    nextMsg = false;
    StartRoutine(ShowNextMsg(count));
}

// The argument `x` is the number of the message just acknowledged; it hides the member of the
// same name, which has moved on to the next message by now.
engine::Routine GameTutorial::ShowNextMsg(std::int32_t x) {
    co_await engine::Wait(3.0f);
    const auto count = static_cast<std::int32_t>(Instruction.size());
    if (x == count) {
        GameManager::Instance().TaskComplete();
    } else if (x >= 0 && x < count) {
        SwitchObject(MsgPanel, true);
        SwitchObject(Instruction[static_cast<std::size_t>(x)], true);
        nextMsg = true;
    }
}

TRIFORM_DEFINE_TYPE(GameTutorial, t) {
    TRIFORM_FIELDS(t, GameTutorial, Instruction, MsgPanel, nextMsg, x)
        .Method("ShowInstruction", &GameTutorial::ShowInstruction);
}

}  // namespace game
