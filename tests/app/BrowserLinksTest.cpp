/*
 * Runs a table of links through app::BrowserLink: market links must come back as https store
 * pages, https links unchanged, and every refused link as an empty string.
 */
#include "app/BrowserLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserLinks, StorePagesBecomeHttpsAndOnlyHttpsOpens) {
    struct Case {
        const char* link;
        const char* opened;
    };
    // A market search converts with a pub: query but not with q=other, and a space refuses even an
    // https link.
    const Case cases[] = {
        {"market://details?id=com.studio.lanerunner",
         "https://play.google.com/store/apps/details?id=com.studio.lanerunner"},
        {"market://search?q=pub:Small%20Studio", "https://play.google.com/store/search?q=pub:Small%20Studio"},
        {"https://example.org/privacy", "https://example.org/privacy"},
        {"http://example.org/", ""},
        {"javascript:alert(1)", ""},
        {"market://search?q=other", ""},
        {"https://example.org/a b", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::BrowserLink(c.link), c.opened) << c.link;
}

}  // namespace
