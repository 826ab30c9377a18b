#pragma once
// What the screen would show and the speakers play at this moment, as one JSON value: the
// camera that shows, the UI elements that are switched on, the sources that play, the
// animators' states and the effects that play. Headless runs and tests read it; a front end
// can diff it. Objects appear in the order they were made; every entry names its object by its
// path from the root.
//
//   {"frame": 120, "time": 2.0,
//    "camera": {"path": "Robot/Camera", "fieldOfView": 60} or null,
//    "ui": [{"path": "Canvas/Timer", "text": "01:30"},
//           {"path": "Canvas/Health", "image": {"sprite": "bar", "fill": 0.5}},
//           {"path": "Canvas/Load", "slider": 0.3},
//           {"path": "Canvas/Play", "button": {"interactable": true}}, ...],
//    "audio": [{"path": "SFXController/FX_AudioSource", "clips": ["Win"]}],
//    "animators": [{"path": "Soldier", "state": "Run", "time": 0.25}],
//    "particles": [{"path": "Gun/Flash", "time": 0.1}],
//    "audioPaused": false}

#include <nlohmann/json_fwd.hpp>

namespace engine {

nlohmann::json PresentationSnapshot();

}  // namespace engine
