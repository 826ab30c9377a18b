// The level timer, the end of a level, rewards, progress and the panel buttons.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/text_file.h"
#include "game/game_manager.h"
#include "game/hud_texts.h"
#include "save/save_load.h"
#include "tests/game/gameplay_fixture.h"

using namespace game;
using namespace save;

using engine::GameObject;
using engine::LogLevel;
using engine::test::Make;
using game::test::GameplayTest;
using game::test::LevelSpec;

namespace {

// Plays small built levels through to their end and checks the clock, the win and loss paths, the
// payout, the saved progress and the panels. A test describes its levels to Build and adjusts the
// controller, the manager or the save data. The first engine().Step() then runs the start-up,
// which takes over the level's data. After that, time moves on with StepSeconds, and events arrive
// through TaskComplete and GameLoose. Results are read from the controller, from the SaveData
// instance and from captured log lines, which also stand in for the ad calls. Tests that loop over
// cases call Restart() before each Build, so that no case inherits the outcome of the one before.
const engine::Color kRed(1, 0, 0, 1);

// The helpers read through controller_, so they are for use after Build.
class OutcomeTest : public GameplayTest {
  protected:
    std::string TimerText() const { return controller_->Game_Elements.Timer_txt->text; }
    bool TimerIsRed() const { return controller_->Game_Elements.Timer_txt->color == kRed; }
    bool CountDownOn() const { return controller_->SFX_Elements.CountDown->activeSelf(); }
    // Counts by clip name, so one clip started twice and still sounding gives 2. Tests use this to
    // tell a repeated win from a single one. Null entries in the list are passed over.
    int Playing(const std::string& clip) const {
        int n = 0;
        for (auto& c :
             controller_->FX_AudioSource->GetComponent<engine::AudioSource>()->playingClips())
            if (c && c->name == clip) ++n;
        return n;
    }
    // Two brackets with coins at position 0 and another reward at position 1.
    static void GiveBrackets(Level_Data& level) {
        // The bounds are percentages of the level time still left. With 50 % left the second
        // bracket matches and position 0 is worth 25 coins. Position 1 is there to show that a
        // reward of another kind does not end up in the coin count.
        level.GiveReward = true;
        level.RewardLevels = {
            {0, 49, {{RewardTypes::Coins, 10}, {RewardTypes::Other, 1}}},
            {50, 100, {{RewardTypes::Coins, 25}, {RewardTypes::Other, 2}}},
        };
    }
};

}  // namespace

TEST_F(OutcomeTest, TheTimerCountsDownOncePerSecondFromItsFirstTick) {
    // The first tick falls within the first step, so a limit of 60 s already reads 59 after it.
    Build({{.timed = true, .minutes = 1}});
    engine().Step();
    EXPECT_EQ(TimerText(), "00:59");
    EXPECT_EQ(controller_->LevelTime, 59.0f);
    // 59 - 43 = 16 is the last value in the normal colour. The next tick, to 15, turns the text
    // red and switches the countdown on, so both sides of the threshold are covered.
    engine().StepSeconds(43.0);
    EXPECT_EQ(TimerText(), "00:16");
    EXPECT_FALSE(TimerIsRed());
    EXPECT_FALSE(CountDownOn());
    engine().StepSeconds(1.0);
    EXPECT_EQ(TimerText(), "00:15");
    EXPECT_TRUE(TimerIsRed());
    EXPECT_TRUE(CountDownOn());
    // The two fields hold the remaining time split as it is displayed, so 15 s left gives 0 and
    // 15.
    EXPECT_EQ(controller_->minutes, 0);
    EXPECT_EQ(controller_->seconds, 15);
}

TEST_F(OutcomeTest, AShortLimitIsRedFromTheStartAndLongOnesShowMinutes) {
    struct Case {
        int minutes, seconds;
        const char* first;
        bool red;
    };
    // Each text is the limit less one tick. A limit of 16 s lands on 15 and is red at once. The
    // last limit would be 61 times INT32_MAX seconds, but it shows 35791394 x 60 + 7 = 2147483647
    // s, so the time is held at the largest int instead of wrapping round.
    for (Case k :
         {Case{0, 15, "00:14", true}, Case{12, 5, "12:04", false}, Case{100, 0, "99:59", false},
          Case{0, 16, "00:15", true}, Case{INT32_MAX, INT32_MAX, "35791394:07", false}}) {
        SCOPED_TRACE(k.first);
        Restart();
        Build({{.timed = true, .minutes = k.minutes, .seconds = k.seconds}});
        // One step gives one tick, which is why a limit of 15 s is compared with 00:14.
        engine().Step();
        EXPECT_EQ(TimerText(), k.first);
        EXPECT_EQ(TimerIsRed(), k.red);
        EXPECT_EQ(CountDownOn(), k.red);
    }
}

TEST_F(OutcomeTest, ALimitOfZeroShowsMinusOneAndIsNeverLostOnTime) {
    Build({{.timed = true}});
    engine().Step();
    // The first tick takes 0 down to -1, and the sign appears after the "00:".
    EXPECT_EQ(TimerText(), "00:-01");
    engine().StepSeconds(5.0);
    // Five more seconds change nothing: the value does not run on to -6.
    EXPECT_EQ(TimerText(), "00:-01");
    EXPECT_FALSE(manager().GameStatus.has_value());
    // The countdown stays off although -1 lies below the 15 s at which it comes on for other
    // limits.
    EXPECT_FALSE(CountDownOn());
}

TEST_F(OutcomeTest, RunningOutOfTimeLosesTheLevelAndFreezesItAfterTheFailurePanel) {
    GameController& c = Build({{.timed = true, .seconds = 3}});
    // A full second between the loss and its panel makes the state in between observable.
    c.GameLooseDelay = 1.0f;
    engine().Step();  // 00:02
    engine().StepSeconds(1.0);
    EXPECT_EQ(TimerText(), "00:01");
    EXPECT_FALSE(manager().GameStatus.has_value());
    engine().StepSeconds(1.0);
    EXPECT_EQ(TimerText(), "00:00");
    // The status is set by the tick that reaches 0, before the delay for the panel starts.
    EXPECT_EQ(manager().GameStatus, "Loose");
    EXPECT_FALSE(CountDownOn());
    // The clock, the minimap, the music and the losing sound react in the same tick. The controls
    // and the panel wait for GameLooseDelay.
    EXPECT_TRUE(c.TimerPaused);
    EXPECT_FALSE(c.IsInvoking("GameTimer"));
    EXPECT_FALSE(c.miniMapParent->activeSelf());
    EXPECT_FALSE(c.SFX_Elements.BGMusicLoops[0]->activeSelf());
    EXPECT_EQ(Playing("lose"), 1);
    EXPECT_TRUE(forms_[0].controls->activeSelf());  // until the delay is over
    EXPECT_FALSE(c.Game_Elements.LevelFailed->activeSelf());

    // The delay is over: the controls give way to the failure panel. Game time still runs here and
    // no interstitial has been called for yet.
    engine().StepSeconds(1.0);
    EXPECT_FALSE(forms_[0].controls->activeSelf());
    EXPECT_TRUE(c.Game_Elements.LevelFailed->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelComplete->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: ShowInterstitial"), 0);

    // The freeze and the ad follow within two seconds of the panel. If time were stopped together
    // with the loss, the delayed panel could be held up as well.
    engine().StepSeconds(2.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: ShowInterstitial"), 1);
    // A loss leaves the unlocked level where it was.
    EXPECT_EQ(SaveData::Instance.Level, 1);
}

TEST_F(OutcomeTest, APausedTimerSkipsItsTicks) {
    Build({{.timed = true, .minutes = 1}});
    engine().Step();
    manager().PauseTimer();
    // Paused ticks are dropped, not saved up. Were they made up for on resuming, the text would
    // fall to 00:53 instead of 00:58.
    engine().StepSeconds(5.0);
    EXPECT_EQ(TimerText(), "00:59");
    manager().ResumeTimer();
    engine().StepSeconds(1.0);
    EXPECT_EQ(TimerText(), "00:58");
}

TEST_F(OutcomeTest, WinningWithHalfTheTimeLeftPaysTheMatchingBracketAndUnlocksTheNextLevel) {
    GameController& c = Build({{.objectives = 2, .timed = true, .minutes = 1}, {}});
    GiveBrackets(c.Levels[0]);
    c.GameWinDelay = 1.5f;
    // Starting from 0 makes the balance after the win equal to the payout.
    SaveData::Instance.Coins = 0;
    // The win panel's "Coins earned" line: the coins paid, not the other kind worked out last.
    GameObject* earned = Make("Coins Earned", c.Game_Elements.LevelComplete.Get());
    auto* earnedText = earned->AddComponent<engine::Text>();
    earned->AddComponent<CoinsText>()->levelReward = true;
    engine().Step();
    // The first of two objectives: the level goes on and the clock keeps running.
    manager().TaskComplete();
    // The first step took the clock from 60 to 59, so 29 more ticks leave 30.
    engine().StepSeconds(29.0);  // 30 s of 60 left
    // The percentage, the bracket and the payout below all follow from this value, so the test
    // stops here if it is off.
    ASSERT_EQ(c.LevelTime, 30.0f);
    manager().TaskComplete();

    // 30 / 60 x 100 = 50, the lower bound of the second bracket, which pays 25 coins and 2 of the
    // other kind.
    EXPECT_EQ(c.TimePerct, 50.0f);
    EXPECT_TRUE(logs_->Has(LogLevel::Info, "Reward # 0-> 25 Coins"));
    EXPECT_TRUE(logs_->Has(LogLevel::Info, "Reward # 1-> 2 Other"));
    // Rewardamount holds the reward worked out last, here position 1, so it cannot serve as the
    // number of coins earned. CoinsEarned, checked further down, keeps the 25.
    EXPECT_EQ(c.Rewardamount, 2);
    EXPECT_TRUE(logs_->Has(LogLevel::Info, "SaveData 1"));
    EXPECT_EQ(SaveData::Instance.Level, 2);
    EXPECT_EQ(SaveData::Instance.Coins, 25);
    // What was written is what a fresh run reads back.
    SaveData::ResetInstance();
    // The instance in memory has just been reset, so the 2 and the 25 have to come from loading.
    SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance.Level, 2);
    EXPECT_EQ(SaveData::Instance.Coins, 25);

    EXPECT_EQ(Playing("win"), 1);
    EXPECT_FALSE(c.IsInvoking("GameTimer"));
    // A win takes the controls away at once, whereas a loss leaves them on until its panel
    // appears.
    for (auto& f : forms_) EXPECT_FALSE(f.controls->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelComplete->activeSelf());
    // This is exactly GameWinDelay, after which the ordinary win panel comes on alone.
    engine().StepSeconds(1.5);
    EXPECT_TRUE(c.Game_Elements.LevelComplete->activeSelf());
    EXPECT_FALSE(c.Game_Elements.FinalComplete->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelFailed->activeSelf());
    EXPECT_EQ(c.CoinsEarned, 25);
    engine().Step();  // the panel's text starts with the frame after it came on
    EXPECT_EQ(earnedText->text, "Coins 25");
    EXPECT_EQ(TimerText(), "00:30");  // the clock stopped with the win
    // As after a loss, the freeze and the single ad call come within two seconds of the panel.
    engine().StepSeconds(2.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: ShowInterstitial"), 1);
}

TEST_F(OutcomeTest, ATaskAfterTheWinRunsTheWinPathAgainButPaysAndUnlocksOnce) {
    // Untimed: the full limit counts as left, 100 %.
    GameController& c = Build({{.objectives = 1, .minutes = 2}, {}});
    GiveBrackets(c.Levels[0]);
    engine().Step();
    // This wins the level. The second report finds it already won.
    manager().TaskComplete();
    manager().TaskComplete();
    // Two reward lines and two winning sounds show that the second pass really ran. The balance of
    // 25 instead of 50, and the single "SaveData " line, show that payment and unlocking happen on
    // the first pass alone.
    EXPECT_EQ(logs_->Count(LogLevel::Info, "Reward # 0-> 25 Coins"), 2);
    EXPECT_EQ(Playing("win"), 2);
    EXPECT_EQ(SaveData::Instance.Coins, 25);
    EXPECT_EQ(SaveData::Instance.Level, 2);
    EXPECT_EQ(logs_->CountContaining(LogLevel::Info, "SaveData "), 1);
    engine().StepSeconds(2.1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Each pass through the win path brings its own ad call, so two are expected.
    EXPECT_EQ(logs_->Count(LogLevel::Info, "ad call: ShowInterstitial"), 2);
}

TEST_F(OutcomeTest, ALossReportedWhileTheWinPanelIsOnItsWayKeepsTheLevelWon) {
    GameController& c = Build({{.objectives = 1, .minutes = 2}, {}});
    GiveBrackets(c.Levels[0]);
    // Long enough for the loss at 0.5 s to arrive while the win panel is still pending.
    c.GameWinDelay = 2.0f;
    engine().Step();
    manager().TaskComplete();
    engine().StepSeconds(0.5);
    manager().GameLoose(0);  // the form was destroyed during the delay
    // The status is empty although the level is won, so an empty GameStatus does not mean that the
    // level is still being played.
    EXPECT_FALSE(manager().GameStatus.has_value());
    EXPECT_TRUE(logs_->Has(LogLevel::Warning, "Game loose being called after the level is won !"));
    // The win panel is due 1.5 s from here. The rest of the time would let a failure panel show up
    // if the loss had been accepted.
    engine().StepSeconds(4.0);
    EXPECT_TRUE(c.Game_Elements.LevelComplete->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelFailed->activeSelf());
    EXPECT_EQ(Playing("lose"), 0);
    EXPECT_EQ(SaveData::Instance.Coins, 25);
    // The refused loss does not send the reward through a second time either.
    EXPECT_EQ(logs_->Count(LogLevel::Info, "Reward # 0-> 25 Coins"), 1);
}

TEST_F(OutcomeTest, ALostLevelWhoseLastTaskEndsLaterEarnsNothing) {
    GameController& c = Build({{.objectives = 1, .minutes = 2}, {}});
    GiveBrackets(c.Levels[0]);
    engine().Step();
    // The reverse order of the test above: now the loss comes first and is the outcome that
    // stands.
    manager().GameLoose(0);
    manager().TaskComplete();  // a building's delayed report
    // The full limit counts as left, so this task would have paid 25 coins had the level not been
    // lost.
    EXPECT_EQ(SaveData::Instance.Coins, 0);
    EXPECT_EQ(c.CoinsEarned, 0);
    EXPECT_EQ(SaveData::Instance.Level, 1);
    // Time enough for either panel to appear, so the absence of the win panel means something.
    engine().StepSeconds(2.1);
    EXPECT_TRUE(c.Game_Elements.LevelFailed->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelComplete->activeSelf());
}

TEST_F(OutcomeTest, WinningTheLastPlayableLevelShowsTheFinalPanel) {
    GameController& c = Build({{}, {}, {.objectives = 1}});
    // The level being played, 3, equals PlayableLevels, which selects the final panel instead of
    // the ordinary one.
    c.PlayableLevels = 3;
    manager().CurrentLevel = 3;
    // With the progress marked as loaded, the start-up does not replace the level set on the next
    // line by the one from a load.
    manager().Initialized = true;
    SaveData::Instance.Level = 3;
    engine().Step();
    manager().TaskComplete();
    engine().StepSeconds(0.1);
    EXPECT_TRUE(c.Game_Elements.FinalComplete->activeSelf());
    EXPECT_FALSE(c.Game_Elements.LevelComplete->activeSelf());
    // Progress still moves on by one, to 4, although the scene has three levels.
    EXPECT_EQ(SaveData::Instance.Level, 4);
}

TEST_F(OutcomeTest, WinningAtTheLargestSavedLevelUnlocksNoFurther) {
    Build({{.objectives = 1}});
    // Unlocking means going to the next number, and INT32_MAX + 1 does not fit an int. The win has
    // to show its panel and leave the saved number as it is.
    manager().CurrentLevel = INT32_MAX;
    manager().Initialized = true;
    SaveData::Instance.Level = INT32_MAX;
    engine().Step();
    manager().TaskComplete();
    engine().StepSeconds(0.1);
    EXPECT_TRUE(controller_->Game_Elements.LevelComplete->activeSelf());
    EXPECT_EQ(SaveData::Instance.Level, INT32_MAX);
}

TEST_F(OutcomeTest, ReplayingAnOlderLevelChangesNoProgress) {
    GameController& c = Build({{.objectives = 1}, {}});
    // Level 1 is played while 2 is already unlocked, so the win has nothing to unlock.
    SaveData::Instance.Level = 2;
    manager().Initialized = true;
    engine().Step();
    manager().TaskComplete();
    EXPECT_EQ(SaveData::Instance.Level, 2);
    // The level gives no reward either, so nothing changed and no file is written.
    EXPECT_FALSE(engine::TextFile::Exists(SaveLoad::GetSavePath()));
    EXPECT_EQ(logs_->CountContaining(LogLevel::Info, "SaveData "), 0);
    EXPECT_EQ(c.FinishCount, 1);
}

TEST_F(OutcomeTest, RewardBracketsAndTheirFaults) {
    // With a limit of 100 s the seconds left are also the percentage, so secondsLeft can be
    // compared directly with the bracket bounds.
    struct Case {
        const char* name;
        void (*setUp)(Level_Data&);
        int secondsLeft;  // of a 100 s limit
        std::vector<std::string> rewards;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        int coins;
        int startCoins = 0;
    };
    const std::vector<Case> cases = {
        {"later matching bracket decides",
         [](Level_Data& l) {
             // 50 lies in both brackets. The later one replaces the amount instead of adding to
             // it: 7, not 12.
             l.RewardLevels = {{0, 100, {{RewardTypes::Coins, 5}}},
                               {40, 60, {{RewardTypes::Coins, 7}}}};
         },
         50,
         {"Reward # 0-> 7 Coins"},
         {},
         {},
         7},
        {"bounds are inclusive",
         [](Level_Data& l) {
             // 40 is itself the lower bound of the second bracket and has to match it.
             l.RewardLevels = {{0, 39, {{RewardTypes::Coins, 1}}},
                               {40, 100, {{RewardTypes::Coins, 2}}}};
         },
         40,
         {"Reward # 0-> 2 Coins"},
         {},
         {},
         2},
        // 29 / 100 x 100 is 29 in single precision but 28.999... in double precision.
        {"the share is worked out in 32-bit floats",
         [](Level_Data& l) {
             // A share of 28.999... would fall into the gap between 28 and 29, match neither
             // bracket and pay 0 instead of 2.
             l.RewardLevels = {{0, 28, {{RewardTypes::Coins, 1}}},
                               {29, 100, {{RewardTypes::Coins, 2}}}};
         },
         29,
         {"Reward # 0-> 2 Coins"},
         {},
         {},
         2},
        {"no bracket matches: the amount stays 0",
         [](Level_Data& l) {
             // A reward without a matching bracket is still worked through and logged, with an
             // amount of 0.
             l.RewardLevels = {{90, 100, {{RewardTypes::Coins, 9}}}};
         },
         50,
         {"Reward # 0-> 0 Coins"},
         {},
         {},
         0},
        {"a matching bracket that lacks the position",
         [](Level_Data& l) {
             // Position 0 takes the later bracket's 6. Position 1 exists in the first bracket
             // alone, so its 4 stays, with a warning for the second, which the message numbers 1
             // because it counts from 0. Together they pay 10.
             l.RewardLevels = {{0, 100, {{RewardTypes::Coins, 3}, {RewardTypes::Coins, 4}}},
                               {0, 100, {{RewardTypes::Coins, 6}}}};
         },
         50,
         {"Reward # 0-> 6 Coins", "Reward # 1-> 4 Coins"},
         {},
         {"Reward # 1 has not been defined for reward level 1 in the inspector !"},
         10},
        {"unknown kinds are skipped",
         [](Level_Data& l) {
             // The skipped reward leaves no line, and the one after it keeps its own position, 1.
             l.RewardLevels = {
                 {0, 100, {{static_cast<RewardTypes>(7), 3}, {RewardTypes::Coins, 4}}}};
         },
         50,
         {"Reward # 1-> 4 Coins"},
         {},
         {},
         4},
        {"a bracket without rewards",
         [](Level_Data& l) {
             // A bracket is there, so just the error about its rewards appears. With no brackets
             // at all, as in the next case, there are two errors that differ in the capital R: the
             // first comes from the start-up, the second from the win.
             l.RewardLevels = {{0, 100, {}}};
         },
         50,
         {},
         {"No rewards have been defined in the inspector !"},
         {},
         0},
        {"no brackets at all",
         [](Level_Data& l) { l.RewardLevels.clear(); },
         50,
         {},
         {"No Rewards have been defined in the inspector !",
          "No rewards have been defined in the inspector !"},
         {},
         0},
        {"the count stops at the largest a save holds",
         [](Level_Data& l) {
             // 2147483647 + 5 would overflow. The reward is logged in full, but the balance stays
             // at the limit.
             l.RewardLevels = {{0, 100, {{RewardTypes::Coins, 5}}}};
         },
         50,
         {"Reward # 0-> 5 Coins"},
         {},
         {"Coins: a reward of 5 on 2147483647 goes past what a save holds; the count stays at "
          "2147483647"},
         INT32_MAX,
         INT32_MAX},
        {"and at the smallest",
         [](Level_Data& l) {
             // -1 plus INT32_MIN is one below the smallest int, so the balance stops at INT32_MIN.
             l.RewardLevels = {{0, 100, {{RewardTypes::Coins, INT32_MIN}}}};
         },
         50,
         {"Reward # 0-> -2147483648 Coins"},
         {},
         {"Coins: a reward of -2147483648 on -1 goes past what a save holds; the count stays at "
          "-2147483648"},
         INT32_MIN,
         -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        SaveData::ResetInstance();
        SaveData::Instance.Coins = k.startCoins;
        // 1 min 40 s is the 100 s that secondsLeft refers to. The level is untimed, so no tick
        // changes the value set below.
        GameController& c = Build({{.objectives = 1, .minutes = 1, .seconds = 40}});
        c.Levels[0].GiveReward = true;
        k.setUp(c.Levels[0]);
        manager().Initialized = true;  // each case starts from no coins, not from the last file
        // Capturing begins before the first step because the start-up already reports missing
        // brackets.
        engine::ScopedLogCapture logs;
        engine().Step();
        // Set after the first step, since the start-up writes the full limit into LevelTime.
        c.LevelTime = static_cast<float>(k.secondsLeft);
        manager().TaskComplete();
        std::vector<std::string> rewards;
        // Ad calls and save lines are logged at the same level, so the reward lines are picked out
        // by how they begin.
        for (auto& m : logs->Messages(LogLevel::Info))
            if (m.rfind("Reward # ", 0) == 0) rewards.push_back(m);
        EXPECT_EQ(rewards, k.rewards);
        EXPECT_EQ(logs->Messages(LogLevel::Error), k.errors);
        EXPECT_EQ(logs->Messages(LogLevel::Warning), k.warnings);
        EXPECT_EQ(SaveData::Instance.Coins, k.coins);
    }
}

TEST_F(OutcomeTest, ALimitOfZeroGivesNoPercentageAndMatchesNoBracket) {
    GameController& c = Build({{.objectives = 1}});
    c.Levels[0].GiveReward = true;
    // The widest bracket possible: no finite percentage within the int range could miss it.
    c.Levels[0].RewardLevels = {{INT_MIN, INT_MAX, {{RewardTypes::Coins, 8}}}};
    engine().Step();
    manager().TaskComplete();
    // 0 s left of 0 s is 0 / 0, which is not a number in floating point. Comparisons with its
    // bounds are false, so even this bracket does not match and the amount stays 0.
    EXPECT_FALSE(std::isfinite(c.TimePerct));
    EXPECT_TRUE(logs_->Has(LogLevel::Info, "Reward # 0-> 0 Coins"));
}

TEST_F(OutcomeTest, TheGameOverReasonFillsTheFailurePanelOrIsReportedMissing) {
    // The reason is an index into States, which has two entries: 1 is the last valid one, 2 is
    // just past the end and -1 lies below the start.
    for (int reason : {1, 2, -1}) {
        SCOPED_TRACE(reason);
        Restart();
        GameController& c = Build({{}});
        c.ReasonBased = true;
        auto skull = std::make_shared<engine::Sprite>();
        // Entry 0 carries a text of its own, so falling back to it for an unknown reason would be
        // noticed.
        c.States = {{nullptr, "Time is up"}, {skull, "Destroyed"}};
        engine().Step();
        engine::ScopedLogCapture logs;
        manager().GameLoose(reason);
        const bool known = reason == 1;
        EXPECT_EQ(c.Game_Elements.ReasonObject->activeSelf(), known);
        EXPECT_EQ(c.Game_Elements.GameOverText->text, known ? "Destroyed" : "");
        EXPECT_EQ(c.Game_Elements.GameOverLogo->sprite, known ? skull : nullptr);
        EXPECT_EQ(logs->Messages(LogLevel::Error),
                  known ? std::vector<std::string>{}
                        : std::vector<std::string>{"Game over reason for index " +
                                                   std::to_string(reason) + " does not exist !"});
        // The failure panel appears even when the reason is unknown. Just the reason block is left
        // out.
        engine().StepSeconds(0.1);
        EXPECT_TRUE(c.Game_Elements.LevelFailed->activeSelf());
    }
}

// The failure panel says why: the clock of a timed level ran out, or the machine was destroyed
// (with time left, or on an untimed level, whose clock stands at 0 all along).
TEST_F(OutcomeTest, TheFailurePanelSaysWhetherTheMachineWasDestroyedOrTheTimeRanOut) {
    struct Case {
        const char* name;
        bool timed;
        bool waitForTheClock;
        const char* text;
    };
    const Case cases[] = {
        {"the clock runs out", true, true, "Out of time"},
        {"destroyed with time left", true, false, "Destroyed"},
        {"destroyed on an untimed level", false, false, "Destroyed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        GameController& c = Build({{.timed = k.timed, .seconds = k.timed ? 2 : 0}});
        c.ReasonBased = true;
        // None of the cases expects "Lost", so simply copying the configured text would fail them
        // all.
        c.States = {{nullptr, "Lost"}};
        engine().Step();
        // The first step took the 2 s limit to 1, so two more seconds are enough to reach 0. The
        // other cases report the loss themselves while the clock has not run out.
        if (k.waitForTheClock)
            engine().StepSeconds(2.0);
        else
            manager().GameLoose(0);
        // Both ways have to end in a loss before the text can be judged.
        ASSERT_EQ(manager().GameStatus, "Loose");
        EXPECT_TRUE(c.Game_Elements.ReasonObject->activeSelf());
        EXPECT_EQ(c.Game_Elements.GameOverText->text, k.text);
    }
}

TEST_F(OutcomeTest, ResumeSwitchesOnOnlyThePanelOfTheFormThatIsOn) {
    GameController& c = Build({{}});
    engine().Step();
    c.PauseGame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::IsPaused());
    EXPECT_FALSE(c.miniMapParent->activeSelf());
    // Pausing switches off the controls of all three forms, so resuming cannot tell from the
    // panels which one to bring back. It has to go by the form that is on, here the robot.
    for (auto& f : forms_) EXPECT_FALSE(f.controls->activeSelf());

    c.ResumeGame();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::IsPaused());
    EXPECT_TRUE(c.miniMapParent->activeSelf());
    EXPECT_TRUE(forms_[0].controls->activeSelf());
    EXPECT_FALSE(forms_[1].controls->activeSelf());
    EXPECT_FALSE(forms_[2].controls->activeSelf());
}

TEST_F(OutcomeTest, MissingFormEntriesAreWarnedAboutWhenTheLevelEnds) {
    GameController& c = Build({{.objectives = 1}});
    // Leaves index 2 without an entry, while the form's objects still exist in the scene.
    c.Players.resize(2);
    engine().Step();
    // Capturing begins after the start-up, so the warning comes from the end of the level.
    engine::ScopedLogCapture logs;
    manager().TaskComplete();
    EXPECT_EQ(
        logs->Messages(LogLevel::Warning),
        std::vector<std::string>{"Player at Index->2 has not been assigned in the inspector !"});
    // The missing entry does not keep the remaining forms from being switched off.
    EXPECT_FALSE(forms_[0].controls->activeSelf());
}
