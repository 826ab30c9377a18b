#pragma once
// Input scripts: input for a headless run, at fixed unscaled times. One action a line:
//
//   <seconds> click <object path>      a click on a UI element (the path may hold spaces)
//   <seconds> key-down <key>           a key goes down ("Escape" is the device's Back key)
//   <seconds> key-up <key>
//   <seconds> axis <name> <value>      an axis takes a value ("Horizontal", a joystick's own)
//   <seconds> snapshot [path | path]   one snapshot line to --snapshot-file (app/snapshot.h)
//   <seconds> ad-close                 closes the full-screen ad or dialog covering the game
//   <seconds> ad-click [ad unit]       clicks the covering ad, or the banner of that ad unit
//   <seconds> consent yes|no|close     answers the consent dialog, or shuts it unanswered
//
// A script that holds a consent action answers the consent dialog itself: the dialog stays up
// until the script's answer comes, whatever the ad settings' consent_seconds and
// consent_answer say (as it does for a player at the window, whose recorded sessions replay
// so).
//
// A line whose first non-blank character is '#' is a comment; blank lines are skipped. Times
// are seconds, 0 or more, and never go down from one action to the next. Lines end in LF,
// CR LF or a lone CR, and the file may start with a UTF-8 byte-order mark; a NUL byte on any
// line makes it malformed. Messages write the bytes they quote outside printable ASCII as \xNN.
//
// Key names are the engine's (engine/core/input.h); a name it does not know is a malformed
// line. The direction keys (arrows, WASD) also move the "Horizontal" and "Vertical" axes, by
// the same rule as the window's keyboard.
//
// Timing: an action takes effect in the input step of the first frame whose unscaled time is at
// or past the action's time; frame n is at n / fps, counted in whole frames so that it holds at
// any length of run. The player queues it just before that frame's Engine::Step. A snapshot is
// taken once that frame has been stepped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct InputAction {
    enum class Kind { Click, KeyDown, KeyUp, Axis, Snapshot, AdClose, AdClick, Consent };
    double time = 0.0;
    Kind kind = Kind::Click;
    std::string name;  // object path, key, axis, ad unit or consent answer
    float value = 0.0f;
    int line = 0;
    std::vector<std::string> paths;  // a snapshot's objects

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

// The frame, counting from 1, whose unscaled time n / fps is the first at or past `seconds`
// (frame 1 for 0). Times a whole number of frames long land on that frame although seconds x
// fps is seldom exact; a time beyond any run gives the largest frame number.
std::uint64_t FrameAt(double seconds, int fps);

// Hands a script's actions to the engine as their frames come: keys and axes to engine::Input,
// clicks to the UI in the frame's input step, snapshots back to the caller.
class InputScriptPlayer {
  public:
    // A script with a consent action makes the ad SDK's consent dialog wait for its answer.
    InputScriptPlayer(std::vector<InputAction> actions, int fps);
    // Queues every action not yet queued that takes effect in `frame`, the frame about to be
    // stepped; the snapshots among them go to `snapshots`, to be taken after that frame.
    void QueueDue(std::uint64_t frame, std::vector<const InputAction*>& snapshots);
    bool finished() const { return next_ == actions_.size(); }

  private:
    struct Direction;
    void Key(const std::string& name, bool down);

    std::vector<InputAction> actions_;
    std::vector<std::uint64_t> frames_;  // each action's frame
    std::size_t next_ = 0;
    std::shared_ptr<Direction> directions_;
};

}  // namespace app
