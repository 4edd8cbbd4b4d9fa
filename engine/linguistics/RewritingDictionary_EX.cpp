#include "engine/linguistics/RewritingDictionary_EX.h"

#include "engine/linguistics/AffixRules.h"
#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/HyphenZXJRewriters.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/WordLists.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace {

// The dictionary id range of user dictionaries.
constexpr std::uint16_t kMinUserID = 10000, kMaxUserID = 30000;

bool SameDictionary(const Dictionary<Entry_EX>& a, const Dictionary<Entry_EX>& b) { return a.GetRep() == b.GetRep(); }

thread_local std::uint64_t tRewrittenWrites = 0;

template <class Lookup>
DictionaryInterface_* Cached(DictionaryInterface_*& cached, DictionaryRep_<Entry_EX>* rep) {
    if (!cached) cached = new Lookup(rep);
    return cached;
}

}  // namespace

bool MapEntryCompare::operator()(const Entry_EX& a, const Entry_EX& b) const {
    return !(a == b) && std::less<const EntryRep_EX*>()(a.GetRep(), b.GetRep());
}

// ---- the view ----

RewritingDictionaryRep_<Dictionary_EX>::RewritingDictionaryRep_(const Dictionary<Entry_EX>& wrapped,
                                                                 const Dictionary<Entry_EX>& rewritten,
                                                                 std::vector<RuleSet<Entry_EX>> ruleSets)
    : RewritingDictionaryRep_(wrapped, rewritten, std::make_shared<std::vector<RuleSet<Entry_EX>>>(std::move(ruleSets))) {}

RewritingDictionaryRep_<Dictionary_EX>::RewritingDictionaryRep_(const Dictionary<Entry_EX>& wrapped,
                                                                 const Dictionary<Entry_EX>& rewritten,
                                                                 std::shared_ptr<std::vector<RuleSet<Entry_EX>>> ruleSets)
    : fWrapped(wrapped), fRewritten(rewritten), fRuleSets(std::move(ruleSets)) {}

RewritingDictionaryRep_<Dictionary_EX>::~RewritingDictionaryRep_() { delete fReverseMap; }

void RewritingDictionaryRep_<Dictionary_EX>::Refuse() const {
    throw NotSupportedOnDictionary<Dictionary_EX>(Dictionary_EX(const_cast<RewritingDictionaryRep_*>(this)));
}

ForwardIterator<Entry_EX> RewritingDictionaryRep_<Dictionary_EX>::Lookup(const char* text, unsigned long length,
                                                                         MaybeAnyLongerCallback* callback) {
    if (length > RuleApplicationResult<Entry_EX>::kMaxKeyLength || TooManyBlanks(text, length))
        return EmptyForwardIterator<Entry_EX>();
    if (SearchesShared()) {
        if (FirstWordBeginsNothing(text, length)) return EmptyForwardIterator<Entry_EX>();
        // The levels see the key as a C string.
        char key[RuleApplicationResult<Entry_EX>::kMaxKeyLength + 1];
        const std::size_t keyLength = ::strnlen(text, length);
        std::memcpy(key, text, keyLength);
        key[keyLength] = '\0';
        auto* rep = new SharedSearchRep(fWrapped, fRewritten, fRuleSets, key, fReverseMap, callback);
        ForwardIterator<Entry_EX> result(rep);
        rep->FindNext();
        return result;
    }
    auto* rep = new EntryResultIteratorRep(fWrapped, fRewritten, fRuleSets, std::string(text, length), fReverseMap,
                                           callback);
    ForwardIterator<Entry_EX> result(rep);
    result.GetRep();  // sole owner: no copy is made
    static_cast<EntryResultIteratorRep*>(result.GetRep())->FindNext();
    return result;
}

int RewritingDictionaryRep_<Dictionary_EX>::LongestFindingKeyBlanks() {
    if (!fEngineRuleSets) return -1;
    if (fLongestKeyBlanks == -2) fLongestKeyBlanks = fWrapped.GetRep()->LongestKeyBlanks();
    return fLongestKeyBlanks;
}

bool RewritingDictionaryRep_<Dictionary_EX>::TooManyBlanks(const char* text, unsigned long length) {
    const int most = LongestFindingKeyBlanks();
    if (most < 0) return false;
    const KeyFacts& facts = FactsOf(text, length);
    return !facts.joins && facts.blanks > most;
}

namespace {

bool IsKeyWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool HasTripledCharacter(std::string_view text) {
    for (std::size_t i = 2; i < text.size(); ++i)
        if (text[i] == text[i - 1] && text[i - 1] == text[i - 2]) return true;
    return false;
}

// The rest that stands for any words after the first while the levels are walked for the forms
// of the first: small letters with no doubled letter and no affix or spelling pattern, long
// enough that every level's length condition on the whole key holds.
constexpr std::string_view kStandInRest = "bcdfghkm";

// What is known of first words. The forms the levels make of a word are those of its levels,
// whatever the dictionary; whether they begin a headword is the dictionary's. The levels' rules
// and the dictionaries with fixed look-up slots never change, so an answer holds for the run.
struct FirstWordForms {
    bool proven = false;
    std::vector<std::string> forms;  // each with its blank
};

// An answer is asked for by word, levels and dictionary slot; the word is looked up as it
// stands in the key, so asking builds nothing.
struct AnswerKey {
    std::string word;
    const void* sets;
    int slot;
};
struct AnswerProbe {
    std::string_view word;
    const void* sets;
    int slot;
    std::size_t wordHash;  // std::hash of the word, worked out once for a key's every member
};
struct AnswerHash {
    using is_transparent = void;
    std::size_t operator()(const AnswerProbe& p) const {
        return p.wordHash ^ (std::hash<const void*>()(p.sets) * 31 + static_cast<std::size_t>(p.slot) * 0x9e3779b97f4a7c15ULL);
    }
    std::size_t operator()(const AnswerKey& k) const {
        return (*this)(AnswerProbe{k.word, k.sets, k.slot, std::hash<std::string_view>()(k.word)});
    }
};
struct AnswerEqual {
    using is_transparent = void;
    static AnswerProbe Probe(const AnswerKey& k) { return {k.word, k.sets, k.slot, 0}; }
    static const AnswerProbe& Probe(const AnswerProbe& p) { return p; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const AnswerProbe& x = Probe(a);
        const AnswerProbe& y = Probe(b);
        return x.slot == y.slot && x.sets == y.sets && x.word == y.word;
    }
};

struct FirstWordAnswers {
    static constexpr std::size_t kMost = 1 << 16;
    std::unordered_map<std::string, FirstWordForms> forms;  // by word and levels
    std::unordered_map<AnswerKey, bool, AnswerHash, AnswerEqual> answers;
};

// The key's characters that make a level other than those looking at the first word alone (or
// at letters) change it: a hyphen, a placeholder word or the non-rewriting hyphen (both begin
// "zx"), and a character written three times in a row. White space other than a blank before
// the first blank makes the first word unclear.
constexpr char kPlaceholderMark[] = "zxj";
static_assert(HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString[0] == 'z' &&
              HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString[1] == 'x');

// Whether a stretch of a key holds none of those characters (white space other than a blank
// counts when the stretch is a first word: it holds no blank).
bool IsPlain(std::string_view text, bool firstWord) {
    constexpr std::string_view stray(HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString);
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '-') return false;
        if (c == 'z' && i + 1 < n && text[i + 1] == 'x') {
            const std::string_view from = text.substr(i);
            if (from.starts_with(kPlaceholderMark) || from.starts_with(stray)) return false;
        }
        if (firstWord && IsKeyWhite(c)) return false;
        if (i >= 2 && c == text[i - 1] && c == text[i - 2]) return false;
    }
    return true;
}

}  // namespace

// What the checks before a search read of the key, worked out once for the last key: a composite
// asks each of its members' views about the same key in turn.
const RewritingDictionaryRep_<Dictionary_EX>::KeyFacts& RewritingDictionaryRep_<Dictionary_EX>::FactsOf(
    const char* text, unsigned long length) {
    thread_local KeyFacts last;
    // The levels see the key as a C string.
    const std::string_view key(text, ::strnlen(text, length));
    if (last.valid && last.key == key) return last;
    last.key.assign(key);
    last.valid = true;
    // The hyphen level joins words across a hyphen, the placeholder level may too.
    last.blanks = 0;
    last.joins = false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == ' ') ++last.blanks;
        else if (c == '-' || (c == 'z' && i + 2 < key.size() && key[i + 1] == 'x' && key[i + 2] == 'j')) {
            last.joins = true;
            break;
        }
    }
    const std::size_t blank = key.find(' ');
    last.blank = blank;
    last.plainWord = blank != 0 && blank != std::string_view::npos && blank + 1 < key.size() &&
                     IsPlain(key.substr(0, blank), true);
    last.wordHash = last.plainWord ? std::hash<std::string_view>()(key.substr(0, blank)) : 0;
    last.plainKey = last.plainWord && IsPlain(key, false);
    return last;
}

// A key with a blank, no hyphen, no placeholder word and no letter written three times in a
// row is changed before its first blank only by levels that look at the first word alone
// (affixes stripped from it, spellings changed within it, case), and after it only by levels
// whose patterns are letters, which never reach back over the blank. So the forms the levels
// make of the first word are those they make of it before any other words, and the key finds
// nothing (and tells nothing) when no headword begins with one of them and a blank. The forms
// are gathered by walking every level without a callback, which takes no speed shortcut, over
// the first word and a stand-in rest; a walk that meets a tripled letter, loses the blank or
// empties the first word proves nothing.
bool RewritingDictionaryRep_<Dictionary_EX>::FirstWordBeginsNothing(const char* text, unsigned long length) {
    if (!fEngineRuleSets) return false;
    // Taken from the facts before the answer is sought: seeking it may look up other keys.
    const KeyFacts& facts = FactsOf(text, length);
    if (!facts.plainWord) return false;
    const std::string_view word(text, facts.blank);
    const std::size_t wordHash = facts.wordHash;
    const bool plainKey = facts.plainKey;
    const int slot = fWrapped.GetRep()->FixedLookupSlot();
    if (slot < 0) return false;
    // The answer for the word comes first: most first words begin something, and then the rest
    // of the key need not be read. A word that begins nothing holds only for a plain key.
    return FirstWordAnswer(word, wordHash, slot) && plainKey;
}

bool RewritingDictionaryRep_<Dictionary_EX>::FirstWordAnswer(std::string_view word, std::size_t wordHash, int slot) {
    thread_local FirstWordAnswers known;
    const void* sets = fRuleSets.get();
    if (auto found = known.answers.find(AnswerProbe{word, sets, slot, wordHash}); found != known.answers.end())
        return found->second;

    std::string formsKey(word);
    formsKey += '\0';
    formsKey.append(reinterpret_cast<const char*>(&sets), sizeof sets);
    if (known.forms.size() >= FirstWordAnswers::kMost) known.forms.clear();
    auto [made, fresh] = known.forms.try_emplace(std::move(formsKey));
    FirstWordForms& wordForms = made->second;
    if (fresh) {
        std::vector<std::string>& forms = wordForms.forms;
        bool proven = true;
        const std::string probe = std::string(word) + ' ' + std::string(kStandInRest);
        const auto walk = [&](const auto& self, const char* candidate, std::size_t depth) -> void {
            if (!proven) return;
            const std::string_view seen(candidate);
            if (HasTripledCharacter(seen)) {
                proven = false;
                return;
            }
            if (depth == fRuleSets->size()) {
                const std::size_t at = seen.find(' ');
                if (at == 0 || at == std::string_view::npos) {
                    proven = false;
                    return;
                }
                for (std::size_t i = 0; i < at; ++i)
                    if (IsKeyWhite(seen[i])) proven = false;
                std::string form(seen.substr(0, at + 1));
                if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
                return;
            }
            for (auto it = (*fRuleSets)[depth].ApplyRule(candidate, nullptr); !it.IsAtEnd() && proven; ++it) {
                const RuleApplicationResult<Entry_EX> next = *it;
                self(self, next.GetKey(), depth + 1);
            }
        };
        walk(walk, probe.c_str(), 0);
        wordForms.proven = proven;
    }

    // A headword that begins with a form and a blank is found, or told of, by the form itself.
    class Told : public MaybeAnyLongerCallback {
    public:
        MaybeAnyLongerCallback& FoundOne() override {
            told = true;
            return *this;
        }
        int GetCoreSpeed() const override { return 0; }
        bool told = false;
    };
    bool nothing = wordForms.proven;
    for (const std::string& form : wordForms.forms) {
        if (!nothing) break;
        Told told;
        const ForwardIterator<Entry_EX> found = fWrapped.Lookup(form.c_str(), &told);
        nothing = !told.told && found.IsAtEnd();
    }
    if (known.answers.size() >= FirstWordAnswers::kMost) known.answers.clear();
    known.answers.emplace(AnswerKey{std::string(word), sets, slot}, nothing);
    return nothing;
}

bool RewritingDictionaryRep_<Dictionary_EX>::SearchesShared() {
    if (dictlookdump) return false;
    if (fSharedTags < 0) {
        fSharedTags = fRuleSets->size() <= SharedSearchRep::kMostLevels;
        for (const RuleSet<Entry_EX>& set : *fRuleSets)
            if (!set.SharedCandidatesTag()) fSharedTags = 0;
    }
    return fSharedTags == 1;
}

bool RewritingDictionaryRep_<Dictionary_EX>::IsFromDict(const Entry_EX& entry) const {
    const Dictionary<Entry_EX> owner = entry.GetDictionary();
    return SameDictionary(owner, fWrapped) || SameDictionary(owner, fRewritten);
}

Entry_EX RewritingDictionaryRep_<Dictionary_EX>::MapToOriginal(const Entry_EX& entry) const {
    if (SameDictionary(entry.GetDictionary(), fWrapped) || !fReverseMap) return entry;
    auto found = fReverseMap->find(entry);
    return found == fReverseMap->end() ? entry : found->second;
}

void RewritingDictionaryRep_<Dictionary_EX>::SetReverseMapping(bool on) {
    if (on && !fReverseMap) fReverseMap = new ReverseEntryMap;
    if (!on) {
        delete fReverseMap;
        fReverseMap = nullptr;
    }
}

// ---- the search ----

RewritingDictionaryRep_<Dictionary_EX>::EntryResultIteratorRep::EntryResultIteratorRep(
    const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten,
    const RuleSets& ruleSets, const std::string& key, ReverseEntryMap* reverseMap, MaybeAnyLongerCallback* callback)
    : fWrapped(wrapped), fRewritten(rewritten), fRuleSets(ruleSets), fReverseMap(reverseMap), fCallback(callback) {
    fFrames.reserve(fRuleSets->size() + 1);
    fFrames.push_back(SingleEltForwardIterator<RuleApplicationResult<Entry_EX>>(RuleApplicationResult<Entry_EX>(key.c_str())));
}

void RewritingDictionaryRep_<Dictionary_EX>::EntryResultIteratorRep::FindNext() {
    for (;;) {
        if (fLookup) {
            if (fLookup->IsAtEnd()) {
                fLookup.reset();
                ++fFrames.back();
                continue;
            }
            const bool accepted = PerformAcceptance();
            ++*fLookup;
            if (accepted) return;
            continue;
        }
        if (fFrames.back().IsAtEnd()) {
            if (fDepth == 0) return;
            --fDepth;
            fFrames.pop_back();
            ++fFrames.back();
            continue;
        }
        const RuleApplicationResult<Entry_EX> candidate = *fFrames.back();
        if (fDepth == fRuleSets->size()) {
            fLookup = fWrapped.Lookup(candidate.GetKey(), fCallback);
        } else {
            fFrames.push_back((*fRuleSets)[fDepth].ApplyRule(candidate.GetKey(), fCallback));
            ++fDepth;
        }
    }
}

bool RewritingDictionaryRep_<Dictionary_EX>::EntryResultIteratorRep::PerformAcceptance() {
    const Entry_EX original = **fLookup;
    Entry_EX entry = original;
    const Dictionary_EX rewritten(fRewritten);
    // Each level's candidate is a copy: its acceptor is made private by the call, so what the
    // acceptor changes does not outlive it.
    std::vector<RuleApplicationResult<Entry_EX>> candidates;
    candidates.reserve(fFrames.size());
    for (auto level = fFrames.rbegin(); level != fFrames.rend(); ++level) candidates.push_back(**level);
    // Any acceptor here may write.
    ++tRewrittenWrites;
    for (RuleApplicationResult<Entry_EX>& candidate : candidates)
        if (!candidate.GetAcceptor().Accept(&entry, rewritten)) return false;
    for (RuleApplicationResult<Entry_EX>& candidate : candidates) candidate.GetAcceptor().NotifyAccepted();
    fCurrent = entry;
    if (fReverseMap && !(entry == original)) fReverseMap->emplace(entry, original);
    return true;
}

// ---- the shared search ----

int RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::FixedLookupSlot() {
    if (fFixedLookupSlot == -2) fFixedLookupSlot = fWrapped.GetRep()->FixedLookupSlot();
    return fFixedLookupSlot;
}

RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::SharedSearchRep(
    const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten, const RuleSets& ruleSets,
    const char* key, ReverseEntryMap* reverseMap, MaybeAnyLongerCallback* callback)
    : fWrapped(wrapped), fRewritten(rewritten), fRuleSets(ruleSets), fReverseMap(reverseMap), fCallback(callback) {
    fRoot.assign(key, ::strnlen(key, RuleApplicationResult<Entry_EX>::kMaxKeyLength));
}

void RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::Advance() {
    Frame& frame = Top();
    if (frame.accepted) frame.position = CandidateCount(frame);
    else if (frame.position < CandidateCount(frame)) ++frame.position;
    frame.found = frame.told = false;
}

// Stands for a search's callback while it walks a dictionary whose look-ups never change: it
// notes each reason for longer look-ups in the frames under way before passing it on.
class RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::NotingCallback : public MaybeAnyLongerCallback {
public:
    explicit NotingCallback(SharedSearchRep& search) : fSearch(search) {}
    MaybeAnyLongerCallback& FoundOne() override {
        fSearch.NoteTold();
        return *this;
    }
    // Without a callback of the search's own the levels see speed 0, as they would.
    int GetCoreSpeed() const override { return fSearch.fCallback ? fSearch.fCallback->GetCoreSpeed() : 0; }

private:
    SharedSearchRep& fSearch;
};

void RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::NoteTold() {
    for (std::size_t i = 0; i < fFrameCount; ++i) fFrames[i].told = true;
    if (fCallback) fCallback->FoundOne();
}

void RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::Remember(const Frame& frame, std::uint64_t bit) {
    // What the candidate's keys found in this dictionary, for the searches that come to it
    // again: only that they found nothing, and whether they told of longer keys.
    if (!frame.list || frame.found || frame.position >= frame.list->candidates.size()) return;
    const SharedCandidateList::Candidate& candidate = frame.list->candidates[frame.position];
    candidate.findsNothingIn |= bit;
    if (frame.told) candidate.toldIn |= bit;
}

// A dictionary whose look-ups never change (one with a fixed look-up slot) finds nothing under a
// candidate once, and a later search passes the candidate by: the candidate lists are those of
// one speed, and one dictionary's view always walks the same chain of levels, so what lies
// under a candidate is the same each time. Only what such a walk tells the callback is told again.
void RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::FindNext() {
    const int slot = FixedLookupSlot();
    if (slot < 0) {
        FindNextUnremembered();
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << slot;
    NotingCallback noting(*this);
    for (;;) {
        if (fLookup) {
            if (fLookup->IsAtEnd()) {
                fLookup.reset();
                Remember(Top(), bit);
                Advance();
                continue;
            }
            for (std::size_t i = 0; i < fFrameCount; ++i) fFrames[i].found = true;
            const bool accepted = PerformAcceptance();
            ++*fLookup;
            if (accepted) return;
            continue;
        }
        const Frame& top = Top();
        if (top.position >= CandidateCount(top)) {
            if (fFrameCount == 1) return;
            fFrames[--fFrameCount] = Frame{};
            Remember(Top(), bit);
            Advance();
            continue;
        }
        const std::size_t depth = fFrameCount - 1;
        if (depth == 0) {
            if (fRuleSets->empty()) {
                fLookup = fWrapped.Lookup(fRoot.c_str(), &noting);
                continue;
            }
            fFirst = SharedCandidates((*fRuleSets)[0], fRoot.c_str(), fRoot.size(),
                                      HashCandidateKey(fRoot.c_str(), fRoot.size()), &noting);
            fFrames[fFrameCount++] = Frame{fFirst.get()};
            continue;
        }
        const SharedCandidateList::Candidate& candidate = top.list->candidates[top.position];
        if (candidate.findsNothingIn & bit) {
            if (candidate.toldIn & bit) NoteTold();
            Advance();
            continue;
        }
        if (depth == fRuleSets->size()) {
            fLookup = fWrapped.Lookup(candidate.key, &noting);
        } else {
            const SharedCandidateList& next = SharedCandidates(*top.list, top.position, (*fRuleSets)[depth], &noting, fHeld);
            fFrames[fFrameCount++] = Frame{&next};
        }
    }
}

void RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::FindNextUnremembered() {
    for (;;) {
        if (fLookup) {
            if (fLookup->IsAtEnd()) {
                fLookup.reset();
                Advance();
                continue;
            }
            const bool accepted = PerformAcceptance();
            ++*fLookup;
            if (accepted) return;
            continue;
        }
        const Frame& top = Top();
        if (top.position >= CandidateCount(top)) {
            if (fFrameCount == 1) return;
            fFrames[--fFrameCount] = Frame{};
            Advance();
            continue;
        }
        const std::size_t depth = fFrameCount - 1;
        if (depth == 0) {
            // The search's root is its own: the first level's list comes from the cache.
            if (fRuleSets->empty()) {
                fLookup = fWrapped.Lookup(fRoot.c_str(), fCallback);
                continue;
            }
            fFirst = SharedCandidates((*fRuleSets)[0], fRoot.c_str(), fRoot.size(),
                                      HashCandidateKey(fRoot.c_str(), fRoot.size()), fCallback);
            fFrames[fFrameCount++] = Frame{fFirst.get()};
        } else if (depth == fRuleSets->size()) {
            fLookup = fWrapped.Lookup(top.list->candidates[top.position].key, fCallback);
        } else {
            const SharedCandidateList& next = SharedCandidates(*top.list, top.position, (*fRuleSets)[depth], fCallback, fHeld);
            fFrames[fFrameCount++] = Frame{&next};
        }
    }
}

bool RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep::PerformAcceptance() {
    using Acceptance = SharedCandidateList::Acceptance;
    const Entry_EX original = **fLookup;
    Entry_EX entry = original;
    const Dictionary_EX rewritten(fRewritten);
    // A kept acceptor is copied: it is made private by the call, so what the acceptor changes
    // does not outlive it. The engine's own acceptors keep nothing beyond the list's key and
    // are made here for each entry.
    std::vector<EntryAcceptor<Entry_EX>> acceptors;
    // The root, level 0, is the key itself with a trivial acceptor.
    for (std::size_t level = fFrameCount; level-- > 1;) {
        const SharedCandidateList& list = *fFrames[level].list;
        const SharedCandidateList::Candidate& candidate = list.candidates[fFrames[level].position];
        switch (candidate.acceptance) {
        case Acceptance::kTrivial:
        case Acceptance::kNotifying:
            break;
        case Acceptance::kPValueLowering:
            ++tRewrittenWrites;
            if (!PValueLoweringEntryAcceptor().Accept(&entry, rewritten)) return false;
            break;
        case Acceptance::kCaseMatching:
            if (!CaseMatchingAcceptor_EXRep(list.key).Accept(&entry, rewritten)) return false;
            break;
        case Acceptance::kAffix:
            ++tRewrittenWrites;
            if (!AffixEntryAcceptorRep(list.key, *candidate.action).Accept(&entry, rewritten)) return false;
            break;
        case Acceptance::kOther:
            ++tRewrittenWrites;
            if (acceptors.empty()) acceptors.reserve(fFrameCount);
            acceptors.push_back(*candidate.acceptor);
            if (!acceptors.back().Accept(&entry, rewritten)) return false;
            break;
        }
    }
    // Only kept acceptors hear of it: the engine's own do nothing with it.
    for (EntryAcceptor<Entry_EX>& acceptor : acceptors) acceptor.NotifyAccepted();
    for (std::size_t level = 1; level < fFrameCount; ++level)
        if (fFrames[level].list->candidates[fFrames[level].position].acceptance == Acceptance::kNotifying)
            fFrames[level].accepted = true;
    fCurrent = entry;
    if (fReverseMap && !(entry == original)) fReverseMap->emplace(entry, original);
    return true;
}

std::uint64_t RewrittenDictionaryWrites() { return tRewrittenWrites; }

// ---- the engine's view ----

RewritingDictionary_EX_Rep::~RewritingDictionary_EX_Rep() {
    for (DictionaryInterface_* cached : {fLowerCaseWords, fCannotBeginSent, fCannotEndSent, fCanUseUpPeriod,
                                         fSingleWordsWithPeriods})
        delete cached;
}

DictionaryInterface_* RewritingDictionary_EX_Rep::GetNamedInterface(const std::string& name) {
    if (name == DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>::kInterfaceName) return nullptr;
    if (name == LowerCaseWordsInterface_::kInterfaceName)
        return Cached<LowerCaseWordsInterface_Lookup>(fLowerCaseWords, this);
    if (name == CannotBeginSentInterface_::kInterfaceName)
        return Cached<CannotBeginSentInterface_Lookup>(fCannotBeginSent, this);
    if (name == CannotEndSentInterface_::kInterfaceName)
        return Cached<CannotEndSentInterface_Lookup>(fCannotEndSent, this);
    if (name == CanUseUpPeriodInterface_::kInterfaceName)
        return Cached<CanUseUpPeriodInterface_Lookup>(fCanUseUpPeriod, this);
    if (name == SingleWordsWithPeriodsInterface_::kInterfaceName)
        return Cached<SingleWordsWithPeriodsInterface_Lookup>(fSingleWordsWithPeriods, this);
    return fWrapped.GetNamedInterface(name);
}

namespace {

// The three kinds of dictionary whose views search through different levels.
enum class ViewKind { kUser, kTechnical, kOther };

ViewKind ViewKindOf(std::uint16_t id) {
    if (id >= kMinUserID && id <= kMaxUserID) return ViewKind::kUser;
    if (id >= kMinTechnicalDictionaryID && id <= kMaxTechnicalDictionaryID) return ViewKind::kTechnical;
    return ViewKind::kOther;
}

}  // namespace

std::vector<RuleSet<Entry_EX>> mkEXRewriteRulesVector(const Dictionary_EX& dictionary) {
    std::vector<RuleSet<Entry_EX>> sets;
    const ViewKind kind = ViewKindOf(dictionary.GetID());
    if (kind == ViewKind::kUser) sets.push_back(ZXJRewriter_EX_RewriterRuleSet());
    else if (kind == ViewKind::kTechnical) sets.push_back(FirstWordSuffix_EX_RewriterRuleSet());
    sets.push_back(HyphenRewriter_EX_RewriterRuleSet());
    sets.push_back(Prefix_EX_RewriterRuleSet());
    sets.push_back(Morphology_E_Source_RewriterRuleSet());
    sets.push_back(Suffix_EX_RewriterRuleSet());
    sets.push_back(CaseMatchingAcceptor_EX_RewriterRuleSet());
    return sets;
}

namespace {

// The engine's rule sets keep nothing of their own beyond their constant tables, so the views
// of one kind of dictionary share one list of them (one per thread: the handles' counts are
// the thread's own).
std::shared_ptr<std::vector<RuleSet<Entry_EX>>> EngineRuleSets(const Dictionary_EX& dictionary) {
    thread_local std::shared_ptr<std::vector<RuleSet<Entry_EX>>> kinds[3];
    std::shared_ptr<std::vector<RuleSet<Entry_EX>>>& sets = kinds[static_cast<int>(ViewKindOf(dictionary.GetID()))];
    if (!sets) sets = std::make_shared<std::vector<RuleSet<Entry_EX>>>(mkEXRewriteRulesVector(dictionary));
    return sets;
}

RewritingDictionary_EX_Rep* NewView(const Dictionary_EX& wrapped) {
    Dictionary_EX_Temporary rewritten;
    rewritten.SetID(wrapped.GetID());
    auto* view = new RewritingDictionary_EX_Rep(wrapped, rewritten, EngineRuleSets(wrapped));
    view->SetEngineRuleSets();
    return view;
}

RewritingDictionaryRep_<Dictionary_EX>& ViewOf(const Dictionary_EX& dictionary) {
    auto* view = dynamic_cast<RewritingDictionaryRep_<Dictionary_EX>*>(dictionary.GetRep());
    if (!view) throw std::bad_cast();
    return *view;
}

}  // namespace

RewritingDictionary_EX::RewritingDictionary_EX(const Dictionary_EX& wrapped) : Dictionary_EX(NewView(wrapped)) {}

void RewritingDictionary_EX::PurgeRewrittenEntries() {
    RewritingDictionaryRep_<Dictionary_EX>& view = ViewOf(*this);
    Dictionary_EX_Temporary rewritten;
    rewritten.SetID(view.GetWrapped().GetID());
    view.SetRewritten(rewritten);
}

// ---- the composite ----

std::vector<Dictionary_EX> RewritingCompositeDictionaryRep_XX::mkRewritingDictVector(
    const std::vector<Dictionary_EX>& dictionaries) {
    std::vector<Dictionary_EX> views;
    views.reserve(dictionaries.size());
    for (const Dictionary_EX& dictionary : dictionaries) views.push_back(RewritingDictionary_EX(dictionary));
    return views;
}

RewritingCompositeDictionary_XX::RewritingCompositeDictionary_XX(const std::vector<Dictionary_EX>& dictionaries)
    : CompositeDictionary_EX(new RewritingCompositeDictionaryRep_XX(dictionaries)) {}

RewritingCompositeDictionaryRep_XX* RewritingCompositeDictionary_XX::GetRep() const {
    auto* rep = dynamic_cast<RewritingCompositeDictionaryRep_XX*>(Dictionary_EX::GetRep());
    if (!rep) throw std::bad_cast();
    return rep;
}

void RewritingCompositeDictionary_XX::SetAllowReverseEntryMapping(bool allow) {
    RewritingCompositeDictionaryRep_XX* rep = GetRep();
    rep->fAllowReverseEntryMapping = allow;
    for (const Dictionary_EX& member : rep->GetMembers()) ViewOf(member).SetReverseMapping(allow);
}

bool RewritingCompositeDictionary_XX::GetAllowReverseEntryMapping() const { return GetRep()->fAllowReverseEntryMapping; }

Entry_EX RewritingCompositeDictionary_XX::MapToOriginal(const Entry_EX& entry) const {
    for (const Dictionary_EX& member : GetRep()->GetMembers()) {
        const RewritingDictionaryRep_<Dictionary_EX>& view = ViewOf(member);
        if (view.IsFromDict(entry)) return view.MapToOriginal(entry);
    }
    // Not from any member: nothing to map it back to.
    return entry;
}

ForwardIterator<Entry_EX> RewritingCompositeDictionary_XX::MapToOriginal(const ForwardIterator<Entry_EX>& entries) const {
    std::vector<Entry_EX> mapped;
    for (ForwardIterator<Entry_EX> it = entries; !it.IsAtEnd(); ++it) mapped.push_back(MapToOriginal(*it));
    return VectorByValueForwardIterator<Entry_EX, std::vector<Entry_EX>>(mapped);
}

Dictionary_EX mkRewritingCompositeDictionary(const std::vector<Dictionary_EX>& dictionaries) {
    return RewritingCompositeDictionary_XX(dictionaries);
}
