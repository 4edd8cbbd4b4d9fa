// The in-memory ends of a translation chain: the source it reads, the sink it writes each
// finished sentence into (which reports the sentence to the driver at once), and the
// progress it notes.
#pragma once

#include <cstdint>
#include <string>

class MemoryTranslationSource {
public:
    virtual ~MemoryTranslationSource() = default;
    virtual void SpecifySourceText(std::int32_t length, const char* bytes);
    // Hands out all text not yet read; false for a null target.
    virtual bool ReadCharacters(std::string* text);
    virtual std::string ReferSourceText() { return {}; }
    virtual std::int32_t GetLength() const { return static_cast<std::int32_t>(whole_.size()); }
    // Copies `length` bytes of the whole text from the 1-based position `start`.
    virtual void CopyOut(std::int32_t start, std::int32_t length, char* buffer) const;

private:
    std::string unread_;
    std::string whole_;
};

class MemoryTranslationSink {
public:
    virtual ~MemoryTranslationSink() = default;
    virtual void SetCritical(std::uint32_t critical);
    // Appends one sentence's translation and reports it to the driver.
    virtual bool WriteCharacters(std::string text);
    // The text waiting since the last fetch, after which the sink is empty.
    virtual bool ReferTranslatedText(std::string& text);
    virtual std::string ReferTranslatedText();
    // Whether the next sentence written is a translation or its source let through because
    // its analysis failed.
    virtual void SetSentenceTranslated(bool translated) { translated_ = translated; }
    virtual bool IsSentenceTranslated() const { return translated_; }
    virtual void MemoryTranslateSourceSize(std::int16_t size) { sourceSize_ = size; }
    virtual std::int16_t GetTranslatrSourceSize() const { return sourceSize_; }

private:
    std::uint32_t critical_ = 0;
    std::string waiting_;
    std::int16_t sourceSize_ = 0;
    bool translated_ = true;
};

class SimpleTranslationProgress {
public:
    virtual ~SimpleTranslationProgress() = default;
    // Negative: note every sentence.
    virtual void get_NotificationFrequency(float* frequency) const { *frequency = -1; }
    virtual void NoteBytesProcessed(std::int32_t bytes);
    virtual bool Done(bool) { return true; }
    virtual void SetTotalSize(std::int32_t total);
    virtual std::int32_t GetRatio() const;

private:
    std::int32_t total_ = 0;
    std::int32_t processed_ = 0;
};
