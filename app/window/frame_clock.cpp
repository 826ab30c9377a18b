#include "app/window/frame_clock.h"

#include <cmath>

namespace app::window {

int FrameClock::Advance(double realSeconds) {
    if (realSeconds > 0 && std::isfinite(realSeconds)) backlog_ += realSeconds;
    // The slack keeps a frame that lasted exactly one step, as float sums see it, from waiting.
    constexpr double kSlack = 1e-9;
    int steps = 0;
    while (backlog_ + kSlack >= step_ && steps < maxSteps_) {
        backlog_ -= step_;
        ++steps;
    }
    if (backlog_ + kSlack >= step_) backlog_ = 0.0;  // too far behind: drop what is left
    if (backlog_ < 0) backlog_ = 0.0;
    return steps;
}

}  // namespace app::window
