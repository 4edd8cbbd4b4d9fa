// A small object front for one open book: simple searches turned into query strings, hits as
// addresses, and headwords, bodies, menus, gaiji, pictures and sounds kept in buffers of the
// object until the next request of the same kind, so callers never free what they receive.
#pragma once

#include "framework/bookdict/SDicAPI.h"

#include <cstddef>
#include <cstdint>

namespace bookdict {

// Block 0 with offset 0 also serves as the mark of no entry: WideFukugouOrSearch clears a merged
// record's body to it, then drops the records that carry it.
struct QKEDAddress {
    uint32_t block = 0;
    uint32_t offset = 0;
};

// One hit: where its headword and body lie, and how many further keys found it (wide searches).
struct QKEDAddressHB {
    QKEDAddress headword;
    QKEDAddress body;
    int32_t count = 0;
};
// Two 8-byte addresses and a 4-byte count make 20 bytes with no padding. A new or wider field
// stops the build here.
static_assert(sizeof(QKEDAddressHB) == 20);

// Each value is a single bit, so one uint32_t can hold several: exact with backward is 1 | 4 = 5.
enum METHOD_PATTERN : uint32_t {
    kMethodExact = 1,
    kMethodForward = 2,
    kMethodBackward = 4,
    kMethodCross = 32,
    kMethodKeyword = 64,
};

using QKEDDATA_TYPE = uint16_t;  // section kind for the address check

class QKEDEngine {
public:
    static constexpr std::size_t kQuerySize = 2048;

    QKEDEngine() = default;
    // The object keeps raw pointers to its buffers and its book handle. A copy would share them
    // with the original, so copying is deleted.
    QKEDEngine(const QKEDEngine&) = delete;
    QKEDEngine& operator=(const QKEDEngine&) = delete;
    // Virtual so that deleting a derived engine through a base pointer also runs its cleanup, such
    // as freeing the wide-search array of QKEDEngineX.
    virtual ~QKEDEngine();

    virtual bool OpenDictionary(const char* catalogPath);
    virtual uint32_t CloseDictionary();
    virtual uint32_t GetDictID();
    virtual const char* GetDictTitle();
    virtual const uint8_t* GetDictIcon();
    virtual uint32_t GetAvailableMethods();
    virtual uint32_t CountHonbunBlock(QKEDAddress* start);

    virtual uint16_t CountMultiSearch();
    virtual bool GetMultiSearchName(uint16_t block, char* buffer, std::size_t size);
    virtual uint8_t CountMultiSearchEntry(uint16_t block);
    virtual bool GetMultiSearchEntryInfo(uint16_t block, uint8_t entry, char* buffer, std::size_t maxLength,
                                         bool* hasCandidates);
    virtual uint16_t CountMultiSearchLevel(uint16_t block, uint16_t entry);
    virtual uint16_t CountMultiSearchLevelOneReferenceList();
    virtual uint16_t CountMultiSearchLevelTwoReferenceList(uint16_t i);
    virtual bool GetMultiSearchLevelOneName(uint16_t i, char* buffer);  // 256 bytes
    virtual bool GetMultiSearchLevelTwoName(uint16_t i, uint16_t j, char* buffer);

    virtual long SingleSearch(uint32_t method, const char* key);
    // Takes exactly five keys; searchSlots passes "" for those it has no use for and hands over
    // JIS text. Its callers read the result as a number of hits, with zero or less meaning none.
    virtual long FukugouSearch(uint16_t block, const char* k1, const char* k2, const char* k3, const char* k4,
                               const char* k5);
    virtual long AndOrSearch(uint32_t m1, const char* k1, uint32_t m2, const char* k2, uint32_t m3, const char* k3,
                             uint32_t m4, const char* k4, uint32_t m5, const char* k5);

    virtual bool IsValidAddress(QKEDAddress address, QKEDDATA_TYPE type);
    // A false return means that number gave no record, and the wide searches skip it. They copy
    // out the hits of one search through this call before they start the next.
    virtual bool GetAddress(long n, QKEDAddressHB* out);
    virtual uint16_t GetHeadword(long n, char** text);
    // Wide searches need this form: their record numbers index a merged array, not the hits of a
    // single search.
    virtual uint16_t GetHeadword(QKEDAddress address, char** text);
    virtual bool GetHeadwordAddress(long n, QKEDAddress* out);
    virtual uint32_t GetBodydata(long n, char** data);
    virtual uint32_t GetBodydata(QKEDAddress address, char** data);
    virtual bool GetBodydataAddress(long n, QKEDAddress* out);
    // No size is passed for out, so the caller must bound the text first. keySlots admits 127
    // characters, at most 254 bytes and a NUL, for its 256-byte slot.
    virtual char* ShiftJIS2JIS(const char* text, char* out);
    virtual bool GetGaiji(bool wide, uint16_t code, uint8_t** bitmap);
    virtual bool GetPicture(const uint8_t* reference, char** name, uint8_t** data, uint32_t* length);
    virtual bool GetSound(const uint8_t* reference, char** name, uint8_t** data, uint32_t* length);
    virtual uint32_t GetMenudata(QKEDAddress address, char** data);
    virtual bool GetPrevAddress(QKEDAddress address, QKEDAddress* out);
    virtual bool GetNextAddress(QKEDAddress address, QKEDAddress* out);

    // Query builders; `out` holds kQuerySize bytes.
    virtual void makeSingleKeyword(uint32_t method, const char* key, char* out, bool lists);
    virtual void makeFukugouKeyword(uint16_t block, const char* k1, const char* k2, const char* k3, const char* k4,
                                    const char* k5, char* out);

    SDICHANDLE handle() const { return m_book; }

protected:
    long runQuery(const char* query);
    const SDICMULTIREFLIST* topNode(uint16_t i) const;

    uint8_t* m_icon = nullptr;
    char* m_headword = nullptr;
    char* m_body = nullptr;
    uint8_t* m_gaiji = nullptr;
    uint8_t* m_pictureData = nullptr;
    char* m_pictureName = nullptr;
    uint8_t* m_soundData = nullptr;
    char* m_soundName = nullptr;
    SDICHANDLE m_book = nullptr;
    SDICMULTIREFLIST* m_refList = nullptr;
};

}  // namespace bookdict
