#pragma once
// What the forms' health components do alike. Bullets take 5 to 7 points a hit off `health`
// and off the bar; a hit that finds the health already spent kills the form and loses the
// level. From level 4 on, the bar fills back by 5 points every 5 s. Form changes copy `health`
// from one form to the next; the bar is each form's own and keeps its fill.
//
// A hit shows: the form's models flash red for a moment (every renderer below the form takes a
// red copy of its material, and its own material back after kHitFlashSeconds). A death shows
// too: the bar empties, and the form's own death step plays its explosion.
//
// `Form` is the component class (HealthScript, CarHealth). It has the fields `health`,
// `healthBar` and `damage`, and gives the parts that differ between the forms:
//   static bool Regenerates(const engine::GameObject&)  the form objects that fill back
//   void Struck(const engine::Collider& bullet)  what a hit does beyond health, bar and flash
//                   (an animation, a knock)
//   void Fall()     the death's own step, after health drops to 0 and before the tag changes

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
class Image;
class Material;
}  // namespace engine

namespace game {

template <class Form>
class FormHealth : public engine::Component {
  public:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Timed call, every 5 s from level 4 on.
    void RegenerateHealth();
    // The kill zones' way: the death steps at once, lost level or not.
    void DieImmediate();

    // The contract of both forms: a form object carrying it is tagged "Player", which the
    // enemies, the kill zones and the pickups look for.
    static void CheckContract(const Form& form, engine::ContractReport& report);

    void OnDisable() override;

    static constexpr float kHitFlashSeconds = 0.15f;

  protected:
    engine::Image* Bar() const;

  private:
    void Die();
    void Flash();
    void EndFlash();
    engine::Routine FlashRoutine();

    // The red copies worn now, each with the material it stands in for.
    struct Flashed {
        std::shared_ptr<engine::Material> red;
        std::shared_ptr<engine::Material> own;
    };
    std::vector<Flashed> flashed_;
    engine::RoutineHandle flashing_;
    Form& Self() { return static_cast<Form&>(*this); }
    const Form& Self() const { return static_cast<const Form&>(*this); }
};

}  // namespace game
