#pragma once
// Sits on a native ad's view and receives the presses on it; the game does nothing with them.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ads {

class NativeAdClickHandler : public engine::Component {
    TRIFORM_COMPONENT(NativeAdClickHandler)

    // What the UI knows about a press.
    struct PointerEventData {
        engine::Vector2 position;
        int pointerId = 0;
    };

    void OnPointerDown(const PointerEventData& eventData);
};

}  // namespace ads
