// The block-structured book: section list, block cache, index search and entry data.
// Storage (where a block comes from) is left to the concrete book class.
#pragma once

#include "framework/bookdict/CSSingleDicObject.h"
#include "platform/ByteCursor.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bookdict {

using platform::ByteCursor;
// Raised when a book's data is shorter or shaped otherwise than its own sizes claim.
using BookDataError = platform::FileDataError;

struct _EPBOOKCONTROLENTRY {
    uint16_t type = 0;
    uint8_t spare = 0;
    uint8_t flagsA = 0, flagsB = 0, flagsC = 0;
    uint32_t firstBlock = 0;
    uint32_t lastBlock = 0;
    uint8_t kind() const { return uint8_t(type & 0xFF); }
};

// Where a section's blocks live.
struct _SDIC_ADDRMAPINFO_V2 {
    char fileName[32] = {};
    uint32_t firstBlock = 0;
    uint32_t lastBlock = 0;
    uint16_t type = 0;
};
int Fp_CompareAddrMapAdd(const void* existing, const void* probe);
int Fp_CompareAddrMapFind(const void* existing, const void* probe);  // probe: uint32_t block
void Fp_DeleteAddrMapInfo(void* item);

// One candidate of a multi-search entry's candidate list. The links are raw because callers
// outside the engine walk the list as a plain chain; the nodes are owned by the book.
struct _SDICMULTIREFLIST {
    uint16_t level = 0;
    uint16_t position = 0;
    _SDICMULTIREFLIST* next = nullptr;
    _SDICMULTIREFLIST* child = nullptr;
    char label[256] = {};  // JIS
};

struct GaijiFontSlot {
    bool present = false;
    std::string path;
    uint16_t firstCode = 0;
    uint16_t count = 0;
};

// Supplies the bodies of book 120 from elsewhere when set; constructing any book clears it.
using BodyDataHook = uint32_t (*)(const _SDICADDRESS* address, char** data, uint32_t* length);
extern BodyDataHook quorvelBodyData;

class CEpwing : public CSSingleDicObject {
public:
    CEpwing();

    void Fn_GetHonbunBlockInformation(uint32_t* first, uint32_t* last) override;
    virtual uint32_t Fn_IsValidAddress(const _SDICADDRESS* address, int kind);

    // Entry data.
    virtual uint32_t Fn_GetHeadword(const _SDICADDRESS* address, char** text, uint16_t* length, bool keepDecoration);
    virtual uint32_t Fn_GetBodyData(const _SDICADDRESS* address, char** data, uint32_t* length);
    virtual uint32_t Fn_GetPrevEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to);
    virtual uint32_t Fn_GetNextEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to);
    virtual uint32_t Fn_GetZenbunPrevEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to);
    virtual uint32_t Fn_GetZenbunNextEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to);
    virtual uint32_t Fn_ReadData(const _SDICADDRESS* address, uint32_t length, char** data);
    virtual uint32_t Fn_GetMenuData(const _SDICADDRESS* address, char** data, uint32_t* length, bool* more);
    virtual uint32_t Fn_GetColorMenuData(const _SDICADDRESS* address, char** data, uint32_t* length);
    virtual uint32_t Fn_TruncateHeadword(const char* text, char** out, int maxChars);
    uint32_t Fp_GetBodyLength(const _SDICADDRESS& address, bool headMode);

    // External characters, pictures, sounds, movies and candidate lists. A reference points at
    // the code unit inside an entry body; pictures and sounds come back from new[] and go back
    // with delete[], labels and glyph images from malloc.
    virtual uint16_t Fp_CustomCharCodeNumber(bool fullWidth);
    virtual uint16_t Fp_StartCharCodeNumber(bool fullWidth);
    virtual int Fp_CustomCharCodeToIndex(bool fullWidth, uint16_t code);
    virtual uint32_t Fn_GetCustomCharacterBitmap(bool fullWidth, uint16_t code, uint16_t size, uint8_t** bitmap);
    virtual uint32_t Fn_GetRawCustomCharacterBitmap(bool fullWidth, uint16_t code, uint16_t size, uint8_t* buffer,
                                                    uint16_t* length);
    virtual uint32_t Fp_ReadGaijiFile(int slot, uint32_t offset, uint32_t size, uint8_t* buffer);
    virtual uint32_t Fn_GetPictureData(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                                       uint32_t* length);
    virtual uint32_t Fn_GetPictureDataDirect(const _SDICADDRESS* address, uint8_t** data, uint32_t* length);
    virtual uint32_t Fn_GetStreamData(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                                      uint32_t* length);
    virtual uint32_t Fn_GetMovieFileName(const uint8_t* reference, char** fileName, uint32_t* fileNameLength,
                                         char** label, uint32_t* labelLength, uint32_t* value1, uint32_t* value2,
                                         uint32_t* value3, uint32_t* value4);
    virtual uint32_t Fn_GetMultiSearchReferenceList(uint16_t block, uint8_t entry, _SDICMULTIREFLIST** list);

    // Index search.
    virtual void Fn_KillCompare(bool on) { m_killCompare = on; }
    uint32_t Fp_SearchSingleKey(const char* term, HitTree* hits, _SDICITEMADDRESS* firstHit) override;

    // Blocks.
    virtual bool Fp_CacheData(uint32_t block, int slot) = 0;
    bool Fp_ReadBlock(uint32_t block, int slot);
    bool Fp_ReadBook(const _SDICADDRESS& address, long length, void* out);
    const uint8_t* currentBlock(int slot) const { return m_cache[slot].current; }

    // Sections.
    bool Fp_ExistEntry(uint16_t type) const;
    int Fp_FindBookControlEntry(uint8_t kind) const;
    const std::vector<_EPBOOKCONTROLENTRY>& sections() const { return m_sections; }
    const GaijiFontSlot& fontSlot(int i) const { return m_fonts[std::size_t(i)]; }
    const std::string& catalogFolder() const { return m_catalogFolder; }

    virtual void Fp_ConstructMultiSearchName(_EPMULTISEARCHBLOCK& block);
    // Takes the section list from an index table inside the book instead of a catalog.
    uint32_t Fp_InitEntryInfo(uint32_t block);

protected:
    struct CacheSlot {
        std::unique_ptr<uint8_t[]> buffer;
        uint32_t first = 0, last = 0;
        const uint8_t* current = nullptr;
        std::string file;  // the section file the cached blocks came from
    };

    // Notes the damage for lastFileDataError() and answers `rc`.
    static uint32_t damaged(uint32_t rc, const std::string& file, const std::string& detail);

    // Index search steps.
    uint32_t Fp_SelectKeyIndex(unsigned method, int stringType);
    uint32_t Fp_InitIndexSearch(std::string_view term);
    int Fp_SearchBottomLevel(_SDICITEMADDRESS& hit);
    int Fp_CompareKey(std::string_view search, std::span<const uint8_t> entry, int pass, int mode);
    bool loadPage(uint32_t block);
    bool rangeEnded(std::span<const uint8_t> key, int mode);
    _SDICADDRESS readAddress(ByteCursor& c);

    // Media helpers.
    uint32_t monoPicture(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                         uint32_t* length);
    uint32_t colorPicture(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                          uint32_t* length);
    uint32_t Fp_MakeRefTable(const _SDICADDRESS& at, uint16_t level, int depth,
                             std::vector<std::unique_ptr<_SDICMULTIREFLIST>>& nodes, _SDICMULTIREFLIST** head);
    void Fp_FreeRefTable(uint16_t block, uint8_t entry);

    // Entry data helpers.
    bool readUnit(const _SDICADDRESS& at, unsigned& unit);
    void applyCorrections(const _SDICADDRESS& address, std::vector<uint8_t>& data, bool headword);
    uint32_t extraCorrectionLength(const _SDICADDRESS& address) const;
    uint32_t neighbourAfter(const _SDICADDRESS& from, _SDICADDRESS* to, bool zenbun);
    uint32_t neighbourBefore(const _SDICADDRESS& from, _SDICADDRESS* to, bool zenbun);
    uint32_t readPage(const _SDICADDRESS& at, char** data, uint32_t* length, uint32_t* measured);

    std::array<CacheSlot, 2> m_cache;
    std::vector<_EPBOOKCONTROLENTRY> m_sections;
    uint32_t m_bodyFirst = 0, m_bodyLast = 0, m_maxBlock = 0;
    OwnedTree<_SDIC_ADDRMAPINFO_V2> m_addrMap;
    std::array<GaijiFontSlot, 8> m_fonts;
    std::string m_catalogPath, m_catalogFolder, m_bodyFolder, m_pictureFolder, m_soundFolder;
    bool m_hasBodyFolder = false, m_hasPictureFolder = false, m_hasSoundFolder = false;
    bool m_killCompare = false;
    // Candidate lists built so far, by (block << 8 | entry); they live as long as the book.
    std::map<uint32_t, std::vector<std::unique_ptr<_SDICMULTIREFLIST>>> m_refTables;

    // Search state of the term being run.
    std::string m_rawKey, m_normKey, m_contKey;
    _EPBOOKCONTROLENTRY m_index;
    bool m_repeat = false;
    bool m_entryShorter = false;  // per book: an index entry was shorter than the key
    uint32_t m_pageBlock = 0;
    std::array<uint8_t, 2048> m_page{};
    uint8_t m_pageFlags = 0, m_keyLength = 0;
    uint16_t m_remaining = 0;
    ByteCursor m_cursor;
    int m_state = 0;
    int m_tail = 6;
    bool m_groupMatch = false;
    _SDICADDRESS m_heading;
    int m_directIndex = 0;
};

}  // namespace bookdict
