/*
 * Keeps a chain's input and output in plain strings. The source holds two copies of its text:
 * reading uses one up, while the other stays whole for length and range queries. The sink gathers
 * sentences until they are fetched and signals the driver from inside each write; progress calls
 * the driver's idle hook in the same way.
 */
#include "engine/driver/MemoryTranslation.h"

#include "engine/driver/DriverHooks.h"

#include <algorithm>
#include <cstring>

void MemoryTranslationSource::SpecifySourceText(std::int32_t length, const char* bytes) {
    whole_.assign(bytes, static_cast<std::size_t>(std::max<std::int32_t>(length, 0)));
    unread_ = whole_;
}

bool MemoryTranslationSource::ReadCharacters(std::string* text) {
    if (!text) return false;
    try {
        *text = std::move(unread_);
        // A moved-from string has no guaranteed content, so it is emptied here; a second read then
        // succeeds with empty text.
        unread_.clear();
        return true;
    } catch (...) {
        return false;
    }
}

void MemoryTranslationSource::CopyOut(std::int32_t start, std::int32_t length, char* buffer) const {
    // Never reads outside the text, whatever the caller asks for.
    if (start < 1 || length <= 0 || static_cast<std::size_t>(start - 1) >= whole_.size()) return;
    // With 10 bytes, start 8 and length 5, n is min(5, 10 - 7) = 3. No terminator is added.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), whole_.size() - (start - 1));
    std::memcpy(buffer, whole_.data() + (start - 1), n);
}

void MemoryTranslationSink::SetCritical(std::uint32_t critical) {
    critical_ = critical;
    sourceSize_ = 0;
}

bool MemoryTranslationSink::WriteCharacters(std::string text) {
    try {
        // Appended before the signal, so the sentence is already waiting when the driver hears of
        // it.
        waiting_ += text;
        qkcCOMAppleEventSend(critical_);
        return true;
    } catch (...) {
        return false;
    }
}

bool MemoryTranslationSink::ReferTranslatedText(std::string& text) {
    text = std::move(waiting_);
    waiting_.clear();
    return !text.empty();
}

std::string MemoryTranslationSink::ReferTranslatedText() {
    std::string text = std::move(waiting_);
    waiting_.clear();
    return text;
}

void SimpleTranslationProgress::NoteBytesProcessed(std::int32_t bytes) {
    // Replaces the earlier count, so callers pass a running total, not an increment.
    processed_ = bytes;
    qkcCOMTranslationIdle();
}

void SimpleTranslationProgress::SetTotalSize(std::int32_t total) {
    total_ = total;
    processed_ = 0;
}

std::int32_t SimpleTranslationProgress::GetRatio() const {
    if (total_ <= 0) return 0;
    return static_cast<std::int32_t>(static_cast<float>(processed_) / static_cast<float>(total_) * 100.0f);
}
