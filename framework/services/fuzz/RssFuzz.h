// The feed fuzz target's work: bytes read as an RSS 2.0, RSS 1.0 or Atom feed.
#pragma once

#include "framework/services/RSSFeedParser.h"

#include <cstddef>
#include <cstdint>

namespace rssfuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    try {
        (void)parseFeed(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), "fuzz");
    } catch (const FeedError&) {
    }
}

}  // namespace rssfuzz
