// The word-sense association expert: rewards a dictionary reading of a word when words (or
// semantic classes) that typically accompany that reading occur nearby in the sentence.
#include "engine/parser/WordSenseAssociation.h"

#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/SemanticExpert.h"
#include "engine/parser/SemanticHierarchy.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <immintrin.h>
#endif

// Scores a dictionary reading by what stands near it in the sentence. ZZZInitSentenceForWSAN first
// records the sentence's words and the noun-like semantic sets of every chart span; WSANExpert
// then reads that record, finds the table targets that end at the view's last word, and compares
// their translations with the view's own. For each agreeing translation FindWSANAssociates adds up
// its associates, found by text or by semantic atom, each weighted by its distance. The record
// also caches text matches and filled spans, so these must be forgotten whenever it is refilled.
// The value here sets the weight left at a distance of ten words or more.
float gSWANProportionAt10 = 0.5f;
// The share of the contributions beyond the strongest one that is counted. At 1 the score is the
// plain sum, at 0 only the strongest associate matters.
float gProportionOverMax = 1.0f;

namespace {

// The longest paraphrase translation compared with the tables; the tables hold none longer.
constexpr std::size_t kMaxTranslationBytes = 1000;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Compares bytes as they are, so case matters here.
bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool IsSJISLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// SimpleIsVowel knows lower-case letters only, hence the folding. It counts y as a vowel.
bool IsAnyCaseVowel(char c) { return SimpleIsVowel(LowerAscii(c)); }

// The paraphrase's translation as the tables write it: without the braces that mark literal
// material, double-byte characters kept whole.
std::string WithoutBraces(const std::string& translation) {
    const std::size_t n = std::min(translation.size(), kMaxTranslationBytes);
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(translation[i]);
        // The second byte of a double-byte character can have the value of a brace. Copying the
        // pair together keeps such a character from being cut in half.
        if (IsSJISLead(c) && i + 1 < n) {
            out += translation[i];
            out += translation[++i];
        } else if (c != '{' && c != '}') {
            out += translation[i];
        }
    }
    return out;
}

// Whether the target's words (single blanks between them) end at word e of the record.
bool TargetMatches(const char* target, const WSAN_SENTENCE_INFO& record, int e) {
    if (e < 0 || e >= record.wordCount) return false;
    // The blanks tell how many words precede the last one: "power plant" has one, so a match
    // ending at word 5 must start at word 4.
    int k = 0;
    for (const char* p = target; *p; ++p)
        if (*p == ' ') ++k;
    const int start = e - k;
    if (start < 0) return false;
    const char* p = target;
    for (int w = start; w <= e; ++w) {
        const std::string& word = record.words[w];
        std::size_t i = 0;
        for (; i < word.size(); ++i, ++p)
            if (*p == '\0' || *p == ' ' || LowerAscii(*p) != LowerAscii(word[i])) return false;
        // Each word must use up its part of the target exactly. "plan" in the sentence does not
        // match the target "plant", because a letter is left where a blank or the end is due.
        if (*p != (w == e ? '\0' : ' ')) return false;
        if (*p) ++p;
    }
    return true;
}

// The targets whose last word is the given one, compared without case, in table order (none:
// empty). A view looks only at the targets that can end at its word; the table that files them
// is made at build time, so nothing is built at the first sentence.
std::span<const std::uint32_t> TargetsEndingWith(const std::string& word) {
    // This is the 32-bit FNV-1a hash over lower-cased bytes. The table was filed with its own
    // hashes at build time, so a change here needs the table made anew.
    std::uint32_t hash = 2166136261u;
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 16777619u;
    // Works as a remainder only when the number of slots is a power of two.
    const std::uint32_t mask = kNumWSANLastWordSlots - 1;
    for (std::uint32_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = kWSANLastWordSlots[at];
        // Slots hold an entry's index plus one, which leaves 0 to mean empty. An empty slot is
        // also what ends the search for an unknown word, so the table must never be full.
        if (slot == 0) return {};
        const WSANLastWord& entry = kWSANLastWords[slot - 1];
        // Equal lengths are needed before the letters are compared, since the loop below is
        // bounded by the sentence's word alone.
        if (entry.length != word.size()) continue;
        // Only the sentence's word is folded, so the table's strings have to be in lower case.
        const char* text = kWSANLastWordStrings + entry.textOffset;
        std::size_t i = 0;
        while (i < word.size() && LowerAscii(word[i]) == text[i]) ++i;
        if (i == word.size()) return {kWSANTargetsByLastWord + entry.firstTarget, entry.targetCount};
    }
}

// The square root of a positive count, correctly rounded as the library's is: the processor's
// instruction, with no call kept for the error cases a count never has (the program then needs
// no mathematics library at all).
float CountRoot(int count) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(static_cast<float>(count))));
#else
    return std::sqrt(static_cast<float>(count));
#endif
}

float DistanceFactor(int distance) {
    const float p = gSWANProportionAt10;
    // A value below -0.1 switches to another curve, one over the square root of the distance, so a
    // distance of 4 gives 0.5. The lower bound of 1 keeps the division away from zero.
    if (p < -0.1f) return 1.0f / CountRoot(std::max(distance, 1));
    // Falls in a straight line towards p. With p at 0.5, distance 1 gives 0.95, distance 5 gives
    // 0.75 and distance 9 gives 0.55; from 10 on it stays at 0.5.
    if (distance <= 9) return p + static_cast<float>(10 - distance) * 0.1f * (1 - p);
    return p;
}

void AddContribution(float& total, float& maximum, float weight, int distance) {
    const float contribution = DistanceFactor(distance) * weight;
    // The sum and the largest single contribution are kept side by side, because
    // FindWSANAssociates weighs the largest differently from the rest.
    total += contribution;
    maximum = std::max(maximum, contribution);
}

bool SpanCarries(const std::vector<SemanticSlot>* sets, std::uint16_t atom) {
    // A null pointer is what Span returns for a span outside the sentence, and it matches nothing.
    if (!sets) return false;
    for (const SemanticSlot& set : *sets)
        if (SFeatureMatch(set, atom, true)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sentence memory

const std::vector<SemanticSlot>* WSAN_SENTENCE_INFO::Span(int k, int e) const {
    // k is the number of words beyond the first and e the last word, so the span starts at e - k
    // and k can never exceed e.
    if (e < 0 || k < 0 || e >= wordCount || e < k) return nullptr;
    // Spans are stored by last word, and each last word e has e + 1 of them. The span with k = 1
    // and e = 3 stands at 1 + 6 = 7.
    const std::size_t index = static_cast<std::size_t>(k) + static_cast<std::size_t>(e) * (e + 1) / 2;
    return index < spans.size() ? &spans[index] : nullptr;
}

const std::vector<std::uint32_t>& WSAN_SENTENCE_INFO::FilledSpans() const {
    // Worked out at the first request and kept until the record is refilled. The indices come out
    // in ascending order, which HandleWSANSemanticsAssociate depends on.
    if (!filledKnown) {
        filled.clear();
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (!spans[k].empty()) filled.push_back(static_cast<std::uint32_t>(k));
        filledKnown = true;
    }
    return filled;
}

const std::vector<int>& WSAN_SENTENCE_INFO::TextMatches(const char* text, const std::vector<std::string>& tokens) const {
    // The text is the only key, so the tokens passed must be those of that same text. An empty
    // result is kept too, and a text that occurs nowhere is searched for just once per sentence.
    auto [it, fresh] = textMatches.try_emplace(text);
    if (fresh) {
        const int t = static_cast<int>(tokens.size());
        // Collects start positions in ascending order. A text with more tokens than the sentence
        // has words never enters the loop.
        for (int i = 0; i + t <= wordCount; ++i) {
            bool all = true;
            for (int j = 0; j < t && all; ++j) all = MatchIncludingInflections(tokens[j], words[i + j]);
            if (all) it->second.push_back(i);
        }
    }
    return it->second;
}

WSAN_Intersentence& WSANStoreOf(const Sentence& sentence) {
    // A sentence without a store of its own falls back on one shared by all such sentences.
    if (sentence.fSWAN) return *sentence.fSWAN;
    static WSAN_Intersentence store;
    return store;
}

void ZZZFreeSentence(WSAN_SENTENCE_INFO& record) {
    record.words.clear();
    record.spans.clear();
    // The cached matches and span indices refer to the words and spans just cleared, so they must
    // go with them.
    record.ForgetFound();
    record.wordCount = 0;
}

void ZZZInitSentenceForWSAN(Sentence* sentence) {
    if (!gbUsingSWAN || !sentence) return;
    WSAN_Intersentence& store = WSANStoreOf(*sentence);
    // Held through the whole refill, since several sentences may use the same store.
    std::lock_guard lock(store.Mutex());
    // Only the current sentence is kept.
    if (store.fStoredSentenceCount) ZZZFreeSentence(store.fRecord);
    else store.fStoredSentenceCount = 1;

    WSAN_SENTENCE_INFO& record = store.fRecord;
    // The smaller of the two counts, so that no word is read past the end of the sentence's list.
    const int n = std::min<int>(sentence->fNumWords, static_cast<int>(sentence->fWords.size()));
    record.wordCount = n;
    record.words.reserve(n);
    for (int w = 0; w < n; ++w) record.words.push_back(sentence->fWords[w].text);
    // One list for each span: four words give ten.
    record.spans.assign(static_cast<std::size_t>(n) * (n + 1) / 2, {});
    record.ForgetFound();
    // Without a chart the words are still recorded, so text associates can be found while semantic
    // ones find nothing. The chart has to be filled before this call for its meanings to be seen.
    if (!sentence->fChart) return;

    for (int e = 0; e < n; ++e) {
        for (int k = 0; k <= e; ++k) {
            const PCHART_CELL& cell = sentence->Cell(k, e);
            if (!cell.HasEntries()) continue;
            // ChartCellIndex has to number the spans as WSAN_SENTENCE_INFO::Span does, or later
            // reads would get the sets of another span.
            std::vector<SemanticSlot>& sets = record.spans[ChartCellIndex(k, e)];
            for (std::uint16_t i = 0; i < cell.count; ++i) {
                const ParseChartEntry& entry = cell.entries[i];
                // Entries of other kinds are passed over here; only dictionary entries lead to
                // paraphrases through the fine part of speech table.
                if (entry.kind != kDictionaryEntry || entry.finePOSIndex >= sentence->fFinePOSTable.size()) continue;
                const FinePOS_EX& finePOS = sentence->fFinePOSTable[entry.finePOSIndex];
                for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
                    const Paraphrase_EX& paraphrase = *it;
                    // A reading that is switched off must not serve as evidence for its
                    // neighbours.
                    if (ParaDisabledForAnyReason(finePOS, paraphrase, *sentence)) continue;
                    Semantics_E_Source semantics;
                    if (const Dict_Semantics_E_Source* stored = paraphrase.PeekSemantics()) semantics = *stored;
                    else semantics = paraphrase.GetSemantics();
                    // Only the first slot is looked at, and only when it is noun-like. The same
                    // set may be added more than once, which does no harm because SpanCarries asks
                    // only whether one of them matches.
                    if (semantics.slots[0].flags & SemanticSlot::kNounLike) sets.push_back(semantics.slots[0]);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Word helpers

bool SimpleIsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

bool MatchIncludingInflections(const std::string& token, const std::string& word) {
    // The plain word is tried first; then a plural, a participle and a past form are made from the
    // token and compared in turn. The token is the base form, so an inflected token does not match
    // its base word.
    if (EqualIgnoringCase(token, word)) return true;
    const std::size_t n = token.size();
    // Every form below keeps the token's first letter and is at most four letters longer and
    // no shorter: most words of a sentence fail that, and need no form made.
    if (n != 0 && (word.size() < n || word.size() > n + 4 || LowerAscii(word[0]) != LowerAscii(token[0])))
        return false;
    const char last = n ? token[n - 1] : '\0';
    const char beforeLast = n >= 2 ? token[n - 2] : '\0';

    // The order of the cases matters, since the first that fits decides: "woman" gives "women",
    // "church" gives "churches", "city" gives "cities", and "boy" keeps its y because a vowel
    // stands before it.
    std::string plural;
    if (n < 2) plural = token + "s";
    else if (EndsWith(token, "man")) plural = token.substr(0, n - 3) + "men";
    else if (EndsWith(token, "s") || EndsWith(token, "sh") || EndsWith(token, "ch") || EndsWith(token, "o") ||
             EndsWith(token, "x") || EndsWith(token, "z"))
        plural = token + "es";
    else if (last == 'y') plural = SimpleIsVowel(beforeLast) ? token + "s" : token.substr(0, n - 1) + "ies";
    else plural = token + "s";
    if (EqualIgnoringCase(plural, word)) return true;

    // "make" loses its e for "making", while "see" keeps both for "seeing". "run" doubles its last
    // letter for "running", four letters longer than the token; that is the longest form made and
    // the source of the length limit above.
    std::string participle;
    if (n < 2) participle = token + "ing";
    else if (last == 'e' && beforeLast != 'e') participle = token.substr(0, n - 1) + "ing";
    else if (IsAnyCaseVowel(last)) participle = token + "ing";
    else if (SimpleIsVowel(beforeLast)) participle = token + last + "ing";
    else participle = token + "ing";
    if (EqualIgnoringCase(participle, word)) return true;

    // "bake" gives "baked", "try" gives "tried" and "stop" gives "stopped". "play" has a vowel
    // before its y, so it goes on to the vowel case and gives "played".
    std::string past;
    if (n < 2) past = token + "ed";
    else if (last == 'e') past = token + "d";
    else if (last == 'y' && !SimpleIsVowel(beforeLast)) past = token.substr(0, n - 1) + "ied";
    else if (SimpleIsVowel(last)) past = token + "ed";
    else if (SimpleIsVowel(beforeLast)) past = token + last + "ed";
    else past = token + "ed";
    return EqualIgnoringCase(past, word);
}

std::vector<std::string> TokenizeLikePreparser(const char* text) {
    std::vector<std::string> tokens;
    if (!text) return tokens;
    // The period belongs to words, so "U.S." stays one token.
    auto wordChar = [](unsigned char c) { return IsAsciiAlnum(c) || c == '.' || c == '_'; };
    const std::size_t n = std::strlen(text);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // An apostrophe opens a token only when a letter or digit follows: "dog's" becomes "dog"
        // and "'s". Any other single-byte mark is a token by itself, so "well-known" gives three.
        if (wordChar(c) || (c == '\'' && i + 1 < n && IsAsciiAlnum(static_cast<unsigned char>(text[i + 1])))) {
            while (j < n && wordChar(static_cast<unsigned char>(text[j]))) ++j;
        } else if (IsSJISLead(c) && i + 1 < n) {
            // A double-byte character is one token of two bytes.
            j = i + 2;
        }
        tokens.emplace_back(text + i, j - i);
        i = j;
    }
    return tokens;
}

int WSANRealWordDistance(const WSAN_SENTENCE_INFO& record, int from, int to) {
    // Starts at 1, so direct neighbours have distance 1 and the result is never 0. The words
    // counted run from `from` up to but not including `to`.
    int distance = 1;
    for (int i = std::max(from, 0); i < std::min(to, record.wordCount); ++i) {
        const std::string& word = record.words[i];
        // Endings split off with an apostrophe, such as "'s", do not add to the distance.
        if (word.empty() || (word[0] == '\'' && word.size() > 1) || word.compare(0, 3, "zxj") == 0) continue;
        // A word counts once it shows a letter, a digit or a byte of 0x80 or above. Pure
        // punctuation does not: with "," and "big" in between, the distance is 2.
        for (unsigned char c : word)
            if (IsAsciiAlnum(c) || c >= 0x80) {
                ++distance;
                break;
            }
    }
    return distance;
}

// ---------------------------------------------------------------------------------------------
// The expert

int SemanticExpert::FindWSANDistance(const WSAN_SENTENCE_INFO& record, int position, int end) {
    // `position` is the last word before the gap, so counting starts at the one after it.
    return WSANRealWordDistance(record, position + 1, end);
}

bool SemanticExpert::WSANSemFeatureMatch(const WSAN_SENTENCE_INFO& record, const char* atomName, int k, int e) {
    const std::uint16_t atom = atomName ? FindSemanticAtom(atomName) : 0;
    // A missing name and one the hierarchy does not know both come out as 0, which means no match.
    if (atom == 0) return false;
    return SpanCarries(record.Span(k, e), atom);
}

float SemanticExpert::WSANExpert(const EXPERT_VIEW& view, const Sentence& sentence) {
    if (!(view.flags & kViewDictionary) || !gbUsingSWAN || view.paraphrase.IsNull()) return 0;
    const WSAN_SENTENCE_INFO* record = WSANStoreOf(sentence).Current();
    if (!record) return 0;
    const int last = view.spanLast;
    // The span length counts words beyond the first, so the test against `last` makes sure the
    // span starts within the sentence before its cell is read.
    const bool dominated = sentence.fChart && last < sentence.fNumWords && view.spanLength <= last &&
                           (sentence.Cell(view.spanLength, last).flags & kCellDominated);
    // Fetched and stripped of braces only once a target has matched, then reused for the other
    // targets and translations.
    std::string translation;
    bool haveTranslation = false;
    float score = 0;
    // This has to stand before the loop, which reads the word at `last` for its look-up.
    if (last < 0 || last >= record->wordCount || static_cast<std::size_t>(last) >= record->words.size()) return 0;
    for (const std::uint32_t t : TargetsEndingWith(record->words[last])) {
        const WSANTarget& target = kWSANTargets[t];
        // The look-up compared only the last word; the earlier words of a longer target are
        // checked here.
        if (!TargetMatches(kWSANStrings + target.textOffset, *record, last)) continue;
        for (std::uint32_t k = 0; k < target.translationCount; ++k) {
            // A word inside a multi-word dictionary entry is that entry's business.
            if (dominated) return 0;
            if (!haveTranslation) {
                translation = WithoutBraces(view.paraphrase->paraphrase.GetCookedTranslation());
                haveTranslation = true;
            }
            const WSANTranslation& reading = kWSANTranslations[target.firstTranslation + k];
            // The comparison is exact, byte for byte. If several table readings agree with the
            // translation, their scores add up.
            if (translation == kWSANStrings + reading.textOffset)
                score += FindWSANAssociates(view, reading, *record, sentence);
        }
    }
    return score;
}

float SemanticExpert::FindWSANAssociates(const EXPERT_VIEW& view, const WSANTranslation& translation,
                                         const WSAN_SENTENCE_INFO& record, const Sentence& sentence) {
    float total = 0, maximum = 0;
    const int last = view.spanLast;
    // The entry covers the words from first to last: with last at 6 and a span length of 2 it
    // starts at 4.
    const int first = last - view.spanLength;
    for (std::uint32_t a = 0; a < translation.associateCount; ++a) {
        const WSANAssociate& associate = kWSANAssociates[translation.firstAssociate + a];
        const std::vector<std::string> tokens = TokenizeLikePreparser(kWSANStrings + associate.textOffset);
        if (tokens.empty()) continue;
        // The first token tells the two kinds of associate apart. A semantic one carries the name
        // of its atom as the second token.
        if (tokens[0] == kWSANSemanticMarker)
            HandleWSANSemanticsAssociate(total, maximum, tokens, associate, first, last, record, sentence);
        else
            HandleWSANTextAssociate(total, maximum, tokens, associate, first, last, record, sentence);
    }
    // The strongest contribution counts in full and the others in proportion. Contributions of 3,
    // 2 and 1 give 6 at a proportion of 1, and 4.5 at a proportion of 0.5.
    return (total - maximum) * gProportionOverMax + maximum;
}

void SemanticExpert::HandleWSANTextAssociate(float& total, float& maximum, const std::vector<std::string>& tokens,
                                             const WSANAssociate& associate, int first, int last,
                                             const WSAN_SENTENCE_INFO& record, const Sentence& sentence) {
    const int t = static_cast<int>(tokens.size());
    const std::vector<int>& matches = record.TextMatches(kWSANStrings + associate.textOffset, tokens);
    // Matches after the entry must start behind its last word. Each occurrence adds its own
    // contribution.
    for (const int i : matches)
        if (i >= last + 1) AddContribution(total, maximum, associate.weight, WSANRealWordDistance(record, last + 1, i));
    // Matches before the entry must end ahead of its first word. With the entry starting at word
    // 4, a two-token match at 2 counts with distance 1, but one at 3 overlaps the entry and counts
    // on neither side.
    for (const int i : matches)
        if (i + t <= first) AddContribution(total, maximum, associate.weight, WSANRealWordDistance(record, i + t, first));
    if (sentence.fSWANIntersentence) FindWordsInPriorSentences(total, maximum, tokens, associate, first, sentence);
}

void SemanticExpert::HandleWSANSemanticsAssociate(float& total, float& maximum, const std::vector<std::string>& tokens,
                                                  const WSANAssociate& associate, int first, int last,
                                                  const WSAN_SENTENCE_INFO& record, const Sentence& sentence) {
    // An atom name the hierarchy does not know matches nothing.
    const std::uint16_t atom = tokens.size() >= 2 ? FindSemanticAtom(tokens[1].c_str()) : 0;
    if (atom == 0) return;
    const int n = record.wordCount;
    // Every span after the entry counts by its first word, every span before it by its last word.
    // The spans are counted in one pass over the few that carry sets; the contributions are then
    // added in the order of a walk over all spans, so the sums come out the same.
    thread_local std::vector<int> byFirst, byLast;
    // The two lists keep their storage from call to call, so the counts have to be set back to
    // zero here each time.
    byFirst.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    byLast.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    // Only ever moves forward through the spans, which works because FilledSpans lists them in
    // ascending order.
    int e = 0;
    for (const std::uint32_t at : record.FilledSpans()) {
        while (static_cast<std::size_t>(e + 1) * (e + 2) / 2 <= at) ++e;  // the span's last word
        if (e >= n) break;
        if (!SpanCarries(&record.spans[at], atom)) continue;
        // Recovers the number of words beyond the first. Index 7 moves e to 3, whose spans begin
        // at 6, so the row is 1 and the span covers words 2 and 3.
        const int row = static_cast<int>(at - static_cast<std::size_t>(e) * (e + 1) / 2);
        // A span counts once however many of its sets match, but spans of different lengths at the
        // same word each count.
        ++byFirst[e - row];
        ++byLast[e];
    }
    // Spans that overlap the entry take no part: here the first word must lie behind the entry,
    // and in the next loop the last word must lie ahead of it. Both loops start with the nearest
    // word and move outwards.
    for (int j = last + 1; j < n; ++j)
        for (int c = 0; c < byFirst[j]; ++c)
            AddContribution(total, maximum, associate.weight, WSANRealWordDistance(record, last + 1, j));
    for (int b = std::min(first, n) - 1; b >= 0; --b)
        for (int c = 0; c < byLast[b]; ++c)
            AddContribution(total, maximum, associate.weight, WSANRealWordDistance(record, b + 1, first));
    if (sentence.fSWANIntersentence) FindSemanticsInPriorSentences(total, maximum, atom, associate, first, sentence);
}

// The store keeps the sentence being parsed and no earlier one, so the searches across sentences
// have nothing to search.
void SemanticExpert::FindWordsInPriorSentences(float&, float&, const std::vector<std::string>&, const WSANAssociate&,
                                               int, const Sentence&) {}

// Receives the atom already looked up; the caller returns earlier when it is 0.
void SemanticExpert::FindSemanticsInPriorSentences(float&, float&, std::uint16_t, const WSANAssociate&, int,
                                                   const Sentence&) {}
