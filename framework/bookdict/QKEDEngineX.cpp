/*
 * Runs searches over more keys than one multi-search can take, and cuts example bodies into two
 * sentences. Keys are first converted to JIS slots, then searched in passes whose hits are
 * intersected or merged into one array owned by the engine. Each new wide search frees that array,
 * so records handed out earlier die with it. The sentence walkers put a NUL between the two
 * sentences in a string, which splitSentences cuts to size and copies out. The C functions at the
 * end act on one global engine and check record numbers against its last wide search.
 */
#include "framework/bookdict/QKEDEngineX.h"

#include "framework/bookdict/JapaneseCode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bookdict {

using namespace booktext;

namespace {

// Two hits count as the same entry when their bodies coincide, even if they were reached through
// different headwords.
bool sameBody(const QKEDAddressHB& a, const QKEDAddressHB& b) {
    return a.body.block == b.body.block && a.body.offset == b.body.offset;
}
// Recognises the calloc'd record that ends the array of an AND search.
bool isZero(const QKEDAddressHB& r) {
    return !r.headword.block && !r.headword.offset && !r.body.block && !r.body.offset && !r.count;
}

constexpr unsigned kIdeographicSpace = 0x2121;

// Both outputs start cleared; false when there is nothing to extract into them.
bool clearSentences(const char* body, uint32_t length, char* first, char* second, uint32_t size) {
    // With a size of 0 nothing is written. Otherwise both buffers are valid empty strings even
    // when the body is missing, and the later size - 1 cannot wrap.
    if (!first || !second || size == 0) return false;
    std::memset(first, 0, size);
    std::memset(second, 0, size);
    return body && length > 0;
}
constexpr const char kDiamond[] = "\x81\x9F";  // ◆

}  // namespace

// Puts equal bodies side by side for merging in the OR search. Among equals the higher count comes
// first, so the record that survives is the one that already holds the tally.
int addrSort(const void* a, const void* b) {
    const auto& x = *static_cast<const QKEDAddressHB*>(a);
    const auto& y = *static_cast<const QKEDAddressHB*>(b);
    if (x.body.block != y.body.block) return x.body.block < y.body.block ? -1 : 1;
    if (x.body.offset != y.body.offset) return x.body.offset < y.body.offset ? -1 : 1;
    if (x.count != y.count) return x.count > y.count ? -1 : 1;
    return 0;
}

// Final order of an OR search: entries found by more keys come first, with body position settling
// ties.
int hitSort(const void* a, const void* b) {
    const auto& x = *static_cast<const QKEDAddressHB*>(a);
    const auto& y = *static_cast<const QKEDAddressHB*>(b);
    if (x.count != y.count) return x.count > y.count ? -1 : 1;
    if (x.body.block != y.body.block) return x.body.block < y.body.block ? -1 : 1;
    if (x.body.offset != y.body.offset) return x.body.offset < y.body.offset ? -1 : 1;
    return 0;
}

QKEDEngineX::~QKEDEngineX() { ClearWideFukugou(); }

void QKEDEngineX::ClearWideFukugou() {
    std::free(m_wideResult);
    m_wideResult = nullptr;
    m_wideCount = 0;
}

// Converts the packed keys one by one. On a refusal jisKeys may already hold the earlier keys, so
// callers must drop it, as both searches do.
bool QKEDEngineX::keySlots(int keyCount, const char* keys, std::vector<std::string>& jisKeys) {
    const char* p = keys;
    for (int k = 0; k < keyCount; ++k) {
        std::size_t bytes = std::strlen(p);
        std::size_t chars = 0;
        // Counts characters, not bytes, since each may take two bytes in JIS: 127 of them and a
        // NUL need 255 of the slot's 256 bytes.
        for (const auto* c = reinterpret_cast<const unsigned char*>(p); *c; c = __mbsinc(c)) ++chars;
        if (chars > kMaxKeyChars) return false;
        char slot[256] = {};
        ShiftJIS2JIS(p, slot);
        jisKeys.emplace_back(slot);
        // Steps over the NUL to the start of the next key.
        p += bytes + 1;
    }
    return true;
}

// Passes n keys starting at from, with "" in the remaining slots. The pointers borrow from
// jisKeys, which must not change during the call.
long QKEDEngineX::searchSlots(int block, const std::vector<std::string>& jisKeys, std::size_t from, std::size_t n) {
    const char* slot[5] = {"", "", "", "", ""};
    for (std::size_t i = 0; i < n && i < 5; ++i) slot[i] = jisKeys[from + i].c_str();
    return FukugouSearch(uint16_t(block), slot[0], slot[1], slot[2], slot[3], slot[4]);
}

// Keeps only entries found in every pass. Keys are dealt out by the number of entry fields: 7 keys
// with 3 entries make passes of 3, 3 and 1, and each later pass filters the result of the one
// before.
long QKEDEngineX::WideFukugouAndSearch(int block, int keyCount, const char* keys, QKEDAddressHB** out) {
    ClearWideFukugou();
    if (out) *out = nullptr;
    std::vector<std::string> jisKeys;
    if (keyCount <= 0 || !keys || !keySlots(keyCount, keys, jisKeys)) return 0;
    std::size_t entries = std::min<std::size_t>(CountMultiSearchEntry(uint16_t(block)), 5);
    // With no entries n would be 0 and next would never advance.
    if (entries == 0) return 0;
    long count = 0;
    for (std::size_t next = 0; next < jisKeys.size();) {
        std::size_t n = std::min(jisKeys.size() - next, entries);
        long hits = searchSlots(block, jisKeys, next, n);
        next += n;
        // One pass without hits empties the whole intersection, so what was gathered is freed and
        // the search ends. The caller's pointer is still null from the start.
        if (hits <= 0) {
            ClearWideFukugou();
            return 0;
        }
        // The extra zeroed record ends the array even when every hit is kept.
        auto* records = static_cast<QKEDAddressHB*>(std::calloc(std::size_t(hits) + 1, sizeof(QKEDAddressHB)));
        if (!records) continue;  // this pass's keys are spent; the next pass narrows what there is
        long kept = 0;
        for (long i = 0; i < hits; ++i) {
            QKEDAddressHB hb;
            if (!GetAddress(i, &hb)) continue;
            // No earlier result exists to compare with, so each readable hit is taken as it is.
            if (!m_wideResult) {
                records[kept++] = hb;
                continue;
            }
            for (long j = 0; j < count && !isZero(m_wideResult[j]); ++j)
                if (sameBody(m_wideResult[j], hb)) {
                    // The break keeps a hit from being stored twice when several earlier records
                    // share its body, which also keeps kept within hits.
                    records[kept++] = hb;
                    break;
                }
        }
        // The old array may go only now, since the loop above compared against it.
        std::free(m_wideResult);
        m_wideResult = records;
        count = kept;
    }
    if (out) *out = m_wideResult;
    return count;
}

// Collects entries found by any key, searching each key alone in the first slot. A key without
// hits is skipped instead of ending the search, and count tells how often a further key found the
// entry again.
long QKEDEngineX::WideFukugouOrSearch(int block, int keyCount, const char* keys, QKEDAddressHB** out) {
    ClearWideFukugou();
    if (out) *out = nullptr;
    std::vector<std::string> jisKeys;
    if (keyCount <= 0 || !keys || !keySlots(keyCount, keys, jisKeys)) return 0;
    long count = 0;
    for (std::size_t k = 0; k < jisKeys.size(); ++k) {
        long hits = searchSlots(block, jisKeys, k, 1);
        if (hits <= 0) continue;
        if (!m_wideResult) {
            auto* records = static_cast<QKEDAddressHB*>(std::calloc(std::size_t(hits), sizeof(QKEDAddressHB)));
            if (!records) continue;
            long n = 0;
            // n moves only on success, so a failed read leaves no gap: the next hit takes the same
            // place.
            for (long i = 0; i < hits; ++i)
                if (GetAddress(i, &records[n])) ++n;
            m_wideResult = records;
            count = n;
            continue;
        }
        auto* all = static_cast<QKEDAddressHB*>(std::calloc(std::size_t(count + hits), sizeof(QKEDAddressHB)));
        if (!all) continue;  // the key is dropped; what the earlier keys found stands
        // Earlier records go first and the new hits are added behind them, so count + hits places
        // are enough.
        std::memcpy(all, m_wideResult, std::size_t(count) * sizeof(QKEDAddressHB));
        std::free(m_wideResult);
        m_wideResult = nullptr;
        long total = count;
        for (long i = 0; i < hits; ++i)
            if (GetAddress(i, &all[total])) ++total;
        std::qsort(all, std::size_t(total), sizeof(QKEDAddressHB), addrSort);
        // Merges neighbours with the same body. If two keys find an entry with counts starting at
        // 0, the first record goes to 1 and the second is cleared; a single hit from a third key
        // then sorts behind it and raises it to 2.
        for (long i = 0; i + 1 < total;) {
            if (sameBody(all[i], all[i + 1])) {
                ++all[i].count;
                all[i + 1].body = QKEDAddress{};
                i += 2;
            } else {
                ++i;
            }
        }
        // Closes the gaps left by cleared bodies. kept never passes i, so moving records forward
        // in place overwrites nothing still to be read.
        long kept = 0;
        for (long i = 0; i < total; ++i)
            if (all[i].body.block || all[i].body.offset) all[kept++] = all[i];
        m_wideResult = all;
        count = kept;
    }
    // Done once after all keys, because merging needs body order while the caller gets the most
    // often found entries first.
    if (m_wideResult) std::qsort(m_wideResult, std::size_t(count), sizeof(QKEDAddressHB), hitSort);
    m_wideCount = uint32_t(count);
    if (out) *out = m_wideResult;
    return count;
}

// Extraction of the two sentences of an example body.

void QKEDEngineX::ExtractExampleSentence(const char* body, uint32_t length, char* first, char* second,
                                         uint32_t size) {
    // The book's id picks the walker. For any other id neither buffer is written.
    uint32_t id = GetDictID();
    if (id == 0x5C) ExtractExampleSentence_005C(body, length, first, second, size);
    else if (id == 0x0E) ExtractExampleSentence_000E(body, length, first, second, size);
}

// Splits the walked text at its first NUL. Both sentences share one limit of size - 1 bytes,
// separator included, so each fits its own buffer with a NUL.
void QKEDEngineX::splitSentences(const std::string& walked, char* first, char* second, uint32_t size, bool repair) {
    // Cut to size - 1 bytes, but never through a double-byte character.
    std::size_t cut = 0;
    while (cut < walked.size()) {
        // A lead byte counts together with its trail byte. With size 10 the limit is 9, so a run
        // of double-byte characters is cut at 8.
        std::size_t step = __ismbblead(uint8_t(walked[cut])) && cut + 1 < walked.size() ? 2 : 1;
        if (cut + step > size - 1) break;
        cut += step;
    }
    std::string text = walked.substr(0, cut);
    std::size_t nul = text.find('\0');
    std::string one = nul == std::string::npos ? text : text.substr(0, nul);
    std::string two = nul == std::string::npos ? std::string() : text.substr(nul + 1);
    // Anything after a second separator is dropped; without one, find gives npos and the whole
    // rest stays.
    two = two.substr(0, two.find('\0'));
    // Removes one leading bullet, either the double-byte diamond or the single byte 0xA5.
    if (one.compare(0, 2, kDiamond) == 0) one.erase(0, 2);
    else if (!one.empty() && uint8_t(one[0]) == 0xA5) one.erase(0, 1);
    std::memcpy(first, one.data(), one.size());
    first[one.size()] = 0;
    // With no second sentence both buffers get the same text. The copy is made before the repair
    // below, so second keeps the unrepaired form.
    if (two.empty()) std::memcpy(second, first, one.size() + 1);
    else {
        std::memcpy(second, two.data(), two.size());
        second[two.size()] = 0;
    }
    if (repair) RepairGaijiEng(first);
}

void QKEDEngineX::ExtractExampleSentence_000E(const char* body, uint32_t length, char* first, char* second,
                                              uint32_t size) {
    if (!clearSentences(body, length, first, second, size)) return;
    std::string text;
    bool narrow = false;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        unsigned u = TextUnitAt(body, i);
        // This unit ends the example; nothing behind it is read.
        if (u == 0xB12D) break;
        if (u >= kFirstGaiji) text += narrow ? "#" : kWideMark;
        else if (u >= kFirstJis) appendChar(text, u, narrow);
        else if (u == 0x1F04) narrow = true;
        else if (u == 0x1F05) narrow = false;
        else if (u == 0x1F00) {
            // The string carries the NUL as an ordinary byte, and splitSentences later finds the
            // boundary by it. The two bytes after the code are skipped.
            text.push_back('\0');
            i += 2;
        } else if (u == 0x1F0A) text.push_back('\n');
        else if (u == 0x1F41 || u == 0x1F42) i += 2;
        else i += parameterBytes(u, i + 2 < length ? uint8_t(body[i + 2]) : 0);
    }
    splitSentences(text, first, second, size, false);
}

namespace {
// Replaces gaiji met in narrow mode with plain letters or signs. Codes without an entry give "#",
// the character by which RepairGaijiEng finds text to remove.
const char* narrowLetter005C(unsigned code) {
    switch (code) {
    case 0xA128: return "\x81\x60";
    case 0xA12D: case 0xA12E: case 0xA12F: return "-";
    case 0xA14A: case 0xA159: case 0xA167: case 0xA174: case 0xA224: case 0xA230: case 0xA235: return "a";
    case 0xA14B: case 0xA15A: case 0xA168: case 0xA225: case 0xA231: return "e";
    case 0xA14C: case 0xA15B: case 0xA176: return "i";
    case 0xA14D: case 0xA15C: case 0xA16A: case 0xA177: case 0xA233: return "o";
    case 0xA14E: case 0xA15D: case 0xA178: case 0xA234: return "u";
    case 0xA154: return "E";
    case 0xA155: return "I";
    case 0xA171: return "O";
    case 0xA23D: return "c";
    default: return "#";
    }
}
}  // namespace

// Reads just the first line of the body. Two kinds of bracketed passages are left out through
// skip, while control codes inside them are still followed so that narrow mode stays right.
void QKEDEngineX::ExtractExampleSentence_005C(const char* body, uint32_t length, char* first, char* second,
                                              uint32_t size) {
    if (!clearSentences(body, length, first, second, size)) return;
    std::string text;
    bool narrow = false, skip = false;
    // Looks at the following unit without moving. Near the end it gives 0, which matches none of
    // the codes compared with it.
    auto next = [&](std::size_t i) { return i + 3 < length ? TextUnitAt(body, i + 2) : 0u; };
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        unsigned u = TextUnitAt(body, i);
        if (u == 0x1F0A) break;
        if (u >= kFirstGaiji) {
            // Wide gaiji vanish without a placeholder; the narrow ones below either mark a skipped
            // passage or are replaced.
            if (u >= kFirstWideGaiji) continue;
            if (u == 0xA56A) {
                skip = true;
            } else if (u == 0xA56B) {
                skip = false;
                // The space after a removed passage goes with it, so no stray gap is left.
                if (next(i) == kIdeographicSpace) i += 2;
            } else if (!skip) {
                text += narrow ? narrowLetter005C(u) : kWideMark;
            }
        } else if (u >= kFirstJis) {
            // These two characters are dropped only while nothing has been written; later in the
            // sentence they are kept.
            if (text.empty() && (u == 0x2127 || u == 0x213F)) continue;
            // The passage opens only when both units stand together. The second one is then
            // swallowed by skip on the next round.
            if (u == 0x2154 && next(i) == 0x217A) {
                skip = true;
                continue;
            }
            if (skip) {
                // The closing unit also ends a passage opened by 0xA56A, since both kinds share
                // the one flag.
                if (u == 0x2155) skip = false;
                continue;
            }
            // A space, the narrow-on code and another space mark the border between the sentences.
            // The three units become one NUL: i moves by 4 here and by 2 in the loop. As the code
            // is jumped over, narrow has to be set by hand.
            if (u == kIdeographicSpace && next(i) == 0x1F04 && i + 5 < length &&
                TextUnitAt(body, i + 4) == kIdeographicSpace) {
                text.push_back('\0');
                i += 4;
                narrow = true;
                continue;
            }
            appendChar(text, u, narrow);
        } else if (u == 0x1F04) narrow = true;
        else if (u == 0x1F05) narrow = false;
        else if (u == 0x1F41 || u == 0x1F42) i += 2;
        else i += parameterBytes(u, i + 2 < length ? uint8_t(body[i + 2]) : 0);
    }
    splitSentences(text, first, second, size, true);
}

// Cuts out the slash-enclosed part around the first "#": "a /b#c/ d" becomes "a  d". Without a
// slash on both sides the text stays as it is. Byte searches work on Shift-JIS here because
// neither sign can be a trail byte.
void QKEDEngineX::RepairGaijiEng(char* text) {
    if (!text) return;
    char* hash = std::strchr(text, '#');
    if (!hash) return;
    char* open = nullptr;
    for (char* p = hash; p >= text; --p)
        if (*p == '/') {
            open = p;
            break;
        }
    char* close = std::strchr(hash, '/');
    if (!open || !close) return;
    // The ranges overlap, hence memmove; the added 1 carries the NUL along.
    std::memmove(open, close + 1, std::strlen(close + 1) + 1);
}

// Extracts the marked passages of a body as text, with tabs and line breaks. Output is off until a
// marker is met, so a body without one gives an empty string, not null. The caller frees the
// result.
char* QKEDEngineX::epwingBodydata2EJsjis(const char* data, uint32_t length) {
    if (!data || length == 0) return nullptr;
    static const uint8_t kLead[8] = {0x1F, 0x04, 0x1F, 0x05, 0x1F, 0x05, 0x1F, 0x04};
    std::string out;
    bool on = false, narrow = false;
    unsigned previous = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        unsigned u = TextUnitAt(data, i);
        if (u >= kFirstGaiji) {
            // A gaiji right after an arrow ends the passage: the arrow is turned into a line break
            // and output stops until the next marker.
            if (out.size() >= 2 && out.compare(out.size() - 2, 2, kArrowMark) == 0) {
                out.replace(out.size() - 2, 2, "\n");
                on = false;
            } else if (on) {
                out += narrow ? "#" : kWideMark;
            }
        } else if (u >= kFirstJis) {
            bool marker = u == 0x2221 || u == 0x2126;  // ◆ ・
            // The character starts output only directly behind the eight bytes of kLead; elsewhere
            // it is ordinary text. The bound of 10 keeps the look back inside the body. The marker
            // itself is not written.
            if (marker && i >= 10 && std::memcmp(data + i - 8, kLead, 8) == 0) on = true;
            else if (on) appendChar(out, u, narrow);
            previous = u;
        } else if (u == 0x1F04) narrow = true;
        else if (u == 0x1F05) narrow = false;
        else if (u == 0x1F0A) {
            if (on) out.push_back('\n');
        } else if (u == 0x1F00) {
            if (on) {
                out.push_back('\t');
                i += 2;
            }
        } else if (u == 0x1F42) {
            if (on) {
                if (previous != kRightArrow && previous != kDoubleArrow) out += kArrowMark;
                if (i + 3 < length) {
                    unsigned n = TextUnitAt(data, i + 2);
                    if (n == kRightArrow || n == kDoubleArrow) {
                        // Remembers the swallowed arrow, so that another 0x1F42 straight after it
                        // does not add a second one.
                        previous = n;
                        i += 2;
                    }
                }
            }
        } else {
            i += parameterBytes(u, i + 2 < length ? uint8_t(data[i + 2]) : 0);
        }
    }
    char* result = static_cast<char*>(std::malloc(out.size() + 1));
    if (!result) return nullptr;
    std::memcpy(result, out.data(), out.size());
    result[out.size()] = 0;
    return result;
}

}  // namespace bookdict

// The example panel's process-wide engine.

bookdict::QKEDEngineX qkedObject;
// Borrowed from qkedObject, which owns the array: never free it, and expect the next wide search
// to replace it.
bookdict::QKEDAddressHB* qkedAddressHB = nullptr;

namespace {
long qkedAddressCount = 0;  // hits of the last wide search: record numbers are checked against it

// Runs after the search has set qkedAddressHB, since the argument is evaluated first. A null array
// stores 0, so every record number is then refused.
long rememberWide(long count) {
    qkedAddressCount = qkedAddressHB ? count : 0;
    return count;
}
}  // namespace

extern "C" {

bool myAssistOpenDictionary(const char* catalogPath) { return qkedObject.OpenDictionary(catalogPath); }
const char* myAssistGetDictTitle() { return qkedObject.GetDictTitle(); }
uint32_t myAssistGetAvailableMethods() { return qkedObject.GetAvailableMethods(); }
uint16_t myAssistCountMultiSearch() { return qkedObject.CountMultiSearch(); }
bool myAssistGetMultiSearchName(uint16_t block, char* buffer, int size) {
    // The sign is tested before the cast, as a negative size would turn into a huge std::size_t.
    return size > 0 && qkedObject.GetMultiSearchName(block, buffer, std::size_t(size));
}
long myAssistWideFukugouAndSearch(int block, int keyCount, const char* keys) {
    return rememberWide(qkedObject.WideFukugouAndSearch(block, keyCount, keys, &qkedAddressHB));
}
long myAssistWideFukugouOrSearch(int block, int keyCount, const char* keys) {
    return rememberWide(qkedObject.WideFukugouOrSearch(block, keyCount, keys, &qkedAddressHB));
}
uint16_t myAssistGetHeadword(long n, char** text) {
    if (text) *text = nullptr;
    // Text was nulled first, so a refused number leaves the caller a null pointer along with the
    // length 0.
    if (!qkedAddressHB || n < 0 || n >= qkedAddressCount) return 0;
    return qkedObject.GetHeadword(qkedAddressHB[n].headword, text);
}
uint32_t myAssistGetBodydata(int n, char** data) {
    if (data) *data = nullptr;
    if (!qkedAddressHB || n < 0 || n >= qkedAddressCount) return 0;
    return qkedObject.GetBodydata(qkedAddressHB[n].body, data);
}
uint16_t myAssistEpwing2ShiftJISHeaddata(const char* text, uint16_t length, char* out, uint16_t outMax) {
    return qkedObject.epwing2ShiftJISHeaddata(text, length, out, outMax);
}
void myAssistExtractExampleSentence(const char* body, uint32_t length, char* first, char* second, uint32_t size) {
    qkedObject.ExtractExampleSentence(body, length, first, second, size);
}

}  // extern "C"
