/*
 * Holds the out-of-line part of the bounds-checked cursor: finding the end of a text, the clipped
 * copy and the raising of errors. Failures here end in fail(), which gives the reader's own raiser
 * the first chance to throw. Separately, the last damage is kept as a message per thread, for
 * callers that work with result codes.
 */
#include "platform/ByteCursor.h"

#include <algorithm>

namespace platform {

// The base is initialised before file_, so the message is built while the name is still there to
// be moved.
FileDataError::FileDataError(std::string file, const std::string& detail)
    : std::runtime_error(file.empty() ? detail : file + ": " + detail), file_(std::move(file)) {}

namespace {
thread_local std::string lastDamage;
}

void noteFileDataError(const FileDataError& error) { lastDamage = error.what(); }

void noteFileDataError(const std::string& file, const std::string& detail) {
    noteFileDataError(FileDataError(file, detail));
}

const std::string& lastFileDataError() { return lastDamage; }

void clearFileDataError() { lastDamage.clear(); }

std::string_view ByteCursor::cstringAt(std::size_t offset, std::size_t max) const {
    require(offset, 0);
    // One byte more than max is searched, so that a text of exactly max bytes still finds its NUL:
    // with max 4, "abcd" needs 5. SIZE_MAX is kept as it is, since adding 1 would wrap to 0.
    const std::size_t limit = std::min(max == SIZE_MAX ? max : max + 1, bytes_.size() - offset);
    const auto* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    if (const void* nul = std::memchr(p, 0, limit))
        return {p, std::size_t(static_cast<const char*>(nul) - p)};
    fail("text at " + std::to_string(offset) + " has no end within " + std::to_string(max) +
         " bytes");
}

std::string_view ByteCursor::textAt(std::size_t offset, std::size_t max) const {
    require(offset, 0);
    const std::size_t limit = std::min(max, bytes_.size() - offset);
    const auto* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    if (const void* nul = std::memchr(p, 0, limit))
        return {p, std::size_t(static_cast<const char*>(nul) - p)};
    // Reaching max without a NUL is a full field; a smaller limit means the span ended first.
    if (limit == max) return {p, max};
    fail("text at " + std::to_string(offset) + " runs into the end of the data");
}

void ByteCursor::copyClippedAt(std::size_t offset, void* out, std::size_t length) const {
    std::memset(out, 0, length);
    if (offset >= bytes_.size()) overrun(offset, length);
    std::memcpy(out, bytes_.data() + offset, std::min(bytes_.size() - offset, length));
}

void ByteCursor::fail(const std::string& detail) const {
    // A raiser has to throw. Should one return, the throw below still keeps the noreturn promise.
    if (raiser_) raiser_(file_, detail);
    throw FileDataError(file_, detail);
}

void ByteCursor::overrun(std::size_t offset, std::size_t n) const {
    fail("data ends early (" + std::to_string(n) + " bytes at " + std::to_string(offset) + " of " +
         std::to_string(bytes_.size()) + ")");
}

}  // namespace platform
