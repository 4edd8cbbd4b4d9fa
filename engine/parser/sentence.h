// The working record of one source sentence while it is analysed and translated: a copy of the
// sentence options, its analysed words, the parse chart over them, the sentence's own
// dictionaries and domains, the parser's heaps and the clock that bounds its time.
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/Extent.h"
#include "engine/parser/ActiveDomains.h"
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ParseChart.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/SentenceUserOptions.h"
#include "engine/parser/UserOptions.h"
#include "engine/tokens/Token.h"
#include "engine/tokens/TokenStringDatabase.h"
#include "engine/tokens/dbcsval.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

class SpanLookupCache;

struct PreparsedWord {
    // Word flags.
    static constexpr std::uint32_t kUpperCaseMatch = 0x01;
    static constexpr std::uint32_t kLowerCaseMatch = 0x02;
    static constexpr std::uint32_t kTrueCapital = 0x04;
    static constexpr std::uint32_t kAllCapitals = 0x08;
    static constexpr std::uint32_t kHasCapitalWordEntries = 0x10;
    // Second flags.
    static constexpr std::uint16_t kClockMinutes = 0x40;
    static constexpr std::uint16_t kClockHour = 0x80;
    static constexpr std::uint16_t kTakesNoPeriod = 0x100;
    // The same bit as the preparser sets it: white space follows the word, so it takes no period.
    static constexpr std::uint16_t kFollowedByWhite = 0x100;

    std::uint32_t flags = 0;
    Token token = kNoToken;
    std::string text;  // Shift-JIS
    bool whiteSpaceFollows = false;
    // Shift-JIS byte positions in the sentence's source text, from its first token.
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::vector<FinePOS_EX> entries;
    std::uint16_t hyphenSeqStart = 0;  // non-zero on the first word of a hyphenated sequence
    std::uint16_t hyphenSeqEnd = 0;    // and on its last
    std::uint16_t flags2 = 0;

    // Second flags the preparser sets.
    static constexpr std::uint16_t kQuotePunctuation = 0x0002 | 0x0020;  // rewritten ?, ! or . before a closing quote

    void AddDEToWord(const FinePOS_EX& entry) { entries.push_back(entry); }
};

struct PreparseSense {
    enum Kind : std::int32_t { kHyphenSequence = 1, kNumericHyphenSequence = 2, kCapitalSequence = 3 };
    std::int32_t kind = 0;
    std::string text;  // Shift-JIS
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

struct ExtraChartWord {
    std::string text;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// A span the user forced to one part of speech, by token positions.
struct SetPOSRecord {
    std::uint16_t code = 0;
    std::uint16_t start = 0;
    std::uint16_t end = 0;
};

// Told about a word no dictionary knows: its Shift-JIS text, its start position, user data.
using MissingWordCallback = void (*)(const char* word, std::uint16_t start, int* userData);

class Sentence;
struct PARSED_NODE;
class WSAN_Intersentence;

// Temporary dictionaries that keep the ids of the dictionaries whose entries they alias.
class TempDictSetForAliasing {
public:
    // Made empty with the id on first request.
    Dictionary_EX_Temporary GetTempDict(std::uint16_t id) {
        auto it = fDictionaries.find(id);
        if (it == fDictionaries.end()) {
            it = fDictionaries.emplace(id, Dictionary_EX_Temporary()).first;
            it->second.SetID(id);
        }
        return it->second;
    }

private:
    std::map<std::uint16_t, Dictionary_EX_Temporary> fDictionaries;
};

// The words of the sentence that idioms need.
class SWordRegistry {
public:
    void RegisterAllSWord(Sentence* sentence);
    void MaybeRegisterSWord(const FinePOS_EX& finePOS);
    bool SWordFound(const char* text) const { return fWords.count(text) != 0; }
    const std::set<std::string>& Words() const { return fWords; }

private:
    std::set<std::string> fWords;
};

class Sentence {
public:
    // Parse flags.
    static constexpr std::uint16_t kBestOnly = 0x01;
    static constexpr std::uint16_t kQuickTranslationDone = 0x02;
    static constexpr std::uint16_t kQuickTranslationWanted = 0x04;

    // Heap of fixed-size blocks carved front to back, released all at once.
    class SimpleDataHeap {
    public:
        static constexpr std::size_t kSubHeapSize = 262136;
        SimpleDataHeap() = default;
        SimpleDataHeap(const SimpleDataHeap&) = delete;
        SimpleDataHeap& operator=(const SimpleDataHeap&) = delete;
        ~SimpleDataHeap() { FreeAllData(false); }
        // Aligned to 8 bytes; a request larger than a block gets a block of its own size.
        void* Alloc(std::size_t size) {
            size = (size + 7) & ~std::size_t(7);
            if (fUsed.empty() || fCursor + size > fUsed.back().size) {
                std::size_t want = size > kSubHeapSize ? size : kSubHeapSize;
                if (!fSpare.empty() && fSpare.back().size >= want) {
                    fUsed.push_back(fSpare.back());
                    fSpare.pop_back();
                } else {
                    fUsed.push_back(Block{want == kSubHeapSize ? NewStandardBlock() : new char[want], want});
                }
                fCursor = 0;
            }
            void* place = fUsed.back().data + fCursor;
            fCursor += size;
            return place;
        }
        // Used blocks become spare blocks; without keep the spare blocks are deleted too.
        void FreeAllData(bool keep) {
            fSpare.insert(fSpare.end(), fUsed.begin(), fUsed.end());
            fUsed.clear();
            fCursor = 0;
            if (!keep) {
                for (auto& block : fSpare) {
                    if (block.size == kSubHeapSize) ReleaseStandardBlock(block.data);
                    else delete[] block.data;
                }
                fSpare.clear();
            }
        }

    private:
        // A run makes a sentence, with its heaps, for every sentence it reads and for every
        // word whose alternatives it offers; a block of the standard size costs the allocator
        // far more than handing on one that a finished sentence of the thread left.
        static char* NewStandardBlock();
        static void ReleaseStandardBlock(char* data);
        struct Block {
            char* data;
            std::size_t size;
        };
        std::vector<Block> fUsed, fSpare;
        std::size_t fCursor = 0;
    };

    explicit Sentence(const SentenceUserOptions& options = SentenceUserOptions());
    ~Sentence();
    // The graph, the chart with its entries, the words and senses and the buffer.
    void FreeDynamicData();
    Sentence(const Sentence&) = delete;
    Sentence& operator=(const Sentence&) = delete;

    // Loads the words; mode 1 asks for a quick translation, above 1 only frees the dynamic
    // data. Returns mode.
    int SetPreparsedWords(const std::vector<PreparsedWord>& words, const std::vector<PreparseSense>& senses,
                          const std::vector<ExtraChartWord>& extraWords, int mode);

    std::uint16_t GetMaxSavedParses() const { return fMaxSavedParses; }
    std::uint16_t SetMaxSavedParses(std::uint16_t value) {
        std::uint16_t old = fMaxSavedParses;
        fMaxSavedParses = value;
        return old;
    }

    // The parser's code calls these, so they live here rather than with the rest of the
    // record, which itself calls into the parser.
    void ResetClock() { fClockStart = std::clock(); }
    // The limit of a speed level in seconds, 0 for a level that has none.
    static float TimeLimitSeconds(std::uint16_t speedLevel) {
        switch (speedLevel) {
        case 0: case 10: return 300;
        case 20: case 30: return 120;
        case 40: case 50: return 30;
        case 60: case 70: case 80: return 20;
        case 90: case 100: return 10;
        default: return 0;
        }
    }
    // True once the processor time since ResetClock reaches the speed level's limit.
    bool TimeLimitExceeded() const {
        float limit = TimeLimitSeconds(fSpeedLevel);
        if (limit == 0) return false;
        auto ticks = static_cast<std::uint32_t>(std::clock() - fClockStart);
        return static_cast<float>(ticks) / static_cast<float>(CLOCKS_PER_SEC) >= limit;
    }

    // The source text of the tokens from serial first to serial last; a Newline as a space.
    std::wstring GetSourceStringWithoutNL(std::uint32_t first, std::uint32_t last) const {
        std::wstring text;
        bool inside = false;
        for (Token t : fSourceTokens) {
            if (!inside && TokenSerial(t) == first) inside = true;
            if (!inside) continue;
            TokenTypeID type = TokenType(t);
            const wchar_t* piece = nullptr;
            if (type == kNewline) text += L' ';
            else if (fTokenStrings && fTokenStrings->Find(t, &piece) && piece) text += piece;
            if (TokenSerial(t) == last) break;
        }
        return text;
    }
    // The English text of the words, in braces.
    std::wstring MakeETrans(std::uint16_t firstWord, std::uint16_t lastWord) const {
        if (firstWord >= fWords.size() || lastWord >= fWords.size()) return L"{}";
        // Without the chain's token texts the words' own texts stand for the source.
        if (!fTokenStrings) {
            std::string text;
            for (std::uint16_t w = firstWord; w <= lastWord; ++w) {
                text += fWords[w].text;
                if (w < lastWord && fWords[w].whiteSpaceFollows) text += ' ';
            }
            return L"{" + SJISToWide(text) + L"}";
        }
        return L"{" + GetSourceStringWithoutNL(TokenSerial(fWords[firstWord].token), TokenSerial(fWords[lastWord].token)) + L"}";
    }
    std::wstring GetPureE() const;

    PCHART_CELL& Cell(std::size_t row, std::size_t last) { return fChart[ChartCellIndex(row, last)]; }
    const PCHART_CELL& Cell(std::size_t row, std::size_t last) const { return fChart[ChartCellIndex(row, last)]; }
    // n(n+1)/2 empty cells; HitLimitException above kMaxChartWords words.
    void AllocateChart() {
        FreeChart();
        if (fNumWords > kMaxChartWords) throw HitLimitException();
        if (fNumWords) fChart = new PCHART_CELL[ChartCellCount(fNumWords)];
    }
    void FreeChart() {
        delete[] fChart;
        fChart = nullptr;
    }

    // The table of kept parses; first so that it is made first and goes last.
    CHOICE_PLATFORM fChoicePlatform;

    // Options copied from the SentenceUserOptions.
    LearningStrengthUserOption fLearningStrength;
    TheyTransUserOption fTheyTrans;
    PolitenessLevelUserOption fPoliteness;
    std::int32_t fStyleCode = 13;
    std::uint8_t fTheOption = 0;
    std::int32_t fYouOption = 0;
    std::int32_t fDigitMode = 0;
    std::array<std::uint8_t, 132> fOptionBlock{};
    // The translator's switches, overwritten before each sentence.
    std::uint8_t fUserDictPreferred = 1, fTranslationPOS = 1, fDocument = 0;
    std::uint16_t fMaxSavedParses = 1;
    std::uint8_t fDialog = 0, fParenAtEnd = 0, fDialogByte3 = 0;
    std::uint8_t fOptionByte1 = 1, fOptionByte2 = 1;
    // Set by the alternate translator: readings of the general domain then count as matching.
    std::uint8_t fGeneralDomain = 0;
    std::uint8_t fSuppressTBE = 0;
    std::uint8_t fMakePartialGraph = 1;
    // The gates of the preferred-POS and preferred-always idiom types.
    std::uint8_t fPreferredPOSSwitch = 1, fPreferredAlwaysSwitch = 1;
    // Turns the word-sense association expert off for the rest of the run.
    std::uint8_t fNoWSANSwitch = 0;
    // The word-sense association expert's store of parsed sentences, which the translator keeps
    // for the whole run (null: the parser's own), and whether the expert also searches the
    // sentences before this one.
    WSAN_Intersentence* fSWAN = nullptr;
    std::uint8_t fSWANIntersentence = 0;
    // The answers the translator keeps for look-up texts of chart spans over its dictionaries
    // (null: every span is searched).
    SpanLookupCache* fSpanLookups = nullptr;
    std::uint16_t fSpeedLevel = 10;

    // Pruning, set by chart building from the speed level and the length.
    std::uint16_t pruneLength = 0;
    float pruneScoreDiff = 1.0f;
    float semanticPruneScoreDiff = 3.0e38f;
    std::uint32_t fEntriesCreated = 0;

    TokenStringDatabase* fTokenStrings = nullptr;
    std::vector<Token> fSourceTokens;
    MissingWordCallback fMissingWordCallback = nullptr;
    int* fMissingWordUserData = nullptr;

    std::uint16_t fNumWords = 0;
    PCHART_CELL* fChart = nullptr;
    std::vector<FinePOS_EX> fFinePOSTable;
    SWordRegistry fSWords;
    TempDictSetForAliasing fAliasing;
    std::vector<PreparsedWord> fWords;
    std::vector<PreparseSense> fSenses;
    std::vector<ExtraChartWord> fExtraWords;
    std::vector<SetPOSRecord> fSetPOS;

    Dictionary_EX_Temporary fSpecialDictionary;
    Dictionary_EX_Temporary fMissingWordDictionary;
    ActiveDomains fActiveDomains;
    DictionaryPriorityMap fPriorityMap;

    // The parse forest.
    ALLP_TOP* fGraphRoots = nullptr;
    std::uint8_t fPartialGraph = 0;
    std::int32_t fGraphSerial = 0;
    float fDerivations = 0;
    std::vector<std::uint8_t> fBoundaryBits, fCommaBits;
    // Blocks of kSourcesPerBlock graph alternatives.
    std::vector<ALLP_SOURCE*> fSourceBlocks;
    // The graph's nodes; they outlive the parser's written entries, which go once the graph
    // is built.
    SimpleDataHeap fGraphHeap;
    // The parser's written entry arrays and key indexes.
    SimpleDataHeap fDataHeap;
    std::unique_ptr<char[]> fBuffer;  // released with the dynamic data

    std::int32_t fQuickMode = 0;
    std::clock_t fClockStart = 0;
    std::uint16_t fParseFlags = 0;
    std::uint8_t fDomainsActivated = 0;

    // What the translator and transfer read and write.
    EXTENT fSourceExtent;        // whose Japanese is sought, when fSeekTargetExtent is set
    std::uint8_t fSeekTargetExtent = 0;
    std::uint8_t fTargetExtentFound = 0;
    EXTENT fTargetExtent;  // (0xFFFF, 0xFFFF) until found
    PARSED_NODE* fParseTree = nullptr;  // the chosen parse's tree, owned
    std::uint8_t fSynthesisSwitch = 1;  // the bar-mark switch of synthesis
    std::uint8_t fTraceSwitch = 0;      // handed to trace reconstruction
};

inline std::uint16_t PGetNumPWords(const Sentence& sentence) { return sentence.fNumWords; }

// Frees the entry arrays chart building made, and the parser's data heap. The parser calls it
// once the graph is built, so it lives here with the record's inline members.
inline void FreeParseChartEntries(Sentence* sentence) {
    if (sentence->fChart) {
        for (std::size_t i = 0, n = ChartCellCount(sentence->fNumWords); i < n; ++i) sentence->fChart[i].FreeEntries();
    }
    sentence->fDataHeap.FreeAllData(false);
}

// Releases the sentence's parse graph; the chart stays.
void FreeDynamicAllowQuickT(Sentence* sentence);

// Builds the sentence's chart. Returns 56 when some word got generic missing-word entries,
// else 0.
int CBeforeParse(Sentence* sentence, MissingWordCallback callback, int* userData, bool flag,
                 const Dictionary_EX& dictionary);
