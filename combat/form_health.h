#pragma once
// What the forms' health components do alike. Bullets take 5 to 7 points a hit off `health`
// and off the bar; a hit that finds the health already spent kills the form and loses the
// level. From level 4 on, the bar fills back by 5 points every 5 s. Form changes copy `health`
// from one form to the next; the bar is each form's own and keeps its fill.
//
// `Form` is the component class (HealthScript, CarHealth). It has the fields `health`,
// `healthBar` and `damage`, and gives the parts that differ between the forms:
//   static bool Regenerates(const engine::GameObject&)  the form objects that fill back
//   void Struck()   what a hit does beyond health and bar (an animation, a knock)
//   void Fall()     the death's own step, after health drops to 0 and before the tag changes

#include "engine/core/component.h"

namespace engine {
class Collider;
class Image;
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

  protected:
    engine::Image* Bar() const;

  private:
    void Die();
    Form& Self() { return static_cast<Form&>(*this); }
    const Form& Self() const { return static_cast<const Form&>(*this); }
};

}  // namespace game
