#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <set>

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
