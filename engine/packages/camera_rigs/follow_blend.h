#pragma once
// The catch-up both rigs use: an exponential follow closes the same share of the gap every
// second whatever the frame rate, and never overshoots.

#include <cmath>

namespace engine::camera_detail {

// Share of the remaining gap to close in a frame of `dt` seconds at `speed` per second; 1 (a
// snap) for a speed of 0 or less.
inline float FollowBlend(float speed, float dt) {
    if (!(speed > 0)) return 1.0f;
    if (!(dt > 0)) return 0.0f;
    return 1.0f - std::exp(-speed * dt);
}

}  // namespace engine::camera_detail
