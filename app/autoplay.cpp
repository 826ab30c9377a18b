#include "app/autoplay.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace app {
namespace {

// The fixed steps add up to the exact second only within rounding.
constexpr double kTimeSlack = 1e-9;

using Words = std::vector<std::string>;

constexpr std::array kLeaves = {"pause", "quit", "exit", "menu", "help", "back", "home"};
constexpr std::array kAdvances = {"ok", "next", "continue", "resume", "play", "start", "skip"};
constexpr std::array kRetries = {"retry", "restart", "replay"};
constexpr std::array kResultPanels = {"complete", "completed", "failed",  "fail",  "over",
                                      "result",   "results",   "win",     "won",   "lose",
                                      "lost",     "loose",     "victory", "defeat"};
constexpr std::array kDismisses = {"close", "no", "cancel"};

template <std::size_t N>
bool HasAny(const Words& words, const std::array<const char*, N>& list) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    });
}

bool OnResultPanel(const engine::GameObject& object) {
    for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
        if (HasAny(NameWords(t->gameObject().name()), kResultPanels)) return true;
    return false;
}

// Rule steps 3 and 4: 0 is the best rank; -1 is never clicked.
int Rank(const engine::GameObject& object) {
    const Words words = NameWords(object.name());
    if (HasAny(words, kLeaves)) return -1;
    if (HasAny(words, kAdvances)) return 0;
    if (HasAny(words, kRetries)) return OnResultPanel(object) ? 1 : -1;
    if (HasAny(words, kDismisses)) return 2;
    return -1;
}

}  // namespace

std::vector<std::string> NameWords(std::string_view name) {
    enum class Kind { Other, Lower, Upper, Digit };
    auto kind = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (std::islower(u)) return Kind::Lower;
        if (std::isupper(u)) return Kind::Upper;
        if (std::isdigit(u)) return Kind::Digit;
        return Kind::Other;
    };
    Words words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const Kind k = kind(name[i]);
        if (k == Kind::Other) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const Kind prev = kind(name[i - 1]);
            const bool next = i + 1 < name.size() && kind(name[i + 1]) == Kind::Lower;
            // "btnNext" breaks before N, "OKButton" before B, "Level2" before 2.
            if ((prev == Kind::Digit) != (k == Kind::Digit) ||
                (k == Kind::Upper && (prev == Kind::Lower || (prev == Kind::Upper && next))))
                flush();
        }
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
    }
    flush();
    return words;
}

std::string AutoplayBot::Choose() {
    std::vector<std::pair<std::string, int>> candidates;
    for (engine::Button* button : engine::Engine::Get().FindObjectsOfType<engine::Button>()) {
        const engine::GameObject& object = button->gameObject();
        if (!button->enabled() || !button->interactable || object.IsDestroying()) continue;
        const int rank = Rank(object);
        if (rank >= 0) candidates.emplace_back(engine::ObjectPath(object), rank);
    }
    // Best rank first, then by path; the order objects were made in plays no part.
    auto best =
        std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
    return best == candidates.end() ? std::string() : best->first;
}

void AutoplayBot::EndOfFrame() {
    const double now = engine::Engine::Get().unscaledTime();
    if (now + kTimeSlack < nextLook_) return;
    nextLook_ = now + kInterval;
    const std::string path = Choose();
    if (path.empty()) return;
    engine::Log::Info("autoplay: click " + path);
    engine::Input::QueueClick(path);
}

void StartAutoplay() {
    engine::Engine::Get().System<AutoplayBot>();
    engine::Log::Info("autoplay: on, looking at the buttons every " +
                      std::to_string(static_cast<int>(AutoplayBot::kInterval)) + " s");
}

}  // namespace app
