#include "app/input_script.h"

#include <charconv>
#include <cmath>

#include "engine/core/input.h"
#include "engine/services/text_file.h"

namespace app {
namespace {

constexpr double kTimeSlack = 1e-9;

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
    s = Trim(s);
    return word;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

struct LineParser {
    std::string_view label;
    int line = 0;
    std::string error;

    bool Fail(const std::string& message) {
        error = std::string(label) + ":" + std::to_string(line) + ": " + message;
        return false;
    }

    // One non-comment, non-blank line.
    bool Parse(std::string_view rest, InputAction& action) {
        action.line = line;
        std::string_view timeText = NextWord(rest);
        if (!ParseNumber(timeText, action.time) || action.time < 0)
            return Fail("bad time '" + std::string(timeText) + "' (seconds, 0 or more)");
        std::string_view verb = NextWord(rest);
        if (verb.empty()) return Fail("missing action after the time");

        if (verb == "click") {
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
            return true;
        }
        if (verb == "axis") {
            action.kind = InputAction::Kind::Axis;
            action.name = std::string(NextWord(rest));
            std::string_view valueText = NextWord(rest);
            if (action.name.empty() || valueText.empty() || !rest.empty())
                return Fail("axis takes a name and a value");
            if (!ParseNumber(valueText, action.value))
                return Fail("bad axis value '" + std::string(valueText) + "'");
            return true;
        }
        return Fail("unknown action '" + std::string(verb) + "'");
    }
};

}  // namespace

InputScript ParseInputScript(std::string_view text, std::string_view label) {
    InputScript script;
    LineParser parser;
    parser.label = label;
    std::string_view previousTime;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view raw = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++parser.line;

        std::string_view lineText = Trim(raw);
        if (lineText.empty() || lineText.front() == '#') continue;
        InputAction action;
        if (!parser.Parse(lineText, action)) {
            script.error = parser.error;
            script.actions.clear();
            return script;
        }
        if (!script.actions.empty() && action.time < script.actions.back().time) {
            parser.Fail("time " + std::string(NextWord(lineText)) +
                        " is before the previous action's time " + std::string(previousTime));
            script.error = parser.error;
            script.actions.clear();
            return script;
        }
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

void InputScriptPlayer::QueueDue(double frameUnscaledTime) {
    for (; next_ < actions_.size() && actions_[next_].time <= frameUnscaledTime + kTimeSlack;
         ++next_) {
        const InputAction& a = actions_[next_];
        switch (a.kind) {
            case InputAction::Kind::Click:
                engine::Input::QueueClick(a.name);
                break;
            case InputAction::Kind::KeyDown:
                engine::Input::QueueKey(a.name, true);
                break;
            case InputAction::Kind::KeyUp:
                engine::Input::QueueKey(a.name, false);
                break;
            case InputAction::Kind::Axis:
                engine::Input::QueueAxis(a.name, a.value);
                break;
        }
    }
}

}  // namespace app
