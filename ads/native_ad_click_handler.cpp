/*
 * Supplies an empty press handler and a type table without entries.
 */
#include "ads/native_ad_click_handler.h"

namespace ads {

void NativeAdClickHandler::OnPointerDown(const PointerEventData& /*eventData*/) {}

TRIFORM_DEFINE_TYPE(NativeAdClickHandler, t) {}

}  // namespace ads
