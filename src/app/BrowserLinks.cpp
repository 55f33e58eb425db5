/*
 * Maps a link to the address a browser tab opens: the engine's allow check comes first, then the
 * prefix picks the rewrite.
 */
#include "app/BrowserLinks.h"

#include "engine/core/Engine.h"
#include "frontend/StoreLinks.h"

namespace app {

std::string BrowserLink(std::string_view url) {
    if (!rt::IsAllowedLink(url)) return {};
    const std::string_view kDetails = links::kStorePage, kSearch = links::kPublisherSearch;
    constexpr std::string_view kStore = "https://play.google.com/store/";
    // substr clamps its count, so a link shorter than the prefix just compares unequal.
    if (url.substr(0, kDetails.size()) == kDetails)
        return std::string(kStore) + "apps/details?id=" + std::string(url.substr(kDetails.size()));
    if (url.substr(0, kSearch.size()) == kSearch)
        return std::string(kStore) + "search?q=pub:" + std::string(url.substr(kSearch.size()));
    if (url.substr(0, 8) == "https://") return std::string(url);
    return {};
}

}  // namespace app
