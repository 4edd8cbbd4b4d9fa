/*
 * Joins the source and target words recorded for a sentence into post-edit records and fills each
 * with its alternatives. GetPostInfo pairs words by their shared index, then takes the
 * alternatives from the cache or from InflectedAlternatives, which searches through
 * GenerateAlternateWordsList and inflects each hit. Hits travel from the callback to the search
 * through the global sAltWords, so two searches must not overlap. The word lists have to be filled
 * before GetPostInfo runs.
 */
#include "engine/driver/PostEdit.h"

#include "engine/driver/AnalysisServices.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <algorithm>

std::vector<BiggieAltWordInfo> sAltWords;

namespace {

// The gross classes the result reports, from the English gross class of the word.
std::int32_t ReportedGrossClass(std::uint32_t eposn) {
    POS_E_Source pos = EPOSNToPOS_E_Source(static_cast<EPOSN>(eposn));
    if (pos == POS_E_Source(0)) return 0;
    // The reported numbers do not follow the order of the gross classes, so no offset can replace
    // the table: 31 gives 6 while 32 gives 4. A class without a case gives 0, the same as a word
    // with no source part of speech.
    switch (FindGrossEPOS(pos)) {
    case 27: return 1;  // noun
    case 28: return 2;  // verb
    case 29: return 3;  // adjective
    case 32: return 4;  // adverb
    case 34: return 5;  // conjunction
    case 31: return 6;  // prepositional phrase
    case 33: return 7;  // preposition
    default: return 0;
    }
}

// The part of [offset, offset + length) that lies inside the text.
std::pair<std::uint32_t, std::uint32_t> Inside(const std::string& text, std::uint32_t offset, std::uint32_t length) {
    const auto size = static_cast<std::uint32_t>(text.size());
    // The offset is cut first so that size - offset cannot wrap below zero, and no sum of offset
    // and length is formed that could overflow. With 10 bytes of text, offset 8 and length 5 give
    // {8, 2}, and offset 12 gives {10, 0}.
    offset = std::min(offset, size);
    return {offset, std::min(length, size - offset)};
}

}  // namespace

BiggieAltWordInfo MakeAltWordInfo(std::uint16_t id, const std::string& translation,
                                  const std::string& wordWithParticles, JPOSID jposID,
                                  CanBeNull<POSAndParaphrase> paraphrase) {
    BiggieAltWordInfo info;
    info.wordWithParticles = wordWithParticles;
    info.translation = translation;
    info.jposID = jposID;
    info.id = id;
    info.paraphrase = paraphrase;
    return info;
}

DICT_SOURCE AltWordSteering(std::uint32_t jposID, std::uint32_t dictionaryWordLength, std::uint32_t eposn) {
    DICT_SOURCE source;
    // Only the low 16 bits of the part of speech and of the dictionary length are kept.
    source.jposAndMarks = static_cast<std::uint16_t>(jposID);
    source.japaneseDictLength = static_cast<std::uint16_t>(dictionaryWordLength);
    source.englishPos = eposn;
    return source;
}

DICT_SOURCE AltWordSteering(const PostIF& record) {
    return AltWordSteering(static_cast<std::uint32_t>(record.rPOS), static_cast<std::uint32_t>(record.bLen),
                           static_cast<std::uint32_t>(record.sPOS));
}

void CPostEdit::AltWordCallback(std::uint16_t id, bool, const std::string& translation,
                                const std::string& wordWithParticles, JPOSID jposID, UDPOS, std::int32_t, std::int32_t,
                                float, CanBeNull<POSAndParaphrase> paraphrase) {
    // The callback is static and receives no object or list, so the global vector is the only way
    // for a hit to reach the search that asked for it.
    sAltWords.push_back(MakeAltWordInfo(id, translation, wordWithParticles, jposID, paraphrase));
}

void CPostEdit::GenerateAlternateWordsList(const AltWordInfo& info, std::vector<BiggieAltWordInfo>* list,
                                           AW_SET** set) const {
    AW_SET* found = nullptr;
    try {
        // The hits are copied as soon as GetTranslations returns, so only what the callback has
        // added by then is counted.
        found = GetTranslations(info.sourceText, info.targetText,
                                AltWordSteering(info.jposID, info.dictionaryWordLength, info.eposn), &fOptions,
                                &AltWordCallback);
        *list = sAltWords;
    } catch (...) {
        // If GetTranslations itself throws, found is still null; if copying the list throws, found
        // holds the set. Clearing sAltWords here keeps these hits out of the next word's list.
        FreeTranslations(found);
        sAltWords.clear();
        // Whatever was thrown becomes an int, the one type InflectedAlternatives catches around
        // the search. *set is not assigned on this path, so the caller has nothing to free.
        throw 0;
    }
    *set = found;
    sAltWords.clear();
}

bool CPostEdit::InflectedAlternatives(const AltWordInfo& info, const DICT_SOURCE& current,
                                      std::vector<AltInfo>* out) const {
    std::vector<BiggieAltWordInfo> alternatives;
    AW_SET* set = nullptr;
    try {
        GenerateAlternateWordsList(info, &alternatives, &set);
    } catch (int) {
        // The word keeps its record without alternatives; the other words keep theirs.
        return false;
    }
    bool complete = true;
    for (const BiggieAltWordInfo& a : alternatives) {
        // Stopping at the limit, or at a null text below, leaves complete true, so the shortened
        // list may still be cached.
        if (out->size() == PostIF::kMaxAlternatives) break;
        try {
            char* text = nullptr;
            DICT_SOURCE inflected;
            CInflectAltword(&text, &inflected, info.targetText.c_str(), &current, set, a.paraphrase);
            // Ownership is taken before the null test and the push_back, so the text is freed even
            // if adding it throws.
            std::unique_ptr<char[]> owned(text);
            // An alternative without a paraphrase has no inflected text and ends the list.
            if (!text) break;
            // The id is narrowed to a signed 16-bit value: 40000 is stored as -25536.
            out->push_back({text, static_cast<std::int16_t>(a.id)});
        } catch (...) {
            // The alternatives already in out stay usable for this record, but false keeps the
            // partial list out of the cache. Leaving the loop with break rather than a return lets
            // the set be freed below.
            complete = false;
            break;
        }
    }
    FreeTranslations(set);
    return complete;
}

void CPostEdit::GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const {
    // A record is large: made in place, never moved.
    records.reserve(records.size() + fSourceWords.size());
    for (const Word_X& w : fSourceWords) {
        PostIF& r = records.emplace_back();
        const auto [sPtr, sLen] = Inside(source, w.offset, w.length);
        r.sPtr = static_cast<std::int32_t>(sPtr);
        r.sLen = static_cast<std::int32_t>(sLen);
        r.sPOS = static_cast<std::int32_t>(w.pos);
        r.sGPOS = ReportedGrossClass(w.pos);
        r.rPtr = r.rLen = r.rPOS = 0;
        // The first target word with the same index is taken. Without one the three target fields
        // stay 0, and the search is asked with an empty target text.
        auto target = std::find_if(fTargetWords.begin(), fTargetWords.end(),
                                   [&](const Word_X& t) { return t.index == w.index; });
        if (target != fTargetWords.end()) {
            const auto [rPtr, rLen] = Inside(translation, target->offset, target->length);
            r.rPtr = static_cast<std::int32_t>(rPtr);
            r.rLen = static_cast<std::int32_t>(rLen);
            r.rPOS = static_cast<std::int32_t>(target->pos);
        }
        // A source word whose dictionary source produced no Japanese may stand past the last
        // shared entry: it has no dictionary to report.
        r.dID = r.bLen = 0;
        if (w.index < fShared.size()) {
            r.dID = fShared[w.index].dictionaryID;
            r.bLen = static_cast<std::int32_t>(fShared[w.index].dictionaryWordLength);
        }

        AltWordInfo info;
        info.sourceText = source.substr(sPtr, sLen);
        // substr throws when the start lies past the end of the text; Inside has already cut both
        // offsets to the text size, so that cannot happen here.
        info.targetText = translation.substr(static_cast<std::size_t>(r.rPtr), static_cast<std::size_t>(r.rLen));
        info.eposn = static_cast<std::uint32_t>(r.sPOS);
        info.jposID = static_cast<std::uint32_t>(r.rPOS);
        info.dictionaryWordLength = static_cast<std::uint32_t>(r.bLen);
        info.dictionaryID = static_cast<std::uint32_t>(r.dID);

        // known points either into the cache or at the local found, so the record has to copy the
        // list before this iteration ends.
        const std::vector<AltInfo>* known = fCache ? fCache->Find(fOptions, info) : nullptr;
        std::vector<AltInfo> found;
        if (!known) {
            // Only a word whose search and inflections all went through is kept.
            if (InflectedAlternatives(info, AltWordSteering(r), &found) && fCache)
                known = &fCache->Store(fOptions, info, std::move(found));
            else
                known = &found;
        }
        r.alternatives.assign(known->begin(), known->end());
        // The count can differ from the size of alternatives: a single entry stays in the vector
        // while count becomes 0. Two entries give 2.
        r.count = static_cast<std::uint32_t>(known->size());
        // A single alternative is the word itself: nothing to choose from.
        if (r.count == 1) r.count = 0;
    }
}
