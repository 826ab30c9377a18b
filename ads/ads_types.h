#pragma once

namespace ads {
// The class tables of the advertising library, for scene files and button bindings.

void RegisterAdsTypes();

}  // namespace ads
