/*
 * Checks the JSON reader from text to value tree and back to text. Good documents go through
 * ParseOk and are compared by their dump or by single values, with nlohmann's parser as the
 * reference for plain JSON. Other tests settle what differs from it or is stricter: member order,
 * repeated keys, comments, error positions and the nesting limit. A failed parse must leave a null
 * document, whatever it held before.
 */
#include "engine/core/json_value.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

using namespace engine;

namespace {

using engine::JsonDocument;
using engine::JsonValue;

// A failure here is noted without ending the test, so the caller still goes on with the returned
// document.
JsonDocument ParseOk(const std::string& text) {
    JsonDocument doc;
    std::string error;
    EXPECT_TRUE(JsonDocument::Parse(text, doc, error)) << text << ": " << error;
    return doc;
}

// Documents with their keys in sorted order read exactly as nlohmann reads them.
TEST(JsonValue, ReadsDocumentsAsTheGeneralLibraryDoes) {
    // Keys must stay sorted in these texts: nlohmann's default object sorts its members, while
    // JsonValue keeps them as written, so unsorted keys would make the dumps differ.
    const char* docs[] = {
        R"({"a":[1,-2,3.5,-0.25,1e3,2E-2,0,18446744073709551615],"b":{"c":null,"d":[true,false]}})",
        R"(["plain","esc\"\\\/\b\f\n\r\t","\u00e9\u4e2d","\ud83d\ude00","caf\u00c3","é中😀"])",
        R"([[],{},[[[]]],{"k":{}}])",
        R"(-9223372036854775808)",
        R"(123456789012345678901234567890)",
        R"("")",
    };
    for (const char* doc : docs) {
        const auto reference = nlohmann::json::parse(doc);
        // Two checks: the parsed tree against one converted from nlohmann's, then against
        // nlohmann's own text, so an error shared by both of our trees still shows.
        EXPECT_EQ(ParseOk(doc).root().dump(), JsonDocument::FromNlohmann(reference).root().dump())
            << doc;
        EXPECT_EQ(ParseOk(doc).root().dump(), reference.dump()) << doc;
    }
}

TEST(JsonValue, NumberKindsMatchTheReadersExpectations) {
    // The fourth number is 2^64, one more than 64 unsigned bits hold, so it turns into a float.
    // 1e-400 is below the smallest double and reads as 0, while the too large 1e999 is an error.
    const JsonDocument doc = ParseOk(R"([3, -3, 3.0, 18446744073709551616, -0, 1e-400])");
    const JsonValue& v = doc.root();
    EXPECT_TRUE(v[0].is_number_unsigned());
    EXPECT_EQ(v[0].get<int>(), 3);
    EXPECT_TRUE(v[1].is_number_integer());
    EXPECT_FALSE(v[1].is_number_unsigned());
    EXPECT_EQ(v[1].get<std::int64_t>(), -3);
    EXPECT_TRUE(v[2].is_number_float());
    EXPECT_TRUE(v[3].is_number_float());  // beyond 64 bits
    EXPECT_TRUE(v[4].is_number_integer());
    EXPECT_EQ(v[4].get<int>(), 0);
    EXPECT_EQ(v[5].get<double>(), 0.0);  // too small to tell from 0
}

// A repeated key keeps its first place but takes the last value, so z stays ahead of a and holds
// 3.
TEST(JsonValue, KeepsMemberOrderAndTheLastValueOfARepeatedKey) {
    const JsonDocument doc = ParseOk(R"({"z": 1, "a": 2, "z": 3})");
    const JsonValue& v = doc.root();
    ASSERT_EQ(v.size(), 2u);
    auto it = v.begin();
    EXPECT_EQ(it.key(), "z");
    EXPECT_EQ(it->get<int>(), 3);
    ++it;
    EXPECT_EQ(it.key(), "a");
    EXPECT_TRUE(v.contains("a"));
    EXPECT_FALSE(v.contains("b"));
    // Missing keys and indexes read as null rather than failing.
    EXPECT_TRUE(v["nope"].is_null());
    EXPECT_TRUE(v[7].is_null());
    // Indexing into a number also gives null, so lookups can be chained without checking each
    // step.
    EXPECT_TRUE(v["z"][0].is_null());
}

TEST(JsonValue, CommentsAndAByteOrderMarkAreAllowedInContentFiles) {
    JsonDocument doc = ParseOk("\xEF\xBB\xBF// heading\n{ /* inline */ \"a\": 1 // tail\n}");
    EXPECT_EQ(doc.root()["a"].get<int>(), 1);
    // A line comment ends at a lone carriage return too (old Mac line ends).
    EXPECT_EQ(ParseOk("[1, // one\r2]").root().size(), 2u);
    std::string error;
    // With comments off, the same kind of text is an error.
    EXPECT_FALSE(JsonDocument::Parse("{\"a\": 1 // tail\n}", doc, error, /*comments=*/false));
}

TEST(JsonValue, MalformedTextGivesLineColumnAndReason) {
    // Columns count from 1: in the second line of the tru case, two spaces, the quoted name, the
    // colon and a space put the t at column 8. A carriage return with a line feed is one line end,
    // and a lone one counts too. Shorter expectations check the reason alone.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "line 1, column 1: unexpected end of input, expected a value"},
        {"{\n  \"a\": tru\n}", "line 2, column 8: invalid literal, expected true"},
        {"{\r\n  \"a\": tru\r\n}", "line 2, column 8: invalid literal, expected true"},
        {"[1, // one\r 2 x]", "line 2, column 4: unexpected 'x', expected ',' or ']'"},
        {"{\"a\" 1}", "line 1, column 6: unexpected '1', expected ':'"},
        {"{\"a\": 1,}", "line 1, column 9: unexpected '}', expected a member name in quotes"},
        {"[1 2]", "line 1, column 4: unexpected '2', expected ',' or ']'"},
        {"[01]", "line 1, column 3: invalid number '01'"},
        {"[1.]", "invalid number"},
        {"[-]", "invalid number"},
        {"[1e999]", "out of range"},
        {"\"abc", "missing closing quote"},
        {"\"a\tb\"", "control character"},
        {"\"\\x\"", "unknown escape 'x'"},
        {"\"\\u12\"", "four hexadecimal digits"},
        {"\"\\ud800\"", "high surrogate without a low one"},
        {"\"\\udc00\"", "low surrogate without a high one"},
        {"\"\xC3(\"", "ill-formed UTF-8"},
        {"\"\xED\xA0\x80\"", "ill-formed UTF-8"},
        {"{} x", "unexpected 'x' after the end of the document"},
        {"/* open", "comment is never closed"},
        {"[1]\x01", "unexpected byte 0x01 after the end of the document"},
    };
    for (const auto& c : cases) {
        // Starting from a document that holds true shows that the failed parse cleared it.
        JsonDocument doc = ParseOk("true");
        std::string error;
        EXPECT_FALSE(JsonDocument::Parse(c.text, doc, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // check.
        EXPECT_EQ(error.rfind("parse error at line ", 0), 0u) << error;
        EXPECT_TRUE(doc.root().is_null());
    }
}

TEST(JsonValue, NestingIsLimitedSoReadersCannotRunOutOfStack) {
    // A depth of 2 gives [[]], so the depth is the number of arrays open at once.
    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    JsonDocument doc;
    std::string error;
    EXPECT_TRUE(JsonDocument::Parse(nested(JsonValue::kMaxDepth), doc, error)) << error;
    EXPECT_FALSE(JsonDocument::Parse(nested(JsonValue::kMaxDepth + 1), doc, error));
    EXPECT_NE(error.find("nesting deeper than 512 levels"), std::string::npos) << error;
    // Far past the limit, the reader has to stop at the limit and not after descending the whole
    // way.
    EXPECT_FALSE(JsonDocument::Parse(nested(200000), doc, error));
}

TEST(JsonValue, DumpWritesCompactJsonThatReadsBack) {
    // 2.0 keeps its fraction so that it reads back as a float, and the control character stays
    // escaped.
    const char* text = R"({ "name" : "a\"b\n\u0001" , "n": 2.0, "list": [ -1, {"k": []} ] })";
    const std::string compact = R"({"name":"a\"b\n\u0001","n":2.0,"list":[-1,{"k":[]}]})";
    EXPECT_EQ(ParseOk(text).root().dump(), compact);
    EXPECT_EQ(ParseOk(compact).root().dump(), compact);
}

// Many members under one object are looked up by table, and a repeated one still replaces.
TEST(JsonValue, LargeObjectsKeepEveryMemberOnce) {
    std::string text = "{";
    for (int i = 0; i < 1000; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    // The loop leaves a comma after its last member, which would be an error before a closing
    // brace, so the repeated k7 ends the object. It replaces the value 7 without adding a member
    // or moving k1 from second place.
    text += "\"k7\": -7}";
    const JsonDocument doc = ParseOk(text);
    ASSERT_EQ(doc.root().size(), 1000u);
    EXPECT_EQ(doc.root()["k7"].get<int>(), -7);
    EXPECT_EQ(doc.root()["k999"].get<int>(), 999);
    EXPECT_EQ((++doc.root().begin()).key(), "k1");
}

}  // namespace
