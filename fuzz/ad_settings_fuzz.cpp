// ads.json as it may be found: any bytes. The settings take what they can and warn about the
// rest; nothing else may happen.

#include <cstdint>
#include <string_view>

#include "engine/packages/ads_sdk/ad_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ads::AdSettings settings;
    settings.ApplyJson(std::string_view(reinterpret_cast<const char*>(data), size), "ads.json");
    return 0;
}
