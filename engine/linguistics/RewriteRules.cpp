#include "engine/linguistics/RewriteRules.h"

#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/SharedCandidates.h"
#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void copyKey(char (&to)[RuleApplicationResult<Entry_EX>::kMaxKeyLength + 1], const char* key) {
    std::size_t length = ::strnlen(key, RuleApplicationResult<Entry_EX>::kMaxKeyLength);
    std::memcpy(to, key, length);
    to[length] = '\0';
}

// Receives the rewrites of one word of the key and makes each a whole candidate key.
class xxCompositeWordOutputter : public E_Source_Morphology_Rewriter::Output {
public:
    xxCompositeWordOutputter(std::vector<std::string>* results, const char* key) : fResults(results), fKey(key) {}

    void SetWord(const char* start, const char* end) {
        fWordStart = start;
        fWordEnd = end;
    }

    void PerformOutputs(const char* rewritten) override {
        std::size_t before = fWordStart - fKey;
        std::size_t after = std::strlen(fWordEnd);
        if (before + std::strlen(rewritten) + after > RuleApplicationResult<Entry_EX>::kMaxKeyLength) return;
        std::string& candidate = fResults->emplace_back(fKey, before);
        candidate += rewritten;
        candidate += fWordEnd;
    }

private:
    std::vector<std::string>* fResults;
    const char* fKey;
    const char* fWordStart = nullptr;
    const char* fWordEnd = nullptr;
};

// The key's words' morphological rewrites, one word per candidate, in order.
std::vector<std::string> MorphologicalRewrites(const char* key, MaybeAnyLongerCallback* callback) {
    std::vector<std::string> results;
    xxCompositeWordOutputter outputter(&results, key);
    const char* cursor = key;
    for (std::string word = GetNextToken(cursor); !word.empty(); word = GetNextToken(cursor)) {
        outputter.SetWord(cursor - word.size(), cursor);
        E_Source_Morphology_Rewriter::Rewrite(word.c_str(), outputter, callback);
    }
    return results;
}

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

    Entry_EX copy = MakeOrCreateEntry(rewritten, entry->GetSrcText());
    int taken = 0;
    for (auto it = entry->GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        if (technical && taken == kMaxTechnicalFinePOSes) break;
        ++taken;
        FinePOS_EX finePOS = *it;
        FinePOS_EX clone = ShallowCloneFinePOS(finePOS, copy);
        clone.SetPValue(lowered(finePOS.GetPValue()));
        clone.SetIdiomType(eIdiomNormal);
        FinePOS_EX base = finePOS.GetBaseForm();
        bool ownBase = base.GetOwningEntry() == finePOS.GetOwningEntry() &&
                       base.GetFinePosCookieID() == finePOS.GetFinePosCookieID();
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

CaseMatchingAcceptor_EXRep::CaseMatchingAcceptor_EXRep(const char* key) { copyKey(fKey, key); }

bool CaseMatchingAcceptor_EXRep::Accept(Entry_EX* entry, const Dictionary_EX&) {
    std::string text = entry->GetSrcText();
    return Linguistics_E_Source_LookupStringMatcher(fKey, text.c_str());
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
    for (const std::string& rewrite : MorphologicalRewrites(key, callback))
        results.emplace_back(rewrite.c_str(), EntryAcceptor<Entry_EX>(new PValueLoweringEntryAcceptor));
    return RuleResultsIterator(results);
}

void Morphology_E_Source_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                                    CandidateListBuilder& list) {
    using Acceptance = SharedCandidateList::Acceptance;
    list.Add(key, Acceptance::kTrivial);
    const std::vector<std::string> rewrites = MorphologicalRewrites(key, callback);
    if (rewrites.empty()) return;
    // The acceptor keeps nothing of its own: one representation serves every rewrite, each use
    // making it private first.
    const EntryAcceptor<Entry_EX> lowering(new PValueLoweringEntryAcceptor);
    for (const std::string& rewrite : rewrites) list.Add(rewrite, Acceptance::kOther, lowering);
}

void CaseMatchingAcceptor_EX_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback*,
                                                                        CandidateListBuilder& list) {
    list.Add(key, SharedCandidateList::Acceptance::kOther, EntryAcceptor<Entry_EX>(new CaseMatchingAcceptor_EXRep(key)));
}

const void* CaseMatchingAcceptor_EX_RewriterRuleSetRep::SharedCandidatesTag() const {
    static const char tag = 0;
    return &tag;
}

const void* Morphology_E_Source_RewriterRuleSetRep::SharedCandidatesTag() const {
    static const char tag = 0;
    return &tag;
}
