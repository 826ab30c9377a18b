/*
 * Connects the engine's frame and input to the shared AdSdk instance. The handler set in the
 * constructor stays in Input until the destructor clears it, and PreUpdate passes on the current
 * unscaled time.
 */
#include "engine/packages/ads_sdk/ad_sdk_system.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/packages/ads_sdk/ad_sdk.h"

namespace engine::ads {

AdSdkSystem::AdSdkSystem() {
    Singletons::Register("AdSdk", &AdSdk::ResetForTests);
    // Captures nothing and looks the SDK up on each call, so no pointer to this system is kept.
    Input::SetAdHandler([](Input::AdAction action, const std::string& detail) {
        DeliverAdAction(AdSdk::Instance(), action, detail);
    });
}

AdSdkSystem::~AdSdkSystem() {
    Input::SetAdHandler(nullptr);
}

void AdSdkSystem::PreUpdate() {
    AdSdk::Instance().Update(Engine::Get().unscaledTime());
}

void DeliverAdAction(AdSdk& sdk, Input::AdAction action, const std::string& detail) {
    switch (action) {
        case Input::AdAction::Close:
            sdk.Dismiss();
            return;
        case Input::AdAction::Click:
            if (detail.empty())
                sdk.Click();
            else
                sdk.ClickBanner(detail);
            return;
        case Input::AdAction::Consent:
            // Matching is exact: "no" passes false, while "Yes" or an empty detail ends in the
            // warning.
            if (detail == "yes" || detail == "no")
                sdk.AnswerConsentDialog(detail == "yes");
            else if (detail == "close")
                sdk.Dismiss();
            else
                Log::Warning("consent " + detail + " ignored: the answers are yes, no and close");
            return;
    }
}

}  // namespace engine::ads
