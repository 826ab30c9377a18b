/*
 * Follows a script from its text to its effect: parsing gives a list of timed actions or a single
 * error, FrameAt turns a time into a frame number, and the player applies the actions as the
 * frames come. The parser tests compare whole results, line numbers and error texts included. The
 * player tests keep one order in each frame: QueueDue first, then engine.Step, then a look at what
 * changed. They read the effect from the static Input calls and the one AdSdk instance, not from
 * the player, and the engine's step must match the frame rate the player is given.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/packages/ads_sdk/ad_sdk_system.h"

using app::InputAction;
using Kind = app::InputAction::Kind;

using namespace app;

// Spaces and tabs around the words are dropped, but a click keeps the spaces inside its object
// path. A # starts a comment only as the first mark on a line, so Canvas/#Odd stays a path. Times
// may be written as 1e0.
TEST(InputScript, ParsesActionsCommentsBlankLinesAndWindowsLineEnds) {
    const char* text =
        "# opening the menu\n"
        "\n"
        "0 click Canvas/Main Menu/Play Button\r\n"
        "  0.5\tkey-down   Escape  \n"
        "0.5 key-up Escape\n"
        "   # indented comment\n"
        "1e0 axis Horizontal -0.75\n"
        "2 click Canvas/#Odd\n"
        "3 snapshot\n"
        "3 snapshot Canvas/Main Menu | Robot/Camera  |Coins\n"
        "4 ad-close\n"
        "4 ad-click\n"
        "4 ad-click 5f0c2a9e\n"
        "5 consent yes\n"
        "5 consent close\n";
    app::InputScript s = app::ParseInputScript(text, "in.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    const std::vector<InputAction> expected = {
        {0.0, Kind::Click, "Canvas/Main Menu/Play Button", 0.0f, 3, {}},
        {0.5, Kind::KeyDown, "Escape", 0.0f, 4, {}},
        {0.5, Kind::KeyUp, "Escape", 0.0f, 5, {}},
        {1.0, Kind::Axis, "Horizontal", -0.75f, 7, {}},
        {2.0, Kind::Click, "Canvas/#Odd", 0.0f, 8, {}},
        {3.0, Kind::Snapshot, "", 0.0f, 9, {}},
        {3.0, Kind::Snapshot, "", 0.0f, 10, {"Canvas/Main Menu", "Robot/Camera", "Coins"}},
        {4.0, Kind::AdClose, "", 0.0f, 11, {}},
        {4.0, Kind::AdClick, "", 0.0f, 12, {}},
        {4.0, Kind::AdClick, "5f0c2a9e", 0.0f, 13, {}},
        {5.0, Kind::Consent, "yes", 0.0f, 14, {}},
        {5.0, Kind::Consent, "close", 0.0f, 15, {}},
    };
    EXPECT_EQ(s.actions, expected);
    // An empty text is a valid script that does nothing, not an error.
    EXPECT_TRUE(app::ParseInputScript("", "empty.txt").ok());
}

TEST(InputScript, MalformedLineIsReportedWithItsNumberAndNothingIsKept) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The time must be one finite number with nothing attached, so inf and 1.5s fail. Action, key
    // and consent words are matched with their case: Space is a key elsewhere in these tests,
    // space is not. Equal times are allowed and going back is not: 2, 2 passes, and the 1.5 after
    // them is the error.
    const Case cases[] = {
        {"0 click A\n# fine\n1 jump\n", "input.txt:3: unknown action 'jump'"},
        {"soon click A\n", "input.txt:1: bad time 'soon' (seconds, 0 or more)"},
        {"-1 click A\n", "input.txt:1: bad time '-1' (seconds, 0 or more)"},
        {"inf click A\n", "input.txt:1: bad time 'inf' (seconds, 0 or more)"},
        {"1.5s click A\n", "input.txt:1: bad time '1.5s' (seconds, 0 or more)"},
        {"\n\n2\n", "input.txt:3: missing action after the time"},
        {"1 click   \n", "input.txt:1: click needs an object path"},
        {"1 key-down\n", "input.txt:1: key-down takes one key name"},
        {"1 key-up A B\n", "input.txt:1: key-up takes one key name"},
        {"1 key-down Spcae\n", "input.txt:1: unknown key 'Spcae' (the README lists the key names)"},
        {"1 key-down space\n", "input.txt:1: unknown key 'space' (the README lists the key names)"},
        {"1 key-up Esc\n", "input.txt:1: unknown key 'Esc' (the README lists the key names)"},
        {"1 snapshot A || B\n", "input.txt:1: snapshot: an empty object path between '|'"},
        {"1 snapshot A |\n", "input.txt:1: snapshot: an empty object path after '|'"},
        {"1 axis Horizontal\n", "input.txt:1: axis takes a name and a value"},
        {"1 axis Horizontal 1 2\n", "input.txt:1: axis takes a name and a value"},
        {"1 axis Horizontal left\n", "input.txt:1: bad axis value 'left'"},
        {"1 axis Horizontal nan\n", "input.txt:1: bad axis value 'nan'"},
        {"1 Click A\n", "input.txt:1: unknown action 'Click'"},
        {"1 ad-close now\n", "input.txt:1: ad-close takes nothing after it"},
        {"1 ad-click a b\n", "input.txt:1: ad-click takes at most one ad unit"},
        {"1 consent\n", "input.txt:1: consent takes yes, no or close"},
        {"1 consent Yes\n", "input.txt:1: consent takes yes, no or close"},
        {"1 consent yes no\n", "input.txt:1: consent takes yes, no or close"},
        {"2 click A\n2 click B\n1.5 click C\n",
         "input.txt:3: time 1.5 is before the previous action's time 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        app::InputScript s = app::ParseInputScript(c.text, "input.txt");
        EXPECT_EQ(s.error, c.error);
        EXPECT_TRUE(s.actions.empty());
    }
}

// Scripts saved by other editors and systems: every line ending reads the same, a byte-order
// mark opens the file unseen, and bytes that are not text are refused and shown.
TEST(InputScript, LineEndsByteOrderMarksAndBytesThatAreNotText) {
    using namespace std::string_literals;
    using Lines = std::vector<std::pair<int, std::string>>;  // each action's line and name
    // `text` is a std::string because some cases hold NUL bytes, at which a plain C string would
    // end.
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: parses into `actions`
        Lines actions;
    };
    const Case cases[] = {
        {"LF", "0 key-down A\n# note\n1 key-up A\n", "", {{1, "A"}, {3, "A"}}},
        {"CR LF", "0 key-down A\r\n# note\r\n1 key-up A\r\n", "", {{1, "A"}, {3, "A"}}},
        {"CR only", "0 key-down A\r# note\r1 key-up A\r", "", {{1, "A"}, {3, "A"}}},
        {"CR only, no last end", "0 key-down A\r1 key-up A", "", {{1, "A"}, {2, "A"}}},
        {"mixed, blank lines counted",
         "0 key-down A\r\r\n\n\r1 key-up A",
         "",
         {{1, "A"}, {5, "A"}}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "0 click Canvas/Play\r\n",
         "",
         {{1, "Canvas/Play"}}},
        {"byte-order mark before a comment", "\xEF\xBB\xBF# recorded\r1 click B", "", {{2, "B"}}},
        {"CR only, error on its line",
         "0 click A\r\r2 jump\r",
         "in.txt:3: unknown action 'jump'",
         {}},
        {"byte-order mark after the start",
         "0 click A\n\xEF\xBB\xBF"
         "1 click B\n",
         "in.txt:2: bad time '\\xef\\xbb\\xbf1' (seconds, 0 or more)",
         {}},
        {"NUL in an action",
         "0 click A\n1 click B\0C\n"s,
         "in.txt:2: a NUL byte in the line '1 click B\\x00C'",
         {}},
        {"NUL in a comment",
         "# made by\0hand\r0 click A"s,
         "in.txt:1: a NUL byte in the line '# made by\\x00hand'",
         {}},
        {"UTF-16", "0\0 \0c\0"s, "in.txt:1: a NUL byte in the line '0\\x00 \\x00c\\x00'", {}},
        {"control byte in an action", "1 jump\x01\n", "in.txt:1: unknown action 'jump\\x01'", {}},
        {"control byte in a key",
         "1 key-down Sp\x7f\n",
         "in.txt:1: unknown key 'Sp\\x7f' (the README lists the key names)",
         {}},
    };
    for (const Case& c : cases) {
        // The trace uses the name, as the texts hold control bytes that would garble the output.
        SCOPED_TRACE(c.name);
        const app::InputScript s = app::ParseInputScript(c.text, "in.txt");
        EXPECT_EQ(s.error, c.error);
        Lines got;
        for (const InputAction& a : s.actions) got.emplace_back(a.line, a.name);
        EXPECT_EQ(got, c.actions);
    }
}

TEST(InputScript, MissingFileIsAnError) {
    app::InputScript s = app::LoadInputScript("/no/such/dir/in.txt");
    EXPECT_FALSE(s.ok());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // error begins with the path. The reason after it is left open.
    EXPECT_EQ(s.error.rfind("/no/such/dir/in.txt: ", 0), 0u) << s.error;
}

// Each action must take effect in the first frame whose unscaled time n / fps reaches its time,
// however long the run.
TEST(InputScriptPlayer, ActionTakesEffectInTheFirstFrameThatReachesItsTime) {
    struct Case {
        double seconds;
        int fps;
        std::uint64_t frame;
    };
    // The frame is seconds times fps, rounded up and at least 1: 0.25 s at 10 fps is 2.5, so frame
    // 3, while 0.3 s is exactly 3. Seven sixtieths at 60 fps must give 7 and not slip to 8 through
    // rounding error. A time too large for the counter, 1e300, gives its largest value instead of
    // an undefined conversion.
    const Case cases[] = {
        {0, 10, 1},
        {0.25, 10, 3},
        {0.3, 10, 3},
        {1.05, 10, 11},
        {2000, 60, 120000},
        {6000, 60, 360000},
        {10000, 60, 600000},
        {600, 1000, 600000},
        {0.001, 60, 1},
        {1.0 / 60 * 7, 60, 7},
        {1e300, 60, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.fps << " fps");
        EXPECT_EQ(app::FrameAt(c.seconds, c.fps), c.frame);
    }

    // The step of 0.1 s belongs with the 10 fps given to the player below; if the two disagree,
    // actions arrive in the wrong frames.
    engine::Engine engine(engine::EngineConfig{0.1, 1});
    app::InputScript s = app::ParseInputScript(
        "0 key-down J\n"     // frame 1 (0.1)
        "0.25 key-down K\n"  // frame 3 (0.3)
        "0.3 key-down L\n"   // frame 3: exactly on a frame, despite the sum of steps
        "0.3 snapshot L\n"
        "1.0 key-down M\n"  // frame 10
        "1.0 axis Horizontal 0.5\n"
        "1.05 key-up M\n",  // frame 11
        "t");
    ASSERT_TRUE(s.ok()) << s.error;
    app::InputScriptPlayer player(s.actions, 10);

    std::vector<std::string> seen;
    for (std::uint64_t frame = 1; frame <= 12; ++frame) {
        std::vector<const app::InputAction*> snapshots;
        // Keys and axes go to the engine, but snapshots are handed back as pointers for the caller
        // to take after the step, when the frame's input has had its effect.
        player.QueueDue(frame, snapshots);
        engine.Step();
        for (const app::InputAction* a : snapshots)
            seen.push_back(std::to_string(frame) + ":snapshot " + a->paths.at(0));
        // J is never released, yet it must show up once: GetKeyDown holds for the frame of the
        // press and not while the key stays down.
        for (const char* key : {"J", "K", "L", "M"}) {
            if (engine::Input::GetKeyDown(key))
                seen.push_back(std::to_string(frame) + ":" + key + " down");
            if (engine::Input::GetKeyUp(key))
                seen.push_back(std::to_string(frame) + ":" + key + " up");
        }
        // One frame before the axis action is due the axis must still be at rest, which catches an
        // action that comes early.
        if (frame == 9) {
            EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
        }
        if (frame == 10) {
            EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.5f);
        }
    }
    // Snapshots lead within frame 3 because the loop above records them before it looks at the
    // keys.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:J down", "3:snapshot L", "3:K down", "3:L down",
                                              "10:M down", "11:M up"}));
    EXPECT_TRUE(player.finished());
}

// A script's direction keys move the axes exactly as the window's keyboard does: opposite keys
// cancel, and releasing one of two keys held for one direction keeps it.
TEST(InputScriptPlayer, DirectionKeysMoveTheAxesLikeTheKeyboard) {
    engine::Engine engine(engine::EngineConfig{0.1, 1});
    app::InputScript s = app::ParseInputScript(
        "0.1 key-down W\n"
        "0.2 key-down UpArrow\n"
        "0.2 key-down LeftArrow\n"
        "0.3 key-up W\n"
        "0.3 key-down D\n"
        "0.4 key-up UpArrow\n"
        "0.4 key-up LeftArrow\n"
        "0.5 key-down Space\n",
        "t");
    ASSERT_TRUE(s.ok()) << s.error;
    app::InputScriptPlayer player(s.actions, 10);
    // Frame 2 has W and UpArrow for up and LeftArrow for left: (-1, 1). In frame 3 W goes, but
    // UpArrow keeps 1, and D cancels LeftArrow to 0. In frame 4 both arrows go and D alone gives
    // (1, 0). Space in frame 5 changes no axis.
    const std::vector<std::pair<float, float>> expected = {
        {0, 1}, {-1, 1}, {0, 1}, {1, 0}, {1, 0}};  // (horizontal, vertical) in frames 1..5
    for (std::uint64_t frame = 1; frame <= expected.size(); ++frame) {
        std::vector<const app::InputAction*> snapshots;
        player.QueueDue(frame, snapshots);
        engine.Step();
        SCOPED_TRACE(frame);
        EXPECT_EQ(engine::Input::GetAxis("Horizontal"), expected[frame - 1].first);
        EXPECT_EQ(engine::Input::GetAxis("Vertical"), expected[frame - 1].second);
    }
}

// What a script does to the ads reaches the SDK in its frame, and a script that answers the
// consent dialog keeps it up until the answer comes, past the settings' consent_seconds, and
// its answer wins over consent_answer.
TEST(InputScriptPlayer, AdActionsReachTheSdkAndTheScriptsConsentAnswerHoldsTheDialog) {
    using engine::ads::AdSdk;
    const std::string unit = "0123456789abcdef0123456789abcdef";
    engine::Engine engine(engine::EngineConfig{0.1, 1});
    engine.System<engine::ads::AdSdkSystem>();
    AdSdk& sdk = AdSdk::Instance();
    engine::ads::AdSettings settings;
    settings.initDelay = 0.1;
    settings.loadDelay = 0.1;
    // Both consent settings work against the script, so that the result shows which one won: left
    // to them, the dialog would close after 0.2 s with a grant, but the script says no at 1 s.
    settings.consentSeconds = 0.2;
    settings.consentAnswerGrants = true;
    sdk.Configure(settings);
    sdk.InitializeSdk(unit);
    sdk.LoadInterstitialPluginsForAdUnits({unit});
    sdk.ForceGdprApplicable();
    sdk.LoadConsentDialog();
    sdk.RequestInterstitialAd(unit);

    app::InputScript s = app::ParseInputScript(
        "1 consent no\n"
        "1.5 ad-click\n"
        "1.6 ad-close\n",
        "t");
    ASSERT_TRUE(s.ok()) << s.error;
    app::InputScriptPlayer player(s.actions, 10);
    for (std::uint64_t frame = 1; frame <= 18; ++frame) {
        std::vector<const app::InputAction*> snapshots;
        player.QueueDue(frame, snapshots);
        engine.Step();
        SCOPED_TRACE(frame);
        // This comes after the step, so the dialog goes up at 0.4 s and has been up for 0.5 s in
        // frame 9.
        if (frame == 4) sdk.ShowConsentDialog();  // both loaded by 0.3 s
        if (frame == 9) {
            EXPECT_TRUE(sdk.IsCovering());  // 0.5 s up, with consent_seconds 0.2
        }
        // The script's "1 consent no" falls in frame 10. The interstitial is shown only now, with
        // the dialog gone, and so is up before the click at 1.5 s.
        if (frame == 10) {
            EXPECT_FALSE(sdk.IsCovering());
            EXPECT_EQ(sdk.CurrentConsentStatus(), engine::ads::ConsentStatus::Denied);
            sdk.ShowInterstitialAd(unit);
        }
        if (frame == 15) {
            EXPECT_EQ(sdk.CountRecords("Click"), 1);
            EXPECT_TRUE(sdk.IsCovering());  // a click leaves the ad up
        }
        if (frame == 16) {
            EXPECT_EQ(sdk.CountRecords("Dismiss"), 1);
            EXPECT_FALSE(sdk.IsCovering());  // closed 4.4 s early
        }
    }
    // Frames 17 and 18 ran after the ad was closed, so a click or a close that was applied twice
    // would raise these counts above 1.
    EXPECT_EQ(sdk.CountRecords("InterstitialClicked"), 1);
    EXPECT_EQ(sdk.CountRecords("InterstitialDismissed"), 1);
}
