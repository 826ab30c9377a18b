#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace app {
namespace {

#ifndef TRIFORM_DEFAULT_SCENES_DIR
#define TRIFORM_DEFAULT_SCENES_DIR "content/scenes"
#endif

const char* const kFooter =
    "Exit codes: 0 the run ended normally (the game quit, or --max-time was reached),\n"
    "            2 bad arguments, 3 bad input script, 4 engine failure (log file, first scene).";

// Seconds as a finite number, 0 or more ("inf" and "nan" parse as numbers, so say it here).
CLI::Validator Seconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < 0)
                return "must be a number of seconds, 0 or more: " + text;
            return "";
        },
        "");
}

// CLI11 wraps "-1" and too large numbers round to some unsigned value; check them here.
CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end)
                return "must be a whole number from 0 to 18446744073709551615: " + text;
            return "";
        },
        "");
}

CLI::Validator KeyValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            auto eq = text.find('=');
            if (eq == std::string::npos || eq == 0) return "must be KEY=VALUE: " + text;
            return "";
        },
        "");
}

void AddRunOptions(CLI::App& cmd, RunOptions& o, std::string& platform) {
    cmd.add_flag("--headless", o.headless, "Run without a window (what `run` always does)");
    cmd.add_option("--scenes", o.scenesDir,
                   "Folder of the scene files and their index.json (default: the source tree's)")
        ->type_name("DIR");
    cmd.add_option("--scene", o.scene,
                   "First scene by name (default: the scene with build index 0)")
        ->type_name("NAME");
    cmd.add_option("--data-dir", o.dataDir,
                   "Data folder for saved games and preferences (default: $TRIFORM_DATA_DIR, "
                   "else $XDG_DATA_HOME/triform, else ~/.local/share/triform)")
        ->type_name("DIR");
    cmd.add_option("--seed", o.seed, "Seed of the run's random numbers")
        ->check(Seed())
        ->type_name("N")
        ->capture_default_str();
    cmd.add_option("--fps", o.fps, "Frames a second, 1 to 1000; the fixed step is 1/N")
        ->check(CLI::Range(1, 1000).description(""))
        ->type_name("N")
        ->capture_default_str();
    cmd.add_option_function<double>(
           "--max-time", [&o](double seconds) { o.maxTime = seconds; },
           "End the run normally at this unscaled time (headless default: 600)")
        ->check(Seconds())
        ->type_name("SECONDS");
    cmd.add_option("--input", o.inputFile, "Input script to play (see README)")->type_name("FILE");
    cmd.add_option("--log-json", o.logJson, "Also write the log to FILE, one JSON object a line")
        ->type_name("FILE");
    cmd.add_flag("-q,--quiet", o.quiet, "Console shows warnings and errors only");
    cmd.add_option("--platform", platform, "Platform the game believes it runs on")
        ->check(CLI::IsMember({"desktop", "android"}, CLI::ignore_case).description(""))
        ->type_name("android|desktop")
        ->capture_default_str();
    cmd.add_option("--ads", o.adSettings, "Ad SDK setting (repeatable; see docs/ads-sdk.md)")
        ->check(KeyValue())
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    cmd.add_flag("--autoplay", o.autoplay, "Let a bot play the game");
    cmd.footer(kFooter);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    RunOptions& o = result.options;
    o.scenesDir = TRIFORM_DEFAULT_SCENES_DIR;
    std::string platform = "desktop";

    CLI::App cli{"Triform: one machine in three forms (robot, deer, car) across six levels.",
                 "triform"};
    cli.require_subcommand(1, 1);
    cli.footer(kFooter);
    CLI::App* run = cli.add_subcommand("run", "Run the game without a window");
    CLI::App* play = cli.add_subcommand(
        "play", "Play the game in a window (runs headless where no window can be opened)");
    AddRunOptions(*run, o, platform);
    AddRunOptions(*play, o, platform);
    CLI::App* types = cli.add_subcommand(
        "types",
        "Print the reference of what scene files can name (components, records, assets, enums)");
    play->add_option("--screenshot", o.screenshot,
                     "When the run ends, write the last frame drawn to FILE as a PNG")
        ->type_name("FILE");

    std::ostringstream out;
    std::ostringstream err;
    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' && std::string_view(argv[1]) != "run" &&
        std::string_view(argv[1]) != "play" && std::string_view(argv[1]) != "types") {
        result.exitCode = kExitBadArguments;
        result.errors = "Unknown command '" + std::string(argv[1]) +
                        "': the commands are run, play and types\nRun with --help for more "
                        "information.\n";
        return result;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is a normal end; CLI11's own codes for the rest collapse into one.
        int code = 0;
        if (dynamic_cast<const CLI::CallForHelp*>(&e) && !run->parsed() && !play->parsed() &&
            !types->parsed())
            out << cli.help("", CLI::AppFormatMode::All);  // the top help lists every option
        else
            code = cli.exit(e, out, err);
        result.exitCode = code == 0 ? kExitOk : kExitBadArguments;
        result.output = out.str();
        result.errors = err.str();
        return result;
    }
    o.command = play->parsed() ? Command::Play : types->parsed() ? Command::Types : Command::Run;
    o.platform = CLI::detail::to_lower(platform) == "android" ? engine::RuntimePlatform::Android
                                                              : engine::RuntimePlatform::Desktop;
    result.proceed = true;
    return result;
}

}  // namespace app
