#pragma once
// Links in the browser: store pages become their https addresses, anything not https is refused.
#include <string>
#include <string_view>

namespace app {

// The https address a link opens in a browser tab: "market://details?id=X" and
// "market://search?q=pub:Y" become the store's web pages; an https link stays as it is; any
// other link gives "" (not opened).
std::string BrowserLink(std::string_view url);

}  // namespace app
