/*
 * Feeds whole argument lists to the command-line parser and checks its three outcomes: options to
 * run with, an error text with exit code 2, or a help text with exit code 0. One helper puts the
 * program name in front, so the tables hold just what a user types after it. A good list comes
 * with its own function to check the options, a bad one with a fragment its error text must
 * contain. The `proceed` flag separates the outcomes: it is true only for the good lists, and help
 * clears it although its exit code is 0.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using app::CommandLine;
using app::RunOptions;

using namespace app;

namespace {

// Takes the list by value because it adds the program name to it. The pointers are collected after
// that insert, which may move the strings, and they stay good until this function returns.
CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "triform");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    // The array has no closing null pointer, unlike the argv of main, so the parser has to go by
    // the count alone.
    return app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// `check` is a std::function so that a lambda which captures `dir` fits in the same table as those
// that capture nothing.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const RunOptions&)> check;
};

}  // namespace

TEST(CommandLine, GoodArgumentsFillTheRunOptions) {
    // The value of --scenes has to be a folder that exists, as /no/such/scenes is refused in the
    // next test, so the source folder stands in.
    const std::string dir = TRIFORM_SOURCE_DIR;
    const std::vector<GoodCase> cases = {
        {{"run"},
         [](const RunOptions& o) {
             EXPECT_EQ(o.command, app::Command::Run);
             EXPECT_FALSE(o.headless);
             EXPECT_EQ(o.seed, app::kDefaultSeed);
             EXPECT_EQ(o.fps, 60);
             // No limit given is kept apart from a limit of 0: the optional stays empty here and
             // EffectiveMaxTime falls back to 600, while `--max-time 0` below fills it with 0.0.
             EXPECT_FALSE(o.maxTime.has_value());
             EXPECT_DOUBLE_EQ(o.EffectiveMaxTime(), 600.0);
             EXPECT_EQ(o.platform, engine::RuntimePlatform::Desktop);
             EXPECT_FALSE(o.scenesDir.empty());
             EXPECT_TRUE(o.scene.empty());
             EXPECT_TRUE(o.adSettings.empty());
             EXPECT_FALSE(o.quiet || o.autoplay);
             EXPECT_FALSE(o.chaos.has_value());
             EXPECT_EQ(o.windowWidth, 1280);
             EXPECT_EQ(o.windowHeight, 720);
         }},
        {{"play", "--window-size", "960x720"},
         [](const RunOptions& o) {
             EXPECT_EQ(o.command, app::Command::Play);
             EXPECT_EQ(o.windowWidth, 960);
             EXPECT_EQ(o.windowHeight, 720);
         }},
        {{"run",      "--headless", "--scenes",   dir,       "--scene",
          "MainMenu", "--data-dir", "/tmp/d",     "--seed",  "18446744073709551615",
          "--fps",    "30",         "--max-time", "12.5",    "--input",
          "in.txt",   "--log-json", "log.jsonl",  "--quiet", "--platform",
          "android",  "--autoplay", "--chaos",    "30"},
         [&](const RunOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.scenesDir, dir);
             EXPECT_EQ(o.scene, "MainMenu");
             EXPECT_EQ(o.dataDir, "/tmp/d");
             // The largest unsigned 64-bit number, so a seed may use the full range;
             // 99999999999999999999 in the next test lies above it and is refused.
             EXPECT_EQ(o.seed, 18446744073709551615ull);
             EXPECT_EQ(o.fps, 30);
             EXPECT_DOUBLE_EQ(o.fixedStep(), 1.0 / 30);
             EXPECT_DOUBLE_EQ(o.EffectiveMaxTime(), 12.5);
             EXPECT_EQ(o.inputFile, "in.txt");
             EXPECT_EQ(o.logJson, "log.jsonl");
             EXPECT_TRUE(o.quiet && o.autoplay);
             // An empty optional is unequal to any number, so this checks that the value is
             // present as well as what it is.
             EXPECT_EQ(o.chaos, 30.0);
             EXPECT_EQ(o.platform, engine::RuntimePlatform::Android);
         }},
        {{"play", "--ads", "fill_rate=0.5", "--ads", "seed=0x10", "--ads", "failure_reasons=A,B",
          "-q", "--platform", "Desktop", "--max-time", "0"},
         [](const RunOptions& o) {
             EXPECT_EQ(o.command, app::Command::Play);
             // Repeated --ads options add up in the order given, and the comma in A,B stays part
             // of one value.
             EXPECT_EQ(o.adSettings, (std::vector<std::string>{"fill_rate=0.5", "seed=0x10",
                                                               "failure_reasons=A,B"}));
             EXPECT_TRUE(o.quiet);
             EXPECT_EQ(o.platform, engine::RuntimePlatform::Desktop);
             // Reading an empty optional is undefined, so the check stops here if there is no
             // value. ASSERT returns from this lambda alone, which is why the lambda must return
             // void.
             ASSERT_TRUE(o.maxTime.has_value());
             EXPECT_EQ(*o.maxTime, 0.0);
         }},
        {{"run", "--snapshot-file", "s.jsonl", "--snapshot-at-end", "Canvas/Main Menu", "Robot",
          "--snapshot-at-end", "Coins", "-q"},
         [](const RunOptions& o) {
             EXPECT_EQ(o.snapshotFile, "s.jsonl");
             EXPECT_TRUE(o.snapshotAtEnd);
             // --snapshot-at-end takes the words up to the next option, and a second use appends:
             // two paths, then Coins. The -q after them is read as an option, not as a path.
             EXPECT_EQ(o.snapshotAtEndPaths,
                       (std::vector<std::string>{"Canvas/Main Menu", "Robot", "Coins"}));
             EXPECT_TRUE(o.quiet);
         }},
        {{"play", "--snapshot-at-end"},
         [](const RunOptions& o) {
             EXPECT_TRUE(o.snapshotAtEnd);
             EXPECT_TRUE(o.snapshotAtEndPaths.empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CommandLine cl = Parse(c.args);
        ASSERT_TRUE(cl.proceed) << cl.errors;
        EXPECT_EQ(cl.exitCode, 0);
        c.check(cl.options);
    }
}

TEST(CommandLine, BadArgumentsStopWithExitCodeTwoAndSayWhy) {
    struct BadCase {
        std::vector<std::string> args;
        std::string fragment;  // expected somewhere in the message
    };
    // Numbers must be whole words within range: "sixty", -1 and nan all fail. The ad settings are
    // checked here too, so fill_rate=2 stops the program before a run. A size of 100x100 has the
    // right form but gets the same message as a malformed one.
    const std::vector<BadCase> cases = {
        {{}, "subcommand"},
        {{"jump"}, "jump"},
        {{"run", "--fps", "0"}, "--fps"},
        {{"run", "--fps", "sixty"}, "--fps"},
        {{"run", "--seed", "-1"}, "--seed"},
        {{"run", "--seed", "99999999999999999999"}, "--seed"},
        {{"run", "--max-time", "-2"}, "--max-time"},
        {{"run", "--max-time", "inf"}, "--max-time"},
        {{"run", "--max-time", "nan"}, "--max-time"},
        {{"run", "--platform", "ios"}, "--platform"},
        {{"run", "--ads", "fill_rate"}, "KEY=VALUE"},
        {{"run", "--ads", "=1"}, "KEY=VALUE"},
        {{"run", "--ads", "fill_rate=2"},
         "bad value \"2\" for key \"fill_rate\" (a number from 0 to 1)"},
        {{"run", "--ads", "fill_rat=1"}, "unknown key \"fill_rat\""},
        {{"run", "--scenes", "/no/such/scenes"}, "--scenes"},
        {{"validate", "--scenes", "/no/such/scenes"}, "--scenes"},
        {{"run", "--fsp", "30"}, "Did you mean --fps (not --fsp)?"},
        {{"play", "--snapshot-fiel", "s.jsonl"}, "Did you mean --snapshot-file"},
        {{"run", "--screenshot", "s.png"}, "--screenshot is an option of `triform play` only"},
        {{"play", "--window-size", "800"}, "is not WIDTHxHEIGHT"},
        {{"play", "--window-size", "100x100"}, "is not WIDTHxHEIGHT"},
        {{"play", "--window-size", "800x600x2"}, "is not WIDTHxHEIGHT"},
        {{"run", "--input"}, "--input"},
        {{"run", "--chaos", "30"}, "--chaos needs --autoplay"},
        {{"play", "--autoplay", "--chaos", "-1"}, "--chaos"},
        {{"run", "--no-such-flag"}, "--no-such-flag"},
        {{"run", "extra"}, "extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CommandLine cl = Parse(c.args);
        EXPECT_FALSE(cl.proceed);
        EXPECT_EQ(cl.exitCode, app::kExitBadArguments);
        EXPECT_NE(cl.errors.find(c.fragment), std::string::npos) << cl.errors;
    }
}

TEST(CommandLine, HelpListsEveryOptionAndTheExitCodes) {
    const std::vector<std::string> flags = {"--headless", "--scenes", "--scene",    "--data-dir",
                                            "--seed",     "--fps",    "--max-time", "--input",
                                            "--log-json", "--quiet",  "--platform", "--ads",
                                            "--autoplay", "--chaos",  "Exit codes"};
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"run", "--help"}, {"play", "--help"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        CommandLine cl = Parse(args);
        EXPECT_FALSE(cl.proceed);
        EXPECT_EQ(cl.exitCode, 0);
        // Help goes to `output`, whereas the reasons for a refusal go to `errors`.
        for (const auto& flag : flags)
            EXPECT_NE(cl.output.find(flag), std::string::npos) << flag << "\n" << cl.output;
    }
    CommandLine top = Parse({"--help"});
    EXPECT_NE(top.output.find("play"), std::string::npos);
}
