/*
 * Adds the library's six component classes to the engine's type registry, one call each; a new
 * component needs its own line here to be registered with them.
 */
#include "ads/ads_types.h"

#include "ads/ad_event_listener.h"
#include "ads/ads_calling.h"
#include "ads/demo_ads.h"
#include "ads/goto_sample_scene.h"
#include "ads/mediation.h"
#include "ads/native_ad_click_handler.h"
#include "engine/core/reflect.h"

namespace ads {

void RegisterAdsTypes() {
    engine::TypeRegistry::Add<Mediation>();
    engine::TypeRegistry::Add<AdEventListener>();
    engine::TypeRegistry::Add<AdsCalling>();
    engine::TypeRegistry::Add<GotoSampleScene>();
    engine::TypeRegistry::Add<DemoAds>();
    engine::TypeRegistry::Add<NativeAdClickHandler>();
}

}  // namespace ads
