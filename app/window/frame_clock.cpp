#include "app/window/frame_clock.h"

#include <chrono>
#include <cmath>
#include <thread>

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

double FramePacer::NextDue(double lastDue, double now, double period) {
    if (!(period > 0) || !std::isfinite(period) || !(lastDue > 0)) return now;
    const double next = lastDue + period;
    return next + period < now ? now : next;
}

bool FramePacer::Wait(double period) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    const double now = std::chrono::duration_cast<Seconds>(Clock::now().time_since_epoch()).count();
    due_ = NextDue(due_, now, period);
    // Less than this is not worth a trip through the scheduler.
    constexpr double kShortest = 50e-6;
    if (due_ - now < kShortest) return false;
    std::this_thread::sleep_until(
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(Seconds(due_))));
    return true;
}

}  // namespace app::window
