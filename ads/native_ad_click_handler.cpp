#include "ads/native_ad_click_handler.h"

namespace ads {

TRIFORM_DEFINE_TYPE(NativeAdClickHandler, t) {}

void NativeAdClickHandler::OnPointerDown(const PointerEventData& /*eventData*/) {}

}  // namespace ads
