// The epoch of property-list dates, shared by the reader and the streaming writer.
#pragma once

namespace platform {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01 UTC).
inline constexpr double kPlistEpochOffset = 978307200.0;

}  // namespace platform
