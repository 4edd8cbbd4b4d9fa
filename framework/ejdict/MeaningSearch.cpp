/*
 * Looks up the meanings of a headword and returns them as a list of records. A search turns the
 * headword into a key, finds the offsets stored under exactly that key, reads the records whose
 * label fits into one joined string, and lets finish cut, filter and lay them out. For the basic
 * dictionary, the English search also falls back to SrchHasei and follows references to other
 * spellings. SearchFrame has to accept the call before the dictionaries are read.
 */
#include "framework/ejdict/MeaningSearch.h"

#include "framework/ejdict/DerivationLookup.h"
#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/HeadwordSearch.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/ResultLists.h"
#include "framework/ejdict/SearchFrame.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ejdict {

namespace {

bool oneOf(unsigned char t, std::initializer_list<unsigned> set) {
    return std::find(set.begin(), set.end(), t) != set.end();
}

bool inRange(unsigned char t, unsigned lo, unsigned hi) { return t >= lo && t <= hi; }

// "《★": ends a field for the English filters.
bool isStarMark(const std::string& r, std::size_t i) {
    return r.compare(i, 4, "\x81\x73\x81\x9A") == 0;
}

// Writes NULs into the buffer it is given, so callers of the search functions get their headword
// back shortened.
void trimTrailingBlanks(char* s) {
    std::size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = '\0';
}

// Reads the records at `offsets` and appends those whose label fits. `emptyRecord` is set when
// a record had no byte left to read, which ends the search with an empty result.
int readRecords(int kind, int selector, const char* label, const std::vector<std::uint32_t>& offsets,
                std::string& out, std::uint16_t& count, bool& emptyRecord) {
    for (auto off : offsets) {
        std::vector<unsigned char> record;
        int status = GetDicData(label, kind, selector, off, record);
        if (status == kWrongLabel) continue;
        if (status != kOk) return status;
        if (record.empty()) {
            emptyRecord = true;
            return kOk;
        }
        out.append(record.begin(), record.end());
        ++count;
    }
    return kOk;
}

// The exact-key records of one dictionary (absent key: none).
int exactRecords(int kind, int selector, const std::string& key, std::vector<std::uint32_t>& offsets) {
    offsets.clear();
    std::uint32_t block = 0;
    int status = FindIndex3Block(kind, selector, key, &block);
    // A key without a block isn't an error: offsets stays empty and the caller goes on.
    if (status != kOk) return status == kAbsentBlock ? kOk : status;
    std::uint16_t count = 0;
    return GetDicOffImi(kind, selector, key, block, &count, offsets);
}

// Cuts the joined records at each record start, filters them and lays them out as the result.
int finish(const std::string& joined, unsigned char filter, bool japanese, unsigned long* size, Handle* list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Starts at 1 so that the mark opening the first record doesn't cut off an empty piece. Marks
    // at 0 and 40 give two items, bytes 0 to 39 and 40 to the end.
    for (std::size_t i = 1; i + 1 <= joined.size(); ++i) {
        if (i + 1 < joined.size() && static_cast<unsigned char>(joined[i]) == kTag5 &&
            static_cast<unsigned char>(joined[i + 1]) == 0xD1) {
            items.push_back(joined.substr(start, i - start));
            start = i;
        }
    }
    if (start < joined.size()) items.push_back(joined.substr(start));
    std::vector<std::string> kept;
    for (auto& r : items) {
        // Filter 0 keeps the record whole; with a filter, records of which nothing is left are
        // dropped from the list.
        std::string k = filter == 0 ? r : (japanese ? ImiFilterJ(filter, r) : ImiFilter(filter, r));
        if (!k.empty()) kept.push_back(std::move(k));
    }
    bool ok;
    *list = makeRecordList(kept, *size, ok);
    return ok ? kOk : kNoMemory;
}

bool filterValid(unsigned char f) { return f == 0 || f == 3 || f == 4 || f == 5; }

}  // namespace

// Keeps the parts of a record that run from a start tag to the next end tag of the chosen filter.
// Tags in neither set leave the state as it is and are copied when inside a field. With filter 3,
// 0xD3 "x" 0xD5 "y" 0xD4 "z" yields 0xD3 "x" 0xD4 "z", each tag with its kTag5 byte in front. A
// record without a start tag gives an empty string, as does an unknown filter.
std::string ImiFilter(unsigned char filter, const std::string& record) {
    std::string out;
    bool inField = false;
    for (std::size_t i = 0; i < record.size();) {
        auto b = static_cast<unsigned char>(record[i]);
        if (b == kTag5 && i + 1 < record.size()) {
            auto t = static_cast<unsigned char>(record[i + 1]);
            bool start = false, end = false;
            switch (filter) {
            case 3:
                start = t == 0xD3 || t == 0xD4;
                end = oneOf(t, {0xD0, 0xD1, 0xD2, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE3, 0xE4, 0xE5, 0xE7});
                break;
            case 4:
                start = t == 0xD6 || t == 0xE4;
                end = inRange(t, 0xD0, 0xD5) || oneOf(t, {0xD7, 0xD8, 0xD9, 0xE3, 0xE5, 0xE7});
                break;
            case 5:
                start = t == 0xD5 || t == 0xD8 || t == 0xE5;
                end = inRange(t, 0xD0, 0xD4) || oneOf(t, {0xD6, 0xD7, 0xD9, 0xE3, 0xE4, 0xE7});
                break;
            default: return {};
            }
            if (start) inField = true;
            else if (end) inField = false;
            // Tested after the state change, so a start tag is copied and an end tag is not.
            if (inField) out.append(record, i, 2);
            i += 2;
            continue;
        }
        if (isStarMark(record, i)) {
            inField = false;
            i += 4;
            continue;
        }
        // A two-byte character moves as a whole, so its trail byte isn't taken for a tag or the
        // start of the mark; a lead byte at the very end counts as one byte.
        std::size_t len = platform::macjapanese::isLeadByte(b) && i + 1 < record.size() ? 2 : 1;
        if (inField) out.append(record, i, len);
        i += len;
    }
    return out;
}

// Differs from ImiFilter for 4 and 5: each has a single start tag, the star mark has no effect,
// and 0xD8 ends a field only when another tag came after the start tag. For filter 4, 0xD5 0xD8
// "x" 0xD8 "y" keeps 0xD5 0xD8 "x" and drops the rest.
std::string ImiFilterJ(unsigned char filter, const std::string& record) {
    if (filter == 3) return ImiFilter(3, record);
    if (filter != 4 && filter != 5) return {};
    const unsigned char startTag = filter == 4 ? 0xD5 : 0xD6;
    std::string out;
    bool inField = false, tagSeen = false;
    for (std::size_t i = 0; i < record.size();) {
        auto b = static_cast<unsigned char>(record[i]);
        if (b == kTag5 && i + 1 < record.size()) {
            auto t = static_cast<unsigned char>(record[i + 1]);
            if (t == startTag) {
                inField = true;
                tagSeen = false;
                out.append(record, i, 2);
            } else if (inField) {
                bool ends = t == 0xA7 || inRange(t, 0xD0, 0xD7) || t == 0xD9 || inRange(t, 0xE3, 0xE9) ||
                            (t == 0xD8 && tagSeen);
                if (ends) inField = false;
                else out.append(record, i, 2);
                tagSeen = true;
            }
            i += 2;
            continue;
        }
        std::size_t len = platform::macjapanese::isLeadByte(b) && i + 1 < record.size() ? 2 : 1;
        if (inField) out.append(record, i, len);
        i += len;
    }
    return out;
}

// Finds the texts that follow a reference mark: two opening bytes, then one of two six-byte
// strings ending in " =". The scan moves byte by byte, and a tag switches inField before its own
// bytes are tested as an opener. With a mark at 10, the strings are compared at 12 and the text
// starts at 18.
std::vector<std::string> CollectCrossReferences(const std::string& r) {
    static const std::string kAmerican("\x95\xC4\x81\x74\x20\x3D", 6), kBritish("\x89\x70\x81\x74\x20\x3D", 6);
    constexpr std::size_t kMaxText = 64;
    std::vector<std::string> texts;
    bool inField = false;
    for (std::size_t i = 0; i < r.size();) {
        auto b = static_cast<unsigned char>(r[i]);
        if (b == kTag5 && i + 1 < r.size()) {
            auto t = static_cast<unsigned char>(r[i + 1]);
            if (t == 0xD4) inField = true;
            else if (inRange(t, 0xD0, 0xD3) || inRange(t, 0xD5, 0xD9) || oneOf(t, {0xE3, 0xE4, 0xE5, 0xE7}))
                inField = false;
        }
        // Inside a translation any two bytes may stand where "《" stands; outside it must be "《".
        bool opener = inField || (b == 0x81 && i + 1 < r.size() && static_cast<unsigned char>(r[i + 1]) == 0x73);
        if (opener && i + 8 <= r.size() && (r.compare(i + 2, 6, kAmerican) == 0 || r.compare(i + 2, 6, kBritish) == 0)) {
            // The text ends at a line feed, a full stop or 64 bytes, which keeps it below the 256
            // at which SrchBeieiImi refuses it. It may be empty.
            std::size_t j = i + 8;
            std::string text;
            while (j < r.size() && r[j] != '\n' && r[j] != '.' && text.size() < kMaxText) text += r[j++];
            texts.push_back(std::move(text));
            i = j;
            continue;
        }
        ++i;
    }
    return texts;
}

// Turns a reference text into headwords with homograph numbers, one alternative per semicolon. The
// order of the steps matters: the homograph tag must outlast the tag removal to be found, and its
// numbers must be cut off before the end of the word is trimmed. " colour 2; color" gives
// ("colour", 0) and ("color", 0).
std::vector<SpellingRef> GetBeiEiMidasi(const std::string& input) {
    std::vector<SpellingRef> pairs;
    std::string text = input.substr(0, 512);
    std::size_t from = 0;
    while (from <= text.size() && pairs.size() < kMaxSpellingRefs) {
        std::size_t semi = text.find(';', from);
        std::string alt = text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        // One past the end stops the loop, while a text ending in ';' still yields a last, empty
        // alternative.
        from = semi == std::string::npos ? text.size() + 1 : semi + 1;
        if (alt.find("[\x90\xAC\x8B\xE5]") != std::string::npos) continue;  // "[成句]"
        // Cut at the first "《", "［" or "[", going by characters.
        for (std::size_t i = 0; i < alt.size();) {
            auto b = static_cast<unsigned char>(alt[i]);
            if (b == '[' || (b == 0x81 && i + 1 < alt.size() && (static_cast<unsigned char>(alt[i + 1]) == 0x73 ||
                                                                static_cast<unsigned char>(alt[i + 1]) == 0x6D))) {
                alt.resize(i);
                break;
            }
            i += platform::macjapanese::isLeadByte(b) && i + 1 < alt.size() ? 2 : 1;
        }
        // Formatting tags go; the homograph number's tags stay.
        std::string clean;
        for (std::size_t i = 0; i < alt.size();) {
            auto b = static_cast<unsigned char>(alt[i]);
            if ((b == kTag4 || b == kTag5) && i + 1 < alt.size()) {
                unsigned code = 0;
                if (IsTag(b, static_cast<unsigned char>(alt[i + 1]), &code) && code != kTagHomograph &&
                    code != kTagHomographEnd && code != 0xF5E8 && code != 0xF5E9) {
                    i += 2;
                    continue;
                }
            }
            clean += alt[i++];
        }
        std::size_t endTag = clean.find("\xF4\xD0");
        if (endTag != std::string::npos) clean.resize(endTag);
        std::vector<std::uint16_t> numbers;
        std::size_t homograph = clean.find("\xF4\xB5");
        if (homograph != std::string::npos) {
            int n[10];
            // Reads up to ten numbers parted by commas: "1,3" gives 1 and 3, hence two pairs for
            // one word. If no digit follows, got is 0 or EOF, numbers stays empty and the
            // alternative adds no pair.
            std::string digits = clean.substr(homograph + 2);
            int got = std::sscanf(digits.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4],
                                  &n[5], &n[6], &n[7], &n[8], &n[9]);
            for (int k = 0; k < got; ++k) numbers.push_back(static_cast<std::uint16_t>(n[k]));
            clean.resize(homograph);
        } else {
            numbers.push_back(0);
        }
        auto trimEnd = [](std::string& s) {
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        };
        trimEnd(clean);
        // A trailing blank with one or two digits after it is a sense number, not the word.
        for (std::size_t d = 1; d <= 2; ++d) {
            // For "run 12", d = 1 finds '1' where the blank should be, and d = 2 matches and
            // leaves "run".
            if (clean.size() > d && clean[clean.size() - d - 1] == ' ' &&
                std::all_of(clean.end() - static_cast<std::ptrdiff_t>(d), clean.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                clean.resize(clean.size() - d - 1);
                trimEnd(clean);
                break;
            }
        }
        std::string word;
        for (std::size_t i = 0; i < clean.size();) {
            auto b = static_cast<unsigned char>(clean[i]);
            if (platform::macjapanese::isLeadByte(b) && i + 1 < clean.size()) {
                i += 2;
                continue;
            }
            // Digits, signs outside this string and double-byte characters are left out. The test
            // for 0 is needed because strchr also finds the closing NUL of its string.
            if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b != 0 && std::strchr(" &',-./_", b))) word += static_cast<char>(b);
            ++i;
        }
        // The text after the mark starts with the blank that follows "="; no headword does.
        word.erase(0, word.find_first_not_of(' '));
        // The limit is tested again because one alternative can add up to ten pairs.
        for (auto n : numbers) {
            if (pairs.size() >= kMaxSpellingRefs) break;
            pairs.push_back({word, n});
        }
    }
    return pairs;
}

// Joins the records of the words named in the texts. A failed lookup clears what was gathered, so
// the caller gets no partial result.
int SrchBeieiImi(const std::vector<std::string>& texts, std::string& records, std::uint16_t* recordCount) {
    records.clear();
    if (!recordCount) return kNotSetUp;
    std::vector<SpellingRef> pairs;
    for (const auto& t : texts) {
        if (t.size() >= 256) return kNotSetUp;
        // Just neighbours are compared: A, A, B keeps one A, but A, B, A keeps both.
        for (auto& p : GetBeiEiMidasi(t))
            if (pairs.empty() || !(pairs.back() == p)) pairs.push_back(p);
    }
    for (const auto& p : pairs) {
        // Alternatives that lost all their characters arrive here as empty words.
        if (p.word.empty()) continue;
        std::vector<unsigned char> found;
        int status = SrchBeiei(p.word, found, p.number, recordCount);
        if (status != kOk) {
            records.clear();
            return status;
        }
        records.append(found.begin(), found.end());
    }
    return kOk;
}

// Zeroes the results before anything can fail, so kOk with size 0 and a null list means there is
// no result. A selector other than kBasic and kUser searches both dictionaries, basic records
// coming first.
int _SerchImiE(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
               unsigned char selector) {
    if (size) *size = 0;
    if (list) *list = nullptr;
    SearchFrame frame(5, true);
    int status = frame.begin(headword && size && list, selector);
    if (status != kOk) return status;
    if (!ChkMidasiStrE(headword) || !filterValid(filter)) return kBadArgument;
    std::string key;
    if ((status = ChangeMidasi(headword, kKindEJ, key)) != kOk) return status;
    trimTrailingBlanks(headword);

    std::string basic, user;
    std::uint16_t basicCount = 0, userCount = 0;
    bool emptyRecord = false;
    if (selector != kUser) {
        std::vector<std::uint32_t> offsets;
        if ((status = exactRecords(kKindEJ, kBasic, key, offsets)) != kOk) return status;
        // The fallback runs only if the exact key has no offsets; a record rejected later for its
        // label doesn't trigger it.
        if (offsets.empty()) {
            std::uint16_t n = 0;
            if ((status = SrchHasei(key, offsets, &n)) != kOk) return status;
        }
        if ((status = readRecords(kKindEJ, kBasic, label, offsets, basic, basicCount, emptyRecord)) != kOk) return status;
        // Records already read are given up; size and list keep the zeros set at the start.
        if (emptyRecord) return kOk;
        if (basicCount > 0) {
            // References are taken from the unfiltered records, and once only: records added here
            // aren't scanned for more. They join the basic ones, so finish filters them alike.
            std::vector<std::string> texts = CollectCrossReferences(basic);
            if (!texts.empty()) {
                std::string others;
                if ((status = SrchBeieiImi(texts, others, &basicCount)) != kOk) return status;
                basic += others;
            }
        }
    }
    if (selector != kBasic) {
        std::vector<std::uint32_t> offsets;
        if ((status = exactRecords(kKindEJ, kUser, key, offsets)) != kOk) return status;
        if ((status = readRecords(kKindEJ, kUser, label, offsets, user, userCount, emptyRecord)) != kOk) return status;
        if (emptyRecord) return kOk;
    }
    if (basic.empty() && user.empty()) return kOk;
    return finish(basic + user, filter, false, size, list);
}

// Works like the English search, but the headword decides the kind of index, with 0 from
// ClassifyJapaneseKey being a bad argument, and there is neither a fallback nor a following of
// references. The headword is trimmed before it is classified.
int _SerchImiJ(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
               unsigned char selector) {
    if (size) *size = 0;
    if (list) *list = nullptr;
    SearchFrame frame(6, false);
    int status = frame.begin(headword && size && list, selector);
    if (status != kOk) return status;
    trimTrailingBlanks(headword);
    const int kind = ClassifyJapaneseKey(headword);
    if (kind == 0 || !filterValid(filter)) return kBadArgument;
    std::string key;
    if ((status = ChangeMidasi(headword, kind, key)) != kOk) return status;

    std::string basic, user;
    std::uint16_t basicCount = 0, userCount = 0;
    bool emptyRecord = false;
    for (int sel : {static_cast<int>(kBasic), static_cast<int>(kUser)}) {
        if ((sel == kBasic && selector == kUser) || (sel == kUser && selector == kBasic)) continue;
        std::vector<std::uint32_t> offsets;
        if ((status = exactRecords(kind, sel, key, offsets)) != kOk) return status;
        std::string& out = sel == kBasic ? basic : user;
        if ((status = readRecords(kind, sel, label, offsets, out, sel == kBasic ? basicCount : userCount, emptyRecord)) != kOk)
            return status;
        if (emptyRecord) return kOk;
    }
    if (basic.empty() && user.empty()) return kOk;
    // Passing true selects ImiFilterJ, whose tags for filters 4 and 5 differ from the English
    // ones.
    return finish(basic + user, filter, true, size, list);
}

int SerchImiE(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
              unsigned char selector) {
    return _SerchImiE(headword, label, filter, size, list, selector);
}

int SerchImiJ(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
              unsigned char selector) {
    return _SerchImiJ(headword, label, filter, size, list, selector);
}

}  // namespace ejdict
