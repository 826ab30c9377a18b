#pragma once
// Clicks by object path. The system installs itself as the input's click handler while it
// exists (every Button makes sure it does when it wakes; the app may create it up front with
// Engine::Get().System<engine::UiSystem>()).
//
// A click presses the button only when the object at the path exists, is active in the
// hierarchy, and carries an enabled, interactable Button. Otherwise nothing happens and the log
// gets one warning:
//   "click ignored: PATH is hidden"            no such object, or it is switched off
//   "click ignored: PATH is not interactable"  its Button is disabled or not interactable
//   "click ignored: PATH has no button"        the object is there but is not a button

#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

class Button;

enum class ClickResult { Pressed, Hidden, NotInteractable, NoButton };

class UiSystem : public EngineSystem {
  public:
    UiSystem();
    ~UiSystem() override;
    SystemOrder Order() const override { return SystemOrder::Ui; }

    // Applies the click rules now; logs the warning for a click that is ignored.
    ClickResult Click(std::string_view path);

    // The object at a name or "Root/Child/Leaf" path, switched-off objects included (an active
    // match is preferred when several objects share the path). nullptr when there is none.
    static GameObject* FindIncludingInactive(std::string_view path);
};

}  // namespace engine
