/*
 * Tests two helpers of the UI drawing. ScreenShade looks through a list of elements for one that
 * merely tints the whole window, and gives its index or nothing. EarTriangles cuts a convex
 * polygon into triangles, given as corner indices, and is checked by geometry on regular polygons
 * rather than against a fixed list.
 */
#include "app/window/gl_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using app::window::EarTriangles;
using app::window::ScreenShade;
using app::window::UiElement;

UiElement Flat(float x0, float y0, float x1, float y1, engine::Color c) {
    UiElement e;
    e.rect = {x0, y0, x1, y1};
    e.hasImage = true;
    e.imageColor = c;
    return e;
}

TEST(ScreenShade, OnlyASeeThroughFlatColourOverTheWholeWindow) {
    const engine::Color dim{0, 0, 0, 0.5f};
    auto picture = [] {
        UiElement e = Flat(10, 10, 50, 50, {1, 1, 1, 1});
        e.picture = std::make_shared<engine::PngImage>();
        return e;
    };
    // Takes the element by value and returns the changed copy, so that a table row can alter one
    // property in place.
    auto with = [](UiElement e, auto change) {
        change(e);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<UiElement> elements;
        // The index expected in elements, or nullopt where no element counts as a shade.
        std::optional<std::size_t> shade;
    };
    // Most rows start from a shade that would count and spoil one property. The last ones turn on
    // colour and order: black may lie over a picture, blue only over flat colours, and a picture
    // drawn after the shade does not matter.
    const Case cases[] = {
        {"a black backdrop over a bar",
         {Flat(0, 0, 100, 10, {1, 0, 0, 1}), Flat(0, 0, 800, 600, dim)},
         1},
        {"larger than the window", {Flat(-5, -5, 900, 700, dim)}, 0},
        {"short of the right edge", {Flat(0, 0, 799, 600, dim)}, std::nullopt},
        {"opaque", {Flat(0, 0, 800, 600, {0, 0, 0, 1})}, std::nullopt},
        {"invisible", {Flat(0, 0, 800, 600, {0, 0, 0, 0})}, std::nullopt},
        {"a picture",
         {with(Flat(0, 0, 800, 600, dim),
               [](UiElement& e) { e.picture = std::make_shared<engine::PngImage>(); })},
         std::nullopt},
        {"a button",
         {with(Flat(0, 0, 800, 600, dim), [](UiElement& e) { e.isButton = true; })},
         std::nullopt},
        {"with a text",
         {with(Flat(0, 0, 800, 600, dim),
               [](UiElement& e) {
                   e.hasText = true;
                   e.text = "Paused";
               })},
         std::nullopt},
        {"part filled",
         {with(Flat(0, 0, 800, 600, dim), [](UiElement& e) { e.fill = 0.5f; })},
         std::nullopt},
        {"black over a picture", {picture(), Flat(0, 0, 800, 600, dim)}, 1},
        {"blue over a picture",
         {picture(), Flat(0, 0, 800, 600, {0, 0, 0.4f, 0.5f})},
         std::nullopt},
        {"blue over flat colours",
         {Flat(0, 0, 9, 9, {1, 1, 1, 1}), Flat(0, 0, 800, 600, {0, 0, 0.4f, 0.5f})},
         1},
        {"a picture above it", {Flat(0, 0, 800, 600, {0, 0, 0.4f, 0.5f}), picture()}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenShade(c.elements, 800, 600), c.shade) << c.what;
}

}  // namespace

namespace {

// A convex shape's ears must cover it exactly once, turn the way it does and cut it with
// shorter inner edges than the fan they replace.
TEST(EarTriangles, CoverAConvexShapeOnceWithShortInnerEdges) {
    for (int corners : {3, 4, 5, 7, 12, 16, 31, 48, 64}) {
        SCOPED_TRACE(corners);
        std::vector<double> x, y;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * std::numbers::pi * i / corners;
            // The angle grows with i, so the corners run counter-clockwise with y up, and
            // triangles that keep this order have a positive area.
            x.push_back(100 * std::cos(a));
            y.push_back(100 * std::sin(a));
        }
        // The cross product of two sides, which is twice the signed area. For four corners,
        // triangle 0, 1, 2 is (100,0), (0,100), (-100,0) and gives 20000, twice its area of 10000.
        auto twiceArea = [&](int a, int b, int c) {
            return (x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a]);
        };
        auto length = [&](int a, int b) { return std::hypot(x[b] - x[a], y[b] - y[a]); };
        double shape = 0, fanEdges = 0;
        // The fan from corner 0 gives the reference for both sums. The shape is left as twice its
        // area, like the covered sum it is compared with.
        for (int i = 1; i + 1 < corners; ++i) shape += twiceArea(0, i, i + 1);
        // Edges from corner 0 to corners 1 and n-1 lie on the rim, so only 2 to n-2 count: two
        // edges for five corners.
        for (int i = 2; i + 1 < corners; ++i) fanEdges += length(0, i);

        const std::vector<int> t = EarTriangles(corners);
        ASSERT_EQ(t.size(), static_cast<std::size_t>(3 * (corners - 2)));
        double covered = 0, edges = 0;
        for (std::size_t k = 0; k < t.size(); k += 3) {
            // Stops the test before a bad index is used, as the vectors are read without a bounds
            // check.
            for (std::size_t j = 0; j < 3; ++j) ASSERT_TRUE(t[k + j] >= 0 && t[k + j] < corners);
            const double area = twiceArea(t[k], t[k + 1], t[k + 2]);
            EXPECT_GT(area, 0) << "triangle " << k / 3 << " turns the other way or is empty";
            covered += area;
            // Each edge not on the rim is shared by two triangles.
            for (std::size_t j = 0; j < 3; ++j) {
                const int a = t[k + j], b = t[k + (j + 1) % 3];
                // Neighbouring corners in either direction, across the wrap too. With five
                // corners, a = 4 and b = 0 give (0 - 4 + 5) % 5 = 1; adding corners keeps the
                // remainder from going negative.
                const bool rim =
                    (b - a + corners) % corners == 1 || (a - b + corners) % corners == 1;
                if (!rim) edges += length(a, b) / 2;
            }
        }
        // Positive triangles inside the shape summing to its area cover it once each.
        EXPECT_NEAR(covered, shape, 1e-6 * shape);
        // A triangle has no inner edges, so both sums are 0 there; equality has to pass.
        EXPECT_LE(edges, fanEdges + 1e-9);
        if (corners >= 48) {
            EXPECT_LT(edges, 0.5 * fanEdges);
        }
    }
}

}  // namespace
