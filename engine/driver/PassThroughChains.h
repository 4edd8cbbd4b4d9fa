// The alternative and learning jobs in the form that needs no dictionary: sentences are found
// by their end punctuation and by blank lines, and each one passes through untranslated. The
// analysing chains take their place behind the same constructors and TranslateAll.
#pragma once

#include "engine/driver/MemoryTranslation.h"
#include "engine/driver/PostEdit.h"
#include "engine/driver/TranslationOptions.h"
#include "engine/driver/Translation.h"
#include "engine/driver/VadoreInterface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Byte spans [start, end) of the sentences of a Shift-JIS text. Spans abut: each starts where
// the one before ended, so the white space between two sentences belongs to the later one;
// each ends behind its sentence's last character (end punctuation and closing quotes
// included). White space after the last sentence belongs to no span.
std::vector<std::pair<std::uint32_t, std::uint32_t>> findSentenceSpans(std::string_view text);

// The alternative chain: without an analysis of the sentence there is no alternative to
// offer, so the first sentence of the source comes back once, unchanged.
class QKAltTranslator {
public:
    QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink,
                    SimpleTranslationProgress* progress, const BasicTranslationOptions& options,
                    std::int16_t start, std::int16_t end, std::uint16_t number, AltTransInfo* info);
    void TranslateAll();
    void Terminate() { terminated_ = true; }

private:
    MemoryTranslationSource* source_;
    AltTransInfo* info_;
    std::uint16_t number_;
    bool terminated_ = false;
};

// Learning from the user's choice among a word's alternatives. The alternatives come from
// the dictionaries' alternative-word search; with no dictionary answering it there is no
// alternative to raise, and nothing is learned.
class ZEAlternateLearning {
public:
    explicit ZEAlternateLearning(const BasicTranslationOptions* options) : options_(options) {}
    virtual ~ZEAlternateLearning() = default;
    virtual void DoLearning(PostIF record, const std::string& sourceWord, const std::string& targetWord,
                            std::int32_t index);

private:
    const BasicTranslationOptions* options_;
};
