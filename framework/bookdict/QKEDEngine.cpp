/*
 * Wraps the SDic functions in an object that holds one open book, turning their error codes into
 * false, 0 or null. A search is written as a query of two-byte tokens, run by runQuery, and its
 * hits are then read by number through GetAddress and the getters built on it. Text, bitmaps,
 * pictures and sounds are handed out as pointers into buffers the object owns, and each getter
 * frees its previous result first. Multi-search references work from a list that
 * CountMultiSearchLevel must fetch beforehand.
 */
#include "framework/bookdict/QKEDEngine.h"

#include "framework/bookdict/CEpwing.h"
#include "framework/bookdict/JapaneseCode.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace bookdict {

namespace {

template <class T>
void release(T*& p) {
    std::free(p);
    p = nullptr;
}
// Picture and sound data must go back through SDicFreeArray, while the other buffers are released
// with free; the two kinds must not be mixed.
void releaseArray(uint8_t*& p) {
    SDicFreeArray(p);
    p = nullptr;
}

SDICADDRESS toSdic(QKEDAddress a) { return SDICADDRESS{a.block, a.offset}; }
QKEDAddress fromSdic(const SDICADDRESS& a) { return QKEDAddress{a.dwBlock, a.dwOffset}; }

// The JIS code of the Shift-JIS character at p; a single byte is widened first.
unsigned jisOfChar(const unsigned char*& p) {
    // The test of p[1] keeps a lead byte at the very end of the text from carrying p past the
    // terminator. A single "A" is widened to 0x8260 and gives JIS 0x2341.
    unsigned s;
    if (__ismbblead(p[0]) && p[1]) {
        s = unsigned(p[0]) << 8 | p[1];
        p += 2;
    } else {
        s = __mbbtombc(p[0]);
        ++p;
    }
    return __mbcjmstojis(s);
}

}  // namespace

QKEDEngine::~QKEDEngine() {
    if (m_book) SDicCloseDictionary(m_book);
    release(m_icon);
    release(m_headword);
    release(m_body);
    release(m_gaiji);
    releaseArray(m_pictureData);
    release(m_pictureName);
    releaseArray(m_soundData);
    release(m_soundName);
}

bool QKEDEngine::OpenDictionary(const char* catalogPath) {
    // A book still open would be lost with its handle (the example panel opens one archive after
    // another without closing), so it is closed here.
    CloseDictionary();
    return SDicOpenDictionary(catalogPath, &m_book, nullptr, false, false, nullptr, false, nullptr) == 0;
}

// Does nothing and returns 0 when no book is open, so it may be called repeatedly. The reference
// list is forgotten together with the book it was fetched from. Buffers handed out by the getters
// are not released here.
uint32_t QKEDEngine::CloseDictionary() {
    uint32_t rc = 0;
    if (m_book) rc = SDicCloseDictionary(m_book);
    m_book = nullptr;
    m_refList = nullptr;
    return rc;
}

uint32_t QKEDEngine::GetDictID() { return m_book ? SDicGetDicID(m_book) : 0; }
const char* QKEDEngine::GetDictTitle() { return m_book ? SDicGetDicName(m_book) : nullptr; }

// No icon is ever supplied, so callers must cope with null.
const uint8_t* QKEDEngine::GetDictIcon() {
    release(m_icon);
    return nullptr;
}

// Adds 0x1000 to what the book reports, except when that is exactly 0x100: 0x03 becomes 0x1003,
// but 0x100 stays alone. The result is 0 without a book or when the query fails.
uint32_t QKEDEngine::GetAvailableMethods() {
    uint32_t bits = 0;
    if (!m_book || SDicGetAvailableMethods(m_book, &bits) != 0) return 0;
    return bits == 0x100 ? bits : bits | 0x1000;
}

// Returns the difference between the two block numbers, so 10 and 25 give 15. Without a book both
// stay 0, and start becomes block 0, offset 0.
uint32_t QKEDEngine::CountHonbunBlock(QKEDAddress* start) {
    uint32_t first = 0, last = 0;
    if (m_book) SDicGetHonbunBlockInformation(m_book, &first, &last);
    if (start) *start = QKEDAddress{first, 0};
    return last - first;
}

bool QKEDEngine::IsValidAddress(QKEDAddress address, QKEDDATA_TYPE type) {
    SDICADDRESS a = toSdic(address);
    return m_book && SDicIsValidAddress(m_book, &a, type) == 0;
}

// Multi-search blocks.

uint16_t QKEDEngine::CountMultiSearch() {
    uint16_t count = 0;
    if (!m_book || SDicGetMultiSearchCount(m_book, &count) != 0) return 0;
    return count;
}

// Here size includes the terminator, and a longer name is cut to size - 1 bytes. The name arrives
// in its own allocation, which is freed after the copy.
bool QKEDEngine::GetMultiSearchName(uint16_t block, char* buffer, std::size_t size) {
    char* name = nullptr;
    if (!m_book || !buffer || size == 0 || SDicGetMultiSearchName(m_book, block, &name) != 0) return false;
    std::size_t n = std::strlen(name);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    std::free(name);
    return true;
}

uint8_t QKEDEngine::CountMultiSearchEntry(uint16_t block) {
    uint8_t count = 0;
    if (!m_book || SDicGetMultiSearchEntryCount(m_book, block, &count) != 0) return 0;
    return count;
}

// Unlike in GetMultiSearchName, maxLength does not count the terminator, so the buffer needs
// maxLength + 1 bytes. The label arrives as EUC and is handed on as JIS.
bool QKEDEngine::GetMultiSearchEntryInfo(uint16_t block, uint8_t entry, char* buffer, std::size_t maxLength,
                                         bool* hasCandidates) {
    char* label = nullptr;
    bool candidates = false;
    if (!m_book || !buffer || SDicGetMultiSearchEntryInfo(m_book, block, entry, &label, &candidates) != 0)
        return false;
    std::string euc(label);
    std::free(label);
    if (euc.size() > maxLength) euc.resize(maxLength);
    std::string jis = EucToJisX(euc);
    // The JIS form is never longer than the EUC one, so it fits where the label was cut.
    std::memcpy(buffer, jis.data(), jis.size());
    buffer[jis.size()] = 0;
    if (hasCandidates) *hasCandidates = candidates;
    return true;
}

// Fetches the reference list and keeps it for the level one and level two calls, which see nothing
// until this has succeeded. The depth is measured along the first child of each node, so branches
// further along are not examined.
uint16_t QKEDEngine::CountMultiSearchLevel(uint16_t block, uint16_t entry) {
    SDICMULTIREFLIST* list = nullptr;
    if (!m_book || SDicGetMultiSearchReferenceList(m_book, block, uint8_t(entry), &list) != 0) return 0;
    m_refList = list;
    uint16_t levels = 0;
    for (const SDICMULTIREFLIST* n = list; n; n = n->child) ++levels;
    return levels;
}

uint16_t QKEDEngine::CountMultiSearchLevelOneReferenceList() {
    uint16_t count = 0;
    for (const SDICMULTIREFLIST* n = m_refList; n; n = n->next) ++count;
    return count;
}

// Follows next links from the head of the list, so index 0 is the first node and an index past the
// end gives null, which the callers check.
const SDICMULTIREFLIST* QKEDEngine::topNode(uint16_t i) const {
    const SDICMULTIREFLIST* n = m_refList;
    for (uint16_t k = 0; n && k < i; ++k) n = n->next;
    return n;
}

uint16_t QKEDEngine::CountMultiSearchLevelTwoReferenceList(uint16_t i) {
    const SDICMULTIREFLIST* top = topNode(i);
    uint16_t count = 0;
    for (const SDICMULTIREFLIST* n = top ? top->child : nullptr; n; n = n->next) ++count;
    return count;
}

// The whole label array is copied whatever the length of its text, so the buffer must be at least
// that large.
bool QKEDEngine::GetMultiSearchLevelOneName(uint16_t i, char* buffer) {
    const SDICMULTIREFLIST* n = topNode(i);
    if (!n || !buffer) return false;
    std::memcpy(buffer, n->label, sizeof n->label);
    return true;
}

// Index i picks the level one node and j one of its children, both from 0; either being out of
// range gives false and leaves the buffer alone.
bool QKEDEngine::GetMultiSearchLevelTwoName(uint16_t i, uint16_t j, char* buffer) {
    const SDICMULTIREFLIST* top = topNode(i);
    const SDICMULTIREFLIST* n = top ? top->child : nullptr;
    for (uint16_t k = 0; n && k < j; ++k) n = n->next;
    if (!n || !buffer) return false;
    std::memcpy(buffer, n->label, sizeof n->label);
    return true;
}

// Searches.

long QKEDEngine::runQuery(const char* query) {
    long hits = 0, first = 0;
    if (!m_book || SDicExecIndexSearch(m_book, query, 0, false, &hits, &first) != 0) return 0;
    return hits;
}

// Writes the selector token and then the key as JIS units. With lists set, commas separate
// alternatives, which are enclosed in a group: for the exact method "A,B" gives 22 3E, 22 21, 23
// 41, 28 22, 22 21, 23 42, 22 3F. Without lists a comma is an ordinary character. Methods not
// named here take selector 0x22.
void QKEDEngine::makeSingleKeyword(uint32_t method, const char* key, char* out, bool lists) {
    unsigned char selector = method == kMethodExact      ? 0x21
                             : method == kMethodBackward ? 0x23
                             : method == kMethodCross    ? 0x24
                             : method == kMethodKeyword  ? 0x25
                                                         : 0x22;
    std::size_t o = 0;
    // Every write, the comma tokens included, leaves room for the group close and the NUL.
    auto room = [&](std::size_t n) { return o + n + 3 <= kQuerySize - 1; };
    // Searching by byte is sound because a Shift-JIS trail byte is 0x40 or higher, so 0x2C cannot
    // be half of a character.
    bool group = lists && key && std::strchr(key, ',');
    if (group) {
        out[o++] = 0x22;
        out[o++] = 0x3E;
    }
    out[o++] = 0x22;
    out[o++] = char(selector);
    const auto* p = reinterpret_cast<const unsigned char*>(key ? key : "");
    while (*p) {
        if (lists && *p == ',') {
            if (!room(4)) break;
            out[o++] = 0x28;
            out[o++] = 0x22;
            out[o++] = 0x22;
            out[o++] = char(selector);
            ++p;
            continue;
        }
        // An overlong key is cut between characters, and the group is still closed below.
        if (o + 3 + (group ? 2 : 0) > kQuerySize - 1) break;
        unsigned jis = jisOfChar(p);
        out[o++] = char(jis >> 8);
        out[o++] = char(jis & 0xFF);
    }
    if (group) {
        out[o++] = 0x22;
        out[o++] = 0x3F;
    }
    out[o] = 0;
}

// Unlike in makeSingleKeyword the keys are copied unconverted, so they must already be JIS text,
// such as ShiftJIS2JIS produces.
void QKEDEngine::makeFukugouKeyword(uint16_t block, const char* k1, const char* k2, const char* k3, const char* k4,
                                    const char* k5, char* out) {
    std::memset(out, 0, kQuerySize);
    std::size_t o = 0;
    out[o++] = 0x22;
    out[o++] = 0x26;
    out[o++] = 0x23;
    out[o++] = char(0x30 + block);
    const char* keys[5] = {k1, k2, k3, k4, k5};
    for (int i = 0; i < 5; ++i) {
        // A skipped key does not renumber the rest, because the token carries the position: a lone
        // k3 is written after 22 27 23 32.
        if (!keys[i] || !*keys[i]) continue;
        std::size_t n = std::strlen(keys[i]);
        // The key counts against the limit too, so no key runs past the buffer.
        if (o + 5 + n > kQuerySize - 1) break;
        out[o++] = 0x22;
        out[o++] = 0x27;
        out[o++] = 0x23;
        out[o++] = char(0x30 + i);
        std::memcpy(out + o, keys[i], n);
        o += n;
    }
}

// Passes lists as false, so a comma in the key is searched for as a character.
long QKEDEngine::SingleSearch(uint32_t method, const char* key) {
    char query[kQuerySize] = {};
    makeSingleKeyword(method, key, query, false);
    return runQuery(query);
}

long QKEDEngine::FukugouSearch(uint16_t block, const char* k1, const char* k2, const char* k3, const char* k4,
                               const char* k5) {
    char query[kQuerySize] = {};
    makeFukugouKeyword(block, k1, k2, k3, k4, k5, query);
    return runQuery(query);
}

// Joins up to five terms, each with its own method and its own comma alternatives.
long QKEDEngine::AndOrSearch(uint32_t m1, const char* k1, uint32_t m2, const char* k2, uint32_t m3, const char* k3,
                             uint32_t m4, const char* k4, uint32_t m5, const char* k5) {
    char query[kQuerySize] = {};
    std::size_t length = 0;
    const uint32_t methods[5] = {m1, m2, m3, m4, m5};
    const char* keys[5] = {k1, k2, k3, k4, k5};
    for (int i = 0; i < 5; ++i) {
        // Unused slots are passed over before any token is written, so filling just the first and
        // fourth gives term one, 21 7E, term four.
        if (methods[i] == 0 || !keys[i] || !*keys[i]) continue;
        if (length > 0 && length + 2 <= kQuerySize - 1) {
            query[length++] = 0x21;
            query[length++] = 0x7E;
        }
        char term[kQuerySize] = {};
        makeSingleKeyword(methods[i], keys[i], term, true);
        std::size_t n = std::strlen(term);
        // A term that does not fit leaves the query ending in the AND token: the engine
        // refuses that as a syntax error, so the search finds nothing rather than less.
        if (length + n > kQuerySize - 1) break;
        std::memcpy(query + length, term, n);
        length += n;
    }
    query[length] = 0;
    return runQuery(query);
}

// Hits and entry data.

bool QKEDEngine::GetAddress(long n, QKEDAddressHB* out) {
    SDICITEMADDRESS item;
    if (!m_book || !out || n < 0 || SDicGetSearchResult(m_book, uint32_t(n), &item) != 0) return false;
    out->headword = fromSdic(item.headword);
    out->body = fromSdic(item.body);
    out->count = 0;
    return true;
}

bool QKEDEngine::GetHeadwordAddress(long n, QKEDAddress* out) {
    QKEDAddressHB hb;
    if (!out || !GetAddress(n, &hb)) return false;
    *out = hb.headword;
    return true;
}

bool QKEDEngine::GetBodydataAddress(long n, QKEDAddress* out) {
    QKEDAddressHB hb;
    if (!out || !GetAddress(n, &hb)) return false;
    *out = hb.body;
    return true;
}

// The text belongs to this object and lasts until the next headword request or the destructor, so
// callers must copy what they want to keep and must not free it.
uint16_t QKEDEngine::GetHeadword(QKEDAddress address, char** text) {
    if (text) *text = nullptr;
    release(m_headword);
    uint16_t length = 0;
    SDICADDRESS a = toSdic(address);
    if (!m_book || SDicGetHeadword(m_book, &a, &m_headword, &length, true) != 0) {
        // Drops whatever the failed call may have left in the buffer, so the member is null again.
        release(m_headword);
        return 0;
    }
    if (text) *text = m_headword;
    return length;
}

uint16_t QKEDEngine::GetHeadword(long n, char** text) {
    QKEDAddress a;
    if (!GetHeadwordAddress(n, &a)) {
        release(m_headword);
        return 0;
    }
    return GetHeadword(a, text);
}

// The returned data shares its buffer with GetMenudata, so fetching either one ends the life of
// the other's pointer.
uint32_t QKEDEngine::GetBodydata(QKEDAddress address, char** data) {
    if (data) *data = nullptr;
    release(m_body);
    uint32_t length = 0;
    SDICADDRESS a = toSdic(address);
    if (!m_book || SDicGetBodyData(m_book, &a, &m_body, &length) != 0) {
        release(m_body);
        return 0;
    }
    if (data) *data = m_body;
    return length;
}

uint32_t QKEDEngine::GetBodydata(long n, char** data) {
    QKEDAddress a;
    if (!GetBodydataAddress(n, &a)) {
        release(m_body);
        return 0;
    }
    return GetBodydata(a, data);
}

uint32_t QKEDEngine::GetMenudata(QKEDAddress address, char** data) {
    if (data) *data = nullptr;
    release(m_body);
    uint32_t length = 0;
    bool more = false;
    SDICADDRESS a = toSdic(address);
    // Block 0 with offset 0 is not used as an address: it is passed on as null, meaning that no
    // particular menu is asked for.
    const SDICADDRESS* at = (address.block == 0 && address.offset == 0) ? nullptr : &a;
    if (!m_book || SDicGetMenuData(m_book, at, &m_body, &length, &more) != 0) {
        release(m_body);
        return 0;
    }
    if (data) *data = m_body;
    return length;
}

// The bitmap stays owned by this object and is replaced by the next request, so draw or copy it
// before asking for another character.
bool QKEDEngine::GetGaiji(bool wide, uint16_t code, uint8_t** bitmap) {
    release(m_gaiji);
    bool ok = m_book && SDicGetCustomCharacterBitmap(m_book, wide, code, 16, &m_gaiji) == 0;
    if (bitmap) *bitmap = m_gaiji;
    return ok;
}

// Name and data are both replaced on each call and remain owned here. Sounds have buffers of their
// own, so one picture and one sound can be held at the same time.
bool QKEDEngine::GetPicture(const uint8_t* reference, char** name, uint8_t** data, uint32_t* length) {
    releaseArray(m_pictureData);
    release(m_pictureName);
    uint32_t nameLength = 0, n = 0;
    bool ok = m_book && SDicGetPictureData(m_book, reference, &m_pictureName, &nameLength, &m_pictureData, &n) == 0;
    if (name) *name = m_pictureName;
    if (data) *data = m_pictureData;
    // The length is forced to 0 on failure, whatever the call wrote to n.
    if (length) *length = ok ? n : 0;
    return ok;
}

bool QKEDEngine::GetSound(const uint8_t* reference, char** name, uint8_t** data, uint32_t* length) {
    releaseArray(m_soundData);
    release(m_soundName);
    uint32_t nameLength = 0, n = 0;
    bool ok = m_book && SDicGetStreamData(m_book, reference, &m_soundName, &nameLength, &m_soundData, &n) == 0;
    if (name) *name = m_soundName;
    if (data) *data = m_soundData;
    if (length) *length = ok ? n : 0;
    return ok;
}

// On failure out keeps its old value, so a caller stepping through entries can stay where it is.
bool QKEDEngine::GetPrevAddress(QKEDAddress address, QKEDAddress* out) {
    SDICADDRESS from = toSdic(address), to;
    if (!m_book || !out || SDicGetZenbunPrevEntryAddress(m_book, &from, &to) != 0) return false;
    *out = fromSdic(to);
    return true;
}

bool QKEDEngine::GetNextAddress(QKEDAddress address, QKEDAddress* out) {
    SDICADDRESS from = toSdic(address), to;
    if (!m_book || !out || SDicGetZenbunNextEntryAddress(m_book, &from, &to) != 0) return false;
    *out = fromSdic(to);
    return true;
}

// A single byte grows to two, so out must hold twice the length of the text plus one: "AB" needs 5
// bytes. Null text gives an empty string.
char* QKEDEngine::ShiftJIS2JIS(const char* text, char* out) {
    std::size_t o = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        unsigned jis = jisOfChar(p);
        out[o++] = char(jis >> 8);
        out[o++] = char(jis & 0xFF);
    }
    out[o] = 0;
    return out;
}

}  // namespace bookdict
