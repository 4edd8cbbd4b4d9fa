// The example-sentence search: "wide" multi-search searches over any number of keys, the
// extraction of a hit's two sentences by the rules of the archive books, and the plain
// functions through which the example panel reaches one process-wide instance.
#pragma once

#include "framework/bookdict/QKEDEngineText.h"

#include <string>
#include <vector>

namespace bookdict {

int addrSort(const void* a, const void* b);
int hitSort(const void* a, const void* b);

class QKEDEngineX : public QKEDEngineText {
public:
    // A key fills one 256-byte entry slot as JIS: at most this many characters.
    static constexpr std::size_t kMaxKeyChars = 127;

    ~QKEDEngineX() override;

    virtual void ClearWideFukugou();
    // keys: keyCount NUL-terminated Shift-JIS strings one after another. A key longer than
    // kMaxKeyChars refuses the whole search (0 hits, no result).
    virtual long WideFukugouAndSearch(int block, int keyCount, const char* keys, QKEDAddressHB** out);
    virtual long WideFukugouOrSearch(int block, int keyCount, const char* keys, QKEDAddressHB** out);
    virtual void ExtractExampleSentence(const char* body, uint32_t length, char* first, char* second, uint32_t size);
    virtual char* epwingBodydata2EJsjis(const char* data, uint32_t length);
    virtual void ExtractExampleSentence_000E(const char* body, uint32_t length, char* first, char* second,
                                             uint32_t size);
    virtual void ExtractExampleSentence_005C(const char* body, uint32_t length, char* first, char* second,
                                             uint32_t size);
    virtual void RepairGaijiEng(char* text);

    long wideCount() const { return m_wideCount; }

private:
    bool keySlots(int keyCount, const char* keys, std::vector<std::string>& jisKeys);
    long searchSlots(int block, const std::vector<std::string>& jisKeys, std::size_t from, std::size_t n);
    void splitSentences(const std::string& text, char* first, char* second, uint32_t size, bool repair);

    uint32_t m_wideCount = 0;
    QKEDAddressHB* m_wideResult = nullptr;
};

}  // namespace bookdict

// The example panel's entry points, all acting on one process-wide engine.
extern bookdict::QKEDEngineX qkedObject;
extern bookdict::QKEDAddressHB* qkedAddressHB;

extern "C" {
bool myAssistOpenDictionary(const char* catalogPath);
const char* myAssistGetDictTitle();
uint32_t myAssistGetAvailableMethods();
uint16_t myAssistCountMultiSearch();
bool myAssistGetMultiSearchName(uint16_t block, char* buffer, int size);
long myAssistWideFukugouAndSearch(int block, int keyCount, const char* keys);
long myAssistWideFukugouOrSearch(int block, int keyCount, const char* keys);
// Record numbers at or beyond the last wide search's count are refused (0).
uint16_t myAssistGetHeadword(long n, char** text);
uint32_t myAssistGetBodydata(int n, char** data);
uint16_t myAssistEpwing2ShiftJISHeaddata(const char* text, uint16_t length, char* out, uint16_t outMax);
void myAssistExtractExampleSentence(const char* body, uint32_t length, char* first, char* second, uint32_t size);
}
