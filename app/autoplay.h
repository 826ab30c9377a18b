#pragma once
// The bot behind `--autoplay`. It plays only through engine::Input, exactly as a player or an
// input script would: it queues `click PATH` for a button it can see, and the UI resolves the
// click by the usual rules. It calls no game code and draws no random numbers, so a run with
// the bot is as repeatable as a scripted one: the same seed and options give the same run.
//
// The rule. Once a second of unscaled time (first at 1 s, then each time a second has passed
// since the last look), at the end of the frame, after any scene load of that frame:
//
//  1. Candidates are the buttons that are shown (their object is active in the hierarchy) and
//     pressable (the Button is enabled and interactable), sorted by object path.
//  2. A button's name (its object's own name, not the path) is split into words at spaces,
//     punctuation and case changes, and a run of digits is a word of its own ("Play Button",
//     "btnNext", "OKButton", "Level2" give {play, button}, {btn, next}, {ok, button},
//     {level, 2}); words compare without case, so "Notes" holds no "no".
//  3. A name with a word that leaves or stalls the game is never clicked:
//        pause, quit, exit, menu, help, back, home.
//  4. The rest rank, best first:
//        a. advance: ok, next, continue, resume, play, start, skip
//        b. retry, restart, replay, but only on a result panel: a button with an ancestor
//           whose name has one of complete, completed, failed, fail, over, result, results,
//           win, won, lose, lost, loose, victory, defeat
//        c. dismiss, when nothing better is shown: close, no, cancel
//     A button matching none of these (a form change, "Yes", a shop item...) is never clicked.
//  5. The first button, by path, of the best rank that has one is clicked; with none, the bot
//     waits for the next look.
//
// Each click is logged as "autoplay: click PATH" (info) when it is queued; it takes effect in
// the next frame's input step. The bot does not steer: keys and axes are left to the script.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace app {

class AutoplayBot : public engine::EngineSystem {
  public:
    // Seconds of unscaled time between two looks at the screen.
    static constexpr double kInterval = 1.0;

    engine::SystemOrder Order() const override { return engine::SystemOrder::Autoplay; }
    void EndOfFrame() override;

    // The button the rule picks among those shown now, as an object path; empty when none.
    static std::string Choose();

  private:
    double nextLook_ = kInterval;
};

// The words of a button or panel name, lower case (rule step 2).
std::vector<std::string> NameWords(std::string_view name);

// Puts the bot into the running engine (what `--autoplay` does).
void StartAutoplay();

}  // namespace app
