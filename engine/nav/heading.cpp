#include "engine/nav/heading.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Within a turn either way the remainder is x, x - 2 pi or x + 2 pi, each exact (the difference
// of two floats within a factor of two of each other), so the number is the library's to the
// bit without the library call.
float WrapAngle(float x) {
    constexpr float kTurn = 2.0f * kPi;
    if (!(std::fabs(x) < kTurn)) return std::remainder(x, kTurn);  // a whole turn's zero sign
    if (x > kPi) return x - kTurn;
    if (x < -kPi) return x + kTurn;
    return x;
}

float TurnToward(float yaw, Vector3 ahead, Vector3 dir, float most) {
    // The cosine and sine of the turn from `ahead` to `dir`. Both are within a few units in the
    // last place of the arctangent's angle, and the margin is thousands of those: past it the
    // clamp surely takes `most`, to the side the sine says. Near half a turn the short way
    // round could go either way, near `most` the clamp either way: the arctangent decides.
    constexpr float kMargin = 1e-3f;
    if (most > 0) {
        const float wide = most + kMargin;
        const float cosine = ahead.x * dir.x + ahead.z * dir.z;
        const float sine = dir.x * ahead.z - dir.z * ahead.x;
        // cos(a) >= 1 - a^2 / 2 for every a: a cosine below that bound is a wider turn.
        if (cosine < 1 - wide * wide * 0.5f && std::fabs(sine) > 2 * kMargin)
            return WrapAngle(yaw + (sine > 0 ? most : -most));
    }
    const float delta = WrapAngle(std::atan2(dir.x, dir.z) - yaw);
    return WrapAngle(yaw + std::clamp(delta, -most, most));
}

}  // namespace engine
