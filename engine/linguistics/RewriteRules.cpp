/*
 * Turns a look-up key into candidate keys and judges the dictionary entries later found for them.
 * One rule set offers just the key, paired with a headword comparison; the other offers the key
 * first and then versions with one word respelled, whose entries are accepted as lowered copies.
 * Both rule sets produce their candidates in two forms, ApplyRule and AppendSharedCandidates, and
 * the two must agree in keys, order and kind of acceptance, because a shared list stands in for
 * the iterator. Acceptors run only after a candidate has led to an entry, so making candidates
 * reads no dictionary here.
 */
#include "engine/linguistics/RewriteRules.h"

#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/SharedCandidates.h"
#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Cuts a longer key to its first 255 bytes; strnlen stops reading there, and the last byte of the
// array is left for the terminator.
void copyKey(char (&to)[RuleApplicationResult<Entry_EX>::kMaxKeyLength + 1], const char* key) {
    std::size_t length = ::strnlen(key, RuleApplicationResult<Entry_EX>::kMaxKeyLength);
    std::memcpy(to, key, length);
    to[length] = '\0';
}

constexpr std::size_t kMaxKey = RuleApplicationResult<Entry_EX>::kMaxKeyLength;

// Blanks between the words of a key, as the tokenizer has them.
bool isWhite(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': return true;
    default: return false;
    }
}

// Receives the rewrites of one word of the key and hands each on as a whole candidate key.
template <class Take>
class xxCompositeWordOutputter : public E_Source_Morphology_Rewriter::Output {
public:
    xxCompositeWordOutputter(const char* key, const char* keyEnd, Take& take) : fKey(key), fKeyEnd(keyEnd), fTake(take) {}

    void SetWord(const char* start, const char* end) {
        fWordStart = start;
        fWordEnd = end;
    }

    // Splices the rewrite between the untouched text before and after the current word. With key
    // "my colour tv" and rewrite "color", 3 + 5 + 3 bytes give "my color tv". SetWord must have
    // been called first, and the bounds it stores point into the key, which has to outlive this
    // object.
    void PerformOutputs(const char* rewritten) override {
        const std::size_t before = fWordStart - fKey;
        const std::size_t after = fKeyEnd - fWordEnd;
        const std::size_t length = std::strlen(rewritten);
        // A candidate over the limit is dropped rather than cut, since a cut one would look up a
        // different phrase.
        if (before + length + after > kMaxKey) return;
        char candidate[kMaxKey + 1];
        std::memcpy(candidate, fKey, before);
        std::memcpy(candidate + before, rewritten, length);
        std::memcpy(candidate + before + length, fWordEnd, after);
        // The view covers a local buffer without a terminator, so the receiver must copy the text
        // before returning.
        fTake(std::string_view(candidate, before + length + after));
    }

private:
    const char* fKey;
    const char* fKeyEnd;
    Take& fTake;
    const char* fWordStart = nullptr;
    const char* fWordEnd = nullptr;
};

// Hands on the key's words' morphological rewrites, one word per candidate, in order.
template <class Take>
void ForEachMorphologicalRewrite(const char* key, MaybeAnyLongerCallback* callback, Take take) {
    xxCompositeWordOutputter<Take> outputter(key, key + std::strlen(key), take);
    std::string longWord;
    for (const char* cursor = key;;) {
        while (*cursor && isWhite(*cursor)) ++cursor;
        const char* start = cursor;
        while (*cursor && !isWhite(*cursor)) ++cursor;
        // An empty word means the end of the key was reached, so empty keys, blank keys and
        // trailing blanks yield no rewrite.
        if (cursor == start) return;
        outputter.SetWord(start, cursor);
        const std::size_t length = cursor - start;
        char word[kMaxKey + 1];
        const char* text = word;
        // The rewriter needs a terminated word, so the word is copied out of the key; only one
        // longer than 255 bytes goes to the heap string.
        if (length <= kMaxKey) {
            std::memcpy(word, start, length);
            word[length] = '\0';
        } else {
            text = longWord.assign(start, length).c_str();
        }
        E_Source_Morphology_Rewriter::Rewrite(text, outputter, callback);
    }
}

// The subtraction is done in int and clamped, so a low value cannot wrap round to a high rank:
// -30000 less 4096 is -34096 and becomes -32768.
std::int16_t lowered(std::int16_t value) {
    return static_cast<std::int16_t>(std::max(-32768, value - PValueLoweringEntryAcceptor::kLowering));
}

}  // namespace

RuleApplicationResult<Entry_EX>::RuleApplicationResult(const char* key)
    : fAcceptor(new TrivialEntryAcceptor<Entry_EX>) {
    copyKey(fKey, key);
}

RuleApplicationResult<Entry_EX>::RuleApplicationResult(const char* key, const EntryAcceptor<Entry_EX>& acceptor)
    : fAcceptor(acceptor) {
    copyKey(fKey, key);
}

ForwardIterator<RuleApplicationResult<Entry_EX>> RuleResultsIterator(const RuleResults& results) {
    return VectorByValueForwardIterator<RuleApplicationResult<Entry_EX>, RuleResults>(results);
}

bool PValueLoweringEntryAcceptor::Accept(Entry_EX* entry, const Dictionary_EX& rewritten) {
    Dictionary<Entry_EX> dictionary = entry->GetDictionary();
    std::uint16_t id = dictionary.GetID();
    // A user's own words are never offered in another form than the one the user wrote.
    if (id >= kMinUserDictionaryID && id <= kMaxUserDictionaryID) return false;
    if (dictionary.GetRep() == rewritten.GetRep()) return false;
    bool technical = id >= kMinTechnicalDictionaryID && id <= kMaxTechnicalDictionaryID;

    // The copy is built to the side, and the caller's entry is replaced only after the loop; a
    // refused entry is left as it was.
    Entry_EX copy = MakeOrCreateEntry(rewritten, entry->GetSrcText());
    int taken = 0;
    for (auto it = entry->GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        // Tested before the clone is made, so a technical entry gives its first 16 fine POSes and
        // the rest are ignored.
        if (technical && taken == kMaxTechnicalFinePOSes) break;
        ++taken;
        FinePOS_EX finePOS = *it;
        FinePOS_EX clone = ShallowCloneFinePOS(finePOS, copy);
        clone.SetPValue(lowered(finePOS.GetPValue()));
        clone.SetIdiomType(eIdiomNormal);
        FinePOS_EX base = finePOS.GetBaseForm();
        // A fine POS that is its own base form has the same owning entry and the same cookie ID as
        // that base.
        bool ownBase = base.GetOwningEntry() == finePOS.GetOwningEntry() &&
                       base.GetFinePosCookieID() == finePOS.GetFinePosCookieID();
        // Paraphrases are cloned from the base form. When that is the fine POS itself they go
        // straight onto the clone; otherwise the base gets its own copy in the rewritten
        // dictionary, and the clone is linked to it so that it does not lead back to the original
        // entry.
        if (ownBase) {
            for (auto p = finePOS.GetParaphraseIterator(); !p.IsAtEnd(); ++p) ShallowCloneParaphrase(finePOS, *p, clone);
        } else {
            Entry_EX baseCopy = MakeOrCreateEntry(rewritten, base.GetOwningEntry().GetSrcText());
            FinePOS_EX baseClone = ShallowCloneFinePOS(base, baseCopy);
            for (auto p = base.GetParaphraseIterator(); !p.IsAtEnd(); ++p) ShallowCloneParaphrase(base, *p, baseClone);
            clone.SetBaseForm(baseClone);
        }
    }
    *entry = copy;
    return true;
}

CaseMatchingAcceptor_EXRep::CaseMatchingAcceptor_EXRep(const char* key)
    : fKey(key, ::strnlen(key, RuleApplicationResult<Entry_EX>::kMaxKeyLength)) {}

bool CaseMatchingAcceptor_EXRep::Accept(Entry_EX* entry, const Dictionary_EX&) {
    std::string text = entry->GetSrcText();
    return Linguistics_E_Source_LookupStringMatcher(fKey.c_str(), text.c_str());
}

ForwardIterator<RuleApplicationResult<Entry_EX>> CaseMatchingAcceptor_EX_RewriterRuleSetRep::ApplyRule(
    const char* key, MaybeAnyLongerCallback*) {
    return SingleEltForwardIterator<RuleApplicationResult<Entry_EX>>(
        RuleApplicationResult<Entry_EX>(key, EntryAcceptor<Entry_EX>(new CaseMatchingAcceptor_EXRep(key))));
}

ForwardIterator<RuleApplicationResult<Entry_EX>> Morphology_E_Source_RewriterRuleSetRep::ApplyRule(
    const char* key, MaybeAnyLongerCallback* callback) {
    RuleResults results;
    results.emplace_back(key);
    std::string text;
    // The candidate is passed on through a string because the result's constructor expects
    // terminated text; reusing one string spares an allocation per rewrite.
    ForEachMorphologicalRewrite(key, callback, [&](std::string_view rewrite) {
        text.assign(rewrite);
        results.emplace_back(text.c_str(), EntryAcceptor<Entry_EX>(new PValueLoweringEntryAcceptor));
    });
    return RuleResultsIterator(results);
}

void Morphology_E_Source_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                                    CandidateListBuilder& list) {
    using Acceptance = SharedCandidateList::Acceptance;
    // The unchanged key comes first with trivial acceptance, matching the first element ApplyRule
    // builds.
    list.Add(key, Acceptance::kTrivial);
    ForEachMorphologicalRewrite(key, callback,
                                [&](std::string_view rewrite) { list.Add(rewrite, Acceptance::kPValueLowering); });
}

void CaseMatchingAcceptor_EX_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback*,
                                                                        CandidateListBuilder& list) {
    // The acceptor is a CaseMatchingAcceptor_EXRep over the key.
    list.Add(key, SharedCandidateList::Acceptance::kCaseMatching);
}

const void* CaseMatchingAcceptor_EX_RewriterRuleSetRep::SharedCandidatesTag() const {
    // Only the address matters: it is the same for every instance and clone of this rule set and
    // differs from the other rule set's tag, which is a separate object.
    static const char tag = 0;
    return &tag;
}

const void* Morphology_E_Source_RewriterRuleSetRep::SharedCandidatesTag() const {
    static const char tag = 0;
    return &tag;
}
