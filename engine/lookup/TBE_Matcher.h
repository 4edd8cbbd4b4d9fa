// The process-wide translation-memory matcher: the registered archives in the order in which
// they are asked, the spans and scores of the matches found for the current sentence, and the
// kind of the last match.
#pragma once

#include "engine/lookup/Array.h"
#include "engine/linguistics/Extent.h"
#include "engine/lookup/TBE_Entry.h"

#include <string>
#include <vector>

class TBEDictionary;
class SimpleFileLock_;

class TBE_Matcher {
public:
    enum MatchType {
        MatchExact = 1,
        MatchNumbersSubstituted = 2,
        MatchApproximate = 3,
        MatchNone = 4,
    };

    void Register(TBEDictionary* archive);
    void Unregister(TBEDictionary* archive);
    void SetPriority(TBEDictionary* archive, short priority);
    void ClearArchives();
    unsigned long CountArchives() const { return archives.GetLength(); }
    TBEDictionary* GetArchive(unsigned long i) const { return archives[i]; }
    void GetLockingInterfaces(std::vector<SimpleFileLock_*>* out) const;

    void RegisterExt(const std::vector<EXTENT>& spans, unsigned long score);
    void ClearMatches();
    unsigned long CountMatches() const { return matchScores.GetLength(); }
    std::vector<EXTENT>& GetMatches(unsigned long i) { return matchSpans[i]; }
    unsigned long GetScores(unsigned long i) const { return matchScores[i]; }

    // Key normalisation of every index search, in place: white space trimmed and each inner
    // run made one space; single-byte letters upper-cased when asked. Uses no matcher state.
    static void PrepareKeyForMatching(std::string& key, bool upcase, bool* leadingWhite,
                                      bool* trailingWhite);
    static void PrepareKeyForMatching(std::string& key, bool upcase) {
        PrepareKeyForMatching(key, upcase, nullptr, nullptr);
    }

    // The first archive with a hit that has Japanese at some level; relaxed also tries number
    // substitution and the reverse index.
    bool ExactMatch(std::string& key, TBE_Entry& entry, int politeness, bool relaxed) const;
    // The first archive with any hit.
    bool ExactMatchAnyPoliteness(std::string& key, TBE_Entry& entry, int politeness,
                                 bool relaxed) const;
    // Approximate candidates, the one to use first; out is expected empty.
    bool FuzzyMatch(std::string& key, Array<TBE_Entry>& out, int politeness,
                    unsigned short fuzziness) const;
    bool FuzzyMatchAnyPoliteness(std::string& key, Array<TBE_Entry>& out, int politeness,
                                 unsigned short fuzziness) const;

    // Read and written by the translator chain.
    Array<TBEDictionary*> archives;
    unsigned char useFuzzy = 1;
    unsigned char anyPoliteness = 1;
    unsigned short fuzziness = 60;
    Array<std::vector<EXTENT>> matchSpans;
    Array<unsigned long> matchScores;
    MatchType matchType = MatchNone;
    unsigned long maxScore = 0;
    unsigned char newBest = 0;
};

extern TBE_Matcher gTBE_Matcher;

// Candidate lists of approximate matching.
bool HasEntry(unsigned long id, Array<TBE_Entry>& list);
bool HasDone(unsigned long id, Array<unsigned long>& done);
void RegisterEntry(Array<TBE_Entry>& list, TBE_Entry& entry);

// Leading and trailing white space (single bytes and the full-width space) removed in place.
void StripExternalWhiteFromJapanese(std::string& text);
