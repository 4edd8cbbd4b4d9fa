/*
 * Turns a caller's requests into runs of the translation engine. Settings and open dictionaries
 * live in process-wide variables that every VadoreIF object shares, while the results of a run
 * belong to the object that made it. A run replaces the previous run's source, sink and progress
 * objects, hands them to a chain built on the spot, and leaves them in place so that the getters
 * can read them afterwards. Dictionaries are therefore added before a run, and results are fetched
 * before the next one. Damage noted by the dictionary readers turns an otherwise successful run
 * into a failure.
 */
#include "engine/driver/VadoreInterface.h"

#include "engine/driver/MemoryTranslation.h"
#include "engine/driver/AlternateLearning.h"
#include "engine/driver/AlternateTranslation.h"
#include "engine/driver/AlternativesCache.h"
#include "engine/driver/PostEdit.h"
#include "engine/driver/SentenceScanChain.h"
#include "engine/dictfiles/CompiledDictFormat.h"
#include "engine/parser/SpanLookupCache.h"
#include "engine/tokens/dbcsval.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

BasicTranslationOptions gOptions;
std::vector<DictionaryHandle> dictsVector;
std::vector<TBE_Archive> gTBEList;
bool haveSD = false;
bool gStop = false;

// Counts upwards only: the destructor leaves it alone, so the number is not that of living
// objects.
std::int32_t VadoreIF::mCritical = 0;

// Counts wide characters, not Shift-JIS bytes, and caps the count at 32767 because the selection
// is 16 bits wide. For a text of 10 characters, start -3 and end 0 become 0 and 10; start 4 and
// end 25 become 4 and 10.
void ClampAlternateSelection(const std::string& text, std::int16_t* start, std::int16_t* end) {
    // The chain counts the selection in characters of the text, as the caller does.
    const auto characters = static_cast<std::int16_t>(std::min<std::size_t>(SJISToWide(text).size(), INT16_MAX));
    *start = std::clamp<std::int16_t>(*start, 0, characters);
    if (*end <= 0 || *end > characters) *end = characters;
}

// The first object gets number 1, and its runs pass that number to their sinks. Construction also
// empties the dictionary list shared by the whole process, so dictionaries added through an
// earlier object are gone from it. Option values are left as they are; SetDefault is a separate
// call.
VadoreIF::VadoreIF() : critical_(++mCritical), alternativesCache_(std::make_shared<AlternativesCache>()) {
    haveSD = false;
    dictsVector.clear();
    gOptions.dictionaries = dictsVector;
    gOptions.spanLookups = std::make_shared<SpanLookupCache>();
}

VadoreIF::~VadoreIF() {
    dictsVector.clear();
    gOptions.dictionaries = dictsVector;
    dictPaths_.clear();
    haveSD = false;
    // Inside a destructor a virtual call runs this class's own version, so an override in a
    // derived class is not reached from here.
    CloseAllLearningFile();
}

// Afterwards the getters fall back to their empty answers: no text, a ratio of 0 and no
// alternatives. The alternatives cache is kept, since it serves later runs too.
void VadoreIF::releaseRunObjects() {
    source_.reset();
    sink_.reset();
    progress_.reset();
    postEdit_.reset();
    alternatives_.reset();
}

// ---- options --------------------------------------------------------------------------

void VadoreIF::SetDefault() {
    gOptions.speed = 50;
    gOptions.style = 1;
    gOptions.they = 0;
    gOptions.proper = 1;
    gOptions.numeric = 2;
    gOptions.theOption = false;
    gOptions.you = 0;
    gOptions.document = 1;
    gOptions.dialogOption = false;
    gOptions.strength = 2;
    gOptions.translationPOS = false;
    gOptions.userDictPreferred = false;
    gOptions.useFuzzy = true;
    gOptions.fuzziness = 60;
}

// Out-of-range speeds are pulled in rather than refused: 130 is stored as 100.
void VadoreIF::SetTranslationSpeed(int v) { gOptions.speed = std::clamp(v, 0, 100); }
// Callers number the choices from 1, while the record keeps codes from 0. An unknown number falls
// to one of the choices instead of failing: style 7 is stored as 2 and reads back as 3.
void VadoreIF::SetTranslationStyle(int v) { gOptions.style = v == 1 ? 0 : v == 2 ? 1 : 2; }
void VadoreIF::SetTranslationThey(int v) { gOptions.they = v == 2 ? 1 : v == 3 ? 2 : 0; }
void VadoreIF::SetTranslationProper(int v) { gOptions.proper = v == 1 ? 0 : v == 3 ? 2 : 1; }
// The codes run the opposite way here: 1, 2 and 3 are stored as 2, 1 and 0.
void VadoreIF::SetTranslationNumeric(int v) { gOptions.numeric = v == 1 ? 2 : v == 2 ? 1 : 0; }
// Anything but 2 switches this on, whereas the dialog, POS and user dictionary setters need
// exactly 1.
void VadoreIF::SetTranslationThe(int v) { gOptions.theOption = v != 2; }
void VadoreIF::SetTranslationYou(int v) { gOptions.you = v == 1 ? 0 : 1; }
void VadoreIF::SetTranslationDocument(int v) { gOptions.document = v == 1 ? 1 : 0; }
void VadoreIF::SetTranslationDialog(int v) { gOptions.dialogOption = v == 1; }
void VadoreIF::SetTranslationStrength(int v) { gOptions.strength = v == 1 ? 0 : v == 3 ? 2 : 1; }
void VadoreIF::SetTranslationPOS(int v) { gOptions.translationPOS = v == 1; }
void VadoreIF::SetUserDictPreferred(int v) { gOptions.userDictPreferred = v == 1; }
void VadoreIF::SetUseFuzzy(bool v) { gOptions.useFuzzy = v; }
void VadoreIF::SetFuzziness(std::uint16_t v) {
    gOptions.fuzziness = std::clamp<std::int16_t>(static_cast<std::int16_t>(v), 50, 100);
}

// Each getter undoes the mapping of its setter, so a change to one needs the same change in the
// other. They's 3 is stored as 2, for instance, and comes back as 3.
int VadoreIF::GetTranslationSpeed() const { return gOptions.speed; }
int VadoreIF::GetTranslationStyle() const { return gOptions.style == 0 ? 1 : gOptions.style == 1 ? 2 : 3; }
int VadoreIF::GetTranslationThey() const { return gOptions.they == 1 ? 2 : gOptions.they == 2 ? 3 : 1; }
int VadoreIF::GetTranslationProper() const { return gOptions.proper == 0 ? 1 : gOptions.proper == 2 ? 3 : 2; }
int VadoreIF::GetTranslationNumeric() const { return gOptions.numeric == 2 ? 1 : gOptions.numeric == 1 ? 2 : 3; }
int VadoreIF::GetTranslationThe() const { return gOptions.theOption ? 1 : 2; }
int VadoreIF::GetTranslationYou() const { return gOptions.you == 0 ? 1 : 2; }
int VadoreIF::GetTranslationDocument() const { return gOptions.document == 1 ? 1 : 2; }
int VadoreIF::GetTranslationDialog() const { return gOptions.dialogOption ? 1 : 2; }
int VadoreIF::GetTranslationStrength() const { return gOptions.strength == 0 ? 1 : gOptions.strength == 2 ? 3 : 2; }
int VadoreIF::GetTranslationPOS() const { return gOptions.translationPOS ? 1 : 2; }
int VadoreIF::GetUserDictPreferred() const { return gOptions.userDictPreferred ? 1 : 2; }

// The positions form a contract with SetObject, which reads the same twelve in the same order. The
// two fuzzy settings are not among them, so a caller restoring a saved array must set those
// separately.
void VadoreIF::GetObject(int values[12]) const {
    values[0] = GetTranslationSpeed();
    values[1] = GetTranslationStyle();
    values[2] = GetTranslationThey();
    values[3] = GetTranslationProper();
    values[4] = GetTranslationNumeric();
    values[5] = GetTranslationThe();
    values[6] = GetTranslationYou();
    values[7] = GetTranslationDocument();
    values[8] = GetTranslationDialog();
    values[9] = GetTranslationStrength();
    values[10] = GetTranslationPOS();
    values[11] = GetUserDictPreferred();
}

// Going through the setters applies their limits and fallbacks: 250 in the first place is stored
// as speed 100.
void VadoreIF::SetObject(const int values[12]) {
    SetTranslationSpeed(values[0]);
    SetTranslationStyle(values[1]);
    SetTranslationThey(values[2]);
    SetTranslationProper(values[3]);
    SetTranslationNumeric(values[4]);
    SetTranslationThe(values[5]);
    SetTranslationYou(values[6]);
    SetTranslationDocument(values[7]);
    SetTranslationDialog(values[8]);
    SetTranslationStrength(values[9]);
    SetTranslationPOS(values[10]);
    SetUserDictPreferred(values[11]);
}

// ---- dictionaries ---------------------------------------------------------------------

// The compiled dictionaries note the damage they meet where they meet it: the engine's own
// layers catch their exception on the way up and let a sentence through untranslated, or stop
// a scan with a message of their own. A call that met any fails, and keeps what was noted.
void VadoreIF::beginCall() {
    dictionaryFault_.clear();
    platform::clearFileDataError();
}

// Noted damage overrides the result, so even endCall(1) answers 0. The sentence-end lists are
// taken hold of on failure as well as success.
int VadoreIF::endCall(int result) {
    sentenceEndLists_ = EnglishSentenceEndFinder::HoldSharedLists();
    if (platform::lastFileDataError().empty()) return result;
    dictionaryFault_ = platform::lastFileDataError();
    return 0;
}

// Answers kept from earlier runs would otherwise still reflect the old set of dictionaries or the
// old learning. The span cache is checked for null because it hangs on the shared option record.
void VadoreIF::forgetDictionaryAnswers() {
    alternativesCache_->Clear();
    if (gOptions.spanLookups) gOptions.spanLookups->Clear();
    sentenceEndLists_.reset();
}

// A handle and its path are appended together, which keeps the two lists in step. The option
// record is assigned last, once the list holds the new entry; chains are given that record.
void VadoreIF::addDictionary(DictionaryHandle dictionary, const std::string& path) {
    forgetDictionaryAnswers();
    dictsVector.push_back(std::move(dictionary));
    dictPaths_.push_back(path);
    gOptions.dictionaries = dictsVector;
}

// Answers the dictionary's id, or 0 on failure. When the file cannot be opened, DictionaryFault
// stays empty, which tells that case from a damaged file.
std::int16_t VadoreIF::addCompiled(const std::string& path, const std::string* learningFile, bool system) {
    beginCall();
    try {
        int fd = OpenRegularFile(path.c_str(), O_RDONLY);
        if (fd < 0) return 0;
        DictionaryHandle dictionary = OpenCompiledDictionaryInAppropriateFormat(fd, path);
        // The id is narrowed to 16 bits before the test, so 40000 turns negative and is rejected
        // just as 0 is.
        auto id = static_cast<std::int16_t>(dictionary.GetID());
        if (id < 1) {
            // No compiler writes such an id: the header is damaged.
            platform::noteFileDataError(path, "dictionary id " + std::to_string(dictionary.GetID()) + " out of range");
            return endCall(0);
        }
        // Learning is set up while the handle is still held here, because the next call moves it
        // away. An empty learning file name counts as none.
        SetDictionaryLearning(dictionary, learningFile && !learningFile->empty() ? learningFile->c_str() : nullptr);
        addDictionary(std::move(dictionary), path);
        if (system) haveSD = true;
        return id;
    } catch (const CorruptDictionary& e) {
        // The reader's own note, made where the damage was met, is kept; the exception is noted
        // only when there is none.
        if (platform::lastFileDataError().empty()) platform::noteFileDataError(e);
        return endCall(0);
    } catch (const NotARegularFile&) {
        platform::noteFileDataError(path, "not a regular file");
        return endCall(0);
    } catch (...) {
        return endCall(0);
    }
}

std::int16_t VadoreIF::AddSysDict(const std::string& path) { return addCompiled(path, nullptr, true); }
std::int16_t VadoreIF::AddSysDict(const std::string& path, const std::string& learningFile) {
    return addCompiled(path, &learningFile, true);
}
std::int16_t VadoreIF::AddTechDict(const std::string& path) { return addCompiled(path, nullptr, false); }
std::int16_t VadoreIF::AddTechDict(const std::string& path, const std::string& learningFile) {
    return addCompiled(path, &learningFile, false);
}

// Three outcomes: -1 when the file cannot be opened at all, 0 when it is not a regular file or not
// a usable dictionary, otherwise the id. The fault text is written directly here, without going
// through endCall.
std::int16_t VadoreIF::AddUserDict(const std::string& path, bool writable) {
    beginCall();
    std::FILE* file = nullptr;
    try {
        // If opening for update fails, the file is tried again read-only and `writable` is lowered
        // to match, so that the dictionary is not told it may write to a stream opened for
        // reading.
        file = writable ? FOpenRegularFile(path.c_str(), "r+") : nullptr;
        if (!file) {
            writable = false;
            file = FOpenRegularFile(path.c_str(), "r");
            if (!file) return -1;
        }
    } catch (const NotARegularFile&) {
        dictionaryFault_ = path + ": not a regular file";
        return 0;
    }
    try {
        DictionaryHandle dictionary = OpenUserDictionary(file, writable, path);
        auto id = static_cast<std::int16_t>(dictionary.GetID());
        addDictionary(std::move(dictionary), path);
        return id;
    } catch (const DictionaryOpenError& e) {
        dictionaryFault_ = e.what();
        return 0;
    } catch (...) {
        return 0;
    }
}

// The old memory is dropped before the new one is opened, so a failed add leaves none at all.
// Success gives the same id each time, since there is only one.
std::int16_t VadoreIF::AddUserTMA(const std::string& path) {
    // The engine keeps one translation memory at a time.
    gTBEList.clear();
    gOptions.translationMemories = gTBEList;
    try {
        gTBEList.emplace_back(path, kMinTBEDictionaryID, false);
        gOptions.translationMemories = gTBEList;
        return static_cast<std::int16_t>(kMinTBEDictionaryID);
    } catch (...) {
        gTBEList.clear();
        return 0;
    }
}

// Both lists are emptied first and then assigned to the option record, so the next chain starts
// with no dictionaries and no translation memory.
void VadoreIF::RemoveAllDict() {
    forgetDictionaryAnswers();
    dictsVector.clear();
    dictPaths_.clear();
    haveSD = false;
    gTBEList.clear();
    gOptions.dictionaries = dictsVector;
    gOptions.translationMemories = gTBEList;
}

// One failing dictionary does not stop the loop, and the caller is not told of it.
void VadoreIF::ClearLearning(const std::string& word) {
    forgetDictionaryAnswers();
    for (const DictionaryHandle& dictionary : dictsVector) {
        try {
            ClearDictionaryLearning(dictionary, word);
        } catch (...) {
            // One dictionary's failure leaves the others to do.
        }
    }
}

void VadoreIF::DoLearning(const PostIF& record, const std::string& sourceWord, const std::string& targetWord,
                          std::int32_t index) {
    // Cached alternatives are dropped before the new choice is learnt, so the next run asks the
    // dictionaries afresh.
    forgetDictionaryAnswers();
    ZEAlternateLearning learning(&gOptions);
    learning.DoLearning(record, sourceWord, targetWord, index);
}

// ---- runs -----------------------------------------------------------------------------

int VadoreIF::Translation(const std::string* text) {
    return text ? runTranslation(text->data(), static_cast<std::int32_t>(text->size())) : 0;
}

// The 16-bit length limits this form to 32767 bytes; the string form passes 32 bits. A length of 0
// still makes a run.
int VadoreIF::Translation(const char* bytes, std::int16_t length) {
    return bytes && length >= 0 ? runTranslation(bytes, length) : 0;
}

int VadoreIF::TranslateScannedSentence(const std::string* text) {
    return text ? runTranslation(text->data(), static_cast<std::int32_t>(text->size()), true) : 0;
}

// The chain gets plain pointers to objects that members own. It is local to the try block, so it
// is gone before those objects can be released, and they remain for the getters even after a
// failure.
int VadoreIF::runTranslation(const char* bytes, std::int32_t length, bool oneSentence) {
    sinkDone_ = false;
    beginCall();
    releaseRunObjects();
    try {
        source_ = std::make_unique<MemoryTranslationSource>();
        sink_ = std::make_unique<MemoryTranslationSink>();
        progress_ = std::make_unique<SimpleTranslationProgress>();
        postEdit_ = std::make_unique<CPostEdit>(gOptions, alternativesCache_);
        source_->SpecifySourceText(length, bytes);
        sink_->SetCritical(static_cast<std::uint32_t>(critical_));
        progress_->SetTotalSize(length);
        QKEJBTranslator chain(source_.get(), sink_.get(), progress_.get(), gOptions, postEdit_.get());
        if (oneSentence) chain.TakeTextAsOneSentence();
        // Clears a stop left over from an earlier run, which would otherwise still be pending for
        // this one.
        gStop = false;
        chain.TranslateAll();
        chain.Terminate();
        // Set before endCall, so IsSink can answer true for a run that reports 0 because damage
        // was noted.
        sinkDone_ = true;
        return endCall(1);
    } catch (const CorruptDictionary& e) {
        if (platform::lastFileDataError().empty()) platform::noteFileDataError(e);
        return endCall(0);
    } catch (...) {
        return endCall(0);
    }
}

// The run objects are not touched, so the last translation can still be read after a split. A null
// argument answers 0, but only after the earlier fault has been cleared.
int VadoreIF::JudgeTranslate(const std::string* text, std::vector<ScanIF*>* spans) {
    beginCall();
    if (!text || !spans) return 0;
    try {
        gStop = false;
        ScanSentences(*text, spans, gOptions);
        return endCall(1);
    } catch (const CorruptDictionary& e) {
        if (platform::lastFileDataError().empty()) platform::noteFileDataError(e);
        return endCall(0);
    } catch (...) {
        return endCall(0);
    }
}

// Follows the same steps as the string form; only the kind of source and the span list differ.
int VadoreIF::JudgeTranslate(const SourceText& text, SentenceSpans* spans) {
    beginCall();
    if (!spans) return 0;
    try {
        gStop = false;
        ScanSentences(text, spans, gOptions);
        return endCall(1);
    } catch (const CorruptDictionary& e) {
        if (platform::lastFileDataError().empty()) platform::noteFileDataError(e);
        return endCall(0);
    } catch (...) {
        return endCall(0);
    }
}

// Unlike Translation, this releases the previous results before testing for null, so a null text
// also empties them. No postEdit_ is made here: GetPostInfo yields nothing after such a run, and
// GetAlternatePostInfo serves instead.
int VadoreIF::AlternateTranslate(const std::string* text, std::int16_t start, std::int16_t end, std::uint16_t number) {
    sinkDone_ = false;
    beginCall();
    releaseRunObjects();
    if (!text) return 0;
    try {
        source_ = std::make_unique<MemoryTranslationSource>();
        sink_ = std::make_unique<MemoryTranslationSink>();
        progress_ = std::make_unique<SimpleTranslationProgress>();
        alternatives_ = std::make_unique<AltTransInfo>();
        // The cache is shared with ordinary translation runs, whose post-edit object is given the
        // same one.
        alternatives_->cache = alternativesCache_;
        auto length = static_cast<std::int32_t>(text->size());
        // Must come before the chain is built, since the chain takes start and end by value of
        // these adjusted variables.
        ClampAlternateSelection(*text, &start, &end);
        source_->SpecifySourceText(length, text->data());
        sink_->SetCritical(static_cast<std::uint32_t>(critical_));
        progress_->SetTotalSize(length);
        QKAltTranslator chain(source_.get(), sink_.get(), progress_.get(), gOptions, start, end, number,
                              alternatives_.get());
        gStop = false;
        chain.TranslateAll();
        sinkDone_ = true;
        return endCall(1);
    } catch (const CorruptDictionary& e) {
        if (platform::lastFileDataError().empty()) platform::noteFileDataError(e);
        return endCall(0);
    } catch (...) {
        return endCall(0);
    }
}

// Before any run, the caller's string is emptied rather than left with its old contents.
void VadoreIF::GetSink(std::string& text, std::int16_t*) {
    text = sink_ ? sink_->ReferTranslatedText() : std::string();
}

bool VadoreIF::IsSentenceTranslated() const { return sink_ && sink_->IsSentenceTranslated(); }

// Emptying the list first means that records from an earlier sentence cannot be mistaken for this
// one's.
void VadoreIF::GetPostInfo(std::vector<PostIF>& records, const std::string& source, const std::string& translation) {
    records.clear();
    if (postEdit_) postEdit_->GetPostInfo(records, source, translation);
}

int VadoreIF::GetRatio() const { return progress_ ? progress_->GetRatio() : 0; }

void VadoreIF::ClearRatio() {
    if (progress_) progress_->SetTotalSize(0);
}

// Only an alternate run fills this; after an ordinary translation it is 0.
unsigned VadoreIF::GetNumberAlternate() const {
    return alternatives_ ? static_cast<unsigned>(alternatives_->sentences.size()) : 0;
}

// An index past the last alternative gives an empty text, not an error.
void VadoreIF::GetSinkAlternate(std::string& text, unsigned index) const {
    text.clear();
    if (alternatives_ && index < alternatives_->sentences.size()) text = alternatives_->sentences[index]->translation;
}

// Source and translation come from the stored sentence itself, so the caller passes only the
// index; an alternative without post-edit data gives an empty list.
void VadoreIF::GetAlternatePostInfo(std::vector<PostIF>& records, unsigned index) const {
    records.clear();
    if (!alternatives_ || index >= alternatives_->sentences.size()) return;
    const AltTransSentence& s = *alternatives_->sentences[index];
    if (s.postEdit) s.postEdit->GetPostInfo(records, s.source, s.translation);
}
