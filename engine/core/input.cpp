/*
 * Gathers input events as they are queued and plays them in order once a frame. Queueing tells the
 * listener, then appends to a waiting list; BeginFrame swaps that list out and works through it,
 * updating key and axis state or calling the click and ad handlers. The getters just look up what
 * that step left behind. All of this shares one static InputState, while DirectionKeys keeps a bit
 * mask of its own and does not touch it.
 */
#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

// held lasts from one frame to the next; down and up mark a change and are wiped at the start of
// each BeginFrame.
struct KeyState {
    std::string name;
    bool held = false;
    bool down = false;
    bool up = false;
};

struct AxisState {
    std::string name;
    float value = 0.0f;
};

// Which fields count depends on the kind: Key reads down, Axis reads value, Ad reads ad and takes
// name as its detail. The others carry fillers.
struct QueuedEvent {
    enum Kind { Key, Axis, Click, Ad } kind = Key;
    std::string name;
    Input::AdAction ad = Input::AdAction::Close;
    bool down = false;
    float value = 0.0f;
};

// Events in order. Cleared, the list keeps its events and their names' room, so queueing
// allocates nothing once it has held as many events as a frame brings.
// It starts with room for a busy frame's events and for names as long as a UI path usually is.
struct EventList {
    static constexpr std::size_t kEvents = 16;
    static constexpr std::size_t kNameRoom = 96;
    std::vector<QueuedEvent> events;
    // Events in use. Slots from count up to events.size() hold old events whose strings are
    // waiting to be reused.
    std::size_t count = 0;

    EventList() {
        events.reserve(kEvents);
        for (std::size_t i = 0; i < kEvents; ++i) AddRoom();
    }
    void AddRoom() {
        events.emplace_back();
        events.back().name.reserve(kNameRoom);
    }
    // Sets every field, because the slot may still hold an event from an earlier frame.
    void Add(QueuedEvent::Kind kind, std::string_view name, Input::AdAction ad, bool down,
             float value) {
        // With the 16 starting slots, the 17th event between two clears makes a new one, which
        // then stays.
        if (count == events.size()) AddRoom();
        QueuedEvent& e = events[count++];
        e.kind = kind;
        e.name.assign(name);
        e.ad = ad;
        e.down = down;
        e.value = value;
    }
    void Clear() { count = 0; }
};

struct InputState {
    InputState() {
        keys.reserve(32);
        axes.reserve(32);
        heard.reserve(EventList::kNameRoom);
    }
    std::vector<KeyState> keys;
    std::vector<AxisState> axes;
    EventList queue;
    EventList delivering;
    std::string heard;  // the name handed to the queue listener
    std::function<void(const std::string&)> clickHandler;
    std::function<void(const Input::Queued&)> listener;
    std::function<void(Input::AdAction, const std::string&)> adHandler;
};

InputState& S() {
    static InputState s;
    return s;
}

// The pointer goes into the keys vector, so adding a key or calling Reset can leave it dangling;
// use it at once.
KeyState* FindKey(std::string_view name) {
    for (auto& k : S().keys)
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace

bool Input::GetKey(std::string_view key) {
    auto* k = FindKey(key);
    return k && k->held;
}
bool Input::GetKeyDown(std::string_view key) {
    auto* k = FindKey(key);
    return k && k->down;
}
bool Input::GetKeyUp(std::string_view key) {
    auto* k = FindKey(key);
    return k && k->up;
}
float Input::GetAxis(std::string_view axis) {
    for (auto& a : S().axes)
        if (a.name == axis) return a.value;
    return 0.0f;
}

namespace {
void Queue(QueuedEvent::Kind kind, const char* listened, std::string_view name, Input::AdAction ad,
           bool down, float value) {
    InputState& s = S();
    // The listener runs before the event joins the queue. The name it gets refers to the shared
    // heard string, which the next queued event overwrites, so a listener that keeps the name must
    // copy it.
    if (s.listener) {
        s.heard.assign(name);
        s.listener({listened, s.heard, value});
    }
    s.queue.Add(kind, name, ad, down, value);
}
}  // namespace

void Input::QueueKey(std::string_view key, bool down) {
    Queue(QueuedEvent::Key, down ? "key-down" : "key-up", key, AdAction::Close, down, 0.0f);
}

void Input::QueueAxis(std::string_view axis, float value) {
    Queue(QueuedEvent::Axis, "axis", axis, AdAction::Close, false, value);
}

void Input::QueueClick(std::string_view path) {
    Queue(QueuedEvent::Click, "click", path, AdAction::Close, false, 0.0f);
}

void Input::QueueAd(AdAction action, std::string_view detail) {
    Queue(QueuedEvent::Ad, AdActionName(action), detail, action, false, 0.0f);
}

void Input::SetAdHandler(std::function<void(AdAction, const std::string&)> handler) {
    S().adHandler = std::move(handler);
}
const char* Input::AdActionName(AdAction action) {
    switch (action) {
        case AdAction::Close:
            return "ad-close";
        case AdAction::Click:
            return "ad-click";
        case AdAction::Consent:
            return "consent";
    }
    // Reached only by a value outside the enum.
    return "ad-close";
}
void Input::SetQueueListener(std::function<void(const Queued&)> listener) {
    S().listener = std::move(listener);
}
void Input::SetClickHandler(std::function<void(const std::string&)> handler) {
    S().clickHandler = std::move(handler);
}

void Input::BeginFrame() {
    InputState& s = S();
    // Must come before the events are applied, or last frame's presses and releases would be seen
    // again.
    for (auto& k : s.keys) k.down = k.up = false;
    // Handlers may queue more input; that goes to the next frame.
    s.delivering.Clear();
    // Swapping lets both lists keep their slots. It also keeps e valid below: a handler that
    // queues input may grow queue, but not the list being read.
    std::swap(s.delivering, s.queue);
    for (std::size_t i = 0; i < s.delivering.count; ++i) {
        const QueuedEvent& e = s.delivering.events[i];
        switch (e.kind) {
            case QueuedEvent::Key: {
                KeyState* k = FindKey(e.name);
                if (!k) {
                    // A key gets an entry at its first event, even a release, and keeps it until
                    // Reset.
                    s.keys.push_back({e.name});
                    k = &s.keys.back();
                }
                // Only a real change counts, so a repeated press of a held key sets nothing. A
                // press and release queued for the same frame leave down and up both true and held
                // false: GetKeyDown reports the tap although GetKey does not.
                if (e.down && !k->held) k->down = true;
                if (!e.down && k->held) k->up = true;
                k->held = e.down;
                break;
            }
            case QueuedEvent::Axis: {
                // The last value queued for an axis wins, and it stays in later frames until
                // another event or Reset replaces it.
                auto it = std::find_if(s.axes.begin(), s.axes.end(),
                                       [&](const AxisState& a) { return a.name == e.name; });
                if (it == s.axes.end())
                    s.axes.push_back({e.name, e.value});
                else
                    it->value = e.value;
                break;
            }
            // The handler runs in the middle of the step: it sees keys and axes from events queued
            // before the click, but not from those after it.
            case QueuedEvent::Click:
                if (s.clickHandler)
                    s.clickHandler(e.name);
                else
                    Log::Warning("click ignored: " + e.name + " is hidden");
                break;
            case QueuedEvent::Ad:
                if (s.adHandler)
                    s.adHandler(e.ad, e.name);
                else
                    Log::Warning(std::string(AdActionName(e.ad)) + " ignored: no ad service");
                break;
        }
    }
}

const std::vector<std::string>& KeyNames() {
    // clang-format off
    static const std::vector<std::string> names = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
        "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",
        "Alpha9",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "Escape", "Space", "Return", "Tab", "Backspace",
        "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
        "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    };
    // clang-format on
    return names;
}

bool IsKeyName(std::string_view name) {
    const auto& names = KeyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

// The values double as bit numbers in held_; adding 4 gives the WASD key for the same direction.
enum Direction : unsigned { kLeft = 0, kRight = 1, kDown = 2, kUp = 3 };

// Bit of a direction key in DirectionKeys::held_, or -1. Arrows use bits 0-3, WASD bits 4-7.
int DirectionBit(std::string_view name) {
    struct Entry {
        std::string_view name;
        int bit;
    };
    static constexpr Entry kBits[] = {
        {"LeftArrow", kLeft}, {"RightArrow", kRight}, {"DownArrow", kDown}, {"UpArrow", kUp},
        {"A", 4 + kLeft},     {"D", 4 + kRight},      {"S", 4 + kDown},     {"W", 4 + kUp},
    };
    for (const Entry& e : kBits)
        if (e.name == name) return e.bit;
    return -1;
}

}  // namespace

// The result tells whether the key is a direction key, not whether anything changed: pressing one
// that is already down also returns true.
bool DirectionKeys::Key(std::string_view key, bool down) {
    const int bit = DirectionBit(key);
    if (bit < 0) return false;
    if (down)
        held_ |= 1u << bit;
    else
        held_ &= ~(1u << bit);
    return true;
}

void DirectionKeys::ReleaseAll() {
    held_ = 0;
}

DirectionKeys::Axes DirectionKeys::axes() const {
    // A direction is held if either of its two bits is set. LeftArrow and A together give bits 0
    // and 4 (0x11); releasing A leaves 0x01, so horizontal stays -1. Adding D sets bit 5 and
    // brings it to 0.
    auto held = [this](unsigned d) { return (held_ & (1u << d)) || (held_ & (1u << (4 + d))); };
    auto axis = [&](unsigned negative, unsigned positive) {
        return (held(positive) ? 1.0f : 0.0f) - (held(negative) ? 1.0f : 0.0f);
    };
    return {axis(kLeft, kRight), axis(kDown, kUp)};
}

// Forgets state and waiting events but keeps the handlers and the listener. Held keys vanish
// without an up mark.
void Input::Reset() {
    InputState& s = S();
    s.keys.clear();
    s.axes.clear();
    s.queue.Clear();
    // Called from a handler, this also ends the delivery loop in BeginFrame, which checks count
    // before each event.
    s.delivering.Clear();
}

}  // namespace engine
