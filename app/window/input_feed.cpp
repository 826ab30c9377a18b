/*
 * Holds key, axis and click events in order of arrival until QueueForFrame hands them to the
 * engine. `held_` records the keys the engine has been told are down, which can lag behind what is
 * still in `pending_`.
 */
#include "app/window/input_feed.h"

#include "engine/core/input.h"

namespace app::window {

void InputFeed::Key(std::string name, bool down) {
    pending_.push_back({Event::Kind::Key, std::move(name), down, 0.0f});
}

void InputFeed::Axis(std::string name, float value) {
    pending_.push_back({Event::Kind::Axis, std::move(name), false, value});
}

void InputFeed::Click(std::string path) {
    pending_.push_back({Event::Kind::Click, std::move(path), false, 0.0f});
}

void InputFeed::ReleaseAllKeys() {
    // What is still waiting goes first, so the last word on each key is "up".
    std::set<std::string> held = held_;
    // Replays the waiting events on a copy, so a key whose press is still queued gets its release
    // too.
    for (const auto& e : pending_)
        if (e.kind == Event::Kind::Key) {
            if (e.down)
                held.insert(e.name);
            else
                held.erase(e.name);
        }
    for (const auto& name : held) Key(name, false);
}

void InputFeed::QueueForFrame() {
    std::set<std::string> changed;
    while (!pending_.empty()) {
        Event& e = pending_.front();
        switch (e.kind) {
            case Event::Kind::Key: {
                const bool held = held_.count(e.name) > 0;
                if (held == e.down) break;  // no change (a repeat): nothing to send
                // A press and release of F within one frame would otherwise merge. The release
                // stays at the front for the next call, and everything behind it waits too, which
                // keeps the order.
                if (!changed.insert(e.name).second) return;  // second change: next frame
                if (e.down)
                    held_.insert(e.name);
                else
                    held_.erase(e.name);
                engine::Input::QueueKey(e.name, e.down);
                break;
            }
            case Event::Kind::Axis:
                engine::Input::QueueAxis(e.name, e.value);
                break;
            case Event::Kind::Click:
                engine::Input::QueueClick(e.name);
                break;
        }
        pending_.pop_front();
    }
}

}  // namespace app::window
