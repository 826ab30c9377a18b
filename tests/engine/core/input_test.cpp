#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(KeyNames, NamesAreExactAndEachIsListedOnce) {
    const std::pair<const char*, bool> cases[] = {
        {"A", true},          {"Z", true},         {"Alpha0", true},     {"Alpha9", true},
        {"F1", true},         {"F12", true},       {"Escape", true},     {"Space", true},
        {"Return", true},     {"LeftShift", true}, {"RightAlt", true},   {"UpArrow", true},
        {"RightArrow", true}, {"a", false},        {"space", false},     {"F13", false},
        {"F0", false},        {"Alpha10", false},  {"Enter", false},     {"", false},
        {"Up", false},        {" Space", false},   {"LeftShift ", false}};
    for (const auto& [name, known] : cases) EXPECT_EQ(engine::IsKeyName(name), known) << name;

    const auto& names = engine::KeyNames();
    EXPECT_EQ(names.size(), 26u + 10u + 12u + 15u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.front(), "A");
}

// By name, as input scripts press them; the window's keyboard goes through the same rule.
TEST(DirectionKeys, ArrowsAndWasdByNameDriveTheAxes) {
    engine::DirectionKeys keys;
    EXPECT_FALSE(keys.Key("Space", true));
    EXPECT_FALSE(keys.Key("d", true));  // names compare with case
    EXPECT_EQ(keys.axes(), (engine::DirectionKeys::Axes{0, 0}));
    EXPECT_TRUE(keys.Key("D", true));
    EXPECT_TRUE(keys.Key("DownArrow", true));
    EXPECT_EQ(keys.axes(), (engine::DirectionKeys::Axes{1, -1}));
    EXPECT_TRUE(keys.Key("S", true));
    EXPECT_TRUE(keys.Key("DownArrow", false));
    EXPECT_EQ(keys.axes().vertical, -1.0f);
    EXPECT_TRUE(keys.Key("A", true));
    EXPECT_EQ(keys.axes().horizontal, 0.0f);
}

}  // namespace

namespace {

// Ad actions are input like any other: the recorder hears them as they are queued, under the
// names input scripts give them, and they reach the ad handler in the next input step in the
// order they were queued among the clicks.
TEST(Input, AdActionsAreQueuedHeardAndDeliveredInOrderWithClicks) {
    using engine::Input;
    Input::Reset();
    std::vector<std::string> heard, delivered;
    Input::SetQueueListener([&](const Input::Queued& q) {
        heard.push_back(std::string(q.kind) + (q.name.empty() ? "" : " " + q.name));
    });
    Input::SetClickHandler([&](const std::string& path) { delivered.push_back("click " + path); });
    Input::SetAdHandler([&](Input::AdAction a, const std::string& detail) {
        delivered.push_back(std::string(Input::AdActionName(a)) + " " + detail);
    });
    Input::QueueAd(Input::AdAction::Consent, "yes");
    Input::QueueClick("Canvas/Play");
    Input::QueueAd(Input::AdAction::Click, "unit");
    Input::QueueAd(Input::AdAction::Close);
    EXPECT_EQ(heard, (std::vector<std::string>{"consent yes", "click Canvas/Play", "ad-click unit",
                                               "ad-close"}));
    EXPECT_TRUE(delivered.empty());  // nothing before the input step
    Input::BeginFrame();
    EXPECT_EQ(delivered, (std::vector<std::string>{"consent yes", "click Canvas/Play",
                                                   "ad-click unit", "ad-close "}));

    // Without an ad service the action is logged, not lost silently.
    Input::SetAdHandler(nullptr);
    engine::ScopedLogCapture logs;
    Input::QueueAd(Input::AdAction::Close);
    Input::BeginFrame();
    EXPECT_EQ(logs->Messages(engine::LogLevel::Warning),
              (std::vector<std::string>{"ad-close ignored: no ad service"}));
    Input::SetQueueListener({});
    Input::SetClickHandler(nullptr);
    Input::Reset();
}

// Events of one frame leave their room to the next: each must arrive with its own name and
// value, never a trace of an earlier one, and what a handler queues waits for the next step.
TEST(Input, EventsOfLaterFramesCarryTheirOwnNamesAndHandlersQueueForTheNextStep) {
    using engine::Input;
    Input::Reset();
    std::vector<std::string> delivered;
    Input::SetClickHandler([&](const std::string& path) {
        delivered.push_back(path);
        if (path == "Canvas/Menu/Requeue") Input::QueueClick("B");
    });
    Input::QueueClick("Canvas/Level Selection/Level 12 Button");
    Input::QueueAxis("Vertical", 0.5f);
    Input::QueueClick("Canvas/Menu/Requeue");
    Input::BeginFrame();
    EXPECT_EQ(delivered, (std::vector<std::string>{"Canvas/Level Selection/Level 12 Button",
                                                   "Canvas/Menu/Requeue"}));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.5f);

    delivered.clear();
    Input::QueueAxis("Horizontal", -1.0f);
    Input::BeginFrame();
    EXPECT_EQ(delivered, (std::vector<std::string>{"B"}));  // queued while the last step ran
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.5f);

    delivered.clear();
    Input::BeginFrame();
    EXPECT_TRUE(delivered.empty());  // delivered once only
    Input::SetClickHandler(nullptr);
    Input::Reset();
}

}  // namespace
