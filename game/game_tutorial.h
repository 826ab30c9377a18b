#pragma once
// A fixed series of tutorial messages. Each stays up until its button acknowledges it; the next
// one follows 3 s later, and 3 s after the last one the tutorial counts as one task done.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class GameTutorial : public engine::Component {
    TRIFORM_COMPONENT(GameTutorial)

    std::vector<engine::Ref<engine::GameObject>> Instruction;  // the messages, in order
    engine::Ref<engine::GameObject> MsgPanel;
    bool nextMsg = false;  // a message is up and waits for its button
    std::int32_t x = 0;    // number (from 1) of the message that is up or comes next

    void Start() override;
    // The button of message `count` (counting from 1) was pressed.
    void ShowInstruction(std::int32_t count);
    // Routine: 3 s after message `x` (counting from 1) was acknowledged, the next one comes up,
    // or after the last one the tutorial's task is done.
    engine::Routine ShowNextMsg(std::int32_t x);
};

}  // namespace game
