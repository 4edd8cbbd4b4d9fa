// How strongly the words of a sentence point to each subject domain.
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/StringUtils.h"

#include <cstdio>
#include <cstring>

namespace {

const char* DomainName(DomainID domain) {
    return domain >= 0 && domain < kNumDomainNames ? kDomainNames[domain] : "80";
}

// Falls back to GetSrcText when PeekSrcText gives null; the string is built while the local entry
// still exists.
std::string SourceText(const FinePOS_EX& finePOS) {
    Entry_EX entry = finePOS.GetOwningEntry();
    if (const char* text = entry.PeekSrcText()) return text;
    return entry.GetSrcText();
}

// A word seen earlier in the sentence.
struct RepeatedWord {
    char text[21];
    bool secondInstance;
};
constexpr std::size_t kMaxRepeatedWords = 40;
constexpr std::size_t kMaxRepeatedWordLength = 20;

}  // namespace

// The largest weight per domain among the entries of one cell.
class DomainCounterForChartCell {
public:
    // Raises each domain's value to the largest weight seen, so weights 3 and 5 for one domain
    // give 5, not 8. Returns whether this entry raised anything. Values start at 0, so a weight of
    // 0 never counts.
    bool CountDomainsForFinePOS(const FinePOS_EX& finePOS, bool secondInstance) {
        if (finePOS.PeekDomainWeightsListSize() == 0) return false;
        bool raised = false;
        for (const auto& record : finePOS.GetDomainWeights()) {
            // The counter has a place for the domains 1 to 80 only; others count for nothing.
            if (record.domain < 1 || record.domain > kMaxDomainID) continue;
            int& value = fValues[record.domain - 1];
            if (record.weight <= value) continue;
            // A repeated word counts only through weights of exactly 1: a record of weight 3 adds
            // nothing now, a record of weight 1 adds 1.
            if (secondInstance && record.weight != 1) continue;
            value = secondInstance ? 1 : record.weight;
            raised = true;
            if (gbTrackDomainActivation) {
                std::printf("DOMAINS: ");
                if (secondInstance)
                    std::printf("Second instance of '%s' adds another %d for %s\n", SourceText(finePOS).c_str(), value,
                                DomainName(record.domain));
                else
                    std::printf("'%s' adds %d for %s\n", SourceText(finePOS).c_str(), value, DomainName(record.domain));
            }
        }
        return raised;
    }
    // Unchecked: the domain must lie in 1 to kMaxDomainID.
    int Value(DomainID domain) const { return fValues[domain - 1]; }

private:
    int fValues[kMaxDomainID] = {};
};

// Lists the active domains in ascending order, leaving out domain 1, and returns how many. The
// caller's array needs room for kMaxDomainID - 1 ids.
int ParseChartCreator::FindListOfActiveDomains(unsigned long* domains, bool clear) {
    DomainIDSet active = fSentence->fActiveDomains.GetActiveDomains();
    int count = 0;
    for (DomainID d = 2; d <= kMaxDomainID; ++d) {
        if (!active.Test(d)) continue;
        domains[count++] = static_cast<unsigned long>(d);
        if (clear) fSentence->fActiveDomains.ClearDomainCountAndDeactivate(d);
    }
    return count;
}

// Adds up, cell by cell, the largest weight per domain. With a positive gDomainClearThreshold the
// earlier active domains are set aside first, and put back at the end when the sentence activates
// no others.
void ParseChartCreator::CountDomains() {
    ActiveDomains& domains = fSentence->fActiveDomains;
    unsigned long before[kMaxDomainID];
    int beforeCount = gDomainClearThreshold > 0 ? FindListOfActiveDomains(before, true) : 0;

    RepeatedWord repeated[kMaxRepeatedWords];
    std::size_t repeatedCount = 0;
    const std::uint16_t n = fSentence->fNumWords;
    for (std::uint16_t L = 0; L < n; ++L) {
        for (std::uint16_t e = L; e < n; ++e) {
            const PCHART_CELL& cell = fSentence->Cell(L, e);
            bool secondInstance = false;
            // Row L = 0 holds the single words, so only these are checked for repeats; longer
            // spans count in full each time.
            const std::string* word = L == 0 ? &fSentence->fWords[e].text : nullptr;
            if (word) {
                RepeatedWord* seen = nullptr;
                for (std::size_t i = 0; i < repeatedCount && !seen; ++i)
                    if (CaseInsensitiveEqual(std::string_view(repeated[i].text), std::string_view(*word))) seen = &repeated[i];
                // The third and later occurrences of a remembered word add nothing.
                if (seen && seen->secondInstance) continue;
                if (seen) seen->secondInstance = secondInstance = true;
            }
            // An empty cell counts for no domain; most cells of a long sentence are empty.
            if (cell.count == 0) continue;
            DomainCounterForChartCell counter;
            bool any = false;
            for (std::uint16_t k = 0; k < cell.count; ++k)
                any |= counter.CountDomainsForFinePOS(EntryFinePOS(cell.entries[k]), secondInstance);
            // A cell none of whose entries raised a weight counts for no domain.
            if (any)
                for (DomainID d = 1; d <= kMaxDomainID; ++d)
                    if (counter.Value(d)) domains.AddCount(d, counter.Value(d));
            // A word that raised nothing, is longer than 20 characters or comes when 40 are stored
            // is not remembered, so its next occurrence is again treated as a first.
            if (word && any && repeatedCount < kMaxRepeatedWords && word->size() <= kMaxRepeatedWordLength) {
                std::memcpy(repeated[repeatedCount].text, word->c_str(), word->size() + 1);
                repeated[repeatedCount++].secondInstance = false;
            }
        }
    }

    if (gDomainClearThreshold > 0) {
        DomainIDSet active = domains.GetActiveDomains();
        // Stays true when nothing is active now, too. With 5 and 9 active before, a sentence
        // activating only 5 restores both; one activating 5 and 12 restores neither, as 12 is new.
        bool onlyEarlier = true;
        // Starts at 2 because FindListOfActiveDomains never lists domain 1, which would otherwise
        // look new whenever it is active.
        for (DomainID d = 2; d <= kMaxDomainID && onlyEarlier; ++d) {
            if (!active.Test(d)) continue;
            bool earlier = false;
            for (int i = 0; i < beforeCount; ++i) earlier |= before[i] == static_cast<unsigned long>(d);
            onlyEarlier = earlier;
        }
        if (onlyEarlier && beforeCount > 0) {
            for (int i = 0; i < beforeCount; ++i) {
                auto d = static_cast<DomainID>(before[i]);
                domains.AddCount(d, ActiveDomains::kActiveCount);
                if (gbTrackDomainActivation)
                    std::printf("Reactivating because no new domain(s): %s\n", DomainName(d));
            }
        }
    }
    if (gbTrackDomainActivation) {
        std::printf("ACTIVE domains:");
        // Fetched again because the restored counts may have activated more domains.
        DomainIDSet active = domains.GetActiveDomains();
        for (DomainID d = 1; d <= kMaxDomainID; ++d)
            if (active.Test(d)) std::printf(" %s", DomainName(d));
        std::printf("\n");
    }
}
