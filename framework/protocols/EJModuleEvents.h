// The events between the dictionary editor and the user English-to-Japanese dictionary
// module: class 'misc', seven ids, their parameter keys and the 'shor' and '****' values.
// Header-only: the module's stand-in answers the same events.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <cstdint>
#include <optional>

namespace vizuzuruz::ejevents {

using messaging::fourCC;
using messaging::FourCC;

inline constexpr FourCC kModuleCreator = fourCC("ZXue");
inline constexpr FourCC kClass = fourCC("misc");
inline constexpr FourCC kOpen = fourCC("uwCH"), kCount = fourCC("uwNM"), kRead = fourCC("uwRE"),
                        kWrite = fourCC("uwWR"), kDelete = fourCC("uwDE"), kVerbPast = fourCC("uwVY"),
                        kAdjBase = fourCC("uwJY");
// 'shor' is a parameter key of 'uwCH', 'uwVY' and 'uwJY', and the type of 16-bit values.
inline constexpr FourCC kKeyShor = fourCC("shor"), kKeyLoc = fourCC("loc "), kKeyPos = fourCC("pos "),
                        kKeyData = fourCC("data");
inline constexpr FourCC kTypeShort = fourCC("shor"), kTypeAny = fourCC("****");

// The error number of a 'uwWR' or 'uwDE' reply whose entry was addressed by its index in a
// dictionary file that has since been removed or replaced by another of that name: nothing
// was changed, and the list is to be read again.
inline constexpr int kErrDictionaryReplaced = -30010;

// A signed 16-bit value, in the byte order 'long' travels in.
inline messaging::Descriptor shortValue(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    QByteArray bytes(2, '\0');
    bytes[0] = char(u >> 8);
    bytes[1] = char(u & 0xFF);
    return messaging::Descriptor::raw(kTypeShort, bytes);
}
inline std::optional<std::int16_t> toShort(const messaging::Descriptor& d) {
    if (d.type() != kTypeShort || d.bytes().size() != 2) return std::nullopt;
    return static_cast<std::int16_t>((std::uint16_t(std::uint8_t(d.bytes()[0])) << 8) | std::uint8_t(d.bytes()[1]));
}
inline messaging::Descriptor anyValue(QByteArray bytes) { return messaging::Descriptor::raw(kTypeAny, std::move(bytes)); }

}  // namespace vizuzuruz::ejevents
