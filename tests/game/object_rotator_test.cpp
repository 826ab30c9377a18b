// The turning display part of the menus and the enemy buildings.

#include "game/object_rotator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/asset.h"
#include "engine/scene/content_paths.h"
#include "engine/scene/instantiate.h"
#include "game/game_types.h"
#include "tests/support/test_support.h"

namespace {

using namespace game;

using engine::GameObject;
using engine::Vector3;
using engine::test::Make;

// Angles as the transform reports them, in [0, 360).
float Wrapped(float degrees) {
    // fmod keeps the sign of its first argument, so 450 becomes 90 but -90 stays -90 and needs the
    // extra 360 to reach 270.
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Wraps both sides, so a table can say -90 where the transform reports 270.
void ExpectAngles(Vector3 got, Vector3 want) {
    EXPECT_NEAR(Wrapped(got.x), Wrapped(want.x), 0.05f);
    EXPECT_NEAR(Wrapped(got.y), Wrapped(want.y), 0.05f);
    EXPECT_NEAR(Wrapped(got.z), Wrapped(want.z), 0.05f);
}

// A bare engine stepped by hand, with the game's types known for the template case.
class RotatorTest : public engine::test::EngineTest {
  protected:
    // Runs once for the suite, while the engine is rebuilt for every test and table case.
    static void SetUpTestSuite() { RegisterGameTypes(); }
    void SetUp() override {
        // Set again for each test, because TearDown resets the content folders.
        engine::ContentPaths::SetTemplatesDirectory(TRIFORM_FIXTURES_DIR "/game/templates");
        EngineTest::SetUp();
    }
};

TEST_F(RotatorTest, TurnsAboutItsAxisReplacingOnlyThatStartAngle) {
    const Vector3 start{10, 20, 30};
    struct Case {
        const char* what;
        int axis;
        float speed;
        double seconds;
        // The turned axis holds the degrees turned, not start plus turn: about Z, 45 * 2 = 90
        // replaces the 30 and does not make 120.
        Vector3 angles;  // expected local Euler angles
        float degree;    // expected rotateDegree
    };
    const Case cases[] = {
        {"90/s about Y for 5 s: 450 reduced to 90", 1, 90, 5.0, {10, 90, 30}, 90},
        {"backwards keeps the sign", 1, -90, 5.0, {10, -90, 30}, -90},
        {"about Z", 2, 45, 2.0, {10, 20, 90}, 90},
        {"about X", 0, 30, 1.0, {30, 20, 30}, 30},
        {"axis 7 turns about X", 7, 30, 1.0, {30, 20, 30}, 30},
        {"axis -1 turns about X", -1, 30, 1.0, {30, 20, 30}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last case's engine, so its object and elapsed time cannot reach this one.
        Restart();
        GameObject* o = Make("Display");
        o->transform().SetLocalEulerAngles(start);
        auto* r = o->AddComponent<ObjectRotator>();
        // The cast lets the table pass numbers that have no named axis, such as 7 and -1.
        r->RotateAxis = static_cast<ObjectRotator::Axis>(c.axis);
        r->RotarSpeed = c.speed;
        Run(c.seconds);
        ExpectAngles(o->transform().localEulerAngles(), c.angles);
        // Compared unwrapped, unlike the angles: this is the check that tells -90 from 270.
        EXPECT_NEAR(r->rotateDegree, c.degree, 0.05f);
    }
}

TEST_F(RotatorTest, NegativeSpeedStaysBetweenMinus360AndZero) {
    auto* r = Make("Display")->AddComponent<ObjectRotator>();
    r->RotateAxis = ObjectRotator::Axis::Y;
    r->RotarSpeed = -250;
    // 600 frames are 10 seconds, or -2500 degrees, so the value has to wrap six times. Checking
    // after each frame catches an overshoot that a check at the end would miss.
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        ASSERT_GT(r->rotateDegree, -360.0f);
        ASSERT_LE(r->rotateDegree, 0.0f);
    }
}

TEST_F(RotatorTest, StandsStillWhilePausedAndWhileSwitchedOff) {
    GameObject* o = Make("Display");
    auto* r = o->AddComponent<ObjectRotator>();
    r->RotateAxis = ObjectRotator::Axis::Y;
    r->RotarSpeed = 90;
    Run(1.0);
    // Later checks compare with this reading, so the small error allowed here does not add up.
    const float turned = r->rotateDegree;
    EXPECT_NEAR(turned, 90.0f, 0.05f);

    engine_->SetTimeScale(0.0f);
    // Counts frames, not seconds: at time scale 0 game time stands still, and Run waits for game
    // time to pass.
    Frames(60);
    EXPECT_FLOAT_EQ(r->rotateDegree, turned);
    engine_->SetTimeScale(1.0f);

    r->SetEnabled(false);
    Run(1.0);
    EXPECT_FLOAT_EQ(r->rotateDegree, turned);
    r->SetEnabled(true);
    Run(0.5);
    // Half a second at 90 adds 45. Had the second spent switched off been caught up, it would be
    // 135.
    EXPECT_NEAR(r->rotateDegree, turned + 45.0f, 0.05f);
}

// A scene file may hold any number for the axis; it has to reach the code as it is.
TEST_F(RotatorTest, AnAxisNumberOutsideTheNamesLoadsFromAFile) {
    GameObject* o = engine::Instantiate(engine::Template::Load("AxisSeven"));
    ASSERT_NE(o, nullptr);
    auto* r = o->GetComponent<ObjectRotator>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<int>(r->RotateAxis), 7);
    // The odd number must also load without an error being logged.
    EXPECT_TRUE(logs_->Messages(engine::LogLevel::Error).empty());
    Run(1.0);
    // Axis 7 turns about X, as in the table above, here with the speed the template gives.
    ExpectAngles(o->transform().localEulerAngles(), {60, 0, 0});
}

// Binary mode keeps line endings as stored, since the guide test compares exact text. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// docs/adding-a-component.md walks through this component and shows its two files whole.
TEST(RotatorGuide, ShowsTheComponentsFilesAsTheyAre) {
    const std::string guide = ReadText(TRIFORM_SOURCE_DIR "/docs/adding-a-component.md");
    for (const std::string file : {"game/object_rotator.h", "game/object_rotator.cpp"}) {
        SCOPED_TRACE(file);
        // The path line belongs to the guide's block only, so the comparison starts after it.
        const std::string opening = "```cpp\n// " + file + "\n";
        const std::size_t at = guide.find(opening);
        ASSERT_NE(at, std::string::npos);
        const std::size_t from = at + opening.size();
        // Searching from the block's start finds its own closing fence, not an earlier one. The
        // newline before the fence is part of the compared text, so the source must end with one.
        const std::size_t end = guide.find("```\n", from);
        ASSERT_NE(end, std::string::npos);
        const std::string source = ReadText(TRIFORM_SOURCE_DIR "/" + file);
        // Catches a source file that could not be read, which would otherwise show up as a
        // confusing text mismatch.
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(guide.substr(from, end - from), source)
            << "copy the file into docs/adding-a-component.md after changing it";
    }
}

}  // namespace
