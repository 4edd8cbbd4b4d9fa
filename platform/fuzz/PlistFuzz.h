// The property-list fuzz target's work: bytes read as a property list, XML or binary; what
// reads is written out as XML, which must read again.
#pragma once

#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plistfuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    platform::PlistValue value;
    try {
        value = platform::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::PlistError&) {
        return;
    }
    // Our own output failing to read is a fault: the exception leaves the target.
    platform::parsePlist(platform::toXmlPlist(value));
}

}  // namespace plistfuzz
