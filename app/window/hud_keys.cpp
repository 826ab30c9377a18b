/*
 * Matches on-screen buttons to keys by the words in their names, and finds the button that a key
 * press stands for. Button paths and binding words go through the same splitter, so case and
 * punctuation play no part in the match. The first binding in table order that fits a name decides
 * its key. FromPreferences lays the stored keys over the defaults once, and KeyFor and ButtonFor
 * then only read the resulting list. Gamepad buttons become the same key names, so they need no
 * bindings of their own.
 */
#include "app/window/hud_keys.h"

#include <SDL_gamecontroller.h>

#include <algorithm>
#include <cctype>

#include "app/window/key_map.h"
#include "engine/core/log.h"
#include "engine/services/preferences.h"

namespace app::window {
namespace {

// std::tolower is undefined for negative values other than EOF, and a plain char may be negative
// for bytes above 127, hence the cast to unsigned char.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The last part of an object path, split into lowercase words.
std::vector<std::string> NameWords(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = Lower(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::vector<std::string> words;
    std::string word;
    // Anything that is not a letter or digit ends a word, and a run of such characters adds no
    // empty words: "HUD/Gun - Bring" gives "gun" and "bring". Digits join the letters beside them,
    // so "Level1" is the single word "level1" and does not match "Level 1".
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // The last word usually has no separator after it to push it.
    if (!word.empty()) words.push_back(word);
    return words;
}

// A binding word may be two words ("To Deer"): they must stand together in the name.
bool NameHas(const std::vector<std::string>& name, std::string_view binding) {
    const std::vector<std::string> want = NameWords(binding);
    // An empty list of words would compare equal at the first position and so match every name.
    if (want.empty() || want.size() > name.size()) return false;
    // Slides the wanted words along the name: "To Deer" fits "Go To Deer" at i = 1. Whole words
    // are compared, so "Fire" does not fit "Fireball", nor "Level 1" a "Level 10".
    for (std::size_t i = 0; i + want.size() <= name.size(); ++i)
        if (std::equal(want.begin(), want.end(), name.begin() + static_cast<std::ptrdiff_t>(i)))
            return true;
    return false;
}

}  // namespace

const std::vector<HudBinding>& DefaultHudBindings() {
    // Order matters where a name holds words of two entries: "Pause Menu" gets Escape, because
    // "Pause" stands before "Menu". Several words may share a key; ButtonFor then goes by which of
    // their buttons is shown.
    static const std::vector<HudBinding> table{
        {"Level 1", "Alpha1"},
        {"Level 2", "Alpha2"},
        {"Level 3", "Alpha3"},
        {"Level 4", "Alpha4"},
        {"Level 5", "Alpha5"},
        {"Level 6", "Alpha6"},
        {"Level 7", "Alpha7"},
        {"Level 8", "Alpha8"},
        {"Level 9", "Alpha9"},
        {"Arrow Left", "LeftArrow"},
        {"Arrow Right", "RightArrow"},
        {"Fire", "F"},
        {"Gun", "G"},
        {"Run", "R"},
        {"Jump", "Space"},
        {"To Robot", "Alpha1"},
        {"To Deer", "Alpha2"},
        {"To Car", "Alpha3"},
        {"Pause", "Escape"},
        {"Back", "Escape"},
        {"Resume", "Escape"},
        {"OK", "Return"},
        {"Next", "Return"},
        {"Continue", "Return"},
        {"Play", "Return"},
        {"Start", "Return"},
        {"Agree", "Return"},
        {"Retry", "Tab"},
        {"Restart", "Tab"},
        {"Replay", "Tab"},
        {"Yes", "Y"},
        {"No", "N"},
        {"Menu", "M"},
        {"Close", "Escape"},
        {"Help", "H"},
        {"Rate", "U"},
        {"More", "O"},
        {"Exit", "X"},
        {"Quit", "X"},
        {"Privacy", "P"},
        {"Music Quieter", "Q"},
        {"Music Louder", "E"},
        {"Effects Quieter", "Z"},
        {"Effects Louder", "C"},
    };
    return table;
}

HudKeys HudKeys::FromPreferences(bool android) {
    std::vector<HudBinding> bindings;
    for (const HudBinding& b : DefaultHudBindings()) {
        HudBinding mine = b;
        // The word is used exactly as the table spells it, capitals and spaces included, as in
        // "key.To Deer".
        const std::string pref = "key." + b.word;
        if (engine::PlayerPrefs::HasKey(pref)) {
            const std::string key = engine::PlayerPrefs::GetString(pref, b.key);
            // A name no key has would leave the button without one; the default stays.
            if (key.empty() || engine::IsKeyName(key))
                mine.key = key;
            else
                engine::Log::Warning("The preference \"" + pref + "\" names \"" + key +
                                     "\", which is no key; \"" + b.key + "\" is used");
        }
        // Comes after the preference is read, so a word that a preference sets to Escape is
        // unbound as well.
        if (android && mine.key == "Escape") mine.key.clear();
        // An unbound word is left out altogether, which lets a later word claim the name: without
        // "Pause", a "Pause Menu" button gets M.
        if (!mine.key.empty()) bindings.push_back(std::move(mine));
    }
    return HudKeys(std::move(bindings));
}

std::optional<std::string> HudKeys::KeyFor(std::string_view path) const {
    const std::vector<std::string> name = NameWords(path);
    for (const HudBinding& b : bindings_)
        if (NameHas(name, b.word)) return b.key;
    return std::nullopt;
}

std::optional<std::string> HudKeys::ButtonFor(std::string_view key,
                                              const std::vector<UiElement>& elements) const {
    // The order of the elements decides between buttons with the same key, not the order of the
    // bindings. Each button is tested only against the one key KeyFor gives it, and key names are
    // compared with case.
    for (const UiElement& e : elements) {
        if (!e.isButton || !e.pressable) continue;
        if (auto bound = KeyFor(e.path); bound && *bound == key) return e.path;
    }
    return std::nullopt;
}

std::string HudKeys::Label(std::string_view key) {
    // Drops the five letters of "Alpha" and keeps the digit. Names without a short form are
    // returned unchanged at the end.
    if (key.starts_with("Alpha")) return std::string(key.substr(5));
    if (key == "Space") return "Spc";
    if (key == "Escape") return "Esc";
    if (key == "Return") return "Enter";
    if (key == "LeftArrow") return "<";
    if (key == "RightArrow") return ">";
    return std::string(key);
}

WindowKey WindowKeyFor(std::string_view key) {
    return key == "F3" ? WindowKey::FrameTimes : WindowKey::None;
}

// Each name returned is one the default table binds. The names are fixed: if a preference moves
// "Fire" from F to J, the X button still gives F and no longer finds that button.
std::optional<std::string> GamepadKeyName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "Space";
        case SDL_CONTROLLER_BUTTON_B:
            return "Escape";
        case SDL_CONTROLLER_BUTTON_X:
            return "F";
        case SDL_CONTROLLER_BUTTON_Y:
            return "G";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "R";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "Tab";
        case SDL_CONTROLLER_BUTTON_START:
            return "Escape";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "M";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "Alpha1";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "Alpha2";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "Alpha3";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "Alpha4";
        default:
            return std::nullopt;
    }
}

}  // namespace app::window
