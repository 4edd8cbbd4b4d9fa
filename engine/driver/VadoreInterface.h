// VadoreIF, the one object through which a caller drives the English-to-Japanese engine:
// it holds the open dictionaries and translation memory, turns the caller's option values
// into the engine's option record, runs one chain per request over an in-memory text and
// hands back the translation, the per-word post-edit records and the alternatives.
//
// Operations that run engine code catch every exception and answer 0, -1 or an id.
#pragma once

#include "engine/dictfiles/UserDictionary.h"  // gFixedType
#include "engine/driver/DictionaryServices.h"
#include "engine/driver/TranslationOptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MemoryTranslationSource;
class MemoryTranslationSink;
class SimpleTranslationProgress;
class CPostEdit;
class AltTransInfo;
class AlternativesCache;
class SentenceSpans;
class SourceText;

// One alternative word of a translated word.
struct AltInfo {
    std::string word;  // Shift-JIS
    std::int16_t id = 0;
};

// Post-edit record of one word of a translated sentence; positions count Shift-JIS bytes.
struct PostIF {
    static constexpr std::size_t kMaxAlternatives = 256;

    // Written out, so that a record made in place (records.emplace_back()) is not first
    // cleared byte by byte: the members' own initialisers do all there is to do.
    PostIF() {}

    std::int32_t sPtr = 0;
    std::int32_t sLen = 0;
    std::int32_t sPOS = 0;
    std::int32_t sGPOS = 0;
    std::int32_t rPtr = 0;
    std::int32_t rLen = 0;
    std::int32_t rPOS = 0;
    std::int32_t dID = 0;
    std::int32_t bLen = 0;
    std::uint32_t count = 0;  // alternatives in use, at most kMaxAlternatives
    // The alternatives found, at most kMaxAlternatives: the first `count` are offered (a word
    // whose only alternative is itself keeps it here and offers none). Held by size, not in a
    // fixed table: a sentence makes a record for every word, and most words have none.
    std::vector<AltInfo> alternatives;
};

// One sentence of a judged text: byte offsets into the Shift-JIS text, end >= start.
struct ScanIF {
    virtual ~ScanIF() = default;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The selection of an alternate run in characters of the text: a start below 0 becomes 0, an
// end of 0 or less, or past the text, becomes the end of the text.
void ClampAlternateSelection(const std::string& text, std::int16_t* start, std::int16_t* end);

// Engine-wide state the facade writes.
extern std::vector<DictionaryHandle> dictsVector;
extern std::vector<TBE_Archive> gTBEList;
extern bool haveSD;
extern bool gStop;       // cancel request, read by the chains' source producers

class VadoreIF {
public:
    VadoreIF();
    virtual ~VadoreIF();
    VadoreIF(const VadoreIF&) = delete;
    VadoreIF& operator=(const VadoreIF&) = delete;

    virtual std::int32_t GetCritical() const { return critical_; }
    virtual std::int32_t Error() const { return error_; }
    virtual void SetDefault();
    virtual void GetObject(int values[12]) const;
    virtual void SetObject(const int values[12]);

    virtual std::int16_t AddSysDict(const std::string& path);
    virtual std::int16_t AddSysDict(const std::string& path, const std::string& learningFile);
    virtual std::int16_t AddTechDict(const std::string& path);
    virtual std::int16_t AddTechDict(const std::string& path, const std::string& learningFile);
    virtual std::int16_t AddUserDict(const std::string& path, bool writable);
    virtual std::int16_t AddUserTMA(const std::string& path);
    virtual std::vector<std::string> GetDictVector() const { return dictPaths_; }
    virtual void RemoveAllDict();
    virtual bool IsSystemDict() const { return haveSD; }
    virtual int CloseAllLearningFile() { return 1; }
    virtual void SetFixedType(bool fixed) { gFixedType = fixed; }

    virtual void SetTranslationSpeed(int value);
    virtual void SetTranslationStyle(int value);
    virtual void SetTranslationThey(int value);
    virtual void SetTranslationProper(int value);
    virtual void SetTranslationNumeric(int value);
    virtual void SetTranslationThe(int value);
    virtual void SetTranslationYou(int value);
    virtual void SetTranslationDocument(int value);
    virtual void SetTranslationDialog(int value);
    virtual void SetTranslationStrength(int value);
    virtual void SetTranslationPOS(int value);
    virtual void SetUserDictPreferred(int value);
    virtual void SetUseFuzzy(bool value);
    virtual void SetFuzziness(std::uint16_t value);
    virtual int GetTranslationSpeed() const;
    virtual int GetTranslationStyle() const;
    virtual int GetTranslationThey() const;
    virtual int GetTranslationProper() const;
    virtual int GetTranslationNumeric() const;
    virtual int GetTranslationThe() const;
    virtual int GetTranslationYou() const;
    virtual int GetTranslationDocument() const;
    virtual int GetTranslationDialog() const;
    virtual int GetTranslationStrength() const;
    virtual int GetTranslationPOS() const;
    virtual int GetUserDictPreferred() const;

    // Translates the Shift-JIS text; each finished sentence is reported through the sink.
    virtual int Translation(const std::string* text);
    virtual int Translation(const char* bytes, std::int16_t length);
    // Translates one sentence span of JudgeTranslate's as one sentence: it is reported once,
    // however its end reads without the text that followed it.
    virtual int TranslateScannedSentence(const std::string* text);
    // Appends the sentence spans of the text to `spans`; the caller owns them.
    virtual int JudgeTranslate(const std::string* text, std::vector<ScanIF*>* spans);
    // The same over a source read a block at a time, into a compact span list.
    virtual int JudgeTranslate(const SourceText& text, SentenceSpans* spans);
    virtual void StopTranslation() { gStop = true; }
    // The translation written since the last call.
    virtual void GetSink(std::string& text, std::int16_t* unused = nullptr);
    // False when the sentence last written is its source, let through because its analysis
    // failed on a limit or an error.
    virtual bool IsSentenceTranslated() const;
    virtual void GetPostInfo(std::vector<PostIF>& records, const std::string& source,
                             const std::string& translation);
    virtual void DoLearning(const PostIF& record, const std::string& sourceWord,
                            const std::string& targetWord, std::int32_t index);
    virtual void ClearLearning(const std::string& word);
    virtual bool IsSink() const { return sinkDone_; }
    virtual int GetRatio() const;
    virtual void ClearRatio();

    // Start and End count characters of the text; they are clamped to it, and an End of 0 or
    // less selects to the end of the text.
    virtual int AlternateTranslate(const std::string* text, std::int16_t start, std::int16_t end,
                                   std::uint16_t number);
    virtual unsigned GetNumberAlternate() const;

    // The damaged dictionary file the last call that adds a dictionary, translates or splits
    // met, as "<file>: <what is wrong>"; empty when none. A call that meets one fails.
    const std::string& DictionaryFault() const { return dictionaryFault_; }
    virtual void GetSinkAlternate(std::string& text, unsigned index) const;
    virtual void GetAlternatePostInfo(std::vector<PostIF>& records, unsigned index) const;

    static std::int32_t mCritical;  // instances made so far

private:
    std::int16_t addCompiled(const std::string& path, const std::string* learningFile, bool system);
    void addDictionary(DictionaryHandle dictionary, const std::string& path);
    // What earlier runs kept of the dictionaries' answers (alternatives, span look-ups, the
    // sentence-end lists) is forgotten when the dictionaries change or learn.
    void forgetDictionaryAnswers();
    int runTranslation(const char* bytes, std::int32_t length, bool oneSentence = false);
    void beginCall();
    int endCall(int result);
    void releaseRunObjects();

    std::int32_t critical_;
    std::unique_ptr<MemoryTranslationSource> source_;
    std::unique_ptr<MemoryTranslationSink> sink_;
    std::unique_ptr<SimpleTranslationProgress> progress_;
    std::unique_ptr<CPostEdit> postEdit_;
    bool sinkDone_ = false;
    std::vector<std::string> dictPaths_;
    std::int32_t error_ = 0;
    std::string dictionaryFault_;
    std::unique_ptr<AltTransInfo> alternatives_;
    // What the words of earlier runs offered; forgotten when the dictionaries change or learn.
    std::shared_ptr<AlternativesCache> alternativesCache_;
    // The sentence-end word lists the last chain read, kept for the next chain over the same
    // dictionaries; let go of when the dictionaries change or learn, like the alternatives.
    std::shared_ptr<const void> sentenceEndLists_;
};
