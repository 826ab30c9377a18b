#pragma once
// Asks for one ad of each kind 5 s after it starts, then shows them one after another: the
// banner 2 s later, the interstitial 2 s after that, the rewarded video 2 s after that. The
// timetable runs once per start. The three show operations can also be bound to buttons.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace ads {

class AdsCalling : public engine::Component {
    TRIFORM_COMPONENT(AdsCalling)

    void Start() override;

    void showbanner();
    void showinter();
    void showreward();

  private:
    engine::Routine RequestAds();
    engine::Routine ShowAds();
};

}  // namespace ads
