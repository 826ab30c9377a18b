#pragma once
// What the three control panels do alike. Each exists once: the first panel of a class to wake
// keeps the class-wide `Panel::instance`, and a second one takes its own object (with its
// buttons) out of the scene. A destroyed panel leaves the handle empty, so after a scene reload
// the new panel takes it. The gun's buttons follow the gun: fire and put-back show 1.5 s after
// it is brought out, and go away again, with the bring button back, when it is put away.
//
// `Panel` (RobotControls, DeerControls, CarControls) has the class-wide `instance` and the
// fields `fireButton`, `gunBackButton` and `gunBringButton`.

#include <initializer_list>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

template <class Panel>
class ControlPanel : public engine::Component {
  public:
    void Awake() override;
    // The wait for the gun stops when the panel is hidden (the game paused meanwhile): shown
    // again with the gun still coming out, the panel waits afresh, so fire and put-back always
    // appear.
    void OnEnable() override;

    // Fire and put-back show once the gun's bring animation has played (1.5 s).
    engine::Routine WaitForCompleteAnim();

    // The panel's contract: each button it shows and hides, by field name, is set.
    using Buttons = std::initializer_list<std::pair<const char*, engine::Ref<engine::GameObject>>>;
    static void CheckButtons(const Panel& panel, Buttons buttons, engine::ContractReport& report);

  protected:
    // The gun is coming out: fire and put-back follow once it is out.
    void BringGunButtons();
    // The gun's buttons once it is put away: fire and put-back hidden, bring shown.
    void ShowGunAway();

  private:
    bool gunComing_ = false;
};

}  // namespace game
