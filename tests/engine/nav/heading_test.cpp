#include "engine/nav/heading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// The step as the arctangent gives it, which the turn must match to the bit.
float Reference(float yaw, Vector3 dir, float most) {
    return WrapAngle(yaw + std::clamp(WrapAngle(std::atan2(dir.x, dir.z) - yaw), -most, most));
}

// What an agent faces at `yaw`, as the nav system keeps it after a turn.
Vector3 Facing(float yaw) {
    float s = 0, c = 1;
    sincosf(yaw * 0.5f, &s, &c);
    return {2 * s * c, 0, c * c - s * s};
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Heading, WrapAngleIsTheLibrarysRemainder) {
    for (float x :
         {0.0f, -0.0f, 1.0f, -3.2f, 3.2f, 6.0f, -6.0f, 2 * kPi, -2 * kPi, 7.0f, 100.0f, kPi, -kPi})
        EXPECT_TRUE(SameBits(WrapAngle(x), std::remainder(x, 2 * kPi))) << x;
}

// Every heading against every direction, most densely where the shortcut could go wrong: a
// turn just either side of the most it may take, and close to half a turn.
TEST(Heading, TurnMatchesTheArctangentToTheBit) {
    const float mosts[] = {120 * kDeg2Rad / 60, 90 * kDeg2Rad / 60, 1e-4f, 0.5f, 3.0f, 10.0f, 0.0f};
    int checked = 0;
    for (float most : mosts)
        for (int y = -40; y <= 40; ++y) {
            const float yaw = static_cast<float>(y) * (kPi / 40.0f) * 0.999f;
            const Vector3 ahead = Facing(yaw);
            auto check = [&](float offset) {
                const float to = yaw + offset;
                const Vector3 dir = Vector3{std::sin(to), 0, std::cos(to)}.Normalized();
                const float got = TurnToward(yaw, ahead, dir, most);
                const float want = Reference(yaw, dir, most);
                ASSERT_TRUE(SameBits(got, want))
                    << "yaw " << yaw << " offset " << offset << " most " << most << ": " << got
                    << " vs " << want;
                ++checked;
            };
            for (int i = -200; i <= 200; ++i) check(static_cast<float>(i) * kPi / 200.0f);
            for (int i = -100; i <= 100; ++i) {
                const float near = static_cast<float>(i) * 2e-5f;
                check(most + near);
                check(-most + near);
                check(kPi + near);
                check(-kPi + near);
            }
        }
    EXPECT_GT(checked, 100000);
}

TEST(Heading, TurnsTheShortWayByAtMostItsStep) {
    const float most = 2 * kDeg2Rad;
    const float yaw = 0.5f;
    EXPECT_FLOAT_EQ(TurnToward(yaw, Facing(yaw), Facing(yaw + 1.0f), most), yaw + most);
    EXPECT_FLOAT_EQ(TurnToward(yaw, Facing(yaw), Facing(yaw - 1.0f), most), yaw - most);
    EXPECT_FLOAT_EQ(TurnToward(yaw, Facing(yaw), Facing(yaw + 0.01f), most), yaw + 0.01f);
    // Across the back: from just short of half a turn toward a direction just past it, it
    // turns on through half a turn and comes out the other side.
    const float back = 3.13f;
    EXPECT_NEAR(TurnToward(back, Facing(back), Facing(-3.1f), most), back + most - 2 * kPi, 1e-5f);
}

}  // namespace
}  // namespace engine
