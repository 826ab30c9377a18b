#pragma once
// Keeps a pickup out of reach until it is the last open task of the level. A pickup's sequence
// takes the form's panel away, and with it the gun and pause buttons; taken while other tasks
// are still open, it would leave a level that cannot be finished. Until then the pickup's own
// colliders are off and its first child (the part that shows) is hidden; when a single task is
// left they come on, and once the pickup beside it has been taken this leaves it alone.

#include "engine/core/component.h"

namespace game {

class LastTaskPickup : public engine::Component {
    TRIFORM_COMPONENT(LastTaskPickup)

    void Start() override;
    void Update() override;

    // Whether the pickup can be taken now.
    bool offered() const { return offered_; }

  private:
    void Offer(bool on);
    bool offered_ = true;
    bool settled_ = false;  // Offer has run at least once
};

}  // namespace game
