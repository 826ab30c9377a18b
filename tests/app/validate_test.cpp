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
    // "shield-guarded": level 3's protection pickup beside another task, held back until it is
    // the last one.
    for (const char* fixture : {"good", "shield-guarded"}) {
        SCOPED_TRACE(fixture);
        const auto problems = Check(fixture);
        std::ostringstream report;
        EXPECT_EQ(app::ReportProblems(problems, report), app::kExitOk) << report.str();
        EXPECT_EQ(report.str(), "0 problems\n");
    }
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
        // What the classes state they need, beside their field tables.
        {"death-steps",
         "Levels/Level 1/Guard: an enemy agent closes a task of level 1 but has no "
         "death steps"},
        {"drone-name", "Drone 1: an enemy made as a drone"},
        {"spawner-empty", "TelePorter: a spawner has nothing to spawn"},
        {"spawner-entry", "TelePorter: a spawner's enemy 0 is not a template"},
        {"spawner-deathless",
         "TelePorter: a spawner's enemy 0 ('Grunt') is an enemy agent with "
         "no death steps"},
        {"pickup-controller", "Pickup: a pickup needs its controller (gc)"},
        {"forms-order", "GameController: Players holds \"Robot\", \"Car\", \"Deer\": it needs"},
        {"forms-missing", "GameController: Players holds \"Robot\", \"Deer\", nothing"},
        {"panel-button", "Panel: RobotControls.convertToCar is left unset"},
        {"gun-button",
         "Panel/Fire: a gun button of the panel of 'Robot' works the gun of "
         "'Deer/Gun'"},
        {"shield", "Levels/Level 3/Shield: the protection pickup of level 3 can be taken while"},
        // Held back, but through a collider its guard does not switch.
        {"shield-leak", "Levels/Level 3/Shield/Halo: a collider of a held-back pickup stays on"},
        // Told of the gameplay scene once the selection scene has said how many skins it offers.
        {"skins", "GameController: carTextures holds 1 texture for 2 skins"},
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
