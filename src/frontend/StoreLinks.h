#pragma once
// The links the game makes to the phone store: its own page and the publisher's other games.
// The engine opens https pages and the prefixes declared here.
#include "engine/core/Engine.h"

namespace links {

inline constexpr const char* kStorePage = "market://details?id=";          // + package id
inline constexpr const char* kPublisherSearch = "market://search?q=pub:";  // + publisher
inline constexpr const char* kStoreLinks[] = {kStorePage, kPublisherSearch};
inline const bool kStoreLinksDeclared = rt::DeclareLinkPrefixes(kStoreLinks);

}  // namespace links
