/*
 * Turns script text into a time-ordered list of actions and feeds them to the engine frame by
 * frame. Parsing stops at the first bad line and then returns the error with no actions. The
 * player turns each time into a frame number once, when it is built, and walks actions and frames
 * with one index, so frames must be asked for in rising order. Keys, axes and ad actions go
 * straight to the input queue, clicks wait in an engine system for the input step, and snapshots
 * go back to the caller as pointers into the player's list.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"
#include "engine/services/text_file.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

// seconds x fps lands this close to a whole frame when the time is one: a decimal time and one
// multiplication are off by a few parts in 1e16, and the slack stays far below one frame up to
// runs of 1e11 frames.
constexpr double kFrameSlack = 1e-9;
// Rounding error grows with the number, so the fixed slack is not enough for long runs: near 1e9
// frames neighbouring doubles are about 1.2e-7 apart, and this term allows 1e-3 there.
constexpr double kRelativeFrameSlack = 1e-12;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next blank-separated word off the front of `s`.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    std::size_t end = 0;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    // Trimming the remainder lets callers test it with empty() to learn whether anything follows,
    // and gives a click path without leading blanks.
    s = Trim(s);
    return word;
}

// `text` for a message: bytes outside printable ASCII are written as \xNN, so that a control
// byte or a stray byte-order mark shows where it is.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xEF would be negative and print with extra leading
        // f digits.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
            continue;
        }
        // Four characters of \xNN and the terminating NUL.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", u);
        out += hex;
    }
    return out;
}

// Takes the next line off the front of `text`: lines end in LF, CR LF or a lone CR.
std::string_view NextLine(std::string_view& text) {
    const std::size_t eol = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, eol);
    if (eol == std::string_view::npos) {
        text = {};
        return line;
    }
    std::size_t next = eol + 1;
    // CR LF must count as one line end, or the line numbers in messages would run ahead: in
    // "a\r\nb" the CR is at 1 and the next line starts at 3.
    if (text[eol] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
    return line;
}

// The whole word must be a number: "1.5s" fails because parsing stops at the 's'. from_chars also
// accepts "inf" and "nan", which isfinite turns away. On failure `out` may already have been
// changed, so callers drop the action.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Parses one line at a time. The caller advances `line` before each line, and `label` is only a
// view, so its text must outlive the parser.
struct LineParser {
    std::string_view label;
    int line = 0;
    std::string error;

    // The result is false in every case, so a caller can record the message and give up in one
    // return statement.
    bool Fail(const std::string& message) {
        error = std::string(label) + ":" + std::to_string(line) + ": " + message;
        return false;
    }

    // One non-comment, non-blank line.
    bool Parse(std::string_view rest, InputAction& action) {
        action.line = line;
        std::string_view timeText = NextWord(rest);
        if (!ParseNumber(timeText, action.time) || action.time < 0)
            return Fail("bad time '" + Escaped(timeText) + "' (seconds, 0 or more)");
        std::string_view verb = NextWord(rest);
        if (verb.empty()) return Fail("missing action after the time");

        if (verb == "click") {
            // The path is all that is left of the line, not one word, so "click Menu/Play Button"
            // keeps its inner space.
            if (rest.empty()) return Fail("click needs an object path");
            action.kind = InputAction::Kind::Click;
            action.name = std::string(rest);
            return true;
        }
        if (verb == "key-down" || verb == "key-up") {
            action.kind =
                verb == "key-down" ? InputAction::Kind::KeyDown : InputAction::Kind::KeyUp;
            action.name = std::string(NextWord(rest));
            if (action.name.empty() || !rest.empty())
                return Fail(std::string(verb) + " takes one key name");
            if (!engine::IsKeyName(action.name))
                return Fail("unknown key '" + Escaped(action.name) +
                            "' (the README lists the key names)");
            return true;
        }
        if (verb == "axis") {
            action.kind = InputAction::Kind::Axis;
            action.name = std::string(NextWord(rest));
            std::string_view valueText = NextWord(rest);
            if (action.name.empty() || valueText.empty() || !rest.empty())
                return Fail("axis takes a name and a value");
            if (!ParseNumber(valueText, action.value))
                return Fail("bad axis value '" + Escaped(valueText) + "'");
            return true;
        }
        if (verb == "snapshot") {
            // Several objects are separated by '|', which object names do not hold.
            action.kind = InputAction::Kind::Snapshot;
            // For "A | B" the first pass takes "A" and leaves " B", the second finds no bar, takes
            // "B" and ends the loop. With nothing after the verb the list stays empty, which is
            // accepted.
            while (!rest.empty()) {
                const std::size_t bar = rest.find('|');
                std::string_view path = Trim(rest.substr(0, bar));
                if (path.empty()) return Fail("snapshot: an empty object path between '|'");
                action.paths.emplace_back(path);
                rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
                // After "A |" the remainder is empty and the loop would end as if the line were
                // complete, so a trailing bar is caught here.
                if (bar != std::string_view::npos && Trim(rest).empty())
                    return Fail("snapshot: an empty object path after '|'");
            }
            return true;
        }
        if (verb == "ad-close") {
            action.kind = InputAction::Kind::AdClose;
            if (!rest.empty()) return Fail("ad-close takes nothing after it");
            return true;
        }
        if (verb == "ad-click") {
            // The covering ad, or a banner by its ad unit.
            action.kind = InputAction::Kind::AdClick;
            action.name = std::string(NextWord(rest));
            if (!rest.empty()) return Fail("ad-click takes at most one ad unit");
            return true;
        }
        if (verb == "consent") {
            action.kind = InputAction::Kind::Consent;
            action.name = std::string(NextWord(rest));
            if (!rest.empty() ||
                (action.name != "yes" && action.name != "no" && action.name != "close"))
                return Fail("consent takes yes, no or close");
            return true;
        }
        return Fail("unknown action '" + Escaped(verb) + "'");
    }
};

}  // namespace

InputScript ParseInputScript(std::string_view text, std::string_view label) {
    InputScript script;
    LineParser parser;
    parser.label = label;
    // The time as the script spells it, for the message below; a view into `text`, which outlives
    // this call.
    std::string_view previousTime;
    // A byte-order mark is how some editors start a UTF-8 file.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        const std::string_view raw = NextLine(text);
        ++parser.line;

        std::string_view lineText = Trim(raw);
        // A NUL byte is no text at all (a binary file, or one saved as UTF-16), even in a
        // comment.
        const bool nul = raw.find('\0') != std::string_view::npos;
        // A line with a NUL must not be skipped here, even when it looks like a comment.
        if (!nul && (lineText.empty() || lineText.front() == '#')) continue;
        InputAction action;
        if (nul) parser.Fail("a NUL byte in the line '" + Escaped(lineText) + "'");
        if (nul || !parser.Parse(lineText, action)) {
            script.error = parser.error;
            script.actions.clear();
            return script;
        }
        // Equal times are allowed and keep their file order. The player depends on this check,
        // since it stops at the first action that is not yet due.
        if (!script.actions.empty() && action.time < script.actions.back().time) {
            parser.Fail("time " + std::string(NextWord(lineText)) +
                        " is before the previous action's time " + std::string(previousTime));
            script.error = parser.error;
            script.actions.clear();
            return script;
        }
        // Parse worked on its own copy of the view, so lineText still begins with the time.
        previousTime = NextWord(lineText);
        script.actions.push_back(std::move(action));
    }
    return script;
}

InputScript LoadInputScript(const std::string& path) {
    std::string error;
    std::optional<std::string> text = engine::TextFile::Read(path, &error);
    if (!text) {
        InputScript script;
        script.error = path + ": cannot read the input script: " +
                       (error.empty() ? std::string("no such file") : error);
        return script;
    }
    return ParseInputScript(*text, path);
}

// Rounds up to a whole frame unless the product is within the slack of one. At 60 fps, 0.11 s is
// 6.6 frames and gives 7; at 100 fps, 0.07 s comes out just above 7 and still gives 7, where ceil
// alone would give 8.
std::uint64_t FrameAt(double seconds, int fps) {
    // Written as a negation so that NaN also ends here.
    if (!(seconds > 0) || fps <= 0) return 1;
    const double frames = seconds * fps;
    constexpr double kLast = 9.0e18;  // below 2^63, so the conversion below is exact enough
    // Converting a double beyond the integer's range is undefined, so huge and infinite products
    // leave before the cast.
    if (!(frames < kLast)) return std::numeric_limits<std::uint64_t>::max();
    const double nearest = std::round(frames);
    const double whole = std::abs(frames - nearest) <= kFrameSlack + kRelativeFrameSlack * frames
                             ? nearest
                             : std::ceil(frames);
    // A tiny positive time can round to 0, but frames count from 1.
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(whole));
}

namespace {

// Script clicks reach the UI in the input step of their frame, so a click on a path that names
// no object can say so there (the UI alone cannot tell it from a hidden one).
class ScriptClicks : public engine::EngineSystem {
  public:
    engine::SystemOrder Order() const override { return engine::SystemOrder::ScriptInput; }
    void Add(std::string path) { pending_.push_back(std::move(path)); }
    void PreUpdate() override {
        std::vector<std::string> due;
        // Emptying the list first hands out each click once and keeps the loop valid if Add is
        // called meanwhile.
        due.swap(pending_);
        for (const auto& path : due) {
            if (!engine::UiSystem::FindIncludingInactive(path))
                engine::Log::Warning("click ignored: " + path + ": no such object");
            else
                engine::Engine::Get().System<engine::UiSystem>().Click(path);
        }
    }

  private:
    std::vector<std::string> pending_;
};

}  // namespace

// The direction keys' state, and the axis values last queued because of them; values from axis
// actions are not recorded here.
struct InputScriptPlayer::Direction {
    engine::DirectionKeys keys;
    engine::DirectionKeys::Axes sent;
};

InputScriptPlayer::InputScriptPlayer(std::vector<InputAction> actions, int fps)
    : actions_(std::move(actions)), directions_(std::make_shared<Direction>()) {
    frames_.reserve(actions_.size());
    bool answersConsent = false;
    for (const auto& a : actions_) {
        frames_.push_back(FrameAt(a.time, fps));
        answersConsent = answersConsent || a.kind == InputAction::Kind::Consent;
    }
    // Set before the answer is due, because the dialog might otherwise be settled without the
    // script.
    if (answersConsent) engine::ads::AdSdk::Instance().SetConsentWaitsForAnswer(true);
}

void InputScriptPlayer::Key(const std::string& name, bool down) {
    engine::Input::QueueKey(name, down);
    // The direction keys move the axes as the window's keyboard does.
    Direction& d = *directions_;
    if (!d.keys.Key(name, down)) return;
    const engine::DirectionKeys::Axes now = d.keys.axes();
    // Only an axis that changed is queued, so a left or right key does not overwrite a vertical
    // value set by an axis action.
    if (now.horizontal != d.sent.horizontal) engine::Input::QueueAxis("Horizontal", now.horizontal);
    if (now.vertical != d.sent.vertical) engine::Input::QueueAxis("Vertical", now.vertical);
    d.sent = now;
}

void InputScriptPlayer::QueueDue(std::uint64_t frame, std::vector<const InputAction*>& snapshots) {
    // With frames 1, 1 and 4, the call for frame 1 queues two actions, those for 2 and 3 none, and
    // that for 4 the last. The <= also picks up actions whose frame was passed over.
    for (; next_ < actions_.size() && frames_[next_] <= frame; ++next_) {
        const InputAction& a = actions_[next_];
        switch (a.kind) {
            case InputAction::Kind::Click:
                engine::Engine::Get().System<ScriptClicks>().Add(a.name);
                break;
            case InputAction::Kind::KeyDown:
                Key(a.name, true);
                break;
            case InputAction::Kind::KeyUp:
                Key(a.name, false);
                break;
            case InputAction::Kind::Axis:
                engine::Input::QueueAxis(a.name, a.value);
                break;
            case InputAction::Kind::Snapshot:
                // The pointer stays valid while the player lives, as actions_ is not changed after
                // construction.
                snapshots.push_back(&a);
                break;
            case InputAction::Kind::AdClose:
                engine::Input::QueueAd(engine::Input::AdAction::Close);
                break;
            case InputAction::Kind::AdClick:
                engine::Input::QueueAd(engine::Input::AdAction::Click, a.name);
                break;
            case InputAction::Kind::Consent:
                engine::Input::QueueAd(engine::Input::AdAction::Consent, a.name);
                break;
        }
    }
}

}  // namespace app
