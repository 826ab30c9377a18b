/*
 * Loads scene files through SceneManager and checks the objects, logged errors and recorded events
 * that come out. The fixture gives every test its own content folders, engine and log capture; its
 * Load requests a scene and then runs one engine step, after which the objects can be looked up.
 * Some scenes are fixture files, while the tests of the bounds write theirs to a temporary folder
 * and point the scenes directory at it. Where errors are expected, both their texts and their
 * total are compared, so a repeated or extra message fails too.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/json_file.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/test_components.h"

namespace {

using engine::LogLevel;
using nlohmann::json;
using namespace engine::test;

json ReadFixture(const std::string& name) {
    std::string text, error;
    EXPECT_TRUE(engine::detail::ReadTextFile(
        TRIFORM_FIXTURES_DIR "/scene_layer/scenes/" + name + ".json", text, error))
        << error;
    // Exceptions are off, so a malformed fixture gives a discarded value instead of throwing.
    // Comments are accepted in the fixture files.
    return json::parse(text, nullptr, false, /*ignore_comments=*/true);
}

class SceneFile : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse: the content folders are set before
    // the engine exists and stay set until it is gone.
    FixtureContent content;
    engine::Engine engine;
    engine::ScopedLogCapture logs;

    // A failed ASSERT here leaves only this helper; the calling test still runs on.
    void Load(const std::string& name) {
        ASSERT_TRUE(engine::SceneManager::LoadScene(name));
        engine.Step();
    }
};

TEST_F(SceneFile, EveryFieldTypeLoadsAndSavesBackToTheSameJson) {
    Load("AllFields");
    // The streamed part is evaluated only when the check fails, so front() never runs on an empty
    // list.
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty()) << logs->Messages(LogLevel::Error).front();

    engine::GameObject* holder = engine::GameObject::Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->tag(), "Player");
    EXPECT_EQ(holder->layer, 3);
    EXPECT_EQ(holder->transform().localPosition(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(holder->transform().localScale(), engine::Vector3(2, 2, 2));
    EXPECT_NEAR(holder->transform().eulerAngles().y, 90.0f, 1e-3f);
    engine::Transform* child = holder->transform().Find("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->gameObject().activeSelf());
    engine::GameObject* other = engine::GameObject::Find("Other");
    ASSERT_NE(other, nullptr);

    auto* zoo = holder->GetComponent<FieldZoo>();
    ASSERT_NE(zoo, nullptr);
    EXPECT_TRUE(zoo->flag);
    EXPECT_EQ(zoo->count, -42);
    // Above 2147483647, the largest signed 32-bit value, so this fails if the number passes
    // through an int.
    EXPECT_EQ(zoo->big, 4000000000u);
    EXPECT_EQ(zoo->corner, Corner::BottomRight);
    EXPECT_EQ(zoo->offset, engine::Vector2(0.5f, -1));
    EXPECT_EQ(zoo->tint, engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(zoo->argument.kind, engine::MethodArg::Kind::Int);
    EXPECT_EQ(zoo->argument.i, 7);
    // std::vector<bool> packs its elements and has no real bool& to hand out, unlike the other
    // lists here.
    EXPECT_EQ(zoo->flags, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(zoo->stops.size(), 2u);
    EXPECT_EQ(zoo->stops[0].marker.Get(), other);
    EXPECT_EQ(zoo->stops[1].marker.Get(), &child->gameObject());
    EXPECT_EQ(zoo->target.Get(), &child->gameObject());
    EXPECT_EQ(zoo->spinner.Get(), other->GetComponent<ZooSpinner>());
    ASSERT_NE(zoo->material, nullptr);
    // Compares pointers, not colours: the field must share the very asset that the database
    // returns for "red".
    EXPECT_EQ(zoo->material, engine::AssetDatabase::Get().Load<Tint>("red"));
    EXPECT_EQ(zoo->crateTemplate.name(), "Crate");
    ASSERT_EQ(zoo->targets.size(), 3u);
    EXPECT_EQ(zoo->targets[0].Get(), other);
    // A null entry keeps its place in the list, which is why the size above is 3.
    EXPECT_EQ(zoo->targets[2].Get(), nullptr);

    // Saving the component's fields gives back exactly what the file says.
    json written = ReadFixture("AllFields")["objects"][0]["components"][0];
    // "type" picks the component class and is not one of its fields, so SaveRecord does not write
    // it.
    written.erase("type");
    json saved;
    engine::detail::SaveRecord(FieldZoo::StaticType(), static_cast<engine::Component*>(zoo), saved);
    // The comparison ignores the order of keys and takes 2 and 2.0 as equal, but a missing or
    // extra key fails. A field added to FieldZoo that gets saved therefore has to be added to the
    // fixture as well.
    EXPECT_EQ(saved, written) << saved.dump(1);
}

TEST_F(SceneFile, EachFaultIsOneErrorNamingFileAndObjectAndTheRestLoads) {
    Load("Broken");
    const char* expected[] = {
        "Broken.json: Canvas/Panel: unknown field 'colr' on ZooLabel",
        "Broken.json: Canvas/Panel: field 'size' on ZooLabel: expected an integer, got \"big\"",
        "Broken.json: Ghost: unknown component 'NoSuchThing'",
        "Broken.json: Ghost: field 'text' on ZooLabel: expected a string, got 5",
        "Broken.json: Ghost: field 'buddy' on ZooLabel: no object 'Canvas/Panl' in Broken.json",
        "Broken.json: Ghost: field 'spinner' on ZooLabel: 'Canvas' has no ZooSpinner",
        "Broken.json: Odd: unknown key 'colour'",
        "Broken.json: Odd: 'layer': integer 5000000000 is out of range",
        "Broken.json: Odd: field 'position' on Transform: expected [x, y, z], got [1,2]",
        "Broken.json: Odd: field 'scale' on Transform: number 1e+39 is out of range for a float",
        "Broken.json: Odd: 'children' must be a list, got 3",
        "Broken.json: objects[3]: expected an object description",
        "Broken.json: unknown key 'extra'",
    };
    auto errors = logs->Messages(LogLevel::Error);
    for (const char* e : expected) EXPECT_EQ(logs->CountContaining(LogLevel::Error, e), 1) << e;
    // Each text above was found once; the equal total shows that no unlisted error was logged.
    EXPECT_EQ(errors.size(), std::size(expected));

    // A refused value leaves the field at its class default while its neighbours load: "big" is no
    // integer, so size stays 12, yet text is read.
    auto* panel = engine::GameObject::Find("Canvas/Panel")->GetComponent<ZooLabel>();
    EXPECT_EQ(panel->text, "kept");
    EXPECT_EQ(panel->size, 12);
    auto* ghost = engine::GameObject::Find("Ghost")->GetComponent<ZooLabel>();
    ASSERT_NE(ghost, nullptr);
    // The same the other way round: text was given as 5 and keeps its default, size 30 is taken,
    // and the misspelt path leaves buddy null. The unknown component beside it does not cost the
    // object its ZooLabel.
    EXPECT_EQ(ghost->text, "default");
    EXPECT_EQ(ghost->size, 30);
    EXPECT_FALSE(ghost->buddy);
    EXPECT_EQ(engine::GameObject::Find("Rest")->GetComponent<ZooLabel>()->text, "still here");
}

TEST_F(SceneFile, AFileNestedTooDeepIsCutOffInsteadOfOverflowingTheStack) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::string dir = ::testing::TempDir() + "scene_layer_deep-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // Deeper than objects may nest, well within what a file may nest.
    constexpr int kDepth = 200;
    std::string text = "{\"objects\": [";
    for (int i = 0; i < kDepth; ++i) text += "{\"name\": \"N\", \"children\": [";
    text += "{\"name\": \"Leaf\"}";
    for (int i = 0; i < kDepth; ++i) text += "]}";
    text += "]}";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the scene loads.
    std::ofstream(dir + "/Deep.json") << text;
    engine::SceneManager::SetScenesDirectory(dir);
    Load("Deep");
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "Deep.json: N/N/N"), 1);
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "objects nest deeper than"), 1);
    // The file describes 201 objects, 200 called N and one Leaf. The outer 100 stay, and
    // everything below is dropped with a single error.
    EXPECT_EQ(engine.AllObjects().size(), 100u);
    std::filesystem::remove_all(dir);
}

// Templates whose roots are copies of one another nest without adding levels of objects, and
// templates that each copy the next many times multiply: both are bounded, with one error.
TEST_F(SceneFile, TemplatesCopyingTemplatesAreBoundedInDepthAndInObjects) {
    const std::string dir = ::testing::TempDir() + "scene_layer_copies-" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/templates");
    auto write = [&](const std::string& file, const std::string& text) {
        std::ofstream(dir + "/" + file) << text;
    };
    // C0 is a copy of C1, which is a copy of C2, ... far past the nesting bound.
    constexpr int kChain = 150;
    for (int i = 0; i < kChain; ++i)
        write("templates/C" + std::to_string(i) + ".json",
              "{\"template\": \"C" + std::to_string(i + 1) + "\"}");
    // The last link is a plain object, so the chain ends and no template contains itself: only the
    // nesting bound can stop it.
    write("templates/C" + std::to_string(kChain) + ".json", "{\"name\": \"End\"}");
    // F0 holds ten copies of F1, which holds ten of F2, ...: a million objects, unbounded.
    constexpr int kFan = 6;
    for (int i = 0; i <= kFan; ++i) {
        std::string text = "{\"name\": \"F\", \"children\": [";
        // F6 gets no children because i < kFan fails there. In full, F0 would make 1 + 10 + 100 +
        // ... + 1000000 = 1111111 objects only seven levels deep, so the bound on objects is met
        // and not the one on depth.
        for (int k = 0; k < 10 && i < kFan; ++k)
            text +=
                std::string(k ? "," : "") + "{\"template\": \"F" + std::to_string(i + 1) + "\"}";
        write("templates/F" + std::to_string(i) + ".json", text + "]}");
    }
    write("scenes/Copies.json",
          R"({"objects": [{"template": "C0"}, {"template": "F0"}, {"name": "After"}]})");
    engine::SceneManager::SetScenesDirectory(dir + "/scenes");
    Load("Copies");
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "templates nest deeper than 100 levels"), 1);
    EXPECT_EQ(logs->CountContaining(LogLevel::Error, "objects in one load; the rest is left out"),
              1);
    // Each bound is reported once, however many copies it leaves out.
    EXPECT_EQ(logs->Messages(LogLevel::Error).size(), 2u);
    EXPECT_EQ(engine.AllObjects().size(), 100000u);
    EXPECT_EQ(engine::GameObject::Find("After"), nullptr);  // past the bound too
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFile, ObjectsWakeInFileOrderWithReferencesSetAndStartBeforeTheFirstUpdate) {
    Load("Order");
    // The step inside Load wakes the objects but starts none of them. Awake and OnEnable run as a
    // pair for one object before the next object wakes.
    EXPECT_EQ(Recorder::Events(),
              (std::vector<std::string>{"Awake A peer", "OnEnable A", "Awake A1", "OnEnable A1",
                                        "Awake B peer", "OnEnable B"}));
    Recorder::Events().clear();
    engine.Step();
    // Every Start comes before the first Update, not just before the same object's own.
    EXPECT_EQ(Recorder::Events(), (std::vector<std::string>{"Start A", "Start A1", "Start B",
                                                            "Update A", "Update A1", "Update B"}));
    // The switched-off object wakes when it is switched on.
    Recorder::Events().clear();
    engine::Engine::Get().RootObjects()[1]->SetActive(true);
    // No step in between: SetActive itself runs Awake and OnEnable before it returns.
    EXPECT_EQ(Recorder::Events(), (std::vector<std::string>{"Awake Hidden", "OnEnable Hidden"}));
}

}  // namespace
