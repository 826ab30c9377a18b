#pragma once
// Input scripts: input for a headless run, at fixed unscaled times. One action a line:
//
//   <seconds> click <object path>      a click on a UI element (the path may hold spaces)
//   <seconds> key-down <key>           a key goes down ("Escape" is the device's Back key)
//   <seconds> key-up <key>
//   <seconds> axis <name> <value>      an axis takes a value ("Horizontal", a joystick's own)
//
// A line whose first non-blank character is '#' is a comment; blank lines are skipped. Times
// are seconds, 0 or more, and never go down from one action to the next.
//
// Timing: an action takes effect in the input step of the first frame whose unscaled time is at
// or past the action's time. The player queues it just before that frame's Engine::Step (when
// unscaledTime() + step >= time, with a nanosecond of slack for the sum of steps).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct InputAction {
    enum class Kind { Click, KeyDown, KeyUp, Axis };
    double time = 0.0;
    Kind kind = Kind::Click;
    std::string name;  // object path, key or axis
    float value = 0.0f;
    int line = 0;

    bool operator==(const InputAction&) const = default;
};

struct InputScript {
    std::vector<InputAction> actions;
    // "input.txt:3: unknown action 'jump'" for the first bad line; empty when the script is good.
    std::string error;
    bool ok() const { return error.empty(); }
};

// `label` names the script in messages (the path as the user gave it).
InputScript ParseInputScript(std::string_view text, std::string_view label);
// Reads and parses a file; a file that cannot be read is an error too.
InputScript LoadInputScript(const std::string& path);

// Hands a script's actions to engine::Input as their frames come.
class InputScriptPlayer {
  public:
    explicit InputScriptPlayer(std::vector<InputAction> actions) : actions_(std::move(actions)) {}
    // Queues every action not yet queued whose time is at or before `frameUnscaledTime`, the
    // unscaled time of the frame about to be stepped.
    void QueueDue(double frameUnscaledTime);
    bool finished() const { return next_ == actions_.size(); }

  private:
    std::vector<InputAction> actions_;
    std::size_t next_ = 0;
};

}  // namespace app
