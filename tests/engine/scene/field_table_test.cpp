// Type tables as classes write them: fields named after their members, help and run-time marks
// for the reference, enumeration fields that keep any integer, classes that refer to themselves
// or to each other, the mistakes a table can make, and the contract checks a class states.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/scene_manager.h"

namespace engine::test {

// Counting from zero gives Warm 0, Cold 1 and Blue 2. The tests compare these integers, so the
// order here and the order of the registered names must stay the same.
enum class Shade { Warm, Cold, Blue };

// shade and mood share one type, so a difference in how they load comes from the table and not
// from the enumeration.
class Lamp : public engine::Component {
    TRIFORM_COMPONENT(Lamp)
    float brightness = 0.75f;
    Shade shade = Shade::Warm;
    Shade mood = Shade::Cold;
    // The trailing underscore would end up in a field name taken from the member, so the table
    // lists this one by hand as "label".
    std::string label_ = "lamp";
    std::optional<int> timer;
    int flickers = 0;
    bool burnt = false;
};

// A path of points, each naming the next, and a route record that holds routes.
struct Route {
    TRIFORM_RECORD(Route)
    std::string name;
    // A vector may hold the type that is still being defined, because Route is complete before the
    // vector's members are used.
    std::vector<Route> branches;
};

class Waypoint : public engine::Component {
    TRIFORM_COMPONENT(Waypoint)
    engine::Ref<Waypoint> next;
    // A list may name its own owner: in the Patrol scene South's first shortcut is South itself.
    std::vector<engine::Ref<Waypoint>> shortcuts;
    float wait = 0;
    Route route;
};

// Post and Guard refer to each other, so whichever comes first needs the other declared ahead of
// it.
class Guard;
class Post : public engine::Component {
    TRIFORM_COMPONENT(Post)
    engine::Ref<Guard> guard;
};
class Guard : public engine::Component {
    TRIFORM_COMPONENT(Guard)
    engine::Ref<Post> post;
};

// The table of this class holds four mistakes that a test expects word for word. Correcting one of
// them there breaks that test.
class Sloppy : public engine::Component {
    TRIFORM_COMPONENT(Sloppy)
    int a = 0;
    int b = 0;
};
// Its table lists a name that the base's table already has, which counts as a duplicate although
// the two members are separate variables.
class SloppyChild : public Sloppy {
    TRIFORM_COMPONENT(SloppyChild)
    int a = 0;  // hides the base's
};

// Contracts: a base class's, a subclass's own on top of it, and a subclass with none of its own.
class Lighthouse : public engine::Component {
    TRIFORM_COMPONENT(Lighthouse)
    bool lit = false;
};
class SignalLighthouse : public Lighthouse {
    TRIFORM_COMPONENT(SignalLighthouse)
    int code = 0;
};
// With no check of its own, a line reported for this class can come only from Lighthouse's
// contract.
class PlainLighthouse : public Lighthouse {
    TRIFORM_COMPONENT(PlainLighthouse)
};

}  // namespace engine::test

// The position of a name is its value, so "Blue" loads as 2.
TRIFORM_ENUM_NAMES_IN(engine::test, Shade, "Warm", "Cold", "Blue");

namespace engine::test {

TRIFORM_DEFINE_TYPE(Lamp, t) {
    // AnyInteger and the one-argument Help act on the last field listed, here mood. Moving shade
    // to the end would hand it both marks and leave mood refusing 9.
    TRIFORM_FIELDS(t, Lamp, brightness, shade, mood)
        .AnyInteger()
        .Help("0..2 by name; other numbers pick a colour of their own");
    // Default takes a text for the reference and sets no value; a new Lamp still starts with
    // "lamp".
    t.Field("label", &Lamp::label_).Default("the lamp's own name");
    TRIFORM_FIELDS(t, Lamp, timer);
    // Fields listed this way carry the run-time mark, which the other lists leave off.
    TRIFORM_STATE_FIELDS(t, Lamp, flickers, burnt);
    // Help with a name reaches back to a field listed earlier, so it may stand at the end of the
    // table.
    t.Help("brightness", "0 dark, 1 full").Help("flickers", "how often it flickered so far");
}

TRIFORM_DEFINE_TYPE(Route, t) {
    TRIFORM_FIELDS(t, Route, name, branches);
}

TRIFORM_DEFINE_TYPE(Waypoint, t) {
    TRIFORM_FIELDS(t, Waypoint, next, shortcuts, wait, route);
}

TRIFORM_DEFINE_TYPE(Post, t) {
    TRIFORM_FIELDS(t, Post, guard);
}

TRIFORM_DEFINE_TYPE(Guard, t) {
    TRIFORM_FIELDS(t, Guard, post);
}

TRIFORM_DEFINE_TYPE(Sloppy, t) {
    // No field precedes this call, so there is nothing to mark and the table records a mistake.
    t.RunTime();
    TRIFORM_FIELDS(t, Sloppy, a, b, a);
    // The first call names a field that is not listed. AnyInteger then falls on the last field,
    // the int 'a', which has no enumerators.
    t.Help("c", "no such field").AnyInteger();
}

// The base's own four mistakes stay with Sloppy; this table keeps just the clash over 'a'.
TRIFORM_DEFINE_TYPE_BASE(SloppyChild, Sloppy, t) {
    TRIFORM_FIELDS(t, SloppyChild, a);
}

TRIFORM_DEFINE_TYPE(Lighthouse, t) {
    TRIFORM_FIELDS(t, Lighthouse, lit);
    // A new Lighthouse is unlit, so it fails this check until lit is set.
    t.Contract([](const Lighthouse& b, engine::ContractReport& report) {
        if (!b.lit) report.Add(b.gameObject(), "a lighthouse needs its light");
    });
}

TRIFORM_DEFINE_TYPE_BASE(SignalLighthouse, Lighthouse, t) {
    TRIFORM_FIELDS(t, SignalLighthouse, code);
    t.Contract([](const SignalLighthouse& b, engine::ContractReport& report) {
        if (b.code == 0) report.Add(b.gameObject(), "a signal lighthouse needs a code");
        // Compare stores a question about a figure that may not be known yet. The code is captured
        // by value, so the stored check does not reach back into the component. An empty string
        // means the code is in range: with 2 codes, code 2 passes and code 3 gives "code 3 is
        // unknown".
        report.Compare(b.gameObject(), "codes", [code = b.code](int codes) {
            return code <= codes ? std::string() : "code " + std::to_string(code) + " is unknown";
        });
    });
}

TRIFORM_DEFINE_TYPE_BASE(PlainLighthouse, Lighthouse, t) {}

namespace {

// The scene layer's fixture scenes, for the lifetime of the object.
struct FixtureScenes {
    // The path is made by joining adjacent string literals, so TRIFORM_FIXTURES_DIR has to be a
    // literal and not a variable.
    FixtureScenes() {
        engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/scene_layer/scenes");
    }
    // The directory is a static setting, so it is put back here; otherwise later tests in the same
    // process would look for their scenes in the fixtures.
    ~FixtureScenes() { engine::ContentPaths::Reset(); }
};

using engine::LogLevel;
using nlohmann::json;

// Keeps the table's order, so comparing the result also catches fields that were moved.
std::vector<std::string> FieldNames(const engine::TypeInfo& type) {
    std::vector<std::string> names;
    for (const auto& f : type.fields) names.push_back(f.name);
    return names;
}

TEST(FieldTable, TheShortFormNamesFieldsAfterMembersInOrderAndCarriesTheirDescriptions) {
    const engine::TypeInfo& type = Lamp::StaticType();
    EXPECT_EQ(FieldNames(type), (std::vector<std::string>{"brightness", "shade", "mood", "label",
                                                          "timer", "flickers", "burnt"}));
    EXPECT_TRUE(type.tableErrors.empty());

    struct Expect {
        const char* field;
        std::string typeName;
        std::string help;
        std::string defaultText;
        bool runTime;
        bool anyInteger;
    };
    const Expect expected[] = {
        {"brightness", "float", "0 dark, 1 full", "", false, false},
        {"shade", "Shade", "", "", false, false},
        {"mood", "Shade", "0..2 by name; other numbers pick a colour of their own", "", false,
         true},
        {"label", "string", "", "the lamp's own name", false, false},
        {"timer", "int or null", "", "", false, false},
        {"flickers", "int", "how often it flickered so far", "", true, false},
        {"burnt", "bool", "", "", true, false},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.field);
        const engine::FieldInfo* f = type.FindField(e.field);
        // This has to be an ASSERT, because the lines below read through the pointer.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->TypeName(), e.typeName);
        EXPECT_EQ(f->help, e.help);
        EXPECT_EQ(f->defaultText, e.defaultText);
        EXPECT_EQ(f->runTime, e.runTime);
        EXPECT_EQ(f->anyInteger, e.anyInteger);
    }
    EXPECT_EQ(type.FindField("mood")->enumerators,
              (std::vector<std::string_view>{"Warm", "Cold", "Blue"}));
}

// One lamp goes through all rows in order, so a refused row expects what the row before it left.
// mood runs 9, -4, 2, 1 and then stays at 1; shade starts at 0, refuses 9 and then takes Cold as
// 1. Reordering the rows changes the expected numbers. Even with any integer allowed, a fraction,
// a boolean and 5000000000, which is beyond a 32-bit int, are refused.
TEST(FieldTable, AnAnyIntegerEnumFieldStoresNumbersBeyondItsEnumeratorsAndOthersStillRefuseThem) {
    struct Case {
        const char* field;
        json value;
        bool ok;
        int stored;  // what the field holds afterwards
    };
    const Case cases[] = {
        {"mood", 9, true, 9},
        {"mood", -4, true, -4},
        {"mood", "Blue", true, 2},
        {"mood", 1.0, true, 1},
        {"mood", "Green", false, 1},
        {"mood", 2.5, false, 1},
        {"mood", 5000000000LL, false, 1},
        {"mood", true, false, 1},
        {"shade", 9, false, 0},
        {"shade", "Cold", true, 1},
    };
    Lamp lamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        const engine::FieldInfo* f = Lamp::StaticType().FindField(c.field);
        ASSERT_NE(f, nullptr);
        engine::LoadContext ctx("lamp.json");
        std::string error;
        const auto doc = engine::JsonDocument::FromNlohmann(c.value);
        // load works on any component class through the base pointer, hence the cast.
        EXPECT_EQ(f->load(static_cast<engine::Component*>(&lamp), doc.root(), ctx, error), c.ok)
            << error;
        // The error text has to agree with the result: empty on success, filled on refusal.
        EXPECT_EQ(c.ok, error.empty()) << error;
        const Shade held = std::string(c.field) == "mood" ? lamp.mood : lamp.shade;
        EXPECT_EQ(static_cast<int>(held), c.stored);
    }
    // A number without a name saves as the number, so the value survives a copy.
    lamp.mood = static_cast<Shade>(9);
    json saved;
    Lamp::StaticType().FindField("mood")->save(static_cast<engine::Component*>(&lamp), saved);
    EXPECT_EQ(saved, json(9));
}

// The mistakes are first read from the tables, then expected in the log once the classes are
// added. The second Add of SloppyChild must bring no further line, and the child's line comes
// first because it is added first.
TEST(FieldTable, MistakesInATableAreKeptAndLoggedOnceWhenTheClassRegisters) {
    const std::vector<std::string> expected = {
        "RunTime() before any field",
        "field 'a' is listed twice",
        "Help for 'c', which the table does not list",
        "AnyInteger on 'a', which is not an enumeration",
    };
    EXPECT_EQ(Sloppy::StaticType().tableErrors, expected);
    EXPECT_EQ(SloppyChild::StaticType().tableErrors,
              (std::vector<std::string>{"field 'a' is listed twice (Sloppy has it already)"}));

    // Starts after the tables were read above, so the captured lines come from the Add calls.
    engine::ScopedLogCapture logs;
    engine::TypeRegistry::Add<SloppyChild>();
    engine::TypeRegistry::Add<SloppyChild>();
    engine::TypeRegistry::Add<Sloppy>();
    std::vector<std::string> logged = {
        "type table of SloppyChild: field 'a' is listed twice (Sloppy has it already)"};
    for (const std::string& e : expected) logged.push_back("type table of Sloppy: " + e);
    EXPECT_EQ(logs->Messages(LogLevel::Error), logged);
}

TEST(FieldTable, AContractRunsTheBaseClassChecksFirstAndNamesTheObject) {
    engine::Engine engine;
    engine::GameObject* tower = engine::GameObject::Create("Tower");
    engine::GameObject* top = engine::GameObject::Create("Top");
    // The parent makes the reported path "Tower/Top" instead of "Top".
    top->transform().SetParent(&tower->transform());
    auto* signal = top->AddComponent<SignalLighthouse>();
    auto* plain = tower->AddComponent<PlainLighthouse>();

    engine::ContractReport report;
    signal->Type().CheckContract(*signal, report);
    plain->Type().CheckContract(*plain, report);
    EXPECT_EQ(report.lines(),
              (std::vector<std::string>{"Tower/Top: a lighthouse needs its light",
                                        "Tower/Top: a signal lighthouse needs a code",
                                        "Tower: a lighthouse needs its light"}));
    // The question waits for the figure, which the validator gives once every file is built.
    ASSERT_EQ(report.questions().size(), 1u);
    EXPECT_EQ(report.questions()[0].objectPath, "Tower/Top");
    EXPECT_EQ(report.questions()[0].figure, "codes");
    // The code is still 0, which is above -1 and so unknown; with a figure of 0 it is just within
    // range.
    EXPECT_EQ(report.questions()[0].check(-1), "code 0 is unknown");
    EXPECT_EQ(report.questions()[0].check(0), "");

    signal->lit = plain->lit = true;
    signal->code = 3;
    engine::ContractReport sound;
    // Stating the figure does not answer the question. Code 3 is above 2, yet lines() stays empty
    // until someone calls the stored check.
    sound.State("codes", 2);
    signal->Type().CheckContract(*signal, sound);
    plain->Type().CheckContract(*plain, sound);
    EXPECT_TRUE(sound.lines().empty());
    EXPECT_EQ(sound.figures().at("codes"), 2);
    EXPECT_EQ(sound.questions().at(0).check(2), "code 3 is unknown");
}

// Members are built from the top down and destroyed in reverse, so the scenes directory is set
// before the engine exists and is reset after it is gone.
class Patrol : public ::testing::Test {
  protected:
    FixtureScenes scenes;
    engine::Engine engine;
    engine::ScopedLogCapture logs;
};

TEST_F(Patrol, ClassesReferringToThemselvesOrToEachOtherRegisterAndLoadWithReferencesSet) {
    // Naming the referenced class while the table is built used to recurse into the table
    // being built and end the program here.
    engine::TypeRegistry::Add<Waypoint>();
    // Post and Guard name each other, so whichever is added first refers to a class that is not
    // yet added.
    engine::TypeRegistry::Add<Post>();
    engine::TypeRegistry::Add<Guard>();
    EXPECT_EQ(Waypoint::StaticType().FindField("next")->TypeName(), "Waypoint");
    EXPECT_EQ(Waypoint::StaticType().FindField("shortcuts")->TypeName(), "Waypoint[]");
    // Compares addresses: the record type of branches is the very table that lists it, not a copy.
    EXPECT_EQ(Route::StaticType().FindField("branches")->Record(), &Route::StaticType());
    EXPECT_EQ(Post::StaticType().FindField("guard")->TypeName(), "Guard");
    EXPECT_EQ(Guard::StaticType().FindField("post")->TypeName(), "Post");

    ASSERT_TRUE(engine::SceneManager::LoadScene("Patrol"));
    engine.Step();
    // The message is evaluated only when the expectation fails, and then the list has a first
    // element to show.
    EXPECT_TRUE(logs->Messages(LogLevel::Error).empty()) << logs->Messages(LogLevel::Error)[0];

    auto* north = engine::GameObject::Find("North")->GetComponent<Waypoint>();
    auto* south = engine::GameObject::Find("South")->GetComponent<Waypoint>();
    ASSERT_NE(north, nullptr);
    ASSERT_NE(south, nullptr);
    // North and South point at each other, so one of the two references must be set to an object
    // that comes later in the load.
    EXPECT_EQ(north->next.Get(), south);
    EXPECT_EQ(south->next.Get(), north);
    ASSERT_EQ(south->shortcuts.size(), 2u);
    EXPECT_EQ(south->shortcuts[0].Get(), south);
    EXPECT_EQ(south->shortcuts[1].Get(), north);
    EXPECT_EQ(north->wait, 2.0f);
    ASSERT_EQ(north->route.branches.size(), 2u);
    EXPECT_EQ(north->route.branches[1].name, "west");
    ASSERT_EQ(north->route.branches[1].branches.size(), 1u);
    EXPECT_EQ(north->route.branches[1].branches[0].name, "far west");

    auto* post = engine::GameObject::Find("Gate")->GetComponent<Post>();
    auto* guard = engine::GameObject::Find("Sentry")->GetComponent<Guard>();
    ASSERT_NE(post, nullptr);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(post->guard.Get(), guard);
    EXPECT_EQ(guard->post.Get(), post);
}

}  // namespace
}  // namespace engine::test
