/*
 * Builds the parse chart of a sentence from dictionary look-ups. MakeAndFillChart allocates the
 * cells, sets the pruning limits, has FillChart look up spans of words, then adds entries for
 * hyphen and capital sequences and runs the marking and thinning passes. Entries for dictionary
 * matches go through FillChartEntry, which appends the fine POS to the sentence's fFinePOSTable
 * and stores its position in the cell's entry. Entries refer to that table by index, so its
 * elements must not be reordered while the chart is in use.
 */
#include "engine/parser/ParseChartCreator.h"

#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/SpanLookupCache.h"
#include "engine/parser/WordSenseAssociation.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

int gPruneLenReduce = 0;
bool gPrefsAsAlmighty = false;
int gDomainClearThreshold = 0;
bool gbTrackDomainActivation = false;
bool gbUsingSWAN = true;

const char* const kzxjPRDor0 = "zxjPRDor0";
const char* const kPeriodText = ".";

namespace {

// FillChartEntry turns these two codes into cell flags, which MakeAndFillChart pairs to find the
// words between them.
constexpr POS_E_Source kStartLiteralPOS{55};
constexpr POS_E_Source kEndLiteralPOS{56};

// The look-up text of a span grows in a buffer of this size; a span whose text would not fit
// is not extended further.
constexpr std::size_t kSpanTextBufferSize = 14400;
// Spans longer than this are looked up only at the slower speed levels.
constexpr int kMaxWordsAtHighSpeed = 10;
// Up to this speed level spans of any length are looked up; from 50 on, only those of ten words or
// fewer.
constexpr int kLastSlowSpeed = 49;

// Rows go by sentence length in steps of five words, columns by speed in steps of ten;
// DoSetCoreSpeed computes both indices, and kPruneScoreDiffs is read with the same pair.
constexpr int kPrunelen[12][11] = {
    {0, 19, 17, 15, 13, 13, 13, 13, 13, 9, 1}, {0, 18, 16, 15, 13, 13, 13, 13, 13, 9, 1},
    {0, 17, 15, 14, 13, 13, 13, 13, 13, 9, 1}, {0, 16, 15, 14, 13, 12, 11, 9, 7, 4, 1},
    {0, 15, 14, 13, 12, 12, 11, 9, 7, 4, 1},   {0, 14, 13, 13, 12, 12, 11, 9, 6, 4, 1},
    {0, 13, 12, 12, 11, 11, 10, 8, 6, 4, 1},   {0, 13, 12, 11, 10, 10, 9, 8, 5, 4, 1},
    {0, 13, 11, 10, 10, 10, 9, 8, 4, 4, 1},    {0, 13, 11, 10, 10, 9, 8, 7, 3, 3, 1},
    {0, 13, 11, 10, 9, 9, 8, 7, 2, 3, 1},      {0, 10, 9, 9, 9, 9, 8, 7, 2, 3, 1},
};
constexpr float kPruneScoreDiffs[12][11] = {
    {0, 6, 4.8f, 3.5f, 2.9f, 2.5f, 2.5f, 2.5f, 2.5f, 1.6f, 0},
    {0, 5.7f, 4.5f, 3.5f, 2.9f, 2.5f, 2.5f, 2.5f, 2.5f, 1.6f, 0},
    {0, 5.3f, 4.2f, 3.5f, 2.9f, 2.5f, 2.3f, 2.2f, 2.2f, 1.6f, 0},
    {0, 5, 3.9f, 3.2f, 2.5f, 2.2f, 1.9f, 1.8f, 1.8f, 1.4f, 0},
    {0, 4.7f, 3.7f, 2.8f, 2.2f, 1.9f, 1.9f, 1.8f, 1.6f, 1.4f, 0},
    {0, 4.3f, 3.3f, 2.5f, 1.9f, 1.6f, 1.5f, 1.4f, 1.4f, 1.2f, 0},
    {0, 4, 3.1f, 2.1f, 1.7f, 1.4f, 1.4f, 1.3f, 1.3f, 1.1f, 0},
    {0, 4, 3, 1.8f, 1.5f, 1.24f, 1.2f, 1.2f, 1.1f, 1, 0},
    {0, 4, 2.9f, 1.7f, 1.4f, 1.12f, 1.1f, 1.1f, 1, 0.9f, 0},
    {0, 4, 2.9f, 1.7f, 1.3f, 1.07f, 1, 1, 0.9f, 0.8f, 0},
    {0, 4, 2.9f, 1.7f, 1.3f, 1.07f, 1, 1, 0.9f, 0.8f, 0},
    {0, 3, 2.3f, 1.7f, 1.3f, 1.07f, 1, 1, 0.9f, 0.8f, 0},
};
constexpr float kSemanticPruneScoreDiffs[12] = {3, 3, 3, 1.91f, 2.53f, 3.41f, 2.34f, 1.71f, 1.66f, 1.57f, 1.31f, 0.3f};

bool StartsWithZxj(const std::string& text) { return text.size() >= 3 && text.compare(0, 3, "zxj") == 0; }
bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

std::string EntryText(const Entry_EX& entry) {
    if (const char* text = entry.PeekSrcText()) return text;
    return entry.GetSrcText();
}

// Tells the chart builder whether a look-up text may begin a longer headword.
class ReasonForFurtherLookupsHelper : public MaybeAnyLongerCallback {
public:
    explicit ReasonForFurtherLookupsHelper(int coreSpeed) : fCoreSpeed(coreSpeed) {}
    // Called during a look-up, and by LookUpSpans itself when a kept answer says that longer
    // headwords exist.
    MaybeAnyLongerCallback& FoundOne() override {
        fFound = true;
        return *this;
    }
    int GetCoreSpeed() const override { return fCoreSpeed; }
    bool Found() const { return fFound; }

private:
    bool fFound = false;
    int fCoreSpeed;
};

// One enabled paraphrase is enough. Without a learning interface the fine POS counts as enabled;
// with one, a fine POS that has no paraphrases does not.
bool IsPOSEnabled(const FinePOS_EX& finePOS) {
    auto* learning = LearningInterfaceOf(finePOS);
    if (!learning) return true;
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it)
        if (!IsDisabled(*learning, finePOS, *it)) return true;
    return false;
}

}  // namespace

// Lowers the two preferred types to eIdiomNormal while the sentence's switch for them is off;
// other types pass unchanged.
IdiomType GatedIdiomType(const FinePOS_EX& finePOS, const Sentence& sentence) {
    IdiomType type = finePOS.GetIdiomType();
    if (type == eIdiomPreferredPOS && !sentence.fPreferredPOSSwitch) return eIdiomNormal;
    if (type == eIdiomPreferredAlways && !sentence.fPreferredAlwaysSwitch) return eIdiomNormal;
    return type;
}

DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>* LearningInterfaceOf(const FinePOS_EX& finePOS) {
    return Dictionary_EX(finePOS.GetOwningEntry().GetDictionary()).GetDictionaryLearningInterface(true);
}

bool IsDisabled(const DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning, const FinePOS_EX& finePOS,
                const Paraphrase_EX& paraphrase) {
    return learning.IsDisabled(finePOS, paraphrase);
}

bool IsPrefferred(const DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning, const FinePOS_EX& finePOS,
                  const Paraphrase_EX& paraphrase) {
    float value = 0;
    // Only a stored value of exactly 1.0 counts as preferred; a paraphrase without a learned value
    // does not.
    return learning.GetLearningValue(finePOS, paraphrase, &value) && value == 1.0f;
}

const FinePOS_EX& ParseChartCreator::EntryFinePOS(const ParseChartEntry& entry) const {
    // Valid only for entries of kind kDictionaryEntry, since in other kinds finePOSIndex holds a
    // child's position.
    return fSentence->fFinePOSTable.at(entry.finePOSIndex);
}

// Appends one dictionary entry to the cell of the L + 1 words beginning at start, and returns the
// idiom type after the sentence's switches are applied.
IdiomType ParseChartCreator::FillChartEntry(const FinePOS_EX& finePOS, short start, std::uint16_t L,
                                            bool capitalSequence) {
    if (start < 0 || static_cast<std::size_t>(start) + L >= fSentence->fNumWords)
        throw std::out_of_range("chart cell outside the sentence");
    PCHART_CELL& cell = fSentence->Cell(L, start + L);
    // Entry counts and fine-POS positions are 16-bit.
    if (fSentence->fFinePOSTable.size() >= 0xFFFF) throw HitLimitException();
    // Checked before the addition because capacity is 16-bit: 65505 can still grow to 65535,
    // anything above would wrap.
    if (cell.count == cell.capacity && cell.capacity > 0xFFFF - kChartEntryGrowth) throw HitLimitException();

    if (capitalSequence) cell.flags |= kCellCapitalSequence;
    if (cell.count == cell.capacity) {
        std::uint16_t grown = cell.capacity + kChartEntryGrowth;
        auto* entries = new ParseChartEntry[grown]();
        std::copy(cell.entries, cell.entries + cell.count, entries);
        // With capacity 0 the cell has no array made by chart building, so there is nothing to
        // delete.
        if (cell.capacity) delete[] cell.entries;
        cell.entries = entries;
        cell.capacity = grown;
    }
    // Only kind, position and flags are set below; the other fields rely on the slot being zeroed.
    ParseChartEntry& entry = cell.entries[cell.count++];
    entry.kind = kDictionaryEntry;
    entry.finePOSIndex = static_cast<std::uint16_t>(fSentence->fFinePOSTable.size());
    fSentence->fFinePOSTable.push_back(finePOS);

    POS_E_Source pos = finePOS.GetFinePOS();
    if (pos == kStartLiteralPOS) cell.flags |= kCellStartLiteral;
    if (pos == kEndLiteralPOS) cell.flags |= kCellEndLiteral;
    if (finePOS.GetPrimed()) entry.flags |= kEntryPrimed;

    // The cell's almighty flag and the entry's preferred flag go by the ungated type, so the
    // sentence's switches affect only kEntryAlwaysUse further down.
    IdiomType type = finePOS.GetIdiomType();
    if (type == eIdiomAlmighty || (type == eIdiomPreferential && gPrefsAsAlmighty)) cell.flags |= kCellAlmighty;
    if (type == eIdiomAlmighty || type == eIdiomPreferential) {
        entry.flags |= kEntryPreferred;
    } else if (auto* learning = LearningInterfaceOf(finePOS)) {
        // For other idiom types, one paraphrase with a preferred learning value is enough to mark
        // the whole entry.
        for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
            if (IsPrefferred(*learning, finePOS, *it)) {
                entry.flags |= kEntryPreferred;
                break;
            }
        }
    }
    IdiomType gated = GatedIdiomType(finePOS, *fSentence);
    if (gated == eIdiomPreferredPOS || gated == eIdiomPreferredAlways) entry.flags |= kEntryAlwaysUse;
    return gated;
}

// Derives the pruning limits from speed and length. Speed 50 with 23 words gives v = 55 / 10 = 5
// and w = 23 / 5 = 4, hence prune length 12, score difference 1.9 and semantic difference 2.53.
void ParseChartCreator::DoSetCoreSpeed() {
    int speed = fSentence->fSpeedLevel;
    int v = speed + 5 <= 109 ? (speed + 5) / 10 : 10;
    int n = fSentence->fNumWords;
    // Sentences of 55 words or more share the last row, which keeps the index inside the twelve
    // rows.
    int w = n <= 59 ? n / 5 : 11;
    // The global reduction applies from ten words on; shorter sentences keep the table's length.
    int length = kPrunelen[w][v] - (n > 9 ? gPruneLenReduce : 0);
    fSentence->pruneLength = static_cast<std::uint16_t>(length);
    fSentence->pruneScoreDiff = fSentence->pruneLength ? kPruneScoreDiffs[w][v] : 0.0f;
    float x = kSemanticPruneScoreDiffs[w];
    // Column 0 gets a limit so large that it hardly ever cuts. Columns 1 to 4 widen the table
    // value by 4 down to 1, and columns 9 and 10 halve it.
    if (v == 0) fSentence->semanticPruneScoreDiff = 3.0e38f;
    else if (v <= 4) fSentence->semanticPruneScoreDiff = static_cast<float>(5 - v) + x;
    else if (v <= 8) fSentence->semanticPruneScoreDiff = x;
    else fSentence->semanticPruneScoreDiff = x * 0.5f;
}

short ParseChartCreator::MakeAndFillChart(bool, const Dictionary_EX& lookup, const Dictionary_EX& special,
                                          const Dictionary_EX& missing) {
    Sentence& s = *fSentence;
    s.AllocateChart();
    // Needs only the word count and speed level, so it can run before there are entries.
    DoSetCoreSpeed();
    // The result handed back at the end is FillChart's; the later passes do not change it.
    short result = FillChart(&s.fWords, lookup, special, missing);
    MakeHyphenSeqs(&s.fWords);
    HandleSenses(special);

    const int n = s.fNumWords;
    // First word after the latest start literal, or -1 while none is open. A start literal on word
    // 2 and an end literal on word 6 give marker 3 and mark words 3 to 5.
    int marker = -1;
    for (int e = 0; e < n; ++e) {
        for (int L = 0; L <= e; ++L) {
            int start = e - L;
            const PCHART_CELL& cell = s.Cell(L, e);
            if (cell.flags & kCellStartLiteral) marker = e + 1;
            // The last test demands at least one word between the literals; for adjacent ones
            // nothing is marked and the marker stays open.
            if ((cell.flags & kCellEndLiteral) && marker >= 0 && start - 1 >= marker) {
                MarkChartForOneSetPOS(special, static_cast<std::uint16_t>(marker), static_cast<std::uint16_t>(start - 1),
                                      0x8001);
                marker = -1;
            }
        }
    }

    MarkChartForSetPOS(special);
    AlwaysUse();
    if (s.fParseFlags & Sentence::kBestOnly) AlmightySeek();
    DictEntrySeek();
    ZZZInitSentenceForWSAN(&s);
    CountDomains();
    EliminateAlternateOnlyEntries();

    for (std::size_t i = 0, cells = ChartCellCount(n); i < cells; ++i) {
        PCHART_CELL& cell = s.fChart[i];
        // Also passes over cells that never got an array, since both their numbers are 0.
        if (cell.count >= cell.capacity) continue;
        // Trims the slack of growing 30 slots at a time: 7 entries in 30 slots shrink to 7. An
        // emptied cell keeps one slot, so its capacity stays non-zero and FreeEntries still
        // deletes the array.
        std::uint16_t size = std::max<std::uint16_t>(cell.count, 1);
        auto* entries = new ParseChartEntry[size]();
        std::copy(cell.entries, cell.entries + cell.count, entries);
        delete[] cell.entries;
        cell.entries = entries;
        cell.capacity = size;
    }

    SetCellFlags(s.fWords);
    return result;
}

// Order matters: the lower-case names need the span look-ups done first, because they are tried
// only for words still uncovered, and the eliminating passes come after all three look-up steps so
// that they see the entries of each.
short ParseChartCreator::FillChart(std::vector<PreparsedWord>* words, const Dictionary_EX& lookup,
                                   const Dictionary_EX& special, const Dictionary_EX& missing) {
    LookUpSpans(*words, lookup);
    LookUpLowerCaseNames(*words, lookup);
    LoadExtraChartWords(fSentence, lookup);
    EliminateEntriesWithAbsentParticles();
    EliminateEntriesWithNoEnabledParaphrases();
    EliminateEntriesOutrankedByUserEntries();
    fSentence->fSWords.RegisterAllSWord(fSentence);
    FindAUFinePOSForEachCell();
    CreateAllCapWordEntries(words, special);
    short result = GenerateMissingWordEntries(words->empty() ? nullptr : words->data(), special, missing);
    InheritFromSD();
    return result;
}

// Puts the fine POSes of a headword into one cell, leaving out those with no enabled paraphrase
// and those IsSuppressedTBEEntry rejects. A headword may therefore match and still add nothing.
void ParseChartCreator::PutEntryFinePOSes(const Entry_EX& entry, std::uint16_t start, std::uint16_t L) {
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        FinePOS_EX finePOS = *it;
        if (IsPOSEnabled(finePOS) && !IsSuppressedTBEEntry(finePOS))
            FillChartEntry(finePOS, static_cast<short>(start), L, false);
    }
}

// For each start word t, grows the span one word at a time to v, looks up its text and files the
// matches. A start is given up as soon as no longer span from it could match, which saves most of
// the quadratic number of look-ups.
void ParseChartCreator::LookUpSpans(std::vector<PreparsedWord>& words, const Dictionary_EX& lookup) {
    const int n = fSentence->fNumWords;
    const int speed = fSentence->fSpeedLevel;
    // No member finds a span with more blanks than its longest headword unless a hyphen or a
    // placeholder word lets a rewrite join words: such spans are not looked up, and a start's
    // spans end once the words still to come hold neither a hyphen nor a "j" that could make one.
    const int most = lookup.GetRep()->LongestFindingKeyBlanks();
    // The extra element for position n stays false, so mayJoinFrom[v + 1] can be read when v is
    // the last word.
    std::vector<bool> mayJoinFrom(static_cast<std::size_t>(n) + 1, false);
    for (int w = n - 1; w >= 0; --w)
        mayJoinFrom[w] = mayJoinFrom[w + 1] || words[w].text.find_first_of("-j") != std::string::npos;
    auto keyOf = [](const std::string& span) {
        // The key ends at the first zero byte, so blanks and hyphens after one do not count.
        return std::string_view(span.c_str(), ::strnlen(span.c_str(), span.size()));
    };
    // A hyphen or a placeholder word in the span itself may let a rewrite join words.
    auto mayJoinWithin = [](std::string_view key) {
        return key.find('-') != std::string_view::npos || key.find("zxj") != std::string_view::npos;
    };
    auto beyondEveryHeadword = [&](const std::string& span) {
        const std::string_view key = keyOf(span);
        // A negative limit means no limit. With a limit of 3, a text holding 4 blanks is skipped
        // unless it has a hyphen or a placeholder.
        return most >= 0 && !mayJoinWithin(key) && std::count(key.begin(), key.end(), ' ') > most;
    };
    // Kept answers stand for the composite's only when it is over the cache's dictionaries.
    SpanLookupCache* const cache = fSentence->fSpanLookups && fSentence->fSpanLookups->Active() ? fSentence->fSpanLookups : nullptr;
    std::string text;
    for (int t = 0; t < n; ++t) {
        for (int v = t; v < n; ++v) {
            const int k = v - t + 1;
            bool commaSpaced = false;
            bool tooLong = false;
            bool mayBeginLonger = false;
            // Words "red," and "blue" written without a space are tried as "red, blue" first. The
            // second pass tries "red,blue", and only if the first reported a possible longer
            // headword.
            for (int pass = 0; pass < 2; ++pass) {
                ReasonForFurtherLookupsHelper reason(speed);
                text.clear();
                for (int w = t; w <= v; ++w) {
                    const PreparsedWord& word = words[w];
                    // Inside a longer span the placeholder is spelled as a period; looked up alone
                    // it keeps its own text.
                    if (k >= 2 && word.text == kzxjPRDor0) {
                        text += kPeriodText;
                    } else {
                        // Placeholder words are set off by blanks on both sides; testing the last
                        // character avoids a double blank.
                        if (StartsWithZxj(word.text) && !text.empty() && text.back() != ' ') text += ' ';
                        text += word.text;
                    }
                    if (w == v) continue;
                    if (word.whiteSpaceFollows || StartsWithZxj(word.text)) text += ' ';
                    if (pass == 0 && !text.empty() && text.back() == ',' && !word.whiteSpaceFollows) {
                        text += ' ';
                        commaSpaced = true;
                    }
                }
                if (text.size() >= kSpanTextBufferSize) {
                    tooLong = true;
                    break;
                }
                // Leaves mayBeginLonger as it was, so the start ends here too unless words could
                // still be joined.
                if (beyondEveryHeadword(text)) break;
                // A longer span at high speed is not looked up, so it reports no longer headword,
                // and the test at the end of the loop normally drops this start.
                if (k <= kMaxWordsAtHighSpeed || speed <= kLastSlowSpeed) {
                    // Shared by kept and fresh answers, so both mark the words and fill the cells
                    // in the same way.
                    auto put = [&](const Entry_EX& entry) {
                        std::string entryText = EntryText(entry);
                        // Done for every match, even when all its fine POSes are then filtered
                        // out.
                        MarkWordsAccordingToCaseMatch(static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(v + 1),
                                                      entryText.c_str(), text);
                        const std::string& lastText = words[v].text;
                        if (k == 1) {
                            PutEntryFinePOSes(entry, t, 0);
                        } else if (lastText == kPeriodText || lastText == kzxjPRDor0) {
                            // A headword that ends in a period is filed with and without it. For
                            // "etc" and "." at words 3 and 4 that means the cell of words 3 to 4
                            // and the cell of word 3 alone; if word 4 ends the sentence, only the
                            // latter, which leaves the final period free.
                            if (v != n - 1) PutEntryFinePOSes(entry, t, static_cast<std::uint16_t>(v - t));
                            PutEntryFinePOSes(entry, t, static_cast<std::uint16_t>(v - t - 1));
                        } else {
                            PutEntryFinePOSes(entry, t, static_cast<std::uint16_t>(v - t));
                        }
                    };
                    if (const SpanLookupCache::Answer* kept = cache ? cache->Find(text, speed) : nullptr) {
                        for (const Entry_EX& entry : kept->entries) put(entry);
                        // Replays what the look-up would have reported; without it the span would
                        // stop growing too early.
                        if (kept->foundLonger) reason.FoundOne();
                    } else {
                        SpanLookupCache::Recording recording(cache);
                        for (auto it = lookup.Lookup(text, &reason); !it.IsAtEnd(); ++it) {
                            Entry_EX entry = *it;
                            recording.Add(entry);
                            put(entry);
                        }
                        // Stored after the iteration is over, when both the list of entries and
                        // the longer-headword answer are complete. The speed belongs to the key
                        // because the look-up can read it through the callback.
                        recording.Finish(text, speed, reason.Found());
                    }
                }
                mayBeginLonger = mayBeginLonger || reason.Found();
                if (!(pass == 0 && reason.Found() && commaSpaced)) break;
            }
            // Every longer span from this start would have an even longer text, so the start is
            // finished.
            if (tooLong) break;
            // No headword of any member, in any rewritten form, begins with this span (or it was
            // not looked up, and no longer one would be): a longer one from the same start can
            // only be found where a hyphen or a placeholder word lets a rewrite join words.
            if (!mayBeginLonger && !mayJoinFrom[v + 1] && !mayJoinWithin(keyOf(text))) break;
        }
    }
}

// Records on the words from first up to, but not including, end whether the headword has an
// upper-case or lower-case letter where each word begins. The flags add up over all headwords
// found, so a word can carry both.
void ParseChartCreator::MarkWordsAccordingToCaseMatch(std::uint16_t first, std::uint16_t end, const char* entryText,
                                                      const std::string& lookupText) {
    auto& words = fSentence->fWords;
    if (CaseInsensitiveEqual(std::string_view(entryText), std::string_view(lookupText))) {
        // The two texts agree apart from case, so a position in the headword can be kept in step
        // with the words.
        std::size_t pos = 0, length = std::strlen(entryText);
        for (std::uint16_t w = first; w < end; ++w) {
            if (pos < length) {
                auto c = static_cast<unsigned char>(entryText[pos]);
                // A word that begins with a non-ASCII byte, a digit or a sign gets neither flag.
                if (c < 0x80) {
                    if (IsAsciiUpper(c)) words[w].flags |= PreparsedWord::kUpperCaseMatch;
                    else if (IsAsciiLower(c)) words[w].flags |= PreparsedWord::kLowerCaseMatch;
                }
            }
            // The placeholder stood in the look-up text as a single period, so the position moves
            // by one and not by the nine characters of its own text.
            if (w > first && words[w].text == kzxjPRDor0) {
                pos += 1;
            } else {
                // After the word, blanks are skipped too, including one that LookUpSpans put in
                // after a comma.
                pos += words[w].text.size();
                while (pos < length && (entryText[pos] == ' ' || entryText[pos] == '\t')) ++pos;
            }
        }
        return;
    }
    // The headword differs from the look-up text in more than case, so positions cannot be
    // compared; its tokens are matched to the words in order instead.
    const char* cursor = entryText;
    std::uint16_t w = first;
    while (w < end) {
        std::string token = GetNextToken(cursor);
        if (token.empty()) break;
        auto c = static_cast<unsigned char>(token[0]);
        if (c < 0x80 && IsAsciiUpper(c)) words[w].flags |= PreparsedWord::kUpperCaseMatch;
        else if (IsAsciiLower(c)) words[w].flags |= PreparsedWord::kLowerCaseMatch;
        // One token stands for a run of words written without space between them. Each word before
        // the one that white space follows gets kLowerCaseMatch whatever its letters; the
        // increment after the loop steps past that last word.
        while (w < end && !words[w].whiteSpaceFollows) {
            words[w].flags |= PreparsedWord::kLowerCaseMatch;
            ++w;
        }
        ++w;
    }
}

void ParseChartCreator::LookUpLowerCaseNames(std::vector<PreparsedWord>& words, const Dictionary_EX& lookup) {
    // A name written in lower case ("england", "kobe") that no word of the dictionaries matches
    // is the name: a capitalised headword is looked up for it, and only a capitalised one taken.
    const std::size_t n = std::min<std::size_t>(words.size(), fSentence->fNumWords);
    for (std::size_t w = 0; w < n; ++w) {
        const std::string& text = words[w].text;
        // A word counts as known if any span over it has entries, even a longer one. Anything but
        // a to z rules it out, so "o'neil" is not tried.
        if (text.size() < 2 || !std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiLower(c); }) ||
            AnyParseChartEntriesCoveringWord(w))
            continue;
        std::string capitalised = text;
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
        for (auto it = lookup.Lookup(capitalised); !it.IsAtEnd(); ++it) {
            const Entry_EX entry = *it;
            const std::string entryText = EntryText(entry);
            if (entryText.empty() || !IsAsciiUpper(static_cast<unsigned char>(entryText[0]))) continue;
            PutEntryFinePOSes(entry, static_cast<std::uint16_t>(w), 0);
        }
    }
}

// Files look-ups of given texts under given word ranges, both ends included: first 2 and last 4
// fill the cell of row 2 ending at word 4.
void ParseChartCreator::LoadExtraChartWords(Sentence* sentence, const Dictionary_EX& lookup) {
    const int n = sentence->fNumWords;
    for (const ExtraChartWord& extra : sentence->fExtraWords) {
        // A record that lies outside the sentence would address a cell that does not exist.
        if (extra.last < extra.first || extra.last >= n) continue;
        for (auto it = lookup.Lookup(extra.text); !it.IsAtEnd(); ++it)
            PutEntryFinePOSes(*it, extra.first, static_cast<std::uint16_t>(extra.last - extra.first));
    }
}

// Turns the ranges found before parsing into entries and counts at which words they start and end,
// for MarkForcedUnits to use.
void ParseChartCreator::HandleSenses(const Dictionary_EX& special) {
    const int n = fSentence->fNumWords;
    std::vector<SenseCounter> counters(n);
    // Points into a local vector, so it is valid only until this method ends and is reset before
    // that.
    fSenseCounters = counters.data();
    for (const PreparseSense& sense : fSentence->fSenses) {
        if (sense.last < sense.first || sense.last >= n) continue;
        const std::uint16_t L = sense.last - sense.first;
        switch (sense.kind) {
        case PreparseSense::kHyphenSequence:
        case PreparseSense::kNumericHyphenSequence:
            // Counted whether or not entries are made, so ranges the dictionaries already cover
            // also take part in the marking.
            ++counters[sense.first].starts;
            ++counters[sense.last].ends;
            // Made-up entries are only a fallback: a cell that a look-up has filled is left alone.
            if (!fSentence->Cell(L, sense.last).HasEntries()) {
                if (sense.kind == PreparseSense::kHyphenSequence) MakeHyphenSequenceEntries(sense, special);
                else MakeNumericHyphenSequenceEntries(sense, special);
            }
            break;
        case PreparseSense::kCapitalSequence: {
            FinePOS_EX finePOS = CreateParaphraseInTempDict(special, "(capseq)", "", "N_CAPSEQ").GetFinePOS();
            // The value grows with length: a sequence of three words has L = 2 and gets it
            // doubled. The product is formed as a long and clamped, since the target is 16-bit.
            long p = static_cast<long>(finePOS.GetPValue()) * L;
            finePOS.SetPValue(static_cast<std::int16_t>(std::clamp<long>(p, -32768, 32767)));
            FillChartEntry(finePOS, static_cast<short>(sense.first), L, true);
            break;
        }
        default: break;
        }
    }
    // Has to follow the loop, as it needs the complete counts and the entries just made.
    MarkForcedUnits();
    fSenseCounters = nullptr;
}

// Pairs a word i where a range starts with the next word b where one ends, and flags the spans
// that reach beyond the longest units with entries on either side. With i = 2, b = 3 and 8 words,
// if those units are words 1 to 2 and 3 to 4, the flagged spans are 0 to 2, 3 to 5, 3 to 6 and 3
// to 7.
void ParseChartCreator::MarkForcedUnits() {
    const int n = fSentence->fNumWords;
    if (n == 0 || !fSenseCounters) return;
    auto hasEntries = [&](int start, int last) { return fSentence->Cell(last - start, last).HasEntries(); };
    int previous = -1, i = 0;
    while (i < n) {
        if (!fSenseCounters[i].starts) {
            ++i;
            continue;
        }
        int b = i + 1;
        while (b < n && !fSenseCounters[b].ends) ++b;
        if (b >= n) return;
        // Searching from the sentence's first word finds the longest span with entries that ends
        // at i.
        int s = 0;
        while (s <= i && !hasEntries(s, i)) ++s;
        // Nothing ends at i, so this pair sets no flags and the search goes on after b.
        if (s > i) {
            i = b + 1;
            continue;
        }
        // The left unit would overlap the previous pair's right unit; marking stops altogether,
        // but flags already set remain.
        if (s <= previous) return;
        // Searching back from the sentence's last word finds the longest span with entries that
        // begins at b.
        int E = n - 1;
        while (E >= b && !hasEntries(b, E)) --E;
        if (E < b) {
            i = b + 1;
            continue;
        }
        // Another range starting inside the right unit makes the pairing ambiguous, so marking
        // ends here.
        for (int w = b + 1; w <= E; ++w)
            if (fSenseCounters[w].starts) return;
        for (int start = 0; start < s; ++start) fSentence->Cell(i - start, i).flags |= kCellCrossesForcedUnit;
        for (int last = E + 1; last < n; ++last) fSentence->Cell(last - b, last).flags |= kCellCrossesForcedUnit;
        // The next left unit has to begin after this word.
        previous = E;
        i = E + 1;
    }
}

// Goes through all spans of L + 1 words that contain the word. For word 2 of 5 and L = 1 the last
// word e runs from 2 to 3, giving spans 1 to 2 and 2 to 3; the two bounds keep spans inside the
// sentence.
bool ParseChartCreator::AnyParseChartEntriesCoveringWord(unsigned long word) const {
    const long n = fSentence->fNumWords;
    const long w = static_cast<long>(word);
    for (long L = 0; L < n; ++L)
        for (long e = std::max(w, L); e <= std::min(w + L, n - 1); ++e)
            if (fSentence->Cell(L, e).HasEntries()) return true;
    return false;
}

// Applies only while the sentence's fSuppressTBE is set, and then to fine POSes whose name begins
// with "K-"; one without a name is kept.
bool ParseChartCreator::IsSuppressedTBEEntry(const FinePOS_EX& finePOS) const {
    if (!fSentence->fSuppressTBE) return false;
    const char* name = POS_E_SourceName(finePOS.GetFinePOS());
    return name && std::strncmp(name, "K-", 2) == 0;
}
