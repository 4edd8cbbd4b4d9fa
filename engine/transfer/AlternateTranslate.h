// Alternate translations of a selected region: pinning choices of the parse graph.
//
// On a sentence whose graph has been scored into its choice table, the object finds the
// smallest span around a selection that the graph analyses in at least two ways (the system
// extent), rescores the graph so that choice k of the sentence is the best whole parse that
// uses the k-th analysis of that span, and lets the translator make any of them current. A
// pin makes a choice permanent: later selections inside the pinned span are mapped to it, and
// an unpin gives the span back to the scorer.
#pragma once

#include "engine/linguistics/Extent.h"
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/GraphWalker.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class Sentence;

// Result codes of the C entry points.
inline constexpr std::uint16_t kPinOK = 0;
inline constexpr std::uint16_t kPinNoJapaneseBounds = 31;
inline constexpr std::uint16_t kPinNoPinnedExtent = 91;
inline constexpr std::uint16_t kPinNotAmbiguous = 101;

// Flags of the C entry points.
inline constexpr std::uint16_t kPinJapanesePositions = 0x0001;
inline constexpr std::uint16_t kPinExcludeEqual = 0x0002;

// One analysis of the system extent: the top spanning it exactly, that top's score for the
// analysis and the analysis's place in the top's record.
struct TOP_SCORE {
    ALLP_TOP* top = nullptr;
    float score = kNoScore;
    SINDEX sindex = 0;
};

// What the pinning asks of the translator: extracting the current choice's tree into the
// sentence, with its transfer and synthesis. Without it a pin taken back leaves the tree to be
// extracted by the next translation.
using PinningExtractAndTrans = void (*)(Sentence& sentence);

class AlternateTranslate {
public:
    static constexpr std::uint16_t kMaxTops = CHOICE_PLATFORM::kMaxKeptParses;

    explicit AlternateTranslate(Sentence* sentence, PinningExtractAndTrans extractAndTrans = nullptr);
    AlternateTranslate(const AlternateTranslate&) = delete;
    AlternateTranslate& operator=(const AlternateTranslate&) = delete;

    // The C entry points: 0 or the codes above.
    // The system extent around the selection (flags: Japanese positions, exclude the equal extent).
    std::uint16_t CUserToSysExtent(std::uint16_t start, std::uint16_t end, std::uint16_t flags);
    // Orders the analyses of the system extent into the sentence's choices; *count of them.
    std::uint16_t CConsiderPin(std::uint16_t* count);
    // Makes a choice current: the next translation extracts its tree.
    std::uint16_t CSetCurrChoice(std::uint16_t choice);
    // The system extent, or with the Japanese flag its Japanese bounds (31 when not known yet).
    std::uint16_t CGetExtentBounds(std::uint16_t* start, std::uint16_t* end, std::uint16_t flags);
    std::uint16_t CIsAmbiguous() const { return IsAmbiguous(); }
    std::uint16_t IsAmbiguous() const;
    std::uint16_t CPin(std::uint16_t choice);
    std::uint16_t CUnpin(std::uint16_t start, std::uint16_t end, std::uint16_t flags);
    std::uint16_t CUnconsiderPin();
    std::vector<EXTENT> ShowPinningExtent(bool inJ);

    // The methods behind them.
    std::uint16_t UserToSysExtent(std::uint16_t start, std::uint16_t end, bool inJ, bool excludeEqual);
    void CheckUserExtent(ALLP_TOP* top, int level, const EXTENT& target);
    bool GetExtentsGraphFunc(const GraphWalker& walker, std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source,
                             std::uint16_t event);
    void WalkJTree(PARSED_NODE* node);
    bool CheckJExtentEquivGraphFunc(const GraphWalker& walker, std::uint16_t relation, ALLP_TOP* top,
                                    ALLP_SOURCE* source, std::uint16_t event);
    // The pin that best dominates the selection (which becomes the pin's extent); -1 none.
    int BiggestDomPin(std::uint16_t* start, std::uint16_t* end, bool inJ);
    // The Japanese extent of each pin in the current tree; (0xFFFF, 0xFFFF) where there is none.
    std::vector<EXTENT> MakeJPinList();
    void ConsiderPin(std::uint16_t* count);
    bool GetBestTopScores(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event);
    bool PinnableScore(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event);
    void EdgeScore(ALLP_SOURCE* source, ALLP_TOP* varying, ALLP_TOP* fixed, bool leftVaries);
    void PinChoice(std::uint16_t choice);
    std::uint16_t Unpin(std::uint16_t start, std::uint16_t end, bool inJ);
    bool DoUnpin(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event);
    // Inserts one analysis into fTops: 0 and nothing changed when the list is full and the score
    // is not above the last one's, else 1.
    int MakesTopList(float score, SINDEX sindex, ALLP_TOP* top);
    bool MatchParentExtent(const GraphWalker& walker) const;
    std::uint16_t ComputeRelRePinList(ALLP_TOP* top, const GraphWalker& walker) const;

    // State, for the walkers and the tests.
    std::uint16_t NumTops() const { return fNumTops; }
    bool Found() const { return fFound; }
    EXTENT FoundExtent() const { return fFoundExtent; }
    const TOP_SCORE& Top(std::uint16_t i) const { return fTops[i]; }
    Sentence* GetSentence() const { return fSentence; }

private:
    CHOICE_PLATFORM& Platform() const;
    SavedParses Record(const ALLP_TOP* top) const;
    SavedParses Record(const ALLP_SOURCE* source) const;
    EXTENT ExtentOf(const ALLP_TOP* top) const;
    // The tree of the current choice is the translator's, kept in the sentence; so are the
    // system extent it looks for in the tree and the Japanese bounds it finds there. The choice
    // table keeps its own copies of both.
    PARSED_NODE* Tree() const;
    void FreeTree();
    void SetSystemExtent(const EXTENT* extent);
    void SetJBounds(const EXTENT* bounds);
    void GetJExtentBounds();
    // The pin walk of a column, and the head list recomputed after it.
    void PinWalk(std::uint16_t column);

    Sentence* fSentence;
    PinningExtractAndTrans fExtractAndTrans;
    std::uint16_t fNumTops = 0;
    std::vector<EXTENT> fSeen;
    EXTENT fJRange;
    EXTENT fFoundExtent;
    bool fFound = false;
    bool fExcludeEqual = false;
    TOP_SCORE fTops[kMaxTops];
};

// The walkers: each hands its events to one method of the pinning object (with the walker
// itself, where the method asks for it), except the pin walker, which rewrites the records of
// one column itself.
template <auto Method>
class PinningGraphWalker : public GraphWalker {
public:
    explicit PinningGraphWalker(AlternateTranslate* owner) : GraphWalker(owner->GetSentence()), fOwner(owner) {}
    bool GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) override {
        if constexpr (std::is_invocable_v<decltype(Method), AlternateTranslate*, const GraphWalker&, std::uint16_t,
                                          ALLP_TOP*, ALLP_SOURCE*, std::uint16_t>)
            return (fOwner->*Method)(*this, relation, top, source, event);
        else
            return (fOwner->*Method)(relation, top, source, event);
    }

private:
    AlternateTranslate* fOwner;
};

using GetExtentsGraphWalker = PinningGraphWalker<&AlternateTranslate::GetExtentsGraphFunc>;
using CheckJExtentEquivGraphWalker = PinningGraphWalker<&AlternateTranslate::CheckJExtentEquivGraphFunc>;
using GetBestTopScoresGraphWalker = PinningGraphWalker<&AlternateTranslate::GetBestTopScores>;
using PinnableScoreGraphWalker = PinningGraphWalker<&AlternateTranslate::PinnableScore>;
using DoUnpinGraphWalker = PinningGraphWalker<&AlternateTranslate::DoUnpin>;

class DoPinGraphWalker : public GraphWalker {
public:
    DoPinGraphWalker(Sentence* sentence, CHOICE_PLATFORM& platform, std::uint16_t column)
        : GraphWalker(sentence), fPlatform(platform), fColumn(column) {}
    bool GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) override;

private:
    CHOICE_PLATFORM& fPlatform;
    std::uint16_t fColumn;
};
