// `triform validate` on a table of small content folders, each broken in one way.

#include "app/validate.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace app;

namespace {

std::vector<app::Problem> Check(const std::string& fixture) {
    return app::ValidateContent(
        std::string(TRIFORM_FIXTURES_DIR) + "/validate/" + fixture + "/scenes",
        app::DefaultRunHooks());
}

TEST(Validate, ASoundFolderHasNoProblems) {
    const auto problems = Check("good");
    std::ostringstream report;
    EXPECT_EQ(app::ReportProblems(problems, report), app::kExitOk) << report.str();
    EXPECT_EQ(report.str(), "0 problems\n");
}

TEST(Validate, EachBrokenFolderGetsOneLineNamingTheFileAndTheObject) {
    const std::pair<const char*, const char*> cases[] = {
        {"tasks", "Levels/Level 1: level 1 has 2 objectives but 1 thing that closes a task"},
        {"rewards", "Levels/Level 1: level 1 gives rewards but has 0 reward brackets"},
        {"deer", "Deer: the deer needs a second child"},
        {"tags", "Robot: a form is tagged \"Untagged\", not \"Player\""},
        {"building", "Levels/Level 1/Tower: an enemy building needs a hit effect"},
        {"binding", "Canvas/Go: field 'onClick[0].target' on Button: no object 'Nowhere'"},
        // A finish point on a floor of its own; the pickup beside the spawn is not told.
        {"unreachable", "Markers/Far: level 1: not reachable on the nav mesh from the spawn point"},
        // A tower inside a closed ring of walls; the one in the open is not told.
        {"target-walled", "Levels/Level 1/Tower: level 1: not reachable on the nav mesh"},
        // Only the spawn is told, not the finish point that then cannot be reached either.
        {"spawn-off", "Markers/Start: level 1: the spawn point is not on the nav mesh"},
        // The floor's texture names a picture cut short: decoded when the scene loads.
        {"texture", "FloorTexture.json: PNG file '../textures/Floor.png': broken PNG data"},
    };
    for (const auto& [fixture, fragment] : cases) {
        SCOPED_TRACE(fixture);
        const auto problems = Check(fixture);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].file, "scenes/Level.json");
        EXPECT_NE(problems[0].what.find(fragment), std::string::npos) << problems[0].what;
        std::ostringstream report;
        EXPECT_EQ(app::ReportProblems(problems, report), app::kExitValidationFailed);
        EXPECT_EQ(report.str(), "scenes/Level.json: " + problems[0].what + "\n1 problem\n");
    }
}

// Sounds and models are read even where no scene uses them yet, each told with its asset file.
TEST(Validate, EverySoundAndModelIsReadEvenWhenNothingUsesIt) {
    const auto problems = Check("unread");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].file, "assets/WaveModel.json");
    EXPECT_NE(problems[0].what.find("Wave.gltf': clip 'Wave' has keys that do not match"),
              std::string::npos)
        << problems[0].what;
    EXPECT_EQ(problems[2].file, "assets/sounds/Hum.json");
    EXPECT_NE(problems[2].what.find("hz.wav': a rate of 1 Hz"), std::string::npos)
        << problems[2].what;
}

}  // namespace
