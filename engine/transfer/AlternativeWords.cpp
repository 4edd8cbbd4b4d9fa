/*
 * Gathers the Japanese translations the dictionaries offer for one English word, drops those that
 * do not fit how the sentence used it, and reports the rest through a callback. The AW_SET
 * constructor works out the base form of the sentence's Japanese and then runs Construct, which
 * looks the word up, turns usable paraphrases into entries and filters, merges and sorts them. An
 * entry is hidden by emptying its translation, not by erasing it, so the indices in the best-match
 * list hold until the final sort. The finished set then serves CAltWordReplaceMatch, which tests
 * further occurrences against its surface forms, base form and recorded inflections, and records
 * newly accepted ones.
 */
#include "engine/transfer/AlternativeWords.h"

#include "engine/dictfiles/UserDictPOS.h"
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/MissingWords.h"
#include "engine/linguistics/NumberMemo.h"
#include "engine/parser/DictType.h"
#include "engine/parser/SpanLookupCache.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/AltWordInflection.h"
#include "engine/transfer/BasicTranslationOptions.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Bytes outside 'a' to 'z' come back unchanged, whatever the locale. The shift is -32, so 'q'
// (113) becomes 'Q' (81).
unsigned char AsciiUpper(unsigned char c) { return IsAsciiLower(c) ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Byte-wise equality with ASCII letters folded to upper case.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(static_cast<unsigned char>(a[i])) != AsciiUpper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Takes the text PeekSrcText points at when there is one and falls back to GetSrcText on null. The
// result is a string of its own, so callers may keep it after the entry wrapper is gone.
std::string Headword(const Entry_EX& entry) {
    if (const char* text = entry.PeekSrcText()) return text;
    return entry.GetSrcText();
}

Dictionary_EX DictionaryOf(const FinePOS_EX& finePOS) { return Dictionary_EX(finePOS.GetOwningEntry().GetDictionary()); }

// The result can be null, and AddToListIfGoodFinePOSOrDisabled tests for that before asking about
// learning.
DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>* LearningOf(const FinePOS_EX& finePOS) {
    return DictionaryOf(finePOS).GetDictionaryLearningInterface(true);
}

// The word a best-match element or an entry stands for: its headword with particles, or its
// headword.
std::string WordOf(const ALTWORD_ENTRY& entry) {
    return entry.HasParticles() ? entry.wordWithParticles : Headword(entry.choice.finePOS.GetOwningEntry());
}

std::uint16_t DictionaryIDOf(const ALTWORD_ENTRY& entry) { return DictionaryOf(entry.choice.finePOS).GetID(); }

// Compares the identity of the underlying dictionary objects, not their ids. The first duplicate
// pass in Construct uses this test, while the later one goes by DictionaryIDOf.
bool SameDictionaryObject(const ALTWORD_ENTRY& a, const ALTWORD_ENTRY& b) {
    return a.choice.finePOS.GetOwningEntry().GetDictionary().GetRep() ==
           b.choice.finePOS.GetOwningEntry().GetDictionary().GetRep();
}

// Looks for the position in the entries vector, not for equal particles, so it means something
// only while the entries keep the order they had when the list was built.
bool InList(std::size_t index, const std::vector<BestMatch_t>& list) {
    return std::any_of(list.begin(), list.end(), [&](const BestMatch_t& m) { return m.index == index; });
}

// How many leading bytes the translation shares with the base form; identical texts count
// their terminating zero too.
int SharedPrefixScore(const std::string& translation, const std::string& base) {
    std::size_t n = 0;
    while (n < translation.size() && n < base.size() && translation[n] == base[n]) ++n;
    // The extra point puts an exact match above a longer text that merely starts with the base
    // form. Against the base "hashiru", "hashiru" scores 8, "hashiru yo" scores 7 and "hashi"
    // scores 5.
    if (n == translation.size() && n == base.size()) return static_cast<int>(n + 1);
    return static_cast<int>(n);
}

// Whether the entry's headword agrees with the word's capitalisation.
bool AgreesInCase(const std::string& word, const std::string& headword) {
    // Words that differ at most in case must match exactly, so "Polish" does not agree with
    // "polish". For different words, such as an inflected form and its base, only the first
    // letters are compared: "ran" agrees with "run", "Ran" does not. An empty text counts as not
    // capitalised.
    if (CaseInsensitiveEqual(word, headword)) return word == headword;
    bool wordUpper = !word.empty() && IsAsciiUpper(static_cast<unsigned char>(word[0]));
    bool headUpper = !headword.empty() && IsAsciiUpper(static_cast<unsigned char>(headword[0]));
    return wordUpper == headUpper;
}

bool IsAltOnly(const ALTWORD_ENTRY& entry) {
    return entry.choice.paraphrase.GetAltOnly() || entry.choice.finePOS.GetAltOnly();
}

// Does nothing without a callback. It passes on the entry's current translation, so it has to run
// before that text is cleared.
void RegisterOneAltForm(AltWordCallbackType callback, const ALTWORD_ENTRY& entry) {
    if (!callback) return;
    const std::uint16_t id = DictionaryIDOf(entry);
    // The user flag comes from the id alone: both ends of the user dictionary range count as
    // inside it.
    const bool user = id >= kMinUserDictionaryID && id <= kMaxUserDictionaryID;
    callback(id, user, entry.translation, entry.wordWithParticles, entry.jposID, entry.udpos, entry.alwaysUse,
             entry.enabledState, entry.learningValue, CanBeNull<POSAndParaphrase>(entry.choice));
}

// One rule of the duplicate scan of one dictionary id: which of p and q loses (0 neither yet).
enum Loser { kNeither, kLoserP, kLoserQ, kNoneLoses };

// Settles which of two entries with the same translation and dictionary id is hidden. The tests
// run from strongest to weakest, and the first one that tells the two apart decides: best-match
// list, part of speech of the best match, capitalisation, alt-only marks, then the two P values.
Loser CompareSameReading(const std::vector<ALTWORD_ENTRY>& entries, std::size_t p, std::size_t q,
                         const std::vector<BestMatch_t>& list, POS_E_Source firstBest, const std::string& word) {
    const ALTWORD_ENTRY& a = entries[p];
    const ALTWORD_ENTRY& b = entries[q];
    if (!list.empty()) {
        bool inA = InList(p, list), inB = InList(q, list);
        // Both are best matches with different particles, so both stay visible although their
        // Japanese is the same.
        if (inA && inB) return kNoneLoses;
        if (inA) return kLoserQ;
        if (inB) return kLoserP;
    }
    // From here on neither entry is in the list. A zero firstBest means there is no best match to
    // compare with, and this test is skipped.
    if (firstBest != 0) {
        bool hasA = a.finePOS == firstBest, hasB = b.finePOS == firstBest;
        if (hasB && !hasA) return kLoserP;
        if (hasA && !hasB) return kLoserQ;
    }
    bool agreeA = AgreesInCase(word, Headword(a.choice.finePOS.GetOwningEntry()));
    bool agreeB = AgreesInCase(word, Headword(b.choice.finePOS.GetOwningEntry()));
    if (agreeA && !agreeB) return kLoserQ;
    if (agreeB && !agreeA) return kLoserP;
    bool altA = IsAltOnly(a), altB = IsAltOnly(b);
    if (altA && !altB) return kLoserP;
    if (altB && !altA) return kLoserQ;
    std::int16_t fpA = a.choice.finePOS.GetPValue(), fpB = b.choice.finePOS.GetPValue();
    // The higher value wins: with 3 for p and 5 for q, p loses. The paraphrase values count only
    // when these are equal.
    if (fpA != fpB) return fpA < fpB ? kLoserP : kLoserQ;
    std::int16_t ppA = a.choice.paraphrase.GetPValue(), ppB = b.choice.paraphrase.GetPValue();
    // A full tie goes against q, so the earlier entry stays.
    return ppA < ppB ? kLoserP : kLoserQ;
}

// The verb forms of the sample grammar's verb feature set: its first letter is the form.
std::int32_t VerbForm(const char* fs0) {
    // An empty feature string has the terminating zero as its first character and so ends up in
    // the default case.
    switch (fs0[0]) {
    case 'P': return 1;  // past
    case 'E': return 2;  // past participle
    case 'R': return 3;  // present, third person singular
    case 'G': return 4;  // gerund
    default: return 0;   // base form and infinitive
    }
}

std::int32_t VerbSubtypeOf(POS_E_Source pos) {
    // The rows name their parts of speech, and every alternative verb asks again.
    static NumberMemo<kNumSourcePOS> memo;
    // The table is scanned only when the memo has no number for this part of speech yet. The first
    // row whose name reads as pos gives the subtype, and a part of speech without a row gets 5.
    return memo.Get(pos, [pos] {
        for (const ud35::UMWMapRow& row : ud35::fUMWMap) {
            POS_E_Source rowPOS{};
            if (ReadFromMWTable(&rowPOS, nullptr, nullptr, nullptr, row.name) && rowPOS == pos) return std::int32_t{row.verbSubtype};
        }
        return std::int32_t{5};
    });
}

// The Japanese part of speech's number in the list of parts of speech by name, 0 for one
// without a name there.
JPOSID JPOSIDOf(POS_J_Target target) {
    static NumberMemo<kNumTargetPOS> memo;
    return static_cast<JPOSID>(memo.Get(target, [target] {
        // The names in the list are looked up with a leading colon, which the target's own name
        // lacks, so it is added here.
        const char* name = POS_J_TargetName(target);
        return name ? static_cast<std::int32_t>(JPOSIDFromStr((std::string(":") + name).c_str())) : 0;
    }));
}

bool IsOne(const char* text, std::size_t position) {
    // The length is checked first because feature strings may be shorter than the position asked
    // for: position 3 needs at least four characters.
    return std::char_traits<char>::length(text) > position && text[position] == '1';
}

// What an entry sorts by. Hidden entries are all alike and go last. Visible entries with
// particles come first: by the best-match element their particles fit, then by where their
// particle words fall in that element's words, then by their Japanese; the others follow by
// their Japanese alone.
struct SortKey {
    bool hidden = true;
    bool noParticles = true;
    std::int16_t match = -1;
    std::vector<int> positions;
    std::string translation;

    bool operator<(const SortKey& other) const {
        // If just one of the two is hidden, the visible one comes first. Two hidden keys compare
        // as equal, which keeps the ordering consistent and lets the stable sort leave them in
        // their old order.
        if (hidden != other.hidden) return !hidden;
        if (hidden) return false;
        // False sorts before true, so entries with particles precede those without. A match of -1
        // would sort ahead of element 0, but Construct has already hidden entries with particles
        // that fit no element.
        return std::tie(noParticles, match, positions, translation) <
               std::tie(other.noParticles, other.match, other.positions, other.translation);
    }
};

// Where each particle word falls among the words of the element it fits: one past its place,
// searched from one past the place of the word before it (0 when it is not there, and the
// search starts over), then a 0 for the end of the words. Two entries whose words agree up to a
// point get the same places up to there, and the first place where they differ tells which
// follows the element's words better; an entry whose words end there comes before one whose
// next word is found.
std::vector<int> ParticlePositions(const std::vector<std::string>& tokens, const std::vector<std::string>& matched) {
    std::vector<int> positions;
    std::size_t from = 0;
    // With the words "up with", the particles "up" give 1, 0, "up with" gives 1, 2, 0 and "with"
    // gives 2, 0, and they sort in that order.
    for (const std::string& token : tokens) {
        auto it = std::find(matched.begin() + static_cast<std::ptrdiff_t>(std::min(from, matched.size())),
                            matched.end(), token);
        int place = it == matched.end() ? 0 : static_cast<int>(it - matched.begin()) + 1;
        positions.push_back(place);
        // The place is one past the index found, so it is also the index where the next search
        // starts; a place of 0 restarts it at the first word.
        from = static_cast<std::size_t>(place);
    }
    positions.push_back(0);
    return positions;
}

}  // namespace

// ---- pieces ------------------------------------------------------------------------------

std::vector<std::string> GetTokens(const std::string& text) {
    std::vector<std::string> tokens;
    const char* cursor = text.c_str();
    for (;;) {
        // Each call moves the cursor on through the text, and an empty token marks the end. Text
        // without tokens therefore gives an empty vector.
        std::string token = GetNextToken(cursor);
        if (token.empty()) break;
        tokens.push_back(token);
    }
    return tokens;
}

// Returns the index of the first list element that contains all the particle words in the same
// order, with gaps allowed, or -1. "up with" fits "up on with", but "with up" does not. Particles
// without any token fit the first element, whatever its words.
std::int16_t FindBestMatchWhichParticlesAreASubsetOf(const std::string& particles, const std::vector<BestMatch_t>& list) {
    const std::vector<std::string> tokens = GetTokens(particles);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::vector<std::string>& words = list[k].tokens;
        std::size_t at = 0;
        bool all = true;
        for (const std::string& token : tokens) {
            while (at < words.size() && words[at] != token) ++at;
            if (at == words.size()) {
                all = false;
                break;
            }
            // Steps past the matched word so that a repeated particle needs a second occurrence of
            // its own.
            ++at;
        }
        if (all) return static_cast<std::int16_t>(k);
    }
    return -1;
}

// Keeps one element for each particle text; an entry whose text is already present is not added.
// It reads the earlier elements' particles through their indices, so the entries must not be
// reordered between calls.
void AddToBestMatchList(std::vector<BestMatch_t>* list, std::uint16_t index, const std::vector<ALTWORD_ENTRY>& entries) {
    const std::string particles = entries[index].ParticleText();
    for (const BestMatch_t& element : *list)
        if (entries[element.index].ParticleText() == particles) return;
    list->push_back({index, GetTokens(particles)});
}

// Hands the hidden entry's choice to the target, together with the choices it had collected
// itself. When entries are hidden in a chain, the last visible one thus holds the choices of them
// all. Clearing the source list leaves each choice with one holder.
void PiggybackHiddenEntries(ALTWORD_ENTRY* target, ALTWORD_ENTRY* hidden) {
    target->piggybacked.push_back(hidden->choice);
    target->piggybacked.insert(target->piggybacked.end(), hidden->piggybacked.begin(), hidden->piggybacked.end());
    hidden->piggybacked.clear();
}

// Builds one key per entry, sorts the keys and then moves the entries into the new order. Only the
// tokens of bestMatches are read, never its indices, which no longer point at the same entries
// afterwards.
void SortAltWordEntries(std::vector<ALTWORD_ENTRY>* entries, const std::vector<BestMatch_t>& bestMatches) {
    std::vector<std::pair<SortKey, std::size_t>> keys;
    keys.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const ALTWORD_ENTRY& entry = (*entries)[i];
        SortKey key;
        key.hidden = entry.translation.empty();
        if (!key.hidden) {
            key.noParticles = !entry.HasParticles();
            key.translation = entry.translation;
            if (!key.noParticles) {
                const std::string particles = entry.ParticleText();
                key.match = FindBestMatchWhichParticlesAreASubsetOf(particles, bestMatches);
                // Stands in for the words when no element fits. It is static because matched is a
                // reference and needs an object that outlives the expression.
                static const std::vector<std::string> kNoWords;
                const std::vector<std::string>& matched =
                    key.match >= 0 ? bestMatches[static_cast<std::size_t>(key.match)].tokens : kNoWords;
                key.positions = ParticlePositions(GetTokens(particles), matched);
            }
        }
        keys.emplace_back(std::move(key), i);
    }
    // Stability matters for hidden entries and for entries with equal keys: they keep the order
    // they had before.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ALTWORD_ENTRY> sorted;
    sorted.reserve(entries->size());
    // Each index occurs in the keys exactly once, so no entry is moved from twice.
    for (const auto& [key, index] : keys) sorted.push_back(std::move((*entries)[index]));
    *entries = std::move(sorted);
}

// Translates the gross class and feature strings of a fine part of speech into a UDPOS. Construct
// relies on the result: a gross part of speech of 0 means unclassified, and a form other than 0
// marks an inflected entry that another entry may stand for.
UDPOS POSToEType(const FinePOS_EX& finePOS) {
    UDPOS u;
    const POS_E_Source pos = finePOS.GetFinePOS();
    const FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    const char* fs0 = sets.Get(0);
    const char* fs1 = sets.Get(1);
    switch (FindGrossEPOS(pos)) {
    case 27:
        u.grossPOS = 3;
        u.form = fs0[0] == 'P' ? 1 : 0;
        break;
    case 28:
        u.grossPOS = 4;
        u.form = VerbForm(fs0);
        u.verbSubtype = VerbSubtypeOf(pos);
        break;
    case 29:
        u.grossPOS = 1;
        u.adjSubtype = 1;
        break;
    case 31: u.grossPOS = 7; break;
    case 32: u.grossPOS = 2; break;
    case 33:
        // This class gets a gross part of speech only when one of two flags in the second feature
        // string is set. If both are, position 3 wins; if neither is, u keeps its defaults.
        if (IsOne(fs1, 3)) {
            u.grossPOS = 6;
            u.prepositionType = 1;
        } else if (IsOne(fs1, 4)) {
            u.grossPOS = 6;
            u.prepositionType = 2;
        }
        break;
    case 34: u.grossPOS = 5; break;
    default: break;
    }
    return u;
}

// Finds the pair that learning data should be looked up under. If the entry maps to a different
// original, the original's parts of speech are searched for a paraphrase with the same id, and the
// first one found is returned with its own part of speech.
POSAndParaphrase MapToOriginalEntryIfNecessary(const POSAndParaphrase& choice, const AW_SET& set) {
    const Entry_EX entry = choice.finePOS.GetOwningEntry();
    const Entry_EX original = set.lookupDictionary.MapToOriginal(entry);
    if (original == entry) return choice;
    const int paraID = choice.paraphrase.GetParaID();
    for (auto fp = original.GetFinePOSIterator(); !fp.IsAtEnd(); ++fp) {
        const FinePOS_EX finePOS = *fp;
        for (auto pp = finePOS.GetParaphraseIterator(); !pp.IsAtEnd(); ++pp)
            if ((*pp).GetParaID() == paraID) return POSAndParaphrase{finePOS, *pp};
    }
    // A dictionary entry without the copied paraphrase: learn on what the look-up gave.
    return choice;
}

// ---- the set -----------------------------------------------------------------------------

void AW_SET::AddToListIfGoodFinePOSOrDisabled(std::vector<ALTWORD_ENTRY>* list, const FinePOS_EX& finePOS) const {
    // Adds one entry to the list for each usable paraphrase of this part of speech. A grossEPOS of
    // -1, which the constructor sets when the source names no English part of speech, lets nothing
    // through.
    const POS_E_Source pos = finePOS.GetFinePOS();
    // Only the gross class the sentence used the word in offers alternatives.
    if (grossEPOS == -1 || FindGrossEPOS(pos) != grossEPOS) return;
    if (finePOS.GetHidden()) return;
    const std::string headword = Headword(finePOS.GetOwningEntry());
    AlwaysUseFlag alwaysUse = 0;
    switch (finePOS.GetIdiomType()) {
    case eIdiomPreferredAlways: alwaysUse = 2; break;
    case eIdiomPreferredPOS: alwaysUse = 1; break;
    default: break;
    }

    // Builds the headword with its particles from feature strings 1 and 2, taking only those that
    // start with a lower-case ASCII letter. For "look" and "forward_to" the result is "look
    // forward to" with a particle offset of 5, the index of the "f". Without particles the text
    // stays empty and the offset 0.
    std::string withParticles;
    std::uint16_t particleOffset = 0;
    const FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    for (int slot = 1; slot <= 2; ++slot) {
        std::string text = sets.Get(slot);
        if (text.empty() || !IsAsciiLower(static_cast<unsigned char>(text[0]))) continue;
        // The headword and the offset are set by the first particle string only; a second one is
        // simply appended after a space.
        if (withParticles.empty()) {
            withParticles = headword;
            particleOffset = static_cast<std::uint16_t>(headword.size() + 1);
        }
        std::replace(text.begin(), text.end(), '_', ' ');
        withParticles += ' ' + text;
    }
    const UDPOS udpos = POSToEType(finePOS);

    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        const Paraphrase_EX paraphrase = *it;
        // The cooked translation only decides whether the paraphrase has anything to show; the
        // entry itself carries the raw one.
        if (StripInternalStuffFromJapanese(paraphrase.GetCookedTranslation()).empty()) continue;
        std::string raw = paraphrase.GetRawTranslation();
        // An empty translation means hidden everywhere else in this code, so a paraphrase without
        // text must not become an entry.
        if (raw.empty()) continue;
        const POSAndParaphrase pair{finePOS, paraphrase};
        // Learning state is read from the original entry, while the new entry keeps the pair the
        // look-up gave.
        const POSAndParaphrase mapped = MapToOriginalEntryIfNecessary(pair, *this);
        ParaphraseEnabledState enabled = kParaphraseEnabled;
        float value = 0;
        if (auto* learning = LearningOf(mapped.finePOS)) {
            // A disabled paraphrase is still added, marked with its state, and the callback
            // receives that state.
            if (learning->IsDisabled(mapped.finePOS, mapped.paraphrase)) enabled = kParaphraseDisabled;
            learning->GetLearningValue(mapped.finePOS, mapped.paraphrase, &value);
        }
        // Converted before it is stored, so the later comparisons for duplicates and for the best
        // match work on the converted text.
        romajiOption.ConvertStringIfNecessary(&raw);
        ALTWORD_ENTRY entry(pair);
        entry.finePOS = pos;
        entry.translation = raw;
        entry.wordWithParticles = withParticles;
        entry.particleOffset = particleOffset;
        const POS_J_Target target = paraphrase.GetTransPOS();
        entry.jposID = JPOSIDOf(target);
        entry.udpos = udpos;
        entry.alwaysUse = alwaysUse;
        entry.grossJPOS = static_cast<std::int16_t>(FindGrossJPOS(target));
        entry.enabledState = enabled;
        entry.learningValue = value;
        list->push_back(std::move(entry));
    }
}

// Sets up everything Construct depends on before calling it: grossEPOS filters the entries, and
// baseForm is what their translations are scored against. Null options mean no dictionaries, a
// romaji setting of 2 and no look-up cache.
AW_SET::AW_SET(std::string word, const std::string& japanese, const DICT_SOURCE& source,
               BasicTranslationOptions* options, AltWordCallbackType callback)
    : lookupDictionary(options ? options->dictionaries : std::vector<Dictionary_EX>()),
      romajiOption(RomajiConversionUserOption::FromRomajiSetting(options ? options->numeric : 2)),
      fWord(NormalizeInternalWhitespace(word)) {
    const JPOSN number = source.jposAndMarks & 0xFF;
    grossJPOS = static_cast<std::int16_t>(FindGrossJPOS(JPOSNToStr(number)));
    // The looked-up word must stay the first surface form, because CAltWordReplaceMatch takes the
    // front element for it.
    surfaceForms.push_back(fWord);
    inflectGrossJPOS = number == 0 ? -1 : grossJPOS;
    const POS_E_Source english = EPOSNToPOS_E_Source(static_cast<EPOSN>(source.englishPos));
    grossEPOS = english == 0 ? -1 : FindGrossEPOS(english);

    inflectPattern = FindInflectPattern(&baseForm, &tail, japanese, source, inflectGrossJPOS);
    // The sentence's own Japanese becomes the first recorded inflection, so an identical later
    // occurrence is accepted without working out its pattern again.
    inflections.push_back({japanese, tail, inflectPattern, source.jposAndMarks, source.japaneseDictLength});
    if (options && options->spanLookups) {
        options->spanLookups->Prepare(options->dictionaries);
        // The pointer is borrowed from the options and set only for an active cache; Construct
        // tests it before use.
        if (options->spanLookups->Active()) fSpanLookups = options->spanLookups.get();
    }
    Construct(source, callback);
}

namespace {

// What a search without a callback does (speed level 0), noting whether it told of a longer
// headword, as a kept answer must say.
struct FullSearch : MaybeAnyLongerCallback {
    MaybeAnyLongerCallback& FoundOne() override {
        found = true;
        return *this;
    }
    int GetCoreSpeed() const override { return 0; }
    bool found = false;
};

}  // namespace

// Runs in a fixed order: look up, merge inflected duplicates, pick the best match, collect surface
// forms, hide particles that do not fit, merge duplicates by id, report. The best match has to be
// known before the last four steps, and the indices stay usable because nothing is reordered until
// the sort.
void AW_SET::Construct(const DICT_SOURCE& source, AltWordCallbackType callback) {
    const JPOSN number = source.jposAndMarks & 0xFF;
    // A word whose Japanese is suppressed has nothing to offer.
    if (number != 2) {
        lookupDictionary.SetAllowReverseEntryMapping(true);
        auto add = [&](const Entry_EX& entry) {
            for (auto fp = entry.GetFinePOSIterator(); !fp.IsAtEnd(); ++fp) AddToListIfGoodFinePOSOrDisabled(&entries, *fp);
        };
        // The search without a callback is the full one, that of speed level 0: a chart span
        // of that level, or an earlier set, may have kept its answer.
        if (const SpanLookupCache::Answer* kept = fSpanLookups ? fSpanLookups->Find(fWord, 0) : nullptr) {
            for (const Entry_EX& entry : kept->entries) add(entry);
        } else {
            FullSearch search;
            SpanLookupCache::Recording recording(fSpanLookups);
            // The search object is passed only when a cache is active, since its found flag is
            // needed just for the recorded answer.
            for (auto it = lookupDictionary.Lookup(fWord, fSpanLookups ? &search : nullptr); !it.IsAtEnd(); ++it) {
                const Entry_EX entry = *it;
                recording.Add(entry);
                add(entry);
            }
            // Comes after the loop, when all entries have been added to the recording.
            recording.Finish(fWord, 0, search.found);
        }
    }

    // The same reading twice in one dictionary, once as an inflected form: the base form's
    // entry stands for both.
    for (std::size_t s = 0; s < entries.size(); ++s) {
        ALTWORD_ENTRY& hidden = entries[s];
        // Only inflected or unclassified entries can be hidden in this pass; a classified base
        // form is left alone.
        if (hidden.translation.empty() || (hidden.udpos.grossPOS != 0 && hidden.udpos.form == 0)) continue;
        for (std::size_t p = 0; p < entries.size(); ++p) {
            ALTWORD_ENTRY& taker = entries[p];
            if (p == s || taker.translation.empty() || taker.translation != hidden.translation) continue;
            // The enabled states must agree, or a disabled reading would disappear behind an
            // enabled one, or the other way round.
            if (!SameDictionaryObject(taker, hidden) || taker.enabledState != hidden.enabledState) continue;
            if (taker.wordWithParticles != hidden.wordWithParticles || taker.udpos.grossPOS == 0) continue;
            // An unclassified entry may be merged only into a base form. An inflected one may also
            // go to another inflected entry, which can then be merged further itself. Hidden
            // entries are never takers, so the chain cannot run in a circle.
            if (hidden.udpos.grossPOS == 0 && taker.udpos.form != 0) continue;
            hidden.translation.clear();
            PiggybackHiddenEntries(&taker, &hidden);
            break;
        }
    }

    // The entry that gave the sentence its Japanese.
    int best = -1, bestScore = -1;
    // The marker is the source's part of speech while the leading entry shares it, and 0
    // otherwise. It decides between entries with equal scores.
    EPOSN marker = 0;
    bool particleFlag = false;
    const EPOSN sourceEPOS = static_cast<EPOSN>(source.englishPos);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ALTWORD_ENTRY& e = entries[i];
        if (e.translation.empty()) continue;
        const int score = SharedPrefixScore(e.translation, baseForm);
        const bool samePOS = POS_E_SourceToEPOSN(e.finePOS) == sourceEPOS;
        // A longer shared prefix beats all else. Since bestScore starts at -1, even a score of 0
        // is enough, so there is a best entry whenever any entry is visible.
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
            particleFlag = e.HasParticles();
            marker = samePOS ? sourceEPOS : 0;
        } else if (score == bestScore) {
            // On equal scores, the first entry with the source's part of speech displaces a leader
            // without it.
            if (samePOS && marker == 0) {
                best = static_cast<int>(i);
                marker = sourceEPOS;
                // Otherwise an entry with particles displaces a leader that has none, unless both
                // share the source's part of speech.
                particleFlag = e.HasParticles();
            } else if (!particleFlag && e.HasParticles() && !(samePOS && marker != 0)) {
                best = static_cast<int>(i);
                particleFlag = true;
                marker = samePOS ? sourceEPOS : 0;
            }
        }
    }

    std::vector<BestMatch_t> list;
    // The best entry goes in first, and later steps rely on it being the front element. If it has
    // particles, visible entries with the same translation and part of speech but other particles
    // join it; if not, it stands alone with no words.
    if (best >= 0) {
        const ALTWORD_ENTRY& b = entries[static_cast<std::size_t>(best)];
        if (b.HasParticles()) {
            AddToBestMatchList(&list, static_cast<std::uint16_t>(best), entries);
            for (std::size_t j = 0; j < entries.size(); ++j) {
                const ALTWORD_ENTRY& e = entries[j];
                if (!e.translation.empty() && e.HasParticles() && e.translation == b.translation && e.finePOS == b.finePOS)
                    AddToBestMatchList(&list, static_cast<std::uint16_t>(j), entries);
            }
        } else {
            list.push_back({static_cast<std::uint16_t>(best), {}});
        }
    }

    // The English forms the set stands for.
    for (const BestMatch_t& element : list) {
        const std::string word = WordOf(entries[element.index]);
        for (const ALTWORD_ENTRY& e : entries) {
            // Hidden entries count here too, as the forms depend on the word and not on its
            // translations.
            if (WordOf(e) != word) continue;
            // Goes back to the base form and walks its forms from there, so a set made for "ran"
            // can also take in "run" and "running" where the dictionary links them. Forms
            // differing only in ASCII case are added once.
            const FinePOS_EX base = e.choice.finePOS.GetBaseForm();
            for (auto form = base.GetCFIterator_start(); !form.IsAtEnd(); ++form) {
                const std::string headword = Headword((*form).GetOwningEntry());
                if (std::none_of(surfaceForms.begin(), surfaceForms.end(),
                                 [&](const std::string& known) { return EqualIgnoringAsciiCase(known, headword); }))
                    surfaceForms.push_back(headword);
            }
        }
    }

    // Particles that do not fit the sentence's use of the word.
    const bool noParticleMatch = list.empty() || list.front().tokens.empty();
    // If the best match has no particles, every entry with particles is hidden; otherwise those in
    // the list, or whose words fit one of its elements, stay. Entries hidden here are not
    // piggybacked, because no other entry stands for them. The best match itself always passes.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ALTWORD_ENTRY& e = entries[i];
        if (!e.HasParticles() || e.translation.empty()) continue;
        if (noParticleMatch || (!InList(i, list) && FindBestMatchWhichParticlesAreASubsetOf(e.ParticleText(), list) < 0))
            e.translation.clear();
    }

    // The same reading twice under one dictionary id: one of the two is enough.
    const POS_E_Source firstBest = list.empty() ? POS_E_Source{} : entries[list.front().index].finePOS;
    // Hides one of each pair that CompareSameReading can separate and gives its choices to the
    // other. The best match cannot lose, because list members beat non-members and two members
    // both stay, so its translation is still there for the report below.
    for (std::size_t p = 0; p < entries.size(); ++p) {
        if (entries[p].translation.empty()) continue;
        for (std::size_t q = p + 1; q < entries.size(); ++q) {
            if (entries[q].translation.empty() || entries[q].translation != entries[p].translation) continue;
            if (DictionaryIDOf(entries[q]) != DictionaryIDOf(entries[p])) continue;
            const Loser loser = CompareSameReading(entries, p, q, list, firstBest, fWord);
            if (loser == kLoserQ) {
                entries[q].translation.clear();
                PiggybackHiddenEntries(&entries[p], &entries[q]);
            } else if (loser == kLoserP) {
                entries[p].translation.clear();
                PiggybackHiddenEntries(&entries[q], &entries[p]);
                // Entry p is hidden now, so it must not take over any more entries. The q that
                // replaced it comes up as p later.
                break;
            }
        }
    }

    // The current translation first, then the others in their order.
    if (best >= 0) {
        RegisterOneAltForm(callback, entries[static_cast<std::size_t>(best)]);
        // Emptied after reporting, so that the sort puts it last and the loop below does not
        // report it a second time.
        entries[static_cast<std::size_t>(best)].translation.clear();
    }
    SortAltWordEntries(&entries, list);
    for (const ALTWORD_ENTRY& e : entries)
        if (!e.translation.empty()) RegisterOneAltForm(callback, e);
}

// The caller owns the returned set and hands it back to FreeTranslations. The callback runs during
// this call, before the set is returned.
AW_SET* GetTranslations(std::string word, const std::string& japanese, const DICT_SOURCE& source,
                        BasicTranslationOptions* options, AltWordCallbackType callback) {
    return new AW_SET(std::move(word), japanese, source, options, callback);
}

// A null set is allowed, as deleting a null pointer does nothing.
void FreeTranslations(AW_SET* set) { delete set; }

// ---- further occurrences -----------------------------------------------------------------

bool CAltWordReplaceQuickMatch(const DICT_SOURCE& source, bool force, AW_SET* set) {
    // With force set, the answer is true even for a null set. Otherwise only the gross Japanese
    // classes are compared, with no look at the words.
    if (force) return true;
    return set && set->grossJPOS == FindGrossJPOS(JPOSNToStr(source.jposAndMarks & 0xFF));
}

bool CAltWordReplaceMatch(std::string word, const std::string& japanese, const DICT_SOURCE& source, bool ignoreBaseForm,
                          bool exactCase, const char* givenWord, AW_SET* set) {
    if (!set) return false;
    // Normalised the same way as the set's own word, since the surface forms would not match
    // different spacing.
    word = NormalizeInternalWhitespace(word);
    const std::string& first = set->surfaceForms.front();
    if (givenWord && first != givenWord) {
        if (exactCase && word != givenWord) return false;
        if (CaseInsensitiveEqual(givenWord, word)) return false;
    } else {
        // Exact case looks at the first letters only: "Run" is refused for a set made for "run",
        // while "RUn" and "Run" pass as alike. A first character that is not an ASCII letter never
        // causes a refusal.
        if (exactCase && !word.empty() && !first.empty()) {
            const auto w = static_cast<unsigned char>(word[0]), f = static_cast<unsigned char>(first[0]);
            if ((IsAsciiUpper(w) && IsAsciiLower(f)) || (IsAsciiLower(w) && IsAsciiUpper(f))) return false;
        }
        if (std::none_of(set->surfaceForms.begin(), set->surfaceForms.end(),
                         [&](const std::string& form) { return EqualIgnoringAsciiCase(form, word); }))
            return false;
    }

    for (const JInfl_t& known : set->inflections)
        if (known.jposWord == source.jposAndMarks && known.dictLength == source.japaneseDictLength &&
            known.japanese == japanese)
            return true;
    // Reached only for Japanese not seen before. Its base form must equal the set's unless
    // ignoreBaseForm is given.
    std::string base, tail;
    const short gross = static_cast<short>(FindGrossJPOS(JPOSNToStr(source.jposAndMarks & 0xFF)));
    const std::int16_t pattern = FindInflectPattern(&base, &tail, japanese, source, gross);
    if (!ignoreBaseForm && base != set->baseForm) return false;
    // Acceptance changes the set: the occurrence is recorded with its own tail and pattern, and
    // the loop above recognises it next time without comparing base forms.
    set->inflections.push_back({japanese, tail, pattern, source.jposAndMarks, source.japaneseDictLength});
    return true;
}

// Replaces the set's current tail and pattern, with a null tail stored as empty text. The recorded
// inflections keep their own values.
void PokeAWSet(AW_SET* set, short pattern, const char* tail) {
    set->tail = tail ? tail : "";
    set->inflectPattern = pattern;
}

// Prints the two values PokeAWSet sets to the standard error stream. The set must not be null.
void PeekAWSet(const AW_SET* set) {
    std::fprintf(stderr, "Inflect pattern %d\n", set->inflectPattern);
    std::fprintf(stderr, "Tail is |%s|\n", set->tail.c_str());
}
