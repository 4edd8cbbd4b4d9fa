// Listing and searching the user dictionaries: every distinct headword in a letter-and-kana
// order, and every entry of one key turned back from its record into flat result entries
// with the identifications that replacing and deleting take back.
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/MbcClass.h"
#include "framework/ejdict/ResultLists.h"
#include "framework/ejdict/UserDictionary.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstring>

namespace ejdict {

namespace {

// One example or set phrase. The two halves stay named by language, so the same type serves both
// directions even though a Japanese record lists its Japanese text first.
struct Pair {
    std::string english, japanese;
};

// One record taken apart. The two parsers fill the texts, type and hinsi. The identifications stay
// zero until search sets them, because they depend on where the index lists the record and not on
// its text.
struct ParsedEntry {
    std::string headword;  // English headword or kana reading
    bool hasKanji = false;
    std::string kanji;
    std::uint8_t type = 0;
    std::uint16_t hinsi = 0;
    std::string imi, phrase;
    std::vector<Pair> first, second;  // examples (English); set phrases and sentence examples
    sikibetu_data id{}, kanjiId{};
};

// Needs two bytes at i, so a lone last byte does not count as a tag and callers may probe at the
// end of the record.
bool tagAt(const std::string& r, std::size_t i, unsigned* code = nullptr) {
    return i + 1 < r.size() && IsTag(static_cast<unsigned char>(r[i]), static_cast<unsigned char>(r[i + 1]), code);
}

// The text of a field: after its tag and the formatting tags that follow it, up to LF or a tag.
std::string fieldText(const std::string& r, std::size_t& i) {
    // On return i stands at the LF, the next tag or the end of the record. That tag is not
    // consumed, so the caller's scan meets it as the next field.
    while (tagAt(r, i)) {
        unsigned code;
        tagAt(r, i, &code);
        // Codes from F5D0 to F5E9 open a field of their own and end the skipping, which gives an
        // empty text when one follows at once. F5D8 is the exception in that range and is passed
        // over like formatting.
        if (code >= 0xF5D0 && code <= 0xF5E9 && code != 0xF5D8) break;
        i += 2;
    }
    std::size_t from = i;
    while (i < r.size() && r[i] != '\n' && !tagAt(r, i)) ++i;
    return r.substr(from, i - from);
}

// English text after an example tag, then its Japanese text after F5 D8 and a blank.
int examplePair(const std::string& r, std::size_t& i, std::string& before, std::string& after) {
    std::size_t from = i;
    while (i < r.size() && r[i] != '\n' && !tagAt(r, i)) ++i;
    before = r.substr(from, i - from);
    // The first text has to end right at F5 D8. An LF, another tag or the end of the record there
    // makes the whole entry fail.
    if (!(i + 1 < r.size() && static_cast<unsigned char>(r[i]) == 0xF5 && static_cast<unsigned char>(r[i + 1]) == 0xD8))
        return kNotSetUp;
    i += 2;
    if (i < r.size() && r[i] == ' ') ++i;
    from = i;
    while (i < r.size() && r[i] != '\n' && !tagAt(r, i)) ++i;
    after = r.substr(from, i - from);
    return kOk;
}

// Gives 1 to 9 by place in the table, or 0 for a label not listed. The names are UTF-8 in the
// source and are converted first, since record text is MacJapanese.
std::uint16_t labelCode(const std::string& label) {
    static const char* names[] = {"[名]", "[代]", "[形]", "[副]", "[動]", "[動][他]", "[動][自]", "[前]", "[接]"};
    static const std::uint16_t codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // In MacJapanese a single label takes 4 bytes (two brackets and one two-byte character) and a
    // double one 8, so other lengths need no conversions. Nothing is trimmed: a trailing blank
    // already gives 0.
    if (label.size() != 4 && label.size() != 8) return 0;
    for (std::size_t k = 0; k < 9; ++k)
        if (label == platform::macjapanese::fromUtf8(names[k]).bytes) return codes[k];
    return 0;
}

// Scans the record once, with each field reader moving i past its own text. Headword and
// translation are required, and they and the phrase may occur once at the most; example tags may
// repeat and keep their order.
int GetOutputDataE(const std::string& r, ParsedEntry& e) {
    bool head = false, translation = false, phrase = false;
    for (std::size_t i = 0; i < r.size();) {
        unsigned code;
        if (!tagAt(r, i, &code)) {
            ++i;
            continue;
        }
        i += 2;
        switch (code) {
        case 0xF5D1:
            if (head) return kNotSetUp;
            head = true;
            e.headword = fieldText(r, i);
            break;
        case 0xF5D4:
        case 0xF5E4:
            if (translation) return kNotSetUp;
            translation = true;
            // The type records which translation tag was met. OutputDataE looks at it again and
            // writes the phrase text for type 2 alone.
            e.type = code == 0xF5D4 ? 1 : 2;
            e.imi = fieldText(r, i);
            break;
        case 0xF5D6:
            if (phrase) return kNotSetUp;
            phrase = true;
            e.phrase = fieldText(r, i);
            break;
        case 0xF5D3: {
            if (i >= r.size() || r[i] != '-') return kNotSetUp;
            std::size_t end = r.find('\n', i);
            // Takes the bytes between the hyphen and the LF, or the rest of the record without
            // one. For "-[名]" and LF with i at 0, end is 5 and 4 bytes are taken, giving code 1. i
            // stays put, so the main scan walks over the label.
            e.hinsi = labelCode(r.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            break;
        }
        case 0xF5D5:
        case 0xF5E5: {
            Pair p;
            if (examplePair(r, i, p.english, p.japanese) != kOk) return kNotSetUp;
            e.first.push_back(std::move(p));
            break;
        }
        case 0xF5D8: return kNotSetUp;  // a Japanese text before its English one
        default: break;
        }
    }
    return head && translation ? kOk : kNotSetUp;
}

// Works like GetOutputDataE, but the head line may carry a notation after the reading, and every
// example must open with its mark or a slash. Examples under F5D5 go to first, those under F5D6 to
// second.
int GetOutputDataJ(const std::string& r, ParsedEntry& e) {
    static const std::string pilcrow = "\x81\xF7", bunrei = platform::macjapanese::fromUtf8("[文例]").bytes;
    bool head = false, translation = false;
    for (std::size_t i = 0; i < r.size();) {
        unsigned code;
        if (!tagAt(r, i, &code)) {
            ++i;
            continue;
        }
        i += 2;
        if (code == 0xF5D1) {
            if (head) return kNotSetUp;
            head = true;
            std::string line = fieldText(r, i);
            // Steps by whole two-byte characters, so a trail byte that happens to equal the
            // separator is not taken for it.
            for (std::size_t k = 0; k < line.size(); k += 2)
                if (line[k] == static_cast<char>(kReadingSeparator)) {
                    e.hasKanji = true;
                    // The notation has to be copied out before the line is cut down to the
                    // reading.
                    e.kanji = line.substr(k + 1);
                    line.resize(k);
                    break;
                }
            e.headword = line;
        } else if (code == 0xF5D4) {
            if (translation) return kNotSetUp;
            translation = true;
            e.imi = fieldText(r, i);
        } else if (code == 0xF5D5 || code == 0xF5D6) {
            const std::string& firstMark = code == 0xF5D5 ? pilcrow : bunrei;
            // i is at most r.size() after a tag, so the comparison cannot throw; at the end of the
            // record it just fails to match.
            if (r.compare(i, firstMark.size(), firstMark) == 0) {
                i += firstMark.size();
                if (code == 0xF5D6) {
                    // The mark of a sentence example is followed by one separator byte, which must
                    // not end up in the Japanese text. The pilcrow has none.
                    if (i >= r.size() || r[i] != static_cast<char>(kReadingSeparator)) return kNotSetUp;
                    ++i;
                }
            } else if (i < r.size() && r[i] == '/') {
                ++i;
            } else {
                return kNotSetUp;
            }
            Pair p;
            // Japanese comes first in these records, so the two targets are swapped against the
            // English parser and the pair still ends up named correctly.
            if (examplePair(r, i, p.japanese, p.english) != kOk) return kNotSetUp;
            (code == 0xF5D5 ? e.first : e.second).push_back(std::move(p));
        } else if (code == 0xF5D8) {
            return kNotSetUp;
        }
    }
    return head && translation ? kOk : kNotSetUp;
}

// Copies the first two bytes of v as they lie in memory, which on a little-endian machine are its
// low 16 bits.
void put16(std::string& o, std::uint32_t v) { o.append(reinterpret_cast<const char*>(&v), 2); }
void put32(std::string& o, std::uint32_t v) { o.append(reinterpret_cast<const char*>(&v), 4); }
void putId(std::string& o, const sikibetu_data& id) { o.append(reinterpret_cast<const char*>(&id), sizeof id); }
std::string withNul(const std::string& s) { return s + '\0'; }

// A pair table and its texts, offsets counted from the entry's start (`base` = where the
// table lands).
std::string pairTable(const std::vector<Pair>& pairs, std::size_t base) {
    std::string table, texts;
    // Each pair takes two 32-bit offsets, so the texts begin 8 bytes per pair after the base. With
    // base 100 and one pair whose English is "ab", the English lies at 108 and the Japanese at
    // 111, after the NUL.
    std::size_t at = base + 8 * pairs.size();
    for (const auto& p : pairs) {
        put32(table, static_cast<std::uint32_t>(at + texts.size()));
        texts += withNul(p.english);
        put32(table, static_cast<std::uint32_t>(at + texts.size()));
        texts += withNul(p.japanese);
    }
    return table + texts;
}

// Layout: headword and NUL, 17 bytes of type, hinsi, offsets and count, the identification, then
// the texts and the pair table. Offsets count from the start of this entry, so entries can be
// joined without adjusting them.
std::string OutputDataE(const ParsedEntry& e) {
    std::size_t h = e.headword.size(), t = e.imi.size(), p = e.type == 2 ? e.phrase.size() : 0;
    std::string o = withNul(e.headword);
    o += static_cast<char>(e.type);
    put16(o, e.hinsi);
    // 46 is the headword's NUL, the 17 bytes and a 28-byte sikibetu_data; a change to that struct
    // or to the fields moves all three offsets. For "cat" with a 4-byte translation and type 1,
    // the translation is at 49, the phrase at 54 and the table at 55.
    put32(o, static_cast<std::uint32_t>(h + 46));
    put32(o, static_cast<std::uint32_t>(h + 47 + t));
    put16(o, static_cast<std::uint32_t>(e.first.size()));
    std::size_t table = h + 48 + t + p;
    put32(o, static_cast<std::uint32_t>(table));
    putId(o, e.id);
    o += withNul(e.imi);
    // A lone NUL stands in for the phrase of other types, so its offset still points at a valid
    // empty string.
    o += e.type == 2 ? withNul(e.phrase) : std::string(1, '\0');
    o += pairTable(e.first, table);
    return o;
}

std::string OutputDataJ(const ParsedEntry& e) {
    // The notation's NUL is written even when there is none, so a reader always finds two strings
    // before the fixed fields.
    std::string o = withNul(e.headword) + withNul(e.hasKanji ? e.kanji : std::string());
    std::size_t x = o.size(), t = e.imi.size();
    // From x come 16 bytes of offsets and counts and two 28-byte identifications, 72 in all, then
    // the translation and its NUL. With x = 6 and a 4-byte translation, the translation is at 78
    // and the first table at 83.
    std::size_t firstTable = x + 73 + t;
    std::string first = pairTable(e.first, firstTable);
    std::size_t secondTable = firstTable + first.size();
    put32(o, static_cast<std::uint32_t>(x + 72));
    put16(o, static_cast<std::uint32_t>(e.first.size()));
    put32(o, static_cast<std::uint32_t>(firstTable));
    put16(o, static_cast<std::uint32_t>(e.second.size()));
    put32(o, static_cast<std::uint32_t>(secondTable));
    putId(o, e.id);
    putId(o, e.kanjiId);
    o += withNul(e.imi);
    o += first;
    o += pairTable(e.second, secondTable);
    return o;
}

// The listing order: letters without case, kana as hiragana; all else left out.
std::string sortKey(const std::string& s) {
    std::string k;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // Two-byte characters are taken whole, so a trail byte in the letter range is not mistaken
        // for a letter. Those that are not kana, such as kanji, add nothing to the key.
        if (_ismbblead(b) && i + 1 < s.size()) {
            unsigned c = b << 8 | static_cast<unsigned char>(s[i + 1]);
            if (_ismbckata(c)) c = _mbctohira(c);
            if (_ismbchira(c)) {
                k += static_cast<char>(c >> 8);
                k += static_cast<char>(c & 0xFF);
            }
            i += 2;
            continue;
        }
        if (_isalpha(b)) k += static_cast<char>(b >= 'a' ? b - 0x20 : b);
        ++i;
    }
    return k;
}

// Copies the bytes into a new block that passes to the caller. Null can mean empty input as well
// as no memory, so list and search return before this call when they have nothing to hand out.
Handle blockOf(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    Handle h = GlobalAlloc(GMEM_ZEROINIT, bytes.size());
    if (!h) return nullptr;
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Walks the whole index table, reads each record's headword and returns the distinct ones as
// NUL-ended strings. The outputs are cleared before anything can fail, so an error leaves count 0
// and a null handle.
int list(bool english, unsigned short* count, Handle* out, unsigned long* size) {
    if (!count || !out || !size) return kBadArgument;
    *count = 0;
    *out = nullptr;
    *size = 0;
    UserFileFrame frame(english ? 14 : 15, english, true);
    int status = frame.begin();
    if (status != kOk) return status;
    const int kind = english ? kKindEJ : kKindKNA;
    std::vector<std::string> words;
    try {
        ByteCursor c = tableEntries(english ? g_sUserEJ : g_sUserKna, 'C');
        // An entry is read only when it fits in full; a shorter remainder at the end of the table
        // is ignored.
        for (std::size_t at = 0; at + kByteKeyLowerEntry <= c.size(); at += kByteKeyLowerEntry) {
            std::uint32_t block = c.u32leAt(at + 1);
            // Offset 0 marks a table entry without a block.
            if (block == 0) continue;
            std::vector<std::uint32_t> offsets;
            std::uint16_t n = 0;
            status = GetDicOfset(kind, kUser, block, offsets, &n);
            if (status != kOk) return status;
            for (auto off : offsets) {
                std::vector<unsigned char> record;
                status = GetDicData(nullptr, kind, kUser, off, record);
                if (status != kOk) return status;
                // An empty record has no headword to list and is passed over, while one whose
                // headword cannot be read fails the whole listing.
                if (record.empty()) continue;
                std::string word;
                std::size_t length;
                if (GetMidasiWord(record.data(), record.size(), word, &length) != kOk) return kNotSetUp;
                words.push_back(word);
            }
        }
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kNotSetUp;
    }
    if (words.empty()) return kOk;
    // RemoveSameMidasi: one of each, then the listing order.
    std::sort(words.begin(), words.end());
    // unique drops neighbours only, so it depends on the plain byte sort just before.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // Different words can share a key: "Ice cream" and "ice-cream" both give ICECREAM. The stable
    // sort keeps such words in byte order, so the listing comes out the same each time.
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return sortKey(a) < sortKey(b); });
    std::string bytes;
    // The size counts the NULs: "cat" and "dog" make 8 bytes.
    for (const auto& w : words) bytes += withNul(w);
    *out = blockOf(bytes);
    if (!*out) return kNoMemory;
    *size = bytes.size();
    *count = static_cast<unsigned short>(words.size());
    return kOk;
}

// Finds the records of one key, parses each, works out its place in the index blocks and appends
// it as a flat entry. exact may be null, which keeps every match.
int search(bool english, char* headword, char* exact, unsigned short* count, Handle* out) {
    if (!count || !out) return kBadArgument;
    *count = 0;
    *out = nullptr;
    UserFileFrame frame(english ? 10 : 11, english, true);
    int status = frame.begin();
    if (status != kOk) return status;
    if (!headword) return kBadArgument;
    // A headword that does not pass the check gives a bare 0, with count 0 and a null handle.
    if (english ? !ChkMidasiStrE(headword) : !ChkMidasiStrJ(headword)) return 0;
    const int kind = english ? kKindEJ : kKindKNA;
    std::string key;
    status = ChangeMidasi(headword, kind, key);
    if (status != kOk) return status;
    index_info info;
    std::uint32_t total = 0;
    Handle hits = nullptr;
    std::uint16_t n = 0;
    status = SrchUserImi(kind, key, &info, &total, &hits, &n);
    std::vector<std::string> records = readRecordList(hits, total);
    // The records are copied out and the block freed before the status is looked at, so no return
    // below has to release it.
    if (hits) GlobalFree(hits);
    if (status != kOk) return status;
    if (records.size() != n) return kNotSetUp;
    if (n == 0) return kOk;
    std::vector<std::uint32_t> blockOffsets;
    std::uint16_t blockCount = 0;
    status = GetDicOfset(kind, kUser, info.ix3_offset, blockOffsets, &blockCount);
    if (status != kOk) return status;
    std::string bytes;
    unsigned short kept = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        ParsedEntry e;
        status = english ? GetOutputDataE(records[k], e) : GetOutputDataJ(records[k], e);
        if (status != kOk) return status;
        // The matches lie side by side in the index block, so record k belongs to place
        // first_match + k. With first_match 3, the second record is at place 4 and its offset is
        // blockOffsets[4].
        std::size_t position = static_cast<std::size_t>(info.first_match) + k;
        if (position >= blockOffsets.size()) return kNotSetUp;
        e.id = sikibetu_data{0, 0, info.idx_a, info.idx_b, info.idx_c, info.ix3_offset, info.block_size,
                             info.block_count, static_cast<std::uint16_t>(position), 0, blockOffsets[position]};
        // Only the entries whose label, as the index lists it, is the one asked for: for a
        // Japanese entry with a notation that is "reading [notation]".
        if (exact) {
            std::string label;
            std::uint32_t labelLength = 0;
            status = GetIndexWord(kind, e.id.dic_offset, kUser, label, &labelLength);
            if (status != kOk) return status;
            if (!english) InformMidasiJ(label, kind);
            // k still advances for an entry left out here, so the places of later records stay
            // right.
            if (label != exact) continue;
        }
        if (!english) {
            if (!e.hasKanji) {
                // Index numbers of 0xFFFF say that the entry has no place in the kanji index.
                e.kanjiId = sikibetu_data{0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0};
            } else {
                index_info k3;
                // The lookup takes its key through the info's own pointer, so it gets a heap copy
                // that FreeIdxInfo releases afterwards. The key is read back before that, because
                // GetCompleteDicOfset still needs it.
                k3.key = new char[e.kanji.size() + 1];
                std::memcpy(k3.key, e.kanji.c_str(), e.kanji.size() + 1);
                status = GetIdxInfo(&k3, kKindKJI);
                std::string kanjiKey = k3.key;
                FreeIdxInfo(&k3);
                if (status != kOk) return status;
                // An entry with a notation must also stand in the kanji index; not finding it
                // there means that the two indexes disagree.
                if (k3.idx_a == 0xFFFF || k3.ix3_offset == 0xFFFFFFFF) return kNotSetUp;
                std::vector<std::uint32_t> offs;
                status = GetCompleteDicOfset(kanjiKey, k3.ix3_offset, offs);
                if (status != kOk) return status;
                // Both indexes refer to the same record, so the entry's own dictionary offset
                // picks it out among all entries sharing this notation.
                auto at = std::find(offs.begin(), offs.end(), e.id.dic_offset);
                if (at == offs.end()) return kNotSetUp;
                std::size_t j = static_cast<std::size_t>(at - offs.begin());
                // j counts from the first match, while the identification needs the place in the
                // block. With first_match 2 and j = 1 that is 3, so block_count must be at least
                // 4.
                if (k3.first_match + j >= k3.block_count) return kNotSetUp;
                e.kanjiId = sikibetu_data{0, k3.kji_no, k3.idx_a, k3.idx_b, k3.idx_c, k3.ix3_offset, k3.block_size,
                                          k3.block_count, static_cast<std::uint16_t>(k3.first_match + j), 0,
                                          e.id.dic_offset};
            }
        }
        bytes += english ? OutputDataE(e) : OutputDataJ(e);
        ++kept;
    }
    // Matches that were all left out by exact are a success with count 0 and a null handle.
    if (kept == 0) return kOk;
    *out = blockOf(bytes);
    if (!*out) return kNoMemory;
    *count = kept;
    return kOk;
}

}  // namespace

int GetListUserDicE(unsigned short* count, Handle* list, unsigned long* size) {
    // The parameter named list hides the function of that name, hence the qualified call.
    return guardedUserCall([&] { return ejdict::list(true, count, list, size); });
}
int GetListUserDicJ(unsigned short* count, Handle* list, unsigned long* size) {
    return guardedUserCall([&] { return ejdict::list(false, count, list, size); });
}
int SerchUserDicE(char* headword, char* exact, unsigned short* count, Handle* list) {
    return guardedUserCall([&] { return search(true, headword, exact, count, list); });
}
int SerchUserDicJ(char* headword, char* exact, unsigned short* count, Handle* list) {
    return guardedUserCall([&] { return search(false, headword, exact, count, list); });
}

}  // namespace ejdict
