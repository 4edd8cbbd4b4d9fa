// The semantic experts' working state inside one ExpertContext, and the operations of the
// selectional-restriction expert and the word-sense association expert.
//
// The selectional-restriction expert scores how well what a head restricts (a verb's subject and
// objects, a preposition's object) is met by the semantics of what fills it, through the common
// ancestors of their atoms in the semantic hierarchy, and carries semantics up the graph by the
// rules' semantic operations. Pair scores are memoised for the whole process in SemCache.
#pragma once

#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/parser/GrammarTables.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct EXPERT_VIEW;
struct ALLP_TOP;
class Sentence;
struct WSAN_SENTENCE_INFO;
struct WSANTranslation;
struct WSANAssociate;

// Atoms with a fixed role in the scoring.
inline constexpr std::uint16_t kAtomFallback = 35;  // stands in for an intersection that would be empty
inline constexpr std::uint16_t kAtomAll = 44;
inline constexpr std::uint16_t kAtomAny = 50;
inline constexpr std::uint16_t kAtomAsfStative = 72;
inline constexpr std::uint16_t kAtomCoordAny = 131;
inline constexpr std::uint16_t kAtomDoSpeak = 151;
inline constexpr std::uint16_t kAtomNonHuman = 287;
inline constexpr std::uint16_t kAtomPlace = 325;
inline constexpr std::uint16_t kAtomReflex = 356;
inline constexpr std::uint16_t kAtomVsfNonAgent = 443;

// The empty set: no flags, atoms or words.
extern const SemanticSlot kNullSemantics;

// Pair scores of the whole process, filled lazily: slots 0 to 1,000 for the selectional scorer
// by the restriction's specificity, 1,001 and 1,002 for the intersection scorer with and
// without restriction mode. A table holds one lazily allocated row per first atom.
class SemCache {
public:
    struct Entry {
        float score;
        std::uint16_t bestAncestor;
        std::uint16_t flags;  // kComputed, kSetNonPerson
    };
    static constexpr std::uint16_t kComputed = 0x0001;
    static constexpr std::uint16_t kSetNonPerson = 0x0002;

    static constexpr int kMaxSpecificitySlot = 1000;
    static constexpr int kRestrictionModeSlot = 1001;
    static constexpr int kPlainModeSlot = 1002;
    static constexpr int kSlots = 1004;  // the last one holds the atom count

    SemCache();
    ~SemCache();
    SemCache(const SemCache&) = delete;
    SemCache& operator=(const SemCache&) = delete;

    // Entry [x][y] of a table (slot 0 to 1,002); x and y below AtomCount(). The caller holds
    // Mutex().
    Entry& At(int slot, std::uint16_t x, std::uint16_t y);
    std::uint16_t AtomCount() const { return fAtomCount; }
    // Forgets every computed pair.
    void Clear();

    std::recursive_mutex& Mutex() { return fMutex; }

private:
    using Row = std::unique_ptr<Entry[]>;
    std::unique_ptr<Row[]> fTables[kSlots - 1];
    std::uint16_t fAtomCount;
    std::recursive_mutex fMutex;
};

// The process's pair-score cache (made on first use; its lock is sSemCacheCriticalSection).
SemCache& TheSemCache();

struct SemanticExpert {
    enum Scorer { kSelectionalScorer = 0, kIntersectionScorer = 1 };

    std::uint8_t nonPersonSeen = 0;
    float total = 0;
    std::uint8_t restrictionMode = 0;
    std::uint16_t currentAtom = 0;
    float currentSpecificity = 0;
    // The distance value the selectional-restriction expert leaves for the distance expert.
    float distance = 0;

    // The selectional-restriction score of a view; fills its semantics.
    float SelResExpert(EXPERT_VIEW* view, const ALLP_TOP* left, const ALLP_TOP* right, std::uint16_t rule,
                       const Sentence& sentence);
    // Runs the rule's semantic operations for a view built from left and right.
    void DoSemantFOPs(EXPERT_VIEW* view, const ALLP_TOP* left, const ALLP_TOP* right, std::uint16_t rule,
                      const Sentence& sentence);
    void SemMatch(const SemanticSlot& left, const SemanticSlot& right, const FeatureOperationRecord& operation,
                  const ALLP_TOP* leftNode, SemanticSlot& reg, const Sentence& sentence, bool* leftConsumed);
    void SemEval(EXPERT_VIEW* view, const FeatureOperationRecord& operation);

    // A restriction against what fills it (either may come first).
    float SelResApply(const SemanticSlot& a, const SemanticSlot& b, bool onlyFirstWord);
    // The semantic AND of two sets with a coordination score.
    float SemanticsAnd(SemanticSlot* out, const SemanticSlot& a, const SemanticSlot& b);
    // The best common-ancestor score of two sets; with out, also their semantic AND.
    float SemAnd(SemanticSlot* out, const SemanticSlot& a, const SemanticSlot& b, bool allAncestors, Scorer scorer);
    float SHighestSpecCache(std::uint16_t x, std::uint16_t y, std::uint16_t* bestAncestor, bool allAncestors,
                            Scorer scorer);
    float SHighestSpec(std::uint16_t x, std::uint16_t y, std::uint16_t* bestAncestor, bool allAncestors, Scorer scorer,
                       bool* setNonPerson);
    // The selectional score of a common ancestor seen with specificities a and c.
    float SelresScorer(float a, std::uint16_t ancestor, float c) const;
    void IdiomSelResCoordPropagate(bool* ok, float* bonus, SemanticSlot& out, const SemanticSlot& a,
                                   const SemanticSlot& b);

    // The word-sense association expert's raw score of a dictionary view (the caller weighs it).
    float WSANExpert(const EXPERT_VIEW& view, const Sentence& sentence);
    float FindWSANAssociates(const EXPERT_VIEW& view, const WSANTranslation& translation,
                             const WSAN_SENTENCE_INFO& record, const Sentence& sentence);
    void HandleWSANTextAssociate(float& total, float& maximum, const std::vector<std::string>& tokens,
                                 const WSANAssociate& associate, int first, int last,
                                 const WSAN_SENTENCE_INFO& record, const Sentence& sentence);
    void HandleWSANSemanticsAssociate(float& total, float& maximum, const std::vector<std::string>& tokens,
                                      const WSANAssociate& associate, int first, int last,
                                      const WSAN_SENTENCE_INFO& record, const Sentence& sentence);
    // The same searches in the stored sentences before the current one.
    void FindWordsInPriorSentences(float& total, float& maximum, const std::vector<std::string>& tokens,
                                   const WSANAssociate& associate, int first, const Sentence& sentence);
    void FindSemanticsInPriorSentences(float& total, float& maximum, std::uint16_t atom,
                                       const WSANAssociate& associate, int first, const Sentence& sentence);
    // The real-word distance from position + 1 up to end.
    static int FindWSANDistance(const WSAN_SENTENCE_INFO& record, int position, int end);
    // Whether a set stored for the span of k + 1 words ending at word e carries the atom.
    static bool WSANSemFeatureMatch(const WSAN_SENTENCE_INFO& record, const char* atomName, int k, int e);
};
