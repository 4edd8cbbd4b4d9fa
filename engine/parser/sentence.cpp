#include "engine/parser/sentence.h"

#include "engine/parser/ChartToGraph.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/ParsedNode.h"
#include "engine/tokens/dbcsval.h"

namespace {

// The standard blocks the thread's finished sentences left, a few at most. The list is plain
// data, valid to the thread's very end; the closer gives the blocks back when the thread's
// objects end, and blocks freed after that go straight back to the allocator.
constexpr std::size_t kKeptBlocks = 8;
thread_local char* tKeptBlocks[kKeptBlocks];
thread_local std::size_t tKeptCount = 0;
thread_local bool tKeptClosed = false;

struct KeptBlocksCloser {
    ~KeptBlocksCloser() {
        for (std::size_t i = 0; i < tKeptCount; ++i) delete[] tKeptBlocks[i];
        tKeptCount = 0;
        tKeptClosed = true;
    }
};

}  // namespace

char* Sentence::SimpleDataHeap::NewStandardBlock() {
    if (tKeptCount) return tKeptBlocks[--tKeptCount];
    return new char[kSubHeapSize];
}

void Sentence::SimpleDataHeap::ReleaseStandardBlock(char* data) {
    // Set up when a thread first gives a block back, so that its end gives them all back.
    [[maybe_unused]] thread_local KeptBlocksCloser closer;
    if (!tKeptClosed && tKeptCount < kKeptBlocks) tKeptBlocks[tKeptCount++] = data;
    else delete[] data;
}

Sentence::Sentence(const SentenceUserOptions& options)
    : fChoicePlatform(*this),
      fLearningStrength(options.fLearningStrength),
      fTheyTrans(options.fTheyTrans),
      fPoliteness(options.fPoliteness),
      fStyleCode(options.fStyleCode),
      fTheOption(options.fTheOption),
      fYouOption(options.fYouOption),
      fDigitMode(options.fDigitMode),
      fOptionBlock(options.fOptionBlock),
      fMaxSavedParses(options.fMaxSavedParses),
      fDialog(options.fDialogBytes[0]),
      fParenAtEnd(options.fDialogBytes[1]),
      fDialogByte3(options.fDialogBytes[2]),
      fOptionByte1(options.fOptionByte1),
      fOptionByte2(options.fOptionByte2),
      fSpeedLevel(options.fSpeedLevel),
      fPriorityMap(options.fPriorityMap) {
    fSpecialDictionary.SetID(kSpecialDictionaryID);
    fMissingWordDictionary.SetID(kMissingWordDictionaryID);
    fActiveDomains.Clear();
}

Sentence::~Sentence() {
    FreeDynamicData();
    if (fParseTree) FreeSubtree(fParseTree);
}

void FreeDynamicAllowQuickT(Sentence* sentence) { FreeSentenceGraph(*sentence); }

void Sentence::FreeDynamicData() {
    FreeDynamicAllowQuickT(this);
    FreeParseChartEntries(this);
    FreeChart();
    fNumWords = 0;
    fWords.clear();
    fSenses.clear();
    fBuffer.reset();
}

int Sentence::SetPreparsedWords(const std::vector<PreparsedWord>& words, const std::vector<PreparseSense>& senses,
                                const std::vector<ExtraChartWord>& extraWords, int mode) {
    FreeDynamicAllowQuickT(this);
    FreeParseChartEntries(this);
    FreeChart();
    fWords = words;
    fSenses = senses;
    fExtraWords = extraWords;
    fQuickMode = mode;
    fNumWords = 0;
    if (fGeneralDomain) fActiveDomains.SetMode(ActiveDomains::kGeneralDomainMode);
    if (fOptionBlock[121]) {
        DomainIDSet domains;
        domains.Set(2);
        fActiveDomains.ActivateDomainsExplicitly(domains);
    }
    if (mode > 1) {
        FreeDynamicData();
        return mode;
    }
    // Words are counted in 16 bits; the chart itself has a lower limit (AllocateChart).
    if (fWords.size() > 0xFFFF) throw HitLimitException();
    fNumWords = static_cast<std::uint16_t>(fWords.size());
    if (mode == 1) fParseFlags |= kQuickTranslationWanted;
    return mode;
}

std::wstring Sentence::GetPureE() const {
    std::wstring text;
    for (const auto& word : fWords) text += SJISToWide(word.text);
    return text;
}

int CBeforeParse(Sentence* sentence, MissingWordCallback callback, int* userData, bool flag,
                 const Dictionary_EX& dictionary) {
    // A sentence tried again at a faster speed level still holds what the last try built.
    FreeDynamicAllowQuickT(sentence);
    sentence->fMissingWordCallback = callback;
    sentence->fMissingWordUserData = userData;
    if (sentence->GetMaxSavedParses() == 1) sentence->fParseFlags |= Sentence::kBestOnly;
    ParseChartCreator creator(sentence);
    return creator.MakeAndFillChart(flag, dictionary, sentence->fSpecialDictionary, sentence->fMissingWordDictionary) ? 56 : 0;
}
