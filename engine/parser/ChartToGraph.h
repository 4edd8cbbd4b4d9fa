// Turns the parsed chart of a sentence into the scored parse-forest graph: one node per distinct
// analysis of a span (a chart entry and what the experts record about it), each with its
// alternatives. Walks down from the sentence-wide "S" entries of the top cell; when there is
// none, covers the sentence with the cheapest sequence of phrases instead (the glom graph).
// Everything the graph makes lives in the sentence and is released by FreeAllPViaParseChart.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/ParseChart.h"
#include "engine/parser/ParseForest.h"

#include <cstdint>
#include <vector>

class ExpertContext;
class Sentence;

// Views counted in one root walk before the walk gives up; 0 or less switches the budget off.
extern std::int32_t glGraphNodeCutoff;
// Keeps rare paraphrases in long sentences at slow speed levels.
extern bool gbKeepRareParas;

// The square roots of 0 to 24, for the pruning margin.
struct MySqrt {
    float values[25];
    float operator[](std::size_t k) const { return values[k]; }
};
extern const MySqrt sSqrt;

// One walked chart entry (or partial-graph node) of a cell, with the nodes it became.
struct WalkedEntry {
    WalkedEntry* next = nullptr;
    ALLP_TOP* nodes = nullptr;
    std::uint16_t position = 0;  // kGlomPosition for partial-graph nodes
};
inline constexpr std::uint16_t kGlomPosition = 0xFFFF;

// The node list of a walked entry of a cell, or null when the entry was not walked.
const WalkedEntry* FindWalkedEntry(const PCHART_CELL& cell, std::uint16_t position);

class ChartToGraph {
public:
    static constexpr std::uint32_t kHashBins = 4001;
    // Views of one entry kept in a plain list; one more hashes them.
    static constexpr std::int32_t kUnhashedViews = 30;
    static constexpr std::size_t kMaxGlomPieces = 256;

    explicit ChartToGraph(Sentence& sentence);
    ChartToGraph(const ChartToGraph&) = delete;
    ChartToGraph& operator=(const ChartToGraph&) = delete;

    // Builds the graph; afterwards the sentence holds the roots, the partial-graph flag and the
    // total derivation count. Throws HitLimitException when the sentence grows too large or slow.
    void MakeAllPGraph(ExpertContext* experts);
    // Releases the whole graph of the sentence; the chart cells lose their walked entries.
    void FreeAllPViaParseChart();

    // Whether the binary entry is a noun phrase next to a comma that does not close a phrase.
    bool GiveCommaPenalty(const ParseChartEntry* entry, std::uint16_t L, std::uint16_t e) const;
    // The score below which a list's alternatives are pruned in best-only mode.
    float cutoffScore(ALLP_TOP** list, std::uint16_t L) const;
    static bool BangIdiomMissingFromSentence(const Sentence& sentence, const Paraphrase_EX& paraphrase);
    static std::uint32_t EVHashFunc(const EXPERT_VIEW* view);
    static bool IsGlomCategory(const ParseChartEntry* entry);
    // Cost of covering words a .. b - 1 by phrases (memo in the span's cell).
    std::uint16_t ComputeBestPartition(std::uint16_t a, std::uint16_t b);
    const std::vector<std::uint16_t>& Pieces() const { return fPieces; }

private:
    struct ALLP_HASH {
        bool hashed = false;
        std::int32_t viewCount = 0;
        ALLP_TOP* unhashed = nullptr;
        std::vector<ALLP_TOP*> bins;
        ALLP_TOP** store = nullptr;
    };

    // Finishes a hash once: when asked, or when an exception leaves the walk that fills it, so
    // that whatever was made before the exception stays reachable from the record and releasing
    // the graph releases it too.
    class HashFinisher {
    public:
        HashFinisher(ChartToGraph* builder, ALLP_HASH* hash) : fBuilder(builder), fHash(hash) {}
        ~HashFinisher() {
            if (fHash) fBuilder->FinishHash(*fHash);
        }
        HashFinisher(const HashFinisher&) = delete;
        HashFinisher& operator=(const HashFinisher&) = delete;
        void Finish() {
            ALLP_HASH* hash = fHash;
            fHash = nullptr;
            fBuilder->FinishHash(*hash);
        }

    private:
        ChartToGraph* fBuilder;
        ALLP_HASH* fHash;
    };

    ALLP_TOP* WalkNode(std::uint16_t L, std::uint16_t e, std::uint16_t position, ExpertContext* experts);
    void WalkDictionaryEntry(ALLP_HASH& hash, const ParseChartEntry& entry, std::uint16_t L, std::uint16_t e,
                             std::uint16_t cellFlags, ExpertContext* experts);
    float DictToExpert(EXPERT_VIEW* view, const ParseChartEntry* entry, const FinePOS_EX& finePOS,
                       const Paraphrase_EX& paraphrase, std::uint16_t L, std::uint16_t e, std::uint16_t cellFlags,
                       ExpertContext* experts);
    void StartView(EXPERT_VIEW* view, const ParseChartEntry* entry, std::uint16_t L, std::uint16_t e,
                   std::uint16_t cellFlags) const;
    void CountView();
    WalkedEntry* NewWalkedEntry(PCHART_CELL& cell, std::uint16_t position);
    ALLP_TOP* IncorporateView(ALLP_HASH* hash, const EXPERT_VIEW* view);
    void FinishHash(ALLP_HASH& hash);
    ALLP_SOURCE* AddSource(ALLP_TOP* node, float score, ALLP_TOP* first, ALLP_TOP* second, std::uint16_t rule);
    ALLP_SOURCE* GetNewAPSR();
    void FreeAPSRs();
    void PruneNode(ALLP_TOP** list, std::uint16_t L);
    bool TreeSatisfiesCommaPenalty(const ParseChartEntry* parent, const ParseChartEntry* x, const ParseChartEntry* y,
                                   std::uint16_t L_Y, std::uint16_t e_Y) const;
    void MakeGlomGraph(ExpertContext* experts);
    void ExtractBestPartition(std::uint16_t a, std::uint16_t b);
    ALLP_TOP* MakeGlomParent(std::uint16_t L, std::uint16_t e, std::uint16_t depth, ExpertContext* experts);
    ALLP_TOP* MakeGlomNode(std::uint16_t L, std::uint16_t e, ExpertContext* experts);
    bool BestOnly() const;

    Sentence& fSentence;
    ALLP_SOURCE* fBlockCursor = nullptr;
    ALLP_SOURCE* fBlockEnd = nullptr;
    ALLP_SOURCE* fFreeSources = nullptr;
    std::vector<std::uint16_t> fPieces;
    std::int32_t fViewCount = 0;
};

// The sentence's graph released through a temporary builder.
void FreeSentenceGraph(Sentence& sentence);
