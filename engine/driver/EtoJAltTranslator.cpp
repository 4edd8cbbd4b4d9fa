/*
 * Turns one sentence into a queue of alternative translations. The first request on an empty queue
 * consumes the input tokens, parses them and asks AlternateTranslate how many choices the selected
 * span has; that request and later ones each emit the next choice whose Japanese is new, and then
 * the end of the input. fNumChoices carries the outcome from one step to the next: 0 leads to the
 * sentence being returned as it came, 1 to a single translation, 2 or more to a choice being set
 * before each translation.
 */
#include "engine/driver/EtoJAltTranslator.h"

#include "engine/transfer/DictSourceList.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cwchar>

// The active domains are read out of the sentence, so they must be saved before it is freed.
EtoJAltTranslator::~EtoJAltTranslator() {
    if (fSentence && fSentence->fDomainsActivated && !gbSuppressDomains)
        fDomainsActivatedInPreviousSentences = fSentence->fActiveDomains.GetActiveDomains();
    // The pinning object only points at the sentence; it goes first.
    fAlternate.reset();
    fSentence.reset();
}

bool EtoJAltTranslator::HandleSpecialToken(Token t, std::uint32_t offset) {
    switch (TokenType(t)) {
    case kStartSelectionRegion:
        fOpenRegions.push_back(offset);
        return true;
    case kEndSelectionRegion:
        // An end without its start selects nothing; the marker is dropped all the same.
        if (!fOpenRegions.empty()) {
            // An end closes the innermost open start: starts at 2 and 5 followed by ends at 7 and
            // 9 give the regions 5 to 7, then 2 to 9.
            fRegions.push_back({fOpenRegions.back(), offset});
            fOpenRegions.pop_back();
        }
        return true;
    default: return false;
    }
}

// Walks the token texts, counting characters and Shift-JIS bytes side by side. With the texts "ab"
// and "日本", character 3 falls one character into the second text, so the result is 2 + 2 = 4
// bytes. Characters beyond the last text count one byte each.
std::uint32_t EtoJAltTranslator::ByteOffsetOf(std::uint32_t characters) const {
    std::uint32_t chars = 0, bytes = 0;
    for (Token t : fTokens) {
        const wchar_t* text = nullptr;
        if (!fTokenStringDatabase || !fTokenStringDatabase->Find(t, &text) || !text) continue;
        const std::wstring piece(text);
        if (chars + piece.size() >= characters) {
            return bytes + static_cast<std::uint32_t>(WideToSJIS(piece.substr(0, characters - chars)).size());
        }
        chars += static_cast<std::uint32_t>(piece.size());
        bytes += static_cast<std::uint32_t>(WideToSJIS(piece).size());
    }
    return bytes + (characters - chars);
}

void EtoJAltTranslator::PrepareToGenerateAlternates() {
    bool translatable = false, quick = false;
    ConsumeSentenceTokens(&fTokens, &translatable, &quick);
    // Set before the early returns below, so that a sentence that cannot be parsed is not prepared
    // a second time and reaches the plain output in EnsureQueueNotEmpty.
    fNumChoices = 0;
    if (!translatable) return;

    fAltDictionary.Set(mkRewritingCompositeDictionary(fDictionaries));
    fSentence = std::make_unique<Sentence>(fOptions);
    fSentence->SetMaxSavedParses(kAlternateSavedParses);
    fSentence->fUserDictPreferred = fUserDictionaryPreferred;
    fSentence->fTranslationPOS = fTranslationPOS;
    fSentence->fDocument = fDocument;
    fSentence->fActiveDomains.ActivateDomainsExplicitly(fAltDictionary->GetDomainIDSet());
    if (fSentence->fDomainsActivated && !gbSuppressDomains)
        fSentence->fActiveDomains.ActivateDomainsExplicitly(fDomainsActivatedInPreviousSentences);
    fSentence->fSWAN = &fSWAN;

    if (!TokensToSentence(*fSentence, fTokens, quick, *fAltDictionary)) return;
    if (!ParseSentence(*fSentence)) return;
    fSentence->fChoicePlatform.CMakeChoicePlatform();
    fAlternate = std::make_unique<AlternateTranslate>(fSentence.get(), &ExtractAndTrans);

    // Without a selection the extent runs from 0 to 0xFFFF and so takes in the whole sentence;
    // otherwise the region that was closed first counts.
    std::uint32_t start = 0, end = 0xFFFF;
    if (!fRegions.empty()) {
        start = ByteOffsetOf(fRegions.front().start);
        end = ByteOffsetOf(fRegions.front().end);
    }
    const auto clamp = [](std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF)); };
    if (fAlternate->CUserToSysExtent(clamp(start), clamp(end), 0) != kPinOK) {
        // A selection that cannot be pinned still gets the sentence translated once.
        fNumChoices = 1;
        return;
    }
    fAlternate->CConsiderPin(&fNumChoices);
}

bool EtoJAltTranslator::EmitChoice(std::uint32_t choice) {
    if (fNumChoices >= 2) fAlternate->CSetCurrChoice(static_cast<std::uint16_t>(choice));
    char* raw = nullptr;
    std::vector<DICT_SOURCE> records;
    CTranslate(&raw, &records, *fSentence);
    // The array that comes back is ours to delete; a null one is read as an empty translation.
    std::unique_ptr<char[]> owned(raw);
    const std::string japanese = raw ? raw : "";
    std::wstring wide = SJISToWide(japanese);
    if (!fSeenTranslations.insert(wide).second) return false;

    std::string english;
    for (Token t : fTokens) {
        const wchar_t* text = nullptr;
        if (fTokenStringDatabase && fTokenStringDatabase->Find(t, &text) && text) english += WideToSJIS(text);
    }
    DictSourcesToCharacters(&records, english, japanese);
    TokenList out;
    TokenDictSourceList sources;
    TranslationToTokens(&out, &sources, wide, records, fTokens);
    // The sentence's own last token closes each translation and carries the dictionary sources of
    // that translation.
    const Token end = fTokens.back();
    SetDictionarySources(end, sources);
    ProduceLeadingWhiteTokens(fTokens);
    ProduceTokens(out);
    fQueue.push_back(end);
    fProduced = true;
    return true;
}

void EtoJAltTranslator::EnsureQueueNotEmpty() {
    if (!fQueue.empty()) return;
    if (fNumChoices == kNotPrepared) PrepareToGenerateAlternates();
    // Choices whose Japanese was emitted already are passed over.
    while (fNextChoice < fNumChoices) {
        const std::uint32_t choice = fNextChoice++;
        if (EmitChoice(choice)) return;
    }
    if (fProduced) {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
        return;
    }
    // No alternative at all: the sentence as it came, once; an input without words has none.
    fProduced = true;
    const bool words = std::any_of(fTokens.begin(), fTokens.end(), [this](Token t) {
        return EnglishTokens::IsTextToken(TokenType(t)) && !IsWhiteToken(t);
    });
    if (!words) {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
        return;
    }
    SetDictionarySources(fTokens.back(), {});
    ProduceTokens(fTokens);
}
