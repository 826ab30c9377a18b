#include "ads/native_ad_click_handler.h"

TRIFORM_DEFINE_TYPE(NativeAdClickHandler, t) {}

void NativeAdClickHandler::OnPointerDown(const PointerEventData& /*eventData*/) {}
