// The sentence options that reach Japanese generation. Each pass takes them by value from the
// sentence it works for, so a pass never sees an option change half way through a sentence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How capitalised words and names come out: in English only, in Japanese only, or as the
// Japanese followed by the English in parentheses.
class CapSequenceUserOption {
public:
    enum : std::int32_t { kEnglishOnly = 11, kJapaneseOnly = 12, kJapaneseThenEnglish = 13 };

    CapSequenceUserOption() = default;
    explicit CapSequenceUserOption(std::int32_t value) : fValue(value) {}
    std::int32_t Get() const { return fValue; }

private:
    std::int32_t fValue = kJapaneseThenEnglish;
};

// Whether "the" is written as その or left out.
class ShowArticlesUserOption {
public:
    ShowArticlesUserOption() = default;
    explicit ShowArticlesUserOption(std::uint8_t value) : fValue(value) {}
    std::uint8_t Get() const { return fValue; }

private:
    std::uint8_t fValue = 0;
};

// How "you" is translated; the analysis rules test it for 0 and 1.
class TranslationOfYouUserOption {
public:
    TranslationOfYouUserOption() = default;
    explicit TranslationOfYouUserOption(std::int32_t value) : fValue(value) {}
    std::int32_t Get() const { return fValue; }

private:
    std::int32_t fValue = 0;
};

// The auxiliary-verb option record: 33 fields A0 to A32 of four bytes. A0-A27 are small
// numbers; A28-A32 are four one-byte flags each. The bytes are kept as the sentence holds
// them, fields little-endian, so a flag byte is the byte of its field at that place.
class AuxiliaryVerbsUserOption_J {
public:
    static constexpr int kNumFields = 33;
    static constexpr std::size_t kSize = kNumFields * 4;

    AuxiliaryVerbsUserOption_J() = default;
    explicit AuxiliaryVerbsUserOption_J(const std::array<std::uint8_t, kSize>& bytes) : fBytes(bytes) {}

    // Field A<index>; 0 for an index outside the record.
    std::int32_t Field(int index) const {
        if (index < 0 || index >= kNumFields) return 0;
        const std::uint8_t* p = fBytes.data() + 4 * index;
        return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                         std::uint32_t(p[3]) << 24);
    }
    void SetField(int index, std::int32_t value) {
        if (index < 0 || index >= kNumFields) return;
        auto v = static_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b) fBytes[4 * index + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    // Byte `byte` (0 to 3) of field A<index>.
    std::uint8_t FlagByte(int index, int byte) const {
        if (index < 0 || index >= kNumFields || byte < 0 || byte > 3) return 0;
        return fBytes[4 * index + byte];
    }
    void SetFlagByte(int index, int byte, std::uint8_t value) {
        if (index < 0 || index >= kNumFields || byte < 0 || byte > 3) return;
        fBytes[4 * index + byte] = value;
    }
    const std::array<std::uint8_t, kSize>& Bytes() const { return fBytes; }

private:
    std::array<std::uint8_t, kSize> fBytes{};
};
