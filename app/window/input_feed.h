#pragma once
// What the player does between frames, handed to engine::Input one frame at a time.
//
// A window collects several events between two engine frames, and sometimes a key goes down and
// up again before the next frame (a quick tap, or a slow machine). engine::Input would then see
// the key go down and up in the same frame without ever holding it; the feed instead stops a
// frame's batch before the second change of a key, so the tap is held for one frame and
// released in the next. Axis changes and clicks keep their place in the order.

#include <deque>
#include <set>
#include <string>

namespace app::window {

class InputFeed {
  public:
    void Key(std::string name, bool down);
    void Axis(std::string name, float value);
    void Click(std::string path);
    // Lets go of every key the feed has seen held (the window lost the keyboard).
    void ReleaseAllKeys();

    // Queues in engine::Input what the coming frame takes; the rest waits for the next call.
    void QueueForFrame();
    bool empty() const { return pending_.empty(); }

  private:
    struct Event {
        enum class Kind { Key, Axis, Click } kind;
        std::string name;
        bool down = false;
        float value = 0.0f;
    };
    std::deque<Event> pending_;
    std::set<std::string> held_;  // as the feed has sent it
};

}  // namespace app::window
