/*
 * Packs sentence spans into a byte queue and reads them back in order. push_back writes each span
 * as a signed gap from lastEnd_ and a length, seven bits to a byte, and the iterator's decode
 * undoes this from its own running end, so reading goes forward only.
 */
#include "engine/driver/SentenceSpans.h"

namespace {

// A span may start before the previous one ended: the distance is stored with its sign in the
// lowest bit.
std::uint64_t Signed(std::int64_t value) {
    // Adding 1 before negating keeps the smallest value from overflowing: -3 becomes 5, and 3
    // becomes 6.
    return value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1 : static_cast<std::uint64_t>(value) << 1;
}

std::int64_t Unsigned(std::uint64_t value) {
    return value & 1 ? -static_cast<std::int64_t>(value >> 1) - 1 : static_cast<std::int64_t>(value >> 1);
}

}  // namespace

void SentenceSpans::put(std::uint64_t value) {
    while (value >= 0x80) {
        // The high bit says more bytes follow: 300 goes out as 0xAC, 0x02.
        bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(value));
}

void SentenceSpans::push_back(Span span) {
    put(Signed(static_cast<std::int64_t>(span.start) - lastEnd_));
    put(span.end - span.start);
    lastEnd_ = span.end;
    ++count_;
}

void SentenceSpans::clear() {
    bytes_.clear();
    count_ = 0;
    lastEnd_ = 0;
}

SentenceSpans::const_iterator::const_iterator(const SentenceSpans* spans, std::size_t left) : spans_(spans), left_(left) {
    if (left_) decode();
}

SentenceSpans::const_iterator& SentenceSpans::const_iterator::operator++() {
    // After the last span nothing is left to decode, so an iterator at the end must not be
    // advanced.
    if (--left_) decode();
    return *this;
}

void SentenceSpans::const_iterator::decode() {
    auto take = [this] {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = spans_->bytes_[at_++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
    };
    const std::int64_t start = static_cast<std::int64_t>(span_.end) + Unsigned(take());
    span_.start = static_cast<std::uint32_t>(start);
    span_.end = static_cast<std::uint32_t>(span_.start + take());
}
