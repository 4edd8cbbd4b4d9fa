#include "engine/lookup/TBE_SentenceLookup.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"

#include <memory>
#include <vector>

bool GetTranslationFromTBEEntry(std::string& out, const TBE_Entry& entry, int politeness, bool anyPoliteness) {
    out = entry.JapaneseAt(politeness);
    if (out.empty() && anyPoliteness) {
        for (int level : {kTBEFormal, kTBEPolite, kTBEInformal}) {
            out = entry.JapaneseAt(level);
            if (!out.empty()) break;
        }
    }
    return !out.empty();
}

namespace {

// The read locks of every registered memory, held while one sentence asks them its questions:
// a dozen searches then share one file lock per memory. A memory whose lock cannot be taken
// now is left to take its own at its first question, and to fail there as it would have.
class HeldReadLocks {
public:
    explicit HeldReadLocks(const TBE_Matcher& m) {
        for (unsigned long i = 0; i < m.CountArchives(); ++i) {
            TBE_File* file = m.GetArchive(i)->GetFile();
            if (!file || !file->Ready()) continue;
            try {
                locks_.push_back(std::make_unique<TBE_File::ReadLock>(*file));
            } catch (...) {
                // File errors come in more than one family; the question raises it again.
            }
        }
    }

private:
    std::vector<std::unique_ptr<TBE_File::ReadLock>> locks_;
};

bool HasDoubleByteCharacter(const std::string& key) {
    for (unsigned char b : key)
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) return true;
    return false;
}

}  // namespace

bool TranslateByExample(const std::string& sentenceKey, int politeness, TBE_SentenceHit& hit) {
    TBE_Matcher& m = gTBE_Matcher;
    if (m.CountArchives() == 0) return false;
    HeldReadLocks held(m);
    std::string key = sentenceKey;
    m.ClearMatches();

    std::vector<int> levels{politeness};
    if (m.useFuzzy && m.anyPoliteness) {
        if (politeness == kTBEInformal) levels.insert(levels.end(), {kTBEPolite, kTBEFormal});
        if (politeness == kTBEPolite) levels.insert(levels.end(), {kTBEFormal, kTBEInformal});
        if (politeness == kTBEFormal) levels.insert(levels.end(), {kTBEPolite, kTBEInformal});
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        TBE_Entry entry;
        if (m.ExactMatch(key, entry, levels[i], m.useFuzzy) &&
            GetTranslationFromTBEEntry(hit.japanese, entry, politeness, m.anyPoliteness)) {
            hit.entry = entry;
            hit.matchKind = i > 0 ? TBE_Matcher::MatchApproximate : m.matchType;
            hit.dictionaryID = entry.GetArchive() ? entry.GetArchive()->GetID() : kMinTBEDictionaryID;
            hit.score = m.maxScore;
            return true;
        }
    }
    if (m.useFuzzy && !HasDoubleByteCharacter(key)) {
        Array<TBE_Entry> entries;
        if (m.FuzzyMatch(key, entries, politeness, m.fuzziness) &&
            GetTranslationFromTBEEntry(hit.japanese, entries[0], politeness, m.anyPoliteness)) {
            hit.entry = entries[0];
            hit.matchKind = m.matchType;
            hit.dictionaryID = entries[0].GetArchive() ? entries[0].GetArchive()->GetID() : kMinTBEDictionaryID;
            hit.score = m.maxScore;
            return true;
        }
    }
    m.matchType = TBE_Matcher::MatchNone;
    return false;
}
