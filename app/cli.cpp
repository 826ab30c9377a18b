/*
 * Turns the program's arguments into a CommandLine, which holds either options to run with and
 * proceed set, or an exit code and the texts to print. ParseCommandLine builds a CLI11 parser
 * whose options write straight into one RunOptions shared by the commands. Validators refuse bad
 * text before it is converted, and arguments that no option took lead to Suggestions, which
 * compares names by edit distance. Nothing is printed here: CLI11's messages are caught in string
 * streams and handed back.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/packages/ads_sdk/ad_settings.h"

namespace app {
namespace {

#ifndef TRIFORM_DEFAULT_SCENES_DIR
// A fallback for builds that do not define the folder; being relative, it is looked up from the
// working directory.
#define TRIFORM_DEFAULT_SCENES_DIR "content/scenes"
#endif

const char* const kFooter =
    "Exit codes: 0 the run ended normally (the game quit, or --max-time was reached),\n"
    "            1 validate found problems, 2 bad arguments, 3 bad input script,\n"
    "            4 engine failure (log or snapshot file, first scene, screenshot).";

// Seconds as a finite number, 0 or more ("inf" and "nan" parse as numbers, so say it here).
CLI::Validator Seconds() {
    // An empty return means the value is accepted, any other text is the error shown. The empty
    // description keeps the validator from adding words to the option's help.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            // The isfinite test must stand beside the sign test: a NaN is not below 0, so the
            // comparison alone would let it through.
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
            // For an unsigned type from_chars takes no sign, so "-1" fails at once; "12x" stops at
            // the x with ptr short of end; 18446744073709551616 gives a range error.
            if (text.empty() || ec != std::errc() || ptr != end)
                return "must be a whole number from 0 to 18446744073709551615: " + text;
            return "";
        },
        "");
}

// A setting the ad SDK can use: a known key with a value in its range.
CLI::Validator AdSetting() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            auto eq = text.find('=');
            // Only the first '=' divides key from value, so a value may hold more of them. "=5"
            // has no key and is refused; "key=" passes here and is left to CheckOption.
            if (eq == std::string::npos || eq == 0) return "must be KEY=VALUE: " + text;
            const std::string error = engine::ads::AdSettings::CheckOption(text);
            return error.empty() ? "" : error + " (see docs/ads-sdk.md)";
        },
        "");
}

// Edit distance, for "did you mean".
std::size_t Distance(std::string_view a, std::string_view b) {
    // One row stands for the whole table: after round i, row[j] is the distance between the first
    // i characters of a and the first j of b. It starts as the cost of inserting j characters.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the cell up and to the left before it is overwritten, since the single row no
        // longer has it otherwise.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // The cheapest of a deletion, an insertion and a replacement, where equal characters
            // cost 0. "--fp" against "--fps" comes to 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// "Did you mean --fps?" for each argument that looks like an option the command does not have
// and is close to one it has.
std::vector<std::string> LongNames(const CLI::App& command) {
    // CLI11 keeps long names without their dashes, so they are put back to compare with raw
    // arguments. Short names such as -q are left out.
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        for (const auto& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// Reads the raw arguments again, from index 2 to pass the program and the command. It gives at
// most one line for each argument, and none for one that is known or resembles nothing.
std::string Suggestions(const CLI::App& command, const CLI::App& other, int argc,
                        const char* const* argv) {
    const std::vector<std::string> names = LongNames(command);
    const std::vector<std::string> others = LongNames(other);
    std::string out;
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") continue;
        // "--fsp=30" is compared as "--fsp"; without an '=' find gives npos and the whole argument
        // stays.
        arg = arg.substr(0, arg.find('='));
        if (std::find(names.begin(), names.end(), arg) != names.end()) continue;
        // Asked before the distance search, so that `run --screenshot` points to `play` instead of
        // some similar name of its own.
        if (std::find(others.begin(), others.end(), arg) != others.end()) {
            out += std::string(arg) + " is an option of `triform " + other.get_name() + "` only\n";
            continue;
        }
        const std::string* best = nullptr;
        std::size_t bestDistance = 0;
        for (const auto& name : names) {
            const std::size_t d = Distance(arg, name);
            // The strict comparison keeps the first name on a tie. best points into names, which
            // must not change while it is in use.
            if (!best || d < bestDistance) best = &name, bestDistance = d;
        }
        // Two edits are allowed for short arguments and a third of the length for longer ones: 5
        // characters allow 2, 12 allow 4. Anything further off gets no hint.
        if (best && bestDistance <= std::max<std::size_t>(2, arg.size() / 3))
            out += "Did you mean " + *best + " (not " + std::string(arg) + ")?\n";
    }
    return out;
}

// Called once for each of run and play with the same o and platform. The options keep references
// to both, so these must outlive the parse.
void AddRunOptions(CLI::App& cmd, RunOptions& o, std::string& platform) {
    cmd.add_flag("--headless", o.headless, "Run without a window (what `run` always does)");
    cmd.add_option("--scenes", o.scenesDir,
                   "Folder of the scene files and their index.json (default: the source tree's)")
        ->check(CLI::ExistingDirectory.description(""))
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
    // check() tests without changing the text, so "Android" is accepted and stored with its
    // capital; ParseCommandLine lowers it before comparing.
    cmd.add_option("--platform", platform, "Platform the game believes it runs on")
        ->check(CLI::IsMember({"desktop", "android"}, CLI::ignore_case).description(""))
        ->type_name("android|desktop")
        ->capture_default_str();
    // Each --ads takes a single value; otherwise the words after it could be taken as further
    // settings.
    cmd.add_option("--ads", o.adSettings, "Ad SDK setting (repeatable; see docs/ads-sdk.md)")
        ->check(AdSetting())
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    cmd.add_flag("--autoplay", o.autoplay, "Let a bot play the game");
    cmd.add_option_function<double>(
           "--chaos", [&o](double seconds) { o.chaos = seconds; },
           "With --autoplay: on each level the bot first plays at random for this much game "
           "time, then plays to win, and logs a level it cannot finish as a soft-lock")
        ->check(Seconds())
        ->type_name("SECONDS");
    cmd.add_option("--snapshot-file", o.snapshotFile,
                   "Write snapshots (the script's `snapshot` actions, --snapshot-at-end) to FILE, "
                   "one JSON line each (see docs/snapshots.md)")
        ->type_name("FILE");
    cmd.add_option_function<std::vector<std::string>>(
           "--snapshot-at-end",
           [&o](const std::vector<std::string>& paths) {
               // Set apart from the paths, because the option without any path still asks for a
               // snapshot.
               o.snapshotAtEnd = true;
               // Given with no path, the option still hands over one empty value.
               for (const auto& path : paths)
                   if (!path.empty()) o.snapshotAtEndPaths.push_back(path);
           },
           "When the run ends, write one snapshot with these objects (repeatable)")
        ->expected(0, CLI::detail::expected_max_vector_size)
        ->type_name("PATH...");
    cmd.footer(kFooter);
}

}  // namespace

// Works in order: unknown command, parse, rules between options, then the command and platform.
// Only the last step sets proceed, so the early returns leave it untouched.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    RunOptions& o = result.options;
    // Set ahead of the parse, which replaces it only when --scenes is given.
    o.scenesDir = TRIFORM_DEFAULT_SCENES_DIR;
    std::string platform = "desktop";

    CLI::App cli{"Triform: one machine in three forms (robot, deer, car) across nine levels.",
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
    CLI::App* validate = cli.add_subcommand(
        "validate",
        "Check every scene and template without playing: references, bindings, the children and "
        "names the game looks for, each level's tasks and rewards; one line a problem");
    // A folder that is not there would be checked as an empty one and pass.
    validate->add_option("--scenes", o.scenesDir, "Folder that holds the scene files")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    play->add_option("--screenshot", o.screenshot,
                     "When the run ends, write the last frame drawn to FILE as a PNG")
        ->type_name("FILE");
    play->add_option("--record", o.recordFile,
                     "When the run ends, write what was done in the window to FILE as an input "
                     "script that `triform run --input FILE` replays")
        ->type_name("FILE");
    play->add_option_function<std::string>(
            "--window-size",
            [&o](const std::string& size) {
                // The fourth field catches trailing text: "1280x720" fills three fields and
                // passes, "1280x720p" fills four and fails, "1280" fills one.
                int w = 0, h = 0;
                char x = 0, rest = 0;
                if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 ||
                    (x != 'x' && x != 'X') || w < 160 || h < 120 || w > 7680 || h > 4320)
                    throw CLI::ValidationError("--window-size",
                                               "'" + size +
                                                   "' is not WIDTHxHEIGHT between 160x120 and "
                                                   "7680x4320");
                o.windowWidth = w;
                o.windowHeight = h;
            },
            "Size of the window in pixels, WIDTHxHEIGHT (default 1280x720)")
        ->type_name("WxH");

    std::ostringstream out;
    std::ostringstream err;
    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-' && std::string_view(argv[1]) != "run" &&
        std::string_view(argv[1]) != "play" && std::string_view(argv[1]) != "types" &&
        std::string_view(argv[1]) != "validate") {
        // Arguments that begin with '-' are not caught here, so a plain --help still reaches the
        // parser, as does a call without arguments.
        result.exitCode = kExitBadArguments;
        result.errors =
            "Unknown command '" + std::string(argv[1]) +
            "': the commands are run, play, types and validate\nRun with --help for more "
            "information.\n";
        return result;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is a normal end; CLI11's own codes for the rest collapse into one.
        int code = 0;
        // `triform --help` prints the help of all commands, while `triform run --help` goes
        // through cli.exit and prints that of run alone.
        if (dynamic_cast<const CLI::CallForHelp*>(&e) && !run->parsed() && !play->parsed() &&
            !types->parsed() && !validate->parsed())
            out << cli.help("", CLI::AppFormatMode::All);  // the top help lists every option
        else
            code = cli.exit(e, out, err);
        // Comes after cli.exit so that the hints follow CLI11's own message in the same stream.
        if (dynamic_cast<const CLI::ExtrasError*>(&e))
            err << (play->parsed() ? Suggestions(*play, *run, argc, argv)
                                   : Suggestions(*run, *play, argc, argv));
        result.exitCode = code == 0 ? kExitOk : kExitBadArguments;
        result.output = out.str();
        result.errors = err.str();
        return result;
    }
    // Tested after the parse, when both options are known, so their order on the command line does
    // not matter.
    if (o.chaos && !o.autoplay) {
        result.exitCode = kExitBadArguments;
        result.errors = "--chaos needs --autoplay: it is the bot that plays at random\n";
        return result;
    }
    // require_subcommand lets exactly one command through, so when the other three were not parsed
    // it was run.
    o.command = play->parsed()       ? Command::Play
                : types->parsed()    ? Command::Types
                : validate->parsed() ? Command::Validate
                                     : Command::Run;
    o.platform = CLI::detail::to_lower(platform) == "android" ? engine::RuntimePlatform::Android
                                                              : engine::RuntimePlatform::Desktop;
    result.proceed = true;
    return result;
}

}  // namespace app
