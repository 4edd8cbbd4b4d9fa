// The user's options that select among the analysis rules of Japanese generation, as the sentence
// hands them over by value: the translation of "you" and the auxiliary-verb options. (The
// politeness level is PolitenessLevelUserOption.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How "you" is translated: 0 or 1 (the rules of data/transfer/analysis_rules.txt say what each
// value does).
class TranslationOfYouUserOption {
public:
    TranslationOfYouUserOption() = default;
    explicit TranslationOfYouUserOption(std::int32_t value) : fValue(value) {}

    std::int32_t Get() const { return fValue; }
    void Set(std::int32_t value) { fValue = value; }

private:
    std::int32_t fValue = 0;
};

// Thirty-three 32-bit fields A0 to A32: A0-A27 small enumerations (0 = the default rendering),
// A28-A32 four one-byte flags each. They are the sentence's 132-byte option block, laid out as
// the fields are stored (little-endian words, flag j of a field at its byte j).
class AuxiliaryVerbsUserOption_J {
public:
    static constexpr int kFields = 33;
    static constexpr int kFirstFlagField = 28;
    static constexpr std::size_t kBytes = kFields * 4;

    AuxiliaryVerbsUserOption_J() = default;
    explicit AuxiliaryVerbsUserOption_J(const std::array<std::uint8_t, kBytes>& block) : fBytes(block) {}

    // Field k (0 to 32); 0 outside that range.
    std::int32_t Field(int k) const {
        if (k < 0 || k >= kFields) return 0;
        const std::uint8_t* b = &fBytes[static_cast<std::size_t>(k) * 4];
        return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                         std::uint32_t(b[3]) << 24);
    }
    void SetField(int k, std::int32_t value) {
        if (k < 0 || k >= kFields) return;
        for (int j = 0; j < 4; ++j) fBytes[static_cast<std::size_t>(k) * 4 + j] = std::uint8_t(std::uint32_t(value) >> (8 * j));
    }
    // Byte j (0 to 3) of field k: the flags of fields 28 to 32.
    std::uint8_t FlagByte(int k, int j) const {
        if (k < 0 || k >= kFields || j < 0 || j > 3) return 0;
        return fBytes[static_cast<std::size_t>(k) * 4 + j];
    }
    void SetFlagByte(int k, int j, std::uint8_t value) {
        if (k < 0 || k >= kFields || j < 0 || j > 3) return;
        fBytes[static_cast<std::size_t>(k) * 4 + j] = value;
    }
    const std::array<std::uint8_t, kBytes>& Bytes() const { return fBytes; }

private:
    std::array<std::uint8_t, kBytes> fBytes{};
};
