#include "app/window/frame_clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace app::window;

namespace {

using app::window::FrameClock;
using app::window::FramePacer;

TEST(FrameClock, RunsTheStepsThatRealTimeOwes) {
    FrameClock clock(1.0 / 60.0, 4);
    EXPECT_EQ(clock.Advance(0.008), 0);  // a 120 Hz display: every other draw steps
    EXPECT_EQ(clock.Advance(0.009), 1);
    EXPECT_NEAR(clock.backlog(), 0.017 - 1.0 / 60.0, 1e-12);
    EXPECT_EQ(clock.Advance(1.0 / 60.0), 1);
    // Sixty draws of exactly one step each give sixty steps, float sums notwithstanding.
    FrameClock exact(0.1, 4);
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += exact.Advance(0.1);
    EXPECT_EQ(steps, 60);
}

TEST(FrameClock, FallingBehindRunsAFewStepsAndDropsTheRest) {
    FrameClock clock(0.01, 4);
    EXPECT_EQ(clock.Advance(2.0), 4);
    EXPECT_EQ(clock.backlog(), 0.0);
    EXPECT_EQ(clock.Advance(0.0), 0);
    EXPECT_EQ(clock.Advance(0.035), 3);
    EXPECT_EQ(clock.Advance(-1.0), 0);  // a clock that went backwards owes nothing
}

// The beat: each pass is due a period after the last was due, whenever it actually happened.
TEST(FramePacer, KeepsTheBeatAndStartsAgainAfterAStall) {
    const double period = 1.0 / 60.0;
    double due = FramePacer::NextDue(0.0, 10.0, period);  // the first pass starts the beat
    EXPECT_EQ(due, 10.0);
    // A pass 2 ms late is owed at once, and does not push the next one back.
    due = FramePacer::NextDue(due, 10.0 + period + 0.002, period);
    EXPECT_DOUBLE_EQ(due, 10.0 + period);
    due = FramePacer::NextDue(due, 10.0 + period + 0.003, period);
    EXPECT_DOUBLE_EQ(due, 10.0 + 2 * period);
    // A pass that took a little over a period is owed at once, and the beat carries on.
    EXPECT_DOUBLE_EQ(FramePacer::NextDue(due, due + period * 1.5, period), due + period);
    // More than a period behind: from now on, no rush of frames to catch up.
    EXPECT_EQ(FramePacer::NextDue(due, due + 5 * period, period), due + 5 * period);
    // No period (nothing to pace to): every pass is due at once.
    EXPECT_EQ(FramePacer::NextDue(due, 12.0, 0.0), 12.0);
}

TEST(FramePacer, SleepsToTheDueTimeNotAWholeMillisecondShort) {
    using Clock = std::chrono::steady_clock;
    FramePacer pacer;
    const double period = 0.0075;  // 7.5 ms: cut to whole milliseconds it would be 7
    EXPECT_FALSE(pacer.Wait(period));
    const auto start = Clock::now();
    for (int i = 0; i < 4; ++i) pacer.Wait(period);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    // Four periods after the beat began, give or take the first call's own cost.
    EXPECT_GE(took, 4 * period - 0.0005);
}

}  // namespace
