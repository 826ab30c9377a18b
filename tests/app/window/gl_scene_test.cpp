#include "app/window/gl_scene.h"

#include <gtest/gtest.h>

namespace {

using app::window::kShadowMapSize;
using app::window::ShadowCover;

// The map's coordinate (-1..1) of the left edge of texel `t`.
float Texel(float t) {
    return t / static_cast<float>(kShadowMapSize) * 2.0f - 1.0f;
}

TEST(ShadowCover, TellsWhatLiesWithinReachOfSomethingDrawn) {
    ShadowCover cover;
    EXPECT_FALSE(cover.Touches(-1, -1, 1, 1));
    // A caster over texels 100..110 across and 500..504 up.
    cover.Add(Texel(100), Texel(500), Texel(110), Texel(504));
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        bool touches;
    };
    const Case cases[] = {
        {"the whole map", -1, -1, 1, 1, true},
        {"a point inside it", Texel(105), Texel(502), Texel(105), Texel(502), true},
        {"a box across it", Texel(0), Texel(502), Texel(1000), Texel(503), true},
        // The filter reads the texel beside: right next to the caster still counts.
        {"a texel to its right", Texel(111), Texel(502), Texel(111.5f), Texel(502), true},
        {"a texel below it", Texel(105), Texel(499), Texel(105), Texel(499.5f), true},
        {"far to its right", Texel(200), Texel(500), Texel(300), Texel(504), false},
        {"far above it", Texel(100), Texel(600), Texel(110), Texel(700), false},
        {"beyond the map's edge", 1.5f, -0.1f, 3.0f, 0.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cover.Touches(c.x0, c.y0, c.x1, c.y1), c.touches) << c.what;
    // Asking again after more is added sees that too.
    cover.Add(Texel(250), Texel(550), Texel(251), Texel(551));
    EXPECT_TRUE(cover.Touches(Texel(200), Texel(540), Texel(300), Texel(560)));
    cover.Clear();
    EXPECT_FALSE(cover.Touches(-1, -1, 1, 1));
}

TEST(ShadowCover, WhatIsDrawnPastTheEdgeCoversOnlyTheEdge) {
    ShadowCover cover;
    // Half off the map on the left: the texels it is drawn on are at the edge.
    cover.Add(-1.5f, Texel(10), Texel(4), Texel(20));
    EXPECT_TRUE(cover.Touches(Texel(0), Texel(15), Texel(1), Texel(15)));
    EXPECT_FALSE(cover.Touches(Texel(64), Texel(15), Texel(80), Texel(15)));
    // Wholly off the map it is not drawn at all.
    ShadowCover outside;
    outside.Add(1.2f, 1.2f, 1.5f, 1.5f);
    EXPECT_FALSE(outside.Touches(-1, -1, 1, 1));
}

}  // namespace
