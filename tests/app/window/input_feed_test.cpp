/*
 * Checks how InputFeed spreads window events over engine frames so that scripts see each key
 * change. Cases put keys, axes and clicks into the feed, run Frame, and read the result from the
 * static Input class. A second change of the same key waits for the next frame, and so does what
 * came after it.
 */
#include "app/window/input_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.h"

using namespace app::window;

namespace {

using app::window::InputFeed;
using engine::Input;

class InputFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        // The handler captures this fixture, so TearDown must take it out before the fixture is
        // destroyed.
        Input::SetClickHandler([this](const std::string& path) { clicks.push_back(path); });
    }
    void TearDown() override {
        Input::SetClickHandler(nullptr);
        Input::Reset();
    }
    // One engine frame's input step, fed from the window.
    void Frame() {
        // The feed hands over its events first, so that BeginFrame finds them for this frame.
        feed.QueueForFrame();
        Input::BeginFrame();
    }
    InputFeed feed;
    std::vector<std::string> clicks;
};

TEST_F(InputFeedTest, ATapWithinOneFrameIsHeldForAFrameThenReleased) {
    feed.Key("Space", true);
    feed.Key("Space", false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey("Space"));
    EXPECT_FALSE(Input::GetKeyUp("Space"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_TRUE(feed.empty());
}

TEST_F(InputFeedTest, WhatCameAfterAHeldBackKeyWaitsWithIt) {
    feed.Key("W", true);
    feed.Axis("Vertical", 1);
    // This release cannot share a frame with its press, so the axis going back to 0 and the click
    // stay queued behind it.
    feed.Key("W", false);
    feed.Axis("Vertical", 0);
    feed.Click("Canvas/Play");
    Frame();
    EXPECT_TRUE(Input::GetKey("W"));
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_TRUE(clicks.empty());
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("W"));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(clicks, std::vector<std::string>{"Canvas/Play"});
}

TEST_F(InputFeedTest, DifferentKeysAndRepeatsShareAFrame) {
    feed.Key("A", true);
    feed.Key("LeftShift", true);
    feed.Key("A", true);  // already going down: no second change
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("A"));
    EXPECT_TRUE(Input::GetKeyDown("LeftShift"));
    EXPECT_TRUE(feed.empty());
}

TEST_F(InputFeedTest, ReleaseAllLetsGoOfHeldAndPendingKeys) {
    feed.Key("A", true);
    Frame();
    feed.Key("D", true);  // not yet delivered
    // A was already delivered, so its release comes in the next frame. D's press is still pending
    // and goes first, which puts its release one frame later.
    feed.ReleaseAllKeys();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("A"));
    EXPECT_TRUE(Input::GetKeyDown("D"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("D"));
    EXPECT_FALSE(Input::GetKey("A") || Input::GetKey("D"));
    EXPECT_TRUE(feed.empty());
}

}  // namespace
