// Where the table-driven conversions leave their last complaint, and the optional trace of
// dictionary look-ups. Nothing in the engine reads them back; they are for a developer.
#pragma once

#include <cstddef>
#include <iosfwd>

inline constexpr std::size_t kErrBufSize = 30001;
// The last diagnostic as a message, and the same data as comma-separated fields.
extern char gErrBuf[kErrBufSize];
extern char gErrDataBuf[kErrBufSize];

// Look-up trace; null unless a caller sets it, and every trace line is written only then.
extern std::ostream* dictlookdump;
