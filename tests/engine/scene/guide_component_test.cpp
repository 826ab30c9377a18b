// A component written the way docs/adding-a-component.md says, loaded from a scene file.

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/scene_manager.h"

namespace engine::test {

enum class TurnAxis { X, Y, Z };

class Beacon : public engine::Component {
    TRIFORM_COMPONENT(Beacon)
    enum class Light { Red, Green };
    // The table takes field names from the members, so the capital letter is part of the name the
    // table knows.
    float Speed = 30;
    TurnAxis Axis = TurnAxis::Y;
    Light Color = Light::Red;
    engine::Ref<Beacon> next;
    std::string label_ = "beacon";
    float turned = 0;

    // Takes no arguments and is listed in the table, so it can be called by its name.
    void Reverse() { Speed = -Speed; }
};

}  // namespace engine::test

TRIFORM_ENUM_NAMES_IN(engine::test, TurnAxis, "X", "Y", "Z");
// A nested enumeration is given by its full name plus the short one that TypeName reports,
// "Light".
TRIFORM_ENUM_NAMES_AS(engine::test::Beacon::Light, "Light", "Red", "Green");

namespace engine::test {

TRIFORM_DEFINE_TYPE(Beacon, t) {
    // Both calls act on Axis, the last field listed. Speed gets its own help by name further down.
    TRIFORM_FIELDS(t, Beacon, Speed, Axis).AnyInteger().Help("any other value turns about X");
    TRIFORM_FIELDS(t, Beacon, Color, next);
    t.Field("label", &Beacon::label_);
    TRIFORM_STATE_FIELDS(t, Beacon, turned);
    t.Help("Speed", "degrees a second").Method("Reverse", &Beacon::Reverse);
}

namespace {

// The scene layer's fixture scenes, for the lifetime of the object.
struct GuideFixtureScenes {
    GuideFixtureScenes() {
        engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/scene_layer/scenes");
    }
    // Puts the static directory setting back for the tests that follow.
    ~GuideFixtureScenes() { engine::ContentPaths::Reset(); }
};

TEST(GuideComponent, LoadsFromASceneFileWithItsFieldsAndDefaults) {
    // Declared first and so destroyed last: the fixture directory stays set for as long as the
    // engine lives.
    GuideFixtureScenes scenes;
    engine::Engine engine;
    engine::ScopedLogCapture logs;
    // The class has to be known before the scene that uses it is loaded.
    engine::TypeRegistry::Add<Beacon>();
    ASSERT_TRUE(engine::SceneManager::LoadScene("Guide"));
    engine.Step();
    EXPECT_TRUE(logs->Messages(engine::LogLevel::Error).empty())
        << logs->Messages(engine::LogLevel::Error)[0];

    auto* tower = engine::GameObject::Find("Tower")->GetComponent<Beacon>();
    auto* spare = engine::GameObject::Find("Spare")->GetComponent<Beacon>();
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(tower->Speed, 45.0f);
    // 7 matches no enumerator, so it is compared as a number; it is kept because Axis takes any
    // integer.
    EXPECT_EQ(static_cast<int>(tower->Axis), 7);
    EXPECT_EQ(tower->Color, Beacon::Light::Green);
    EXPECT_EQ(tower->label_, "north");
    // Spare shows the defaults: its speed and label are those of a newly made Beacon.
    EXPECT_EQ(spare->Speed, 30.0f);
    EXPECT_EQ(spare->Axis, TurnAxis::Z);
    EXPECT_EQ(spare->label_, "beacon");
    EXPECT_EQ(spare->next.Get(), tower);

    // The call goes through the table by name and turns 45 into -45.
    EXPECT_TRUE(tower->CallMethod("Reverse"));
    EXPECT_EQ(tower->Speed, -45.0f);

    const engine::TypeInfo& type = Beacon::StaticType();
    EXPECT_EQ(type.name, "Beacon");
    EXPECT_TRUE(type.tableErrors.empty());
    EXPECT_EQ(type.FindField("Speed")->help, "degrees a second");
    EXPECT_EQ(type.FindField("Color")->TypeName(), "Light");
    EXPECT_TRUE(type.FindField("turned")->runTime);
    EXPECT_FALSE(type.FindField("label")->runTime);
}

}  // namespace
}  // namespace engine::test
