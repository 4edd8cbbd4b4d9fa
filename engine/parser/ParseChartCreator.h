// The chart builder: turns a sentence's preparsed words into its parse chart. Dictionary
// look-ups over every span, synthesised entries for numbers, initials and capital words,
// filtering and inheritance, forced parts of speech, always-use entries, almighty idioms and
// subject domains, and the pruning parameters of the sentence's speed level.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/ActiveDomains.h"
#include "engine/parser/DictType.h"
#include "engine/parser/ParseChart.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The Japanese of a synthesised entry that is to be translated as its English surface form
// (identifiers, addresses, sequences of initials); the parse tree replaces it with the words.
inline constexpr char kUseSurfaceForm[] = "zxqUSE_SURFACE_FORM";

class Sentence;
struct PreparsedWord;
struct PreparseSense;

// Tuning switches of the parser; nothing in the system changes them.
extern int gPruneLenReduce;
extern bool gPrefsAsAlmighty;
extern int gDomainClearThreshold;
extern bool gbTrackDomainActivation;
// The word-sense association expert is on.
extern bool gbUsingSWAN;

// The text the preparser writes in place of a period, and the period (the token type owns the
// name kPeriod).
extern const char* const kzxjPRDor0;
extern const char* const kPeriodText;
// The headword of hyphenated-sequence entries.
extern const char* const kHyphenSeqString;

// The idiom type as the sentence lets it count: preferred-POS and preferred-always read as
// normal while their switches are off.
IdiomType GatedIdiomType(const FinePOS_EX& finePOS, const Sentence& sentence);

// Positive when a is the stronger always-use fine POS, negative when b is, 0 for equals.
int AlwaysUseStrengthCmp(const CanBeNull<FinePOS_EX>& a, const CanBeNull<FinePOS_EX>& b, const Sentence& sentence);

// The learning interface of the fine POS's dictionary while its learning is in use, else null.
DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>* LearningInterfaceOf(const FinePOS_EX& finePOS);
// The user's learning disabled the pair (learned value -1).
bool IsDisabled(const DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning, const FinePOS_EX& finePOS,
                const Paraphrase_EX& paraphrase);
// A learned value of exactly 1 is recorded for the pair.
bool IsPrefferred(const DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning, const FinePOS_EX& finePOS,
                  const Paraphrase_EX& paraphrase);
// An alternate-only paraphrase that neither the active domains nor the user's learning support.
bool IsParaAltOnly(const ActiveDomains& domains, const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase);
bool ParaDisabledForAnyReason(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const Sentence& sentence);
bool WasAOFinePOSBoostedByLearning(const FinePOS_EX& finePOS);
// A copy of the fine POS, in the sentence's aliasing dictionary of f's dictionary id, whose
// first paraphrase carries the given semantics.
FinePOS_EX AddSemanticsToTD(const FinePOS_EX& finePOS, const Dict_Semantics_E_Source& semantics, Sentence* sentence);

// Makes an entry, fine POS and paraphrase in the dictionary from a missing-word row.
Paraphrase_EX CreateParaphraseInTempDict(const Dictionary<Entry_EX>& dictionary, const std::string& headword,
                                         const std::string& translation, const char* row);

// The particles that entries of the sentence supply.
class ParticleRegistry {
public:
    void MaybeRegisterParticle(const FinePOS_EX& finePOS);
    bool ParticlesForThisEntryAppearInSentence(const FinePOS_EX& finePOS) const;

private:
    std::set<std::string> fParticles;
};

// Particles the grammar makes itself, present in every sentence.
bool IsGrammarCreatedParticle(const std::string& particle);

class ParseChartCreator {
public:
    // A function over a cell (row, last word) for VisitRelatedCells; non-zero stops the visit.
    using CellVisitor = int (*)(std::uint16_t row, std::uint16_t last, Sentence* sentence, void* data);

    explicit ParseChartCreator(Sentence* sentence) : fSentence(sentence) {}

    // Builds the whole chart; returns the number of words that got generic missing-word entries.
    short MakeAndFillChart(bool unused, const Dictionary_EX& lookup, const Dictionary_EX& special,
                           const Dictionary_EX& missing);
    short FillChart(std::vector<PreparsedWord>* words, const Dictionary_EX& lookup, const Dictionary_EX& special,
                    const Dictionary_EX& missing);
    void LoadExtraChartWords(Sentence* sentence, const Dictionary_EX& lookup);
    void HandleSenses(const Dictionary_EX& special);
    void MarkForcedUnits();
    bool AnyParseChartEntriesCoveringWord(unsigned long word) const;
    bool IsSuppressedTBEEntry(const FinePOS_EX& finePOS) const;
    void DoSetCoreSpeed();

    // Puts a dictionary entry for the fine POS into cell (start, start + L); returns its gated
    // idiom type.
    IdiomType FillChartEntry(const FinePOS_EX& finePOS, short start, std::uint16_t L, bool capitalSequence);

    // Filtering and inheritance.
    void FindAUFinePOSForEachCell();
    void EliminateEntriesWithAbsentParticles();
    void EliminateEntriesWithNoEnabledParaphrases();
    void EliminateEntriesOutrankedByUserEntries();
    void InheritFromSD();
    bool EntryIsObsolete(const PCHART_CELL* cell, const ParseChartEntry* entry) const;
    CanBeNull<Paraphrase_EX> FindSDParaphraseWithSameJapanese(PCHART_CELL* cell, ParseChartEntry* entry) const;
    std::set<std::uint16_t> UnionOfSemanticFeatures(const PCHART_CELL* cell, POS_E_Source pos, DictType type) const;
    void MakeTDEntriesForAllSDParaphrases(PCHART_CELL* cell, std::uint16_t last, std::uint16_t L, std::uint16_t k);
    ParseChartEntry* DuplicateEntry(PCHART_CELL* cell, std::uint16_t last, std::uint16_t L, const ParseChartEntry* unused,
                                    const FinePOS_EX& finePOS);
    void EliminateAlternateOnlyEntries();

    // Subject domains.
    void CountDomains();
    int FindListOfActiveDomains(unsigned long* domains, bool clear);

    // Synthesised entries.
    short GenerateMissingWordEntries(PreparsedWord* first, const Dictionary_EX& special, const Dictionary_EX& missing);
    bool CreateIdentifier(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary);
    bool CreateUppercaseTemporaryEntries(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary);
    bool CreateNumericEntries(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary);
    bool CreateInternetName(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary);
    bool CreatePhoneNumber(PreparsedWord* word, unsigned long index, const Dictionary_EX& dictionary);
    bool CreateInitialSequenceEntries(const PreparsedWord* word, unsigned long index, const PreparsedWord* next,
                                      const Dictionary_EX& dictionary);
    void CreateAllCapWordEntries(std::vector<PreparsedWord>* words, const Dictionary_EX& dictionary);
    void MakeHyphenSeqs(std::vector<PreparsedWord>* words);
    void MakeHyphenSequenceEntries(const PreparseSense& sense, const Dictionary_EX& dictionary);
    void MakeNumericHyphenSequenceEntries(const PreparseSense& sense, const Dictionary_EX& dictionary);
    void MakeOneHyphenSequenceEntryAndPutIntoChart(const PreparseSense& sense, const char* row,
                                                   const Dictionary_EX& dictionary);
    void SetCellFlags(const std::vector<PreparsedWord>& words);

    // Forced parts of speech, always-use entries and almighty idioms.
    int VisitRelatedCells(std::uint16_t row, std::uint16_t last, bool containing, bool crossing, bool inside, bool same,
                          CellVisitor visitor, void* data);
    static int ZapDEs(std::uint16_t row, std::uint16_t last, Sentence* sentence, void* data);
    void ZapInterferingDEsFromChart(std::uint16_t row, std::uint16_t last, bool containing, bool crossing, bool inside,
                                    bool same);
    void MarkChartForOneSetPOS(const Dictionary_EX& dictionary, std::uint16_t start, std::uint16_t end,
                               std::uint16_t code);
    void MarkChartForSetPOS(const Dictionary_EX& dictionary);
    void AlwaysUse();
    void FindStrongestAlwaysUseDEsByStartWord(std::vector<std::int16_t>& best);
    int FindStrongestAlwaysUseDEInList(const std::vector<std::int16_t>& best);
    void RemoveLosingAlwayUseDEs(std::vector<std::int16_t>& best);
    void RemoveOverlappingFromDEColList(std::vector<std::int16_t>& best, std::uint16_t start, std::uint16_t last);
    void ZapNonMatchingDEsFromCell(std::uint16_t row, std::uint16_t last);
    void MarkAlwaysUseShadows(const std::vector<bool>& shadows);
    void AlmightySeek();
    void AlmightyVengeance(std::uint16_t row, std::uint16_t last);
    void DictEntrySeek();
    void DominatedMark(std::uint16_t row, std::uint16_t last);
    bool IsCellOverlap(std::uint16_t row, std::uint16_t last, std::uint16_t mask);

private:
    struct SenseCounter {
        std::uint16_t starts = 0;
        std::uint16_t ends = 0;
    };

    const FinePOS_EX& EntryFinePOS(const ParseChartEntry& entry) const;
    void LookUpSpans(std::vector<PreparsedWord>& words, const Dictionary_EX& lookup);
    void LookUpLowerCaseNames(std::vector<PreparsedWord>& words, const Dictionary_EX& lookup);
    void MarkWordsAccordingToCaseMatch(std::uint16_t first, std::uint16_t end, const char* entryText,
                                       const std::string& lookupText);
    void PutEntryFinePOSes(const Entry_EX& entry, std::uint16_t start, std::uint16_t L);
    void PutParaphraseIntoCell(const Paraphrase_EX& paraphrase, unsigned long index);
    void ReportMissingWord(const PreparsedWord& word);

    Sentence* fSentence;
    SenseCounter* fSenseCounters = nullptr;
};
