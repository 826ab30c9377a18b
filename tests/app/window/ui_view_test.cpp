/*
 * Tests how a canvas hierarchy becomes a flat list of UI elements in window pixels, and which
 * button a click at a pixel reaches. A test builds canvases and children through the fixture's
 * helpers, then passes a UiScreen to CollectUi, which returns the elements in draw order, later
 * ones on top. ClickTarget takes that list and answers with a button's path or nothing. The list
 * is a snapshot: after the hierarchy changes, it has to be collected again before the change shows
 * in it.
 */
#include "app/window/ui_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/packages/minimap/minimap.h"
#include "engine/packages/movement/on_screen_joystick.h"
#include "engine/ui/ui.h"

using namespace app::window;

namespace {

using app::window::ClickTarget;
using app::window::CollectUi;
using app::window::PixelRect;
using app::window::UiElement;
using app::window::UiScreen;
using engine::GameObject;
using engine::Vector2;

TEST(UiScreen, LaysOutAtTheReferenceHeightAndFlipsToWindowPixels) {
    const UiScreen same = UiScreen::ForWindow(1280, 720);
    EXPECT_EQ(same.scale, 1.0f);
    EXPECT_EQ(same.layoutSize, Vector2(1280, 720));

    // Height sets the scale here: 360 / 720 = 0.5, so the layout stays 1280 units wide (640 /
    // 0.5). The rect below reaches 50 units up, 25 pixels, so its top edge is at 360 - 25 = 335.
    const UiScreen half = UiScreen::ForWindow(640, 360);
    EXPECT_EQ(half.scale, 0.5f);
    EXPECT_EQ(half.layoutSize, Vector2(1280, 720));
    // Bottom left in the layout is bottom left in the window, whose y runs down.
    EXPECT_EQ(half.ToPixels({{0, 0}, {100, 50}}), (PixelRect{0, 335, 50, 360}));

    // Extra width becomes extra layout units at an unchanged scale: 1000 / 0.5 = 2000.
    const UiScreen wide = UiScreen::ForWindow(1000, 360);
    EXPECT_EQ(wide.layoutSize, Vector2(2000, 720));

    // Narrower than 4:3 the screen keeps 960 units across and grows taller instead.
    const UiScreen narrow = UiScreen::ForWindow(600, 720);
    // Width sets the scale now: 600 / 960 = 0.625, and the height becomes 720 / 0.625 = 1152. The
    // value is exact in binary, so comparing with EXPECT_EQ holds.
    EXPECT_EQ(narrow.scale, 0.625f);
    EXPECT_EQ(narrow.layoutSize, Vector2(960, 1152));
    // Exactly 4:3 is where the two rules meet: 640 / 960 and 480 / 720 give the same scale.
    EXPECT_EQ(UiScreen::ForWindow(640, 480).layoutSize, Vector2(960, 720));
}

class UiViewTest : public ::testing::Test {
  protected:
    GameObject* Canvas(const char* name, int sortingOrder) {
        GameObject* o = GameObject::Create(name);
        o->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // A child with a rect of `size` at `position` from its parent's centre.
    GameObject* Rect(GameObject* parent, const char* name, Vector2 position, Vector2 size) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&parent->transform(), false);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return o;
    }
    // With the anchors on the parent's opposite corners and a zero sizeDelta, the child's rect
    // equals its parent's; directly below a canvas that is the whole layout.
    GameObject* Stretch(GameObject* parent, const char* name) {
        GameObject* o = Rect(parent, name, {0, 0}, {0, 0});
        auto* rt = o->GetComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        return o;
    }
    std::vector<std::string> Paths(const std::vector<UiElement>& elements) {
        std::vector<std::string> paths;
        for (const auto& e : elements) paths.push_back(e.path);
        return paths;
    }
    // At this size the scale is 1, so layout units and pixels match: a position (x, y) from the
    // centre lands at pixel (640 + x, 360 - y).
    const UiScreen screen = UiScreen::ForWindow(1280, 720);
    // gtest constructs the fixture anew for each test, so each one has its own engine. The helpers
    // and CollectUi take no engine argument, yet depend on this one being alive.
    engine::Engine engine;
};

TEST_F(UiViewTest, DrawsCanvasesBySortingOrderAndSkipsWhatIsOff) {
    // Created first but sorted above Menu, so its badge coming last proves that sortingOrder
    // decides and not creation order.
    GameObject* top = Canvas("Top", 1);
    Rect(top, "Badge", {500, 300}, {100, 50})->AddComponent<engine::Image>();
    GameObject* menu = Canvas("Menu", 0);
    GameObject* go = Rect(menu, "Go", {0, 0}, {200, 100});
    go->AddComponent<engine::Image>();
    go->AddComponent<engine::Button>();
    Stretch(go, "Label")->AddComponent<engine::Text>()->text = "Go";
    GameObject* hidden = Rect(menu, "Hidden", {0, 0}, {50, 50});
    hidden->AddComponent<engine::Image>();
    hidden->SetActive(false);
    Rect(menu, "Off", {0, 0}, {50, 50})->AddComponent<engine::Image>()->SetEnabled(false);
    GameObject* closed = Canvas("Closed", 5);
    Stretch(closed, "Panel")->AddComponent<engine::Image>();
    // Only the canvas component is switched off; its object and the panel below stay active, and
    // the panel must still be missing from the list.
    closed->GetComponent<engine::Canvas>()->SetEnabled(false);
    GameObject::Create("Loose")->AddComponent<engine::Text>()->text = "not on a canvas";

    const auto elements = CollectUi(screen);
    EXPECT_EQ(Paths(elements), (std::vector<std::string>{"Menu/Go", "Menu/Go/Label", "Top/Badge"}));
    // The path comparison above doesn't stop the test when it fails, so this assertion guards the
    // indexing that follows.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].rect, (PixelRect{540, 310, 740, 410}));
    EXPECT_EQ(elements[1].rect, elements[0].rect);
    EXPECT_EQ(elements[2].rect, (PixelRect{1090, 35, 1190, 85}));  // 300 up is 300 less y
    // A label carries the path of the button it sits in, while not catching clicks itself.
    EXPECT_EQ(elements[1].clickPath, "Menu/Go");
    EXPECT_FALSE(elements[1].catchesClicks);
    EXPECT_TRUE(elements[1].hasText);
}

// The stick shows where the form is steered, by a finger or by the keys; the map what it sees.
TEST_F(UiViewTest, TheJoystickKnobFollowsTheAxesAndTheMinimapItsState) {
    GameObject* hud = Canvas("Hud", 0);
    GameObject* stickObject = Rect(hud, "Joystick", {0, 0}, {200, 200});
    stickObject->AddComponent<engine::Image>();
    auto* stick = stickObject->AddComponent<engine::OnScreenJoystick>();
    stick->handleRange = 50;
    GameObject* knob = Rect(stickObject, "Knob", {0, 0}, {60, 60});
    knob->AddComponent<engine::Image>();
    // This link is what makes the Knob element round and moves it with the stick; it is otherwise
    // a plain image.
    stick->handle = knob->GetComponent<engine::RectTransform>();
    GameObject* mapObject = Rect(hud, "Map", {300, 0}, {100, 100});
    mapObject->AddComponent<engine::Minimap>()->range = 40;
    engine::Input::QueueAxis("Horizontal", 1);
    // The queued axis takes effect in a step, so the elements are collected only after it.
    engine.Step();

    const auto elements = CollectUi(screen);
    ASSERT_EQ(Paths(elements),
              (std::vector<std::string>{"Hud/Joystick", "Hud/Joystick/Knob", "Hud/Map"}));
    EXPECT_TRUE(elements[0].isJoystick && elements[0].round && elements[0].hasKnob);
    EXPECT_EQ(elements[0].knob, Vector2(1, 0));
    EXPECT_EQ(elements[0].knobTravel, 50.0f);
    EXPECT_TRUE(elements[1].round);
    // Held nowhere, the knob stands where the keys point: full right, 50 pixels from the centre.
    EXPECT_EQ(elements[1].rect, (PixelRect{660, 330, 720, 390}));
    ASSERT_TRUE(elements[2].minimap.has_value());
    EXPECT_EQ(elements[2].minimap->range, 40.0f);
    EXPECT_FALSE(elements[2].catchesClicks);
}

TEST_F(UiViewTest, ImagesCarryFillAndSpriteColourAndPicture) {
    GameObject* hud = Canvas("Hud", 0);
    auto* bar = Rect(hud, "Bar", {0, 0}, {300, 20})->AddComponent<engine::Image>();
    bar->color = {1, 0.5f, 1, 1};
    bar->sprite = std::make_shared<engine::Sprite>();
    bar->sprite->color = {0.5f, 1, 1, 0.5f};
    auto picture = std::make_shared<engine::PngImage>();
    bar->sprite->image = picture;
    bar->SetFillAmount(0.25f);
    auto* slider = Rect(hud, "Volume", {0, -50}, {300, 20})->AddComponent<engine::Slider>();
    slider->SetValue(0.75f);
    auto* label = Rect(hud, "Score", {0, 50}, {300, 20})->AddComponent<engine::Text>();
    label->fontSize = 30;

    const auto elements = CollectUi(UiScreen::ForWindow(640, 360));
    ASSERT_EQ(elements.size(), 3u);
    // Image and sprite colours multiply channel by channel, alpha included: (1 * 0.5, 0.5 * 1, 1 *
    // 1, 1 * 0.5).
    EXPECT_EQ(elements[0].imageColor, (engine::Color{0.5f, 0.5f, 1, 0.5f}));
    EXPECT_EQ(elements[0].fill, 0.25f);
    EXPECT_EQ(elements[0].picture, picture);  // drawn tinted by the colour
    EXPECT_TRUE(elements[1].hasSlider);
    EXPECT_EQ(elements[1].sliderValue, 0.75f);
    EXPECT_EQ(elements[2].fontPixels, 15.0f);  // scaled with the window
}

TEST_F(UiViewTest, AClickGoesToTheTopmostElementThatCatchesIt) {
    GameObject* menu = Canvas("Menu", 0);
    GameObject* play = Rect(menu, "Play", {0, 0}, {200, 100});
    play->AddComponent<engine::Image>();
    play->AddComponent<engine::Button>();
    Stretch(play, "Label")->AddComponent<engine::Text>()->text = "Play";
    GameObject* locked = Rect(menu, "Locked", {0, -200}, {200, 100});
    // It has no image, and still a click on it finds its path: the button alone is enough.
    locked->AddComponent<engine::Button>()->interactable = false;
    // A full-width strip over the bottom: an image that takes clicks and has no button.
    GameObject* strip = Rect(menu, "Strip", {0, -330}, {2000, 60});
    strip->AddComponent<engine::Image>();

    auto elements = CollectUi(screen);
    EXPECT_EQ(ClickTarget(elements, 640, 360), "Menu/Play");    // through its label
    EXPECT_EQ(ClickTarget(elements, 641, 560), "Menu/Locked");  // the UI says why nothing happens
    EXPECT_EQ(ClickTarget(elements, 100, 100), std::nullopt);   // nothing there
    // The strip spans y 660 to 720, so this point is on it; the result is empty as for a miss.
    EXPECT_EQ(ClickTarget(elements, 640, 700), std::nullopt);   // the strip has no button
    // A reference into elements, valid only until the list is assigned again below. Index 2
    // follows Play and its label.
    const UiElement& lockedView = elements[2];
    ASSERT_EQ(lockedView.path, "Menu/Locked");
    EXPECT_FALSE(lockedView.pressable);

    // A panel on a higher canvas hides the menu from the mouse.
    GameObject* pause = Canvas("Pause", 2);
    Stretch(pause, "Shade")->AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
    elements = CollectUi(screen);
    // The shade has no button, but it ends the search: the click doesn't fall through to Play,
    // which still lies under this point.
    EXPECT_EQ(ClickTarget(elements, 640, 360), std::nullopt);
    // An icon inside a button presses that button.
    GameObject* resume = Rect(pause, "Resume", {0, 0}, {200, 100});
    resume->AddComponent<engine::Button>();
    Stretch(resume, "Icon")->AddComponent<engine::Image>();
    elements = CollectUi(screen);
    // Resume comes after Shade among the canvas's children, so it lies on top. The icon covers the
    // whole button and is hit first, and the answer is the path of the button around it.
    EXPECT_EQ(ClickTarget(elements, 640, 360), "Pause/Resume");
}

}  // namespace
