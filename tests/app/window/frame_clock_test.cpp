#include "app/window/frame_clock.h"

#include <gtest/gtest.h>

using namespace app::window;

namespace {

using app::window::FrameClock;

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

}  // namespace
