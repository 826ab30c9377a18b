/*
 * Checks how JSON values become field values through FieldTraits, how they are saved again, and
 * how assets are loaded by name. LoadValue supplies the document and a load context, so a test
 * gives just a field and a value. The tests reuse one field over several loads, so an expected
 * value is often what the last accepted load left behind, and the order of the lines matters. The
 * list test builds its own context, because its error messages take the file, object, owner and
 * field path from there. The asset test needs a running engine and the fixture content, and counts
 * the errors logged along the way.
 */
#include "engine/scene/field_traits.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/engine.h"
#include "engine/scene/content_paths.h"
#include "tests/engine/scene/test_components.h"

using namespace engine;

namespace {

using engine::test::Corner;
using engine::test::Stop;
using engine::test::Tint;

}  // namespace

namespace {

using nlohmann::json;

// The document is a temporary that lives until the end of the return statement, so its root stays
// usable for the whole of Load. error is handed through without being cleared here, so its text is
// worth reading right after a refused load.
template <class T>
bool LoadValue(T& field, const json& v, std::string& error) {
    engine::LoadContext ctx("test.json");
    return engine::FieldTraits<T>::Load(field, engine::JsonDocument::FromNlohmann(v).root(), ctx,
                                        error);
}

TEST(FieldTraits, ScalarsAcceptTheirFormsAndRejectOthersWithoutChangingTheField) {
    std::string error;
    int i = 7;
    // A whole number written with a decimal point counts as an integer; 2.5 would lose its
    // fraction and the text "4" is not a number, so both are refused.
    EXPECT_TRUE(LoadValue(i, json(3.0), error));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(LoadValue(i, json(2.5), error));
    EXPECT_FALSE(LoadValue(i, json("4"), error));
    // 5000000000 is above the largest 32-bit int, 2147483647. The "out of range" check below reads
    // the message of this load, the last one refused.
    EXPECT_FALSE(LoadValue(i, json(5000000000LL), error));
    EXPECT_EQ(i, 3);
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;

    bool b = false;
    EXPECT_FALSE(LoadValue(b, json(1), error));
    EXPECT_FALSE(b);

    Corner c = Corner::TopLeft;
    EXPECT_TRUE(LoadValue(c, json("BottomLeft"), error));
    EXPECT_EQ(c, Corner::BottomLeft);
    // An enumeration also loads by number. Corner has four values, so 3 is the last one and 4 is
    // the first to be refused.
    EXPECT_TRUE(LoadValue(c, json(3), error));
    EXPECT_EQ(c, Corner::BottomRight);
    EXPECT_FALSE(LoadValue(c, json(4), error));
    EXPECT_FALSE(LoadValue(c, json("Middle"), error));
    EXPECT_EQ(c, Corner::BottomRight);
    json saved;
    engine::FieldTraits<Corner>::Save(c, saved);
    EXPECT_EQ(saved, json("BottomRight"));

    engine::Color col;
    EXPECT_TRUE(LoadValue(col, json("#ff000080"), error));
    EXPECT_FLOAT_EQ(col.r, 1.0f);
    EXPECT_FLOAT_EQ(col.g, 0.0f);
    // The last two digits are alpha: hex 80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(col.a, 0.5f, 0.01f);
    EXPECT_FALSE(LoadValue(col, json("#ff00"), error));
    EXPECT_FALSE(LoadValue(col, json("#gg0000"), error));
    EXPECT_TRUE(LoadValue(col, json::array({0.5, 0.5, 0.5}), error));
    // Three components mean full alpha; the 0.5 from the earlier load must not linger.
    EXPECT_FLOAT_EQ(col.a, 1.0f);

    engine::Quaternion q;
    // Three numbers are Euler angles in degrees, while the object form gives the four components
    // of the quaternion.
    EXPECT_TRUE(LoadValue(q, json::array({0, 90, 0}), error));
    EXPECT_NEAR(engine::Quaternion::Angle(q, engine::Quaternion::Euler(0, 90, 0)), 0, 0.1);
    // All zeros has no length to divide by, so it cannot be made a unit rotation.
    EXPECT_FALSE(LoadValue(q, json{{"x", 0}, {"y", 0}, {"z", 0}, {"w", 0}}, error));
    // The object forms need every key: {"y": 90} is not a quarter turn, so it is refused.
    EXPECT_FALSE(LoadValue(q, json{{"y", 90}}, error));
    EXPECT_NEAR(engine::Quaternion::Angle(q, engine::Quaternion::Euler(0, 90, 0)), 0, 0.1);
    engine::Vector3 v3(1, 2, 3);
    // Keys are matched by name, so their order in the object does not matter.
    EXPECT_TRUE(LoadValue(v3, json{{"z", 6}, {"x", 4}, {"y", 5}}, error));
    EXPECT_EQ(v3, engine::Vector3(4, 5, 6));
    EXPECT_FALSE(LoadValue(v3, json{{"x", 1}, {"y", 2}}, error));
    EXPECT_EQ(error, "expected [x, y, z], got {\"x\":1,\"y\":2}");
    engine::Vector2 v2(1, 2);
    EXPECT_FALSE(LoadValue(v2, json{{"x", 1}}, error));
    EXPECT_EQ(v2, engine::Vector2(1, 2));
}

// A number the field cannot hold is refused and the field keeps its value; nothing is wrapped,
// cut or made infinite on the way in.
TEST(FieldTraits, NumbersBeyondTheFieldsRangeAreRefused) {
    std::string error;
    std::int64_t i64 = 1;
    // The largest int64 is 2^63 - 1, which a double cannot hold and rounds up to 2^63. A limit
    // check that compares with the rounded maximum would let this value through. The negative
    // bound, -2^63, is exact and must be accepted.
    EXPECT_FALSE(LoadValue(i64, json(9223372036854775808.0), error));  // 2^63
    EXPECT_EQ(i64, 1);
    EXPECT_TRUE(LoadValue(i64, json(-9223372036854775808.0), error));
    EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
    std::uint64_t u64 = 1;
    EXPECT_FALSE(LoadValue(u64, json(18446744073709551616.0), error));  // 2^64
    EXPECT_EQ(u64, 1u);

    float f = 1;
    // The largest float is about 3.4e38, so 1e39 would turn into infinity.
    EXPECT_FALSE(LoadValue(f, json(1e39), error));
    EXPECT_NE(error.find("out of range for a float"), std::string::npos) << error;
    EXPECT_EQ(f, 1);
    engine::Vector3 v3(1, 2, 3);
    // One component out of range refuses the whole vector; x and z are not written either.
    EXPECT_FALSE(LoadValue(v3, json::array({0, -1e39, 0}), error));
    EXPECT_FALSE(LoadValue(v3, json{{"z", 1e300}}, error));
    EXPECT_EQ(v3, engine::Vector3(1, 2, 3));
    engine::Vector2 v2(1, 2);
    EXPECT_FALSE(LoadValue(v2, json{{"y", 1e39}}, error));
    EXPECT_EQ(v2, engine::Vector2(1, 2));
    engine::MethodArg arg;
    // The argument refuses an integer too big for an int and a number too big for a float, and
    // keeps the kind None in both cases.
    EXPECT_FALSE(LoadValue(arg, json(5000000000LL), error));
    EXPECT_FALSE(LoadValue(arg, json(-1e39), error));
    EXPECT_EQ(arg.kind, engine::MethodArg::Kind::None);

    // Big components that fit a float still make a unit rotation.
    engine::Quaternion q;
    // 3e38 fits a float but its square, 9e76, does not, so a length computed in floats would be
    // infinite. The right result has 1 / sqrt(2), about 0.70711, in x and y.
    EXPECT_TRUE(LoadValue(q, json{{"x", 3e38}, {"y", 3e38}, {"z", 0}, {"w", 0}}, error)) << error;
    EXPECT_NEAR(q.x, 0.70711f, 1e-4f);
    EXPECT_NEAR(q.y, 0.70711f, 1e-4f);
}

// Messages show long values cut short, and never cut inside a character.
TEST(FieldTraits, DescribeCutsLongValuesBetweenCharacters) {
    // The opening quote and 35 letters make 36 bytes, and the first two-byte character takes bytes
    // 37 and 38. The cut must fall before that character, not between its halves.
    const std::string text = std::string(35, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    const auto doc = engine::JsonDocument::FromNlohmann(json(text));
    EXPECT_EQ(engine::detail::Describe(doc.root()), "\"" + std::string(35, 'a') + "...");
}

TEST(FieldTraits, ListsAndRecordsKeepGoodElementsAndReportBadOnesByPath) {
    engine::Engine engine;
    engine::ScopedLogCapture logs;
    std::vector<Stop> stops;
    engine::LoadContext ctx("route.json");
    ctx.SetObjectPath("Bus");
    ctx.SetOwner("Route");
    // The scope needs a name: an unnamed temporary would end on this line, before the load that
    // reports under "stops".
    engine::LoadContext::FieldScope scope(ctx, "stops");
    std::string error;
    // The list loads as a whole even though its second element has two faults. Those are counted
    // in the context and logged, not returned through the result.
    ASSERT_TRUE(engine::FieldTraits<std::vector<Stop>>::Load(
        stops,
        engine::JsonDocument::FromNlohmann(
            json::parse(R"([{"at":[1,2,3],"wait":2},{"at":"x","wiat":1}])"))
            .root(),
        ctx, error));
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].at, engine::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(stops[0].wait, 2);
    // The element with the bad value keeps its place in the list, and the field that failed stays
    // at its default.
    EXPECT_EQ(stops[1].at, engine::Vector3());
    EXPECT_EQ(ctx.errorCount(), 2);
    EXPECT_EQ(logs->CountContaining(engine::LogLevel::Error,
                                    "route.json: Bus: field 'stops[1].at' on Route: expected"),
              1);
    // An unknown key is reported against the element, 'stops[1]', while a bad value is reported
    // against the member, 'stops[1].at'.
    EXPECT_TRUE(
        logs->Has(engine::LogLevel::Error,
                  "route.json: Bus: field 'stops[1]' on Route: unknown field 'wiat' on Stop"));
}

TEST(AssetDatabase, LoadsAKindOnceAndSharesTheInstance) {
    engine::Engine engine;
    engine::ScopedLogCapture logs;
    engine::test::FixtureContent content;
    auto& db = engine::AssetDatabase::Get();
    auto a = db.Load<Tint>("red");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "red");
    EXPECT_FLOAT_EQ(a->color.r, 1);
    EXPECT_FLOAT_EQ(a->color.g, 0);
    EXPECT_FLOAT_EQ(a->strength, 0.5f);
    // Compares pointers, so a second copy with equal contents would fail here.
    EXPECT_EQ(db.Load<Tint>("red"), a);
    EXPECT_EQ(logs->Messages(engine::LogLevel::Error).size(), 0u);

    // A bad key in an asset file is named, and the asset still loads.
    auto typo = db.Load<Tint>("typo");
    ASSERT_NE(typo, nullptr);
    EXPECT_TRUE(logs->Has(engine::LogLevel::Error, "typo.json: unknown field 'colr' on Tint"));

    EXPECT_EQ(db.Load("missing"), nullptr);
    EXPECT_EQ(db.Load("../red"), nullptr);
    EXPECT_EQ(db.Load<engine::test::Stop>("red"), nullptr);     // not that kind
    // The length 9 covers the eight characters of "red.json" and the NUL; without it the string
    // would end before the NUL.
    EXPECT_EQ(db.Load(std::string("red.json\0", 9)), nullptr);  // a NUL does not cut it short
    // One error comes from the unknown key in typo, the other four from the refused loads above.
    EXPECT_EQ(logs->Messages(engine::LogLevel::Error).size(), 5u);
}

TEST(FieldTraits, AnOptionalValueIsNullOrAValueOfItsKindAndABadValueLeavesItAsItWas) {
    struct Case {
        json value;
        bool ok;
        std::optional<int> after;
    };
    const Case cases[] = {
        {json(3), true, 3},
        {json(nullptr), true, std::nullopt},
        {json("x"), false, std::nullopt},
        {json(4), true, 4},
        {json(2.5), false, 4},
        {json(nullptr), true, std::nullopt},
    };
    // Declared outside the loop so that a refused row can show the value left by the row before:
    // "x" leaves null, and 2.5 leaves 4.
    std::optional<int> field;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        std::string error;
        EXPECT_EQ(LoadValue(field, c.value, error), c.ok) << error;
        EXPECT_EQ(field, c.after);
    }
    EXPECT_EQ(engine::FieldTraits<std::optional<int>>::Name(), "int or null");

    std::optional<Corner> corner;
    std::string error;
    EXPECT_TRUE(LoadValue(corner, json("TopRight"), error));
    EXPECT_EQ(corner, Corner::TopRight);
    json saved;
    engine::FieldTraits<std::optional<Corner>>::Save(corner, saved);
    EXPECT_EQ(saved, json("TopRight"));
    corner.reset();
    // saved still holds "TopRight" here, so Save has to write null over it rather than leave it
    // alone.
    engine::FieldTraits<std::optional<Corner>>::Save(corner, saved);
    EXPECT_EQ(saved, json(nullptr));
    // The optional offers the four names of Corner; null is not listed as a fifth.
    EXPECT_EQ(engine::FieldTraits<std::optional<Corner>>::Enumerators().size(), 4u);
}

}  // namespace
