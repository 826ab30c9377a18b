/*
 * Keeps one live panel per class and times the gun's buttons. Awake claims the class-wide instance
 * or destroys the newcomer's object. BringGunButtons sets gunComing_ and starts the wait, OnEnable
 * starts it again while the flag is still set, and the flag falls when the wait ends or
 * ShowGunAway runs.
 */
#include "forms/control_panel.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "forms/car_controls.h"
#include "forms/deer_controls.h"
#include "forms/robot_controls.h"
#include "game/switch_object.h"

namespace game {

template <class Panel>
void ControlPanel<Panel>::Awake() {
    const std::string& className = Panel::StaticType().name;
    // The registered function empties the class-wide handle, which otherwise outlives any single
    // panel because it is static.
    engine::Singletons::Register(className.c_str(), [] { Panel::instance = nullptr; });
    Panel* live = Panel::instance.Get();
    // A panel already being destroyed does not count as live, so its successor can take the handle
    // in the meantime.
    if (live && live != this && !live->gameObject().IsDestroying()) {
        engine::Log::Warning("A second " + className + " on " + engine::ObjectPath(gameObject()) +
                             " removes itself !");
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    Panel::instance = static_cast<Panel*>(this);
}

template <class Panel>
void ControlPanel<Panel>::OnEnable() {
    if (gunComing_) StartRoutine(WaitForCompleteAnim());
}

template <class Panel>
void ControlPanel<Panel>::BringGunButtons() {
    gunComing_ = true;
    StartRoutine(WaitForCompleteAnim());
}

template <class Panel>
engine::Routine ControlPanel<Panel>::WaitForCompleteAnim() {
    co_await engine::Wait(1.5f);
    // Cleared only after the full wait: a panel hidden after 1 s keeps the flag and waits the
    // whole 1.5 s again when shown.
    gunComing_ = false;
    Panel& panel = static_cast<Panel&>(*this);
    SwitchObject(panel.fireButton, true);
    SwitchObject(panel.gunBackButton, true);
}

template <class Panel>
void ControlPanel<Panel>::ShowGunAway() {
    gunComing_ = false;
    Panel& panel = static_cast<Panel&>(*this);
    SwitchObject(panel.fireButton, false);
    SwitchObject(panel.gunBackButton, false);
    SwitchObject(panel.gunBringButton, true);
}

template <class Panel>
void ControlPanel<Panel>::CheckButtons(const Panel& panel, Buttons buttons,
                                       engine::ContractReport& report) {
    for (const auto& [field, button] : buttons)
        if (!button)
            report.Add(panel.gameObject(), Panel::StaticType().name + "." + field +
                                               " is left unset: the panel cannot show or hide "
                                               "that button");
}

// The member bodies are in this source file, so each panel class needs its instantiation here to
// link.
template class ControlPanel<RobotControls>;
template class ControlPanel<DeerControls>;
template class ControlPanel<CarControls>;

}  // namespace game
