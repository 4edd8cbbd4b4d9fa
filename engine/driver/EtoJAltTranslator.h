// The translator stage of the alternative chain. It pulls the first sentence of its input once,
// parses it keeping up to 20 parses per graph node, finds the ambiguous span around the
// selection the chain marked in the tokens, and emits one translated sentence per distinct
// translation of that span's alternatives, best first, then the end of the input. A sentence
// it cannot parse comes back once as it came; one without an ambiguous span, translated once.
#pragma once

#include "engine/driver/EtoJTranslator.h"
#include "engine/linguistics/CanBeNull.h"
#include "engine/transfer/AlternateTranslate.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class EtoJAltTranslator : public EtoJTranslator {
public:
    // A selected stretch of the sentence, in characters of its text tokens.
    struct SelectionRegion {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    static constexpr std::uint16_t kNotPrepared = 0xFFFF;
    static constexpr std::uint16_t kAlternateSavedParses = 20;

    EtoJAltTranslator() = default;
    ~EtoJAltTranslator() override;

    void EnsureQueueNotEmpty() override;
    bool HandleSpecialToken(Token t, std::uint32_t offset) override;
    // Pulls, parses and considers the sentence; sets the number of alternatives to emit.
    void PrepareToGenerateAlternates();

    const std::vector<SelectionRegion>& GetRegions() const { return fRegions; }

private:
    // The byte offset, in the sentence's Shift-JIS text, of a character offset of its text tokens:
    // the sentence's words are placed by bytes.
    std::uint32_t ByteOffsetOf(std::uint32_t characters) const;
    // Translates the next choice into the queue; false when its translation was emitted before.
    bool EmitChoice(std::uint32_t choice);

    std::uint16_t fNumChoices = kNotPrepared;
    std::uint32_t fNextChoice = 0;
    std::set<std::wstring> fSeenTranslations;
    bool fProduced = false;
    std::unique_ptr<Sentence> fSentence;
    CanBeNull<Dictionary_EX> fAltDictionary;
    TokenList fTokens;
    std::deque<std::uint32_t> fOpenRegions;
    std::vector<SelectionRegion> fRegions;
    std::unique_ptr<AlternateTranslate> fAlternate;
};
