#include "app/window/gl_ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
    auto with = [](UiElement e, auto change) {
        change(e);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<UiElement> elements;
        std::optional<std::size_t> shade;
    };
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
