#include "engine/parser/ScoreGraph.h"

#include "engine/parser/HitLimitException.h"
#include "engine/parser/sentence.h"

namespace {

bool Live(float score) { return score <= kNoAnalysisAbove; }

// The best kept parses offered so far, highest first. An offer goes after every entry at least
// as good, so earlier offers win ties.
class BestList {
public:
    explicit BestList(unsigned capacity) : fCapacity(capacity) {}

    // False when the list is full and the value would land after its last entry.
    bool Offer(double value, SINDEX choice) {
        unsigned place = 0;
        while (place < fSize && fValues[place] >= value) ++place;
        if (place >= fCapacity) return false;
        unsigned last = fSize < fCapacity ? fSize : fCapacity - 1;
        for (unsigned k = last; k > place; --k) {
            fValues[k] = fValues[k - 1];
            fChoices[k] = fChoices[k - 1];
        }
        fValues[place] = value;
        fChoices[place] = choice;
        if (fSize < fCapacity) ++fSize;
        return true;
    }

    // The list, its terminator and empty slots up to the record's a + 1 values.
    void Store(float* scores, SINDEX* choices) const {
        for (unsigned k = 0; k <= fCapacity; ++k) {
            scores[k] = k < fSize ? static_cast<float>(fValues[k]) : kNoScore;
            choices[k] = k < fSize ? fChoices[k] : 0;
        }
    }

private:
    unsigned fCapacity;
    unsigned fSize = 0;
    double fValues[CHOICE_PLATFORM::kMaxKeptParses] = {};
    SINDEX fChoices[CHOICE_PLATFORM::kMaxKeptParses] = {};
};

// Offers each node's live scores under its choice-node index; a node none of whose scores is
// taken is not a choice. Shared by the alternatives of a top and the tops of a list.
template <class Node, class NextOf>
void MergeNodes(Node* first, NextOf nextOf, float* scores, SINDEX* choices, CHOICE_PLATFORM& platform) {
    const unsigned a = platform.KeptParses();
    BestList best(a);
    std::uint16_t counter = 0;
    for (Node* node = first; node; node = nextOf(node)) {
        SavedParses record = platform.Record(node->serial);
        if (!Live(record.scores[0])) {
            *record.flags |= kRecordNotAChoice;
            continue;
        }
        if (counter > kMaxSIndexNode) throw HitLimitException();
        bool placed = false;
        for (unsigned k = 0; k <= a && Live(record.scores[k]); ++k) {
            SINDEX choice;
            PackSIndex(&choice, counter, static_cast<std::uint16_t>(k));
            if (best.Offer(record.scores[k], choice)) placed = true;
        }
        if (placed) {
            *record.flags &= static_cast<std::uint16_t>(~kRecordNotAChoice);
            ++counter;
        } else {
            *record.flags |= kRecordNotAChoice;
        }
    }
    best.Store(scores, choices);
}

}  // namespace

void PackSIndex(SINDEX* sindex, std::uint16_t nodeIndex, std::uint16_t rank) {
    if (nodeIndex > kMaxSIndexNode) throw HitLimitException();
    *sindex = static_cast<SINDEX>(nodeIndex << 5 | rank);
}

void ScoreSource(ALLP_SOURCE* source, CHOICE_PLATFORM& platform) {
    const unsigned a = platform.KeptParses();
    SavedParses record = platform.Record(source->serial);
    if (!source->first) {
        record.scores[0] = source->score;
        for (unsigned k = 1; k <= a; ++k) record.scores[k] = kNoScore;
    } else if (!source->second) {
        const float* daughter = platform.Record(source->first->serial).scores;
        for (unsigned k = 0; k <= a; ++k)
            record.scores[k] = Live(daughter[k]) ? daughter[k] + source->score : daughter[k];
    } else {
        const float* first = platform.Record(source->first->serial).scores;
        const float* second = platform.Record(source->second->serial).scores;
        BestList best(a);
        for (unsigned i = 0; i <= a && Live(first[i]); ++i) {
            for (unsigned j = 0; j <= a && Live(second[j]); ++j) {
                double value = static_cast<double>(second[j]) + static_cast<double>(first[i]);
                // The second daughter's list is sorted, so no later j can do better.
                if (!best.Offer(value, static_cast<SINDEX>(j << 8 | i))) break;
            }
        }
        best.Store(record.scores, record.choices);
        for (unsigned k = 0; k <= a; ++k)
            if (Live(record.scores[k])) record.scores[k] += source->score;
    }
    *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
}

void ScoresSourceToTop(ALLP_SOURCE* first, float* scores, SINDEX* choices, CHOICE_PLATFORM& platform) {
    MergeNodes(first, [](ALLP_SOURCE* s) { return s->next; }, scores, choices, platform);
}

void ScoresTopToSource(ALLP_TOP* first, float* scores, SINDEX* choices, CHOICE_PLATFORM& platform) {
    MergeNodes(first, [](ALLP_TOP* t) { return t->next; }, scores, choices, platform);
}

bool BaseScoreGraphWalker::GraphFunc(std::uint16_t, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) {
    CHOICE_PLATFORM& platform = fSentence->fChoicePlatform;
    if (event == kWalkSourceExit) {
        ScoreSource(source, platform);
    } else if (event == kWalkTopExit) {
        SavedParses record = platform.Record(top->serial);
        ScoresSourceToTop(top->firstSource, record.scores, record.choices, platform);
        *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
    }
    return false;
}

void ScoreGraph(Sentence* sentence) {
    CHOICE_PLATFORM& platform = sentence->fChoicePlatform;
    BaseScoreGraphWalker walker(sentence);
    walker.DoIt(sentence->fGraphRoots, EXTENT{0, 0}, 0);
    ScoresTopToSource(sentence->fGraphRoots, platform.fBestScore, platform.fBest, platform);
    platform.fPinConsideration = 0;
}
