/*
 * Cuts records out of the dictionary files at offsets the indexes supply and derives short labels
 * from them. A label comes from the headword line plus a little of the body, and is then turned
 * into a display form for Japanese or a bare form for comparing. Fetching a record can first
 * rebuild its label and refuse an offset whose record has another one. The user search walks the
 * index, fetches without that check and packs the results into one growing block. The streams are
 * shared library state and must already be open, else the status is kNotSetUp.
 */
#include "framework/ejdict/DictionaryRecords.h"

#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "platform/MacJapanese.h"

#include <cstring>

namespace ejdict {

namespace {

// The two Japanese kinds share one file per selector. Any selector but kBasic gives the user file,
// so callers check the selector first.
FsObj* recordStream(int kind, int selector) {
    if (selector == kBasic) return (kind == kKindEJ ? g_fs_Ej_Dic_Kihon : g_fs_Je_Dic_Kihon).get();
    return (kind == kKindEJ ? g_fs_Ej_Dic_User : g_fs_Je_Dic_User).get();
}

bool isTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool isTagLead(unsigned char b) { return b == kTag4 || b == kTag5; }
bool isDigit(unsigned char b) { return b >= '0' && b <= '9'; }

bool isFieldTag(unsigned char a, unsigned char b) { return a == kTag5 && b >= 0xD0 && b <= 0xE7; }

// Reads up to `n` bytes at `offset`; false on a read error (not on the end of the file).
bool readAt(FsObj* s, std::uint32_t offset, std::size_t n, std::vector<unsigned char>& out) {
    out.resize(n);
    if (!s->seek(offset)) return false;
    // Shrinking to the bytes really read lets callers use the vector's size as the end of the
    // data; an offset past the end gives an empty vector and true.
    out.resize(s->read(out.data(), n));
    return !s->failed();
}

// Bytes of one character starting at i (1 or 2).
std::size_t charLength(const std::vector<unsigned char>& d, std::size_t i) {
    // A lead byte without a valid trail byte counts as one byte, so a step never runs past the end
    // of the data.
    return platform::macjapanese::isLeadByte(d[i]) && i + 1 < d.size() && isTrail(d[i + 1]) ? 2 : 1;
}

// Byte of a character-aware scan: 0xA5 standing as a character of its own, before any "〈".
std::size_t findSeparator(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b == kLabelSeparator) return i;
        if (b == 0x81 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x71) return std::string::npos;
        // Stepping by whole characters keeps a 0xA5 that is the second byte of a pair from being
        // taken for the separator.
        i += platform::macjapanese::isLeadByte(b) && i + 1 < s.size() ? 2 : 1;
    }
    return std::string::npos;
}

// Collects label text while remembering where the last real word ended. Separators are appended at
// once but cut off again by finish() if nothing follows: "a, b, " has keepTo at 4, so the result
// is "a, b".
struct LabelBuilder {
    std::string text;
    std::size_t keepTo = 0;  // end of the text before its trailing run of separators
    bool inRun = false;

    void addChar(const unsigned char* p, std::size_t n, bool separator, bool longVowel) {
        if (separator && text.empty()) return;  // no separator at the very start
        if (separator) {
            if (!inRun) {
                inRun = true;
                keepTo = text.size();
                // A long-vowel mark that begins the run belongs to the word before it.
                if (longVowel) keepTo += 2;
            }
        } else {
            inRun = false;
        }
        text.append(reinterpret_cast<const char*>(p), n);
        if (!inRun) keepTo = text.size();
    }
    std::string finish() const { return text.substr(0, keepTo); }
};

}  // namespace

// Builds the label in two stages: the headword line with its tags and hidden parts removed, then
// an addition from the body. English gets the first usable 0xD4 field in brackets; kind kKindKNA
// gets the first 0x8171 to 0x8172 group if the headword has no separator; kKindKJI gets nothing
// more.
int GetIndexWord(int kind, std::uint32_t offset, int selector, std::string& label, std::uint32_t* length) {
    label.clear();
    if (length) *length = 0;
    if (!length || (selector != kBasic && selector != kUser)) return kNotSetUp;
    if (kind < kKindEJ || kind > kKindKJI) return kBadArgument;
    FsObj* s = recordStream(kind, selector);
    if (!s || !s->isOpen()) return kNotSetUp;
    const std::size_t limit = selector == kUser && kind != kKindEJ ? kLabelLimitUserJ : kLabelLimit;
    std::vector<unsigned char> d;
    // Tags and hidden text use up file bytes without lengthening the label, so more than the limit
    // is read. Text beyond this window cannot enter the label.
    if (!readAt(s, offset, limit + 256, d)) return kReadFailed;
    // Reading at the end of the file is a success marked by kNoLabel. Data without a record start
    // gives an empty label of length 1 instead.
    if (d.empty()) {
        *length = kNoLabel;
        return kOk;
    }
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i + 1 < n && !(d[i] == kTag5 && d[i + 1] == 0xD1)) ++i;
    bool haveRecord = i + 1 < n;
    std::string head;
    bool ended = false;  // a second record start was met
    if (haveRecord) {
        i += 2;
        // Headword line.
        int hidden = 0;
        while (i < n && d[i] != '\n') {
            unsigned char b = d[i];
            if (isTagLead(b) && i + 1 < n) {
                if (b == kTag5 && d[i + 1] == 0xD1) {
                    // The bytes from here on belong to the next record, so both body scans below
                    // are skipped.
                    ended = true;
                    break;
                }
                bool homograph = b == kTag4 && d[i + 1] == 0xB5;
                i += 2;
                // Up to two digits after this tag are the homograph number and must not show up in
                // the label.
                if (homograph)
                    for (int k = 0; k < 2 && i < n && isDigit(d[i]); ++k) ++i;
                continue;
            }
            if (b == 0x81 && i + 1 < n && (d[i + 1] == 0x85 || d[i + 1] == 0x86)) {
                // Nested pairs are counted, and a closing mark without an opening one leaves the
                // count at 0, so later text stays visible.
                hidden += d[i + 1] == 0x85 ? 1 : (hidden > 0 ? -1 : 0);
                i += 2;
                continue;
            }
            if (hidden) {
                i += charLength(d, i);
                continue;
            }
            if (b == 0xB0) head += "\x81\x5B";
            else if (b == kReadingSeparator) head += static_cast<char>(kLabelSeparator);
            else if (b == 0) {
            } else if (platform::macjapanese::isLeadByte(b) && i + 1 < n && isTrail(d[i + 1])) {
                // English labels leave two-byte characters out. Either way one byte is consumed
                // here and the other by the step at the end of the loop.
                if (kind != kKindEJ) head.append(reinterpret_cast<const char*>(&d[i]), 2);
                ++i;
            } else {
                head += static_cast<char>(b);
            }
            ++i;
        }
        if (i < n && d[i] == '\n') ++i;
    }

    std::string out = head;
    if (haveRecord && !ended && kind == kKindEJ) {
        LabelBuilder lb;
        bool inField = false, collected = false;
        int depth = 0;
        while (i < n) {
            unsigned char b = d[i];
            if (isTagLead(b) && i + 1 < n) {
                unsigned char t = d[i + 1];
                if (b == kTag5 && t == 0xD1) break;
                if (b == kTag5 && t == 0xD4) {
                    inField = true;
                    depth = 0;
                    i += 2;
                    continue;
                }
                if (inField && b == kTag5 && ((t == 0xB1 && i + 2 < n && ((d[i + 2] >= 'A' && d[i + 2] <= 'D') || (d[i + 2] >= 'a' && d[i + 2] <= 'z'))) ||
                                              (t == 0xBD && i + 2 < n && d[i + 2] >= '1' && d[i + 2] <= '9'))) {
                    // A mark closed at once is dropped whole. With the tag at i = 10, the letter
                    // is at 12, the end tag at 13 and 14 and one more byte at 15, so the scan
                    // resumes at 16.
                    if (i + 4 < n && d[i + 3] == kTag5 && d[i + 4] == 0xC1) {
                        i += 6;  // the mark, its end tag and the byte after it
                        continue;
                    }
                    i += 2;  // the mark's letter stays as text
                    continue;
                }
                i += 2;
                continue;
            }
            if (b == '\n') {
                if (inField) {
                    inField = false;
                    // A field with only separators or bracketed text has collected nothing, so the
                    // scan goes on to the next 0xD4 field.
                    if (collected) break;
                }
                ++i;
                continue;
            }
            if (!inField) {
                i += charLength(d, i);
                continue;
            }
            std::size_t len = charLength(d, i);
            bool opener = b == '[' || b == '(' || (b == 0x81 && len == 2 && (d[i + 1] == 0x73 || d[i + 1] == 0x85));
            bool closer = b == ']' || b == ')' || (b == 0x81 && len == 2 && (d[i + 1] == 0x74 || d[i + 1] == 0x86));
            if (opener) {
                ++depth;
                i += len;
                continue;
            }
            if (closer) {
                if (depth > 0) --depth;
                i += len;
                continue;
            }
            // Bracketed text is left out together with its brackets, including everything nested
            // inside them.
            if (depth > 0 || b == 0) {
                i += len;
                continue;
            }
            bool separator = b == ' ' || b == ',' || b == '.' || b == ':' || b == ';' || b == kReadingSeparator || b == 0xB0;
            // The one-byte mark 0xB0 is widened to two bytes. It counts as a separator, but one
            // that starts a run is kept, which the last argument asks for.
            if (b == 0xB0) lb.addChar(reinterpret_cast<const unsigned char*>("\x81\x5B"), 2, true, true);
            else if (b == kReadingSeparator) lb.addChar(&kLabelSeparator, 1, true, false);
            else lb.addChar(&d[i], len, separator, false);
            if (!separator) collected = true;
            i += len;
        }
        std::string text = lb.finish();
        if (!text.empty()) out = head + " [" + text + "]";
    } else if (haveRecord && !ended && kind == kKindKNA && findSeparator(head) == std::string::npos) {
        bool copying = false;
        std::string group;
        while (i < n) {
            unsigned char b = d[i];
            if (isTagLead(b) && i + 1 < n) {
                if (b == kTag5 && d[i + 1] == 0xD1) break;
                // Before the group has begun, a field tag other than 0xD4 ends the search. Once
                // copying, only a new record start stops it, and other tags are stepped over.
                if (!copying && isFieldTag(b, d[i + 1]) && d[i + 1] != 0xD4) break;
                i += 2;
                continue;
            }
            std::size_t len = charLength(d, i);
            if (!copying && b == 0x81 && len == 2 && d[i + 1] == 0x71) copying = true;
            if (copying) {
                group.append(reinterpret_cast<const char*>(&d[i]), len);
                if (b == 0x81 && len == 2 && d[i + 1] == 0x72) {
                    // The group is added only when its closing mark is met, so one cut off by the
                    // end of the data or the next record leaves the label as it was.
                    out += group;
                    break;
                }
            }
            i += len;
        }
    }
    // The reported length includes the NUL and never exceeds the limit: a text of limit - 1 bytes
    // still fits whole, and longer ones are cut to that size.
    if (out.size() >= limit) {
        out.resize(limit - 1);
        label = out;
        *length = static_cast<std::uint32_t>(limit);
        return kOk;
    }
    label = out;
    *length = static_cast<std::uint32_t>(out.size() + 1);
    return kOk;
}

// Handles two stored shapes. With a separator, the part before it is the reading, and the kind
// decides which part stands outside the brackets. Without one, the 0x8171 and 0x8172 marks become
// " [" and "]", and anything after the closing mark is dropped.
std::size_t InformMidasiJ(std::string& label, int kind) {
    if (kind != kKindKNA && kind != kKindKJI) return 0;
    if (label.size() > kLabelLimit) label.resize(kLabelLimit);
    std::size_t sep = findSeparator(label);
    if (sep != std::string::npos) {
        std::string reading = label.substr(0, sep), notation = label.substr(sep + 1);
        label = kind == kKindKNA ? reading + " [" + notation + "]" : notation + " [" + reading + "]";
        return label.size() + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < label.size();) {
        auto b = static_cast<unsigned char>(label[i]);
        std::size_t len = platform::macjapanese::isLeadByte(b) && i + 1 < label.size() ? 2 : 1;
        if (len == 2 && b == 0x81 && static_cast<unsigned char>(label[i + 1]) == 0x71) {
            out += " [";
        } else if (len == 2 && b == 0x81 && static_cast<unsigned char>(label[i + 1]) == 0x72) {
            out += "]";
            label = out;
            return label.size() + 1;
        } else {
            out.append(label, i, len);
        }
        i += len;
    }
    label = out;
    return label.size() + 1;
}

// Letter case is kept, so the comparison form of "Well-known, x" is "Wellknown".
std::string WordFilter(const std::string& label) {
    std::string out;
    for (char c : label) {
        if (c == ',' || c == '[') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    }
    return out;
}

std::string WordFilterJ(const std::string& label) {
    std::string out;
    std::size_t end = label.find(" [");
    if (end == std::string::npos) end = label.size();
    for (std::size_t i = 0; i < end;) {
        auto b = static_cast<unsigned char>(label[i]);
        if (platform::macjapanese::isLeadByte(b) && i + 1 < end) {
            unsigned c = b << 8 | static_cast<unsigned char>(label[i + 1]);
            i += 2;
            // These marks vary between spellings of one word, so two labels that differ only in
            // them compare equal.
            if (c == 0x815B || c == 0x817C || c == 0x8163) continue;
            // Shift-JIS trail bytes skip 0x7F, so the distance from katakana to hiragana grows by
            // one after it: 0x8341 - 0xA1 = 0x82A0, but 0x8380 - 0xA2 = 0x82DE. Codes above 0x8393
            // have no partner in the range and stay.
            if (c >= 0x8340 && c <= 0x8393 && c != 0x837F) c -= c <= 0x837E ? 0xA1 : 0xA2;
            out += static_cast<char>(c >> 8);
            out += static_cast<char>(c & 0xFF);
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

// Copies from the offset up to the second record start, the end of the file or kMaxRecord bytes,
// whichever comes first. A null label skips the comparison.
int GetDicData(const char* label, int kind, int selector, std::uint32_t offset, std::vector<unsigned char>& record) {
    record.clear();
    if (selector != kBasic && selector != kUser) return kNotSetUp;
    if (kind < kKindEJ || kind > kKindKJI) return kBadArgument;
    FsObj* s = recordStream(kind, selector);
    if (!s || !s->isOpen()) return kNotSetUp;
    if (label) {
        std::string own;
        std::uint32_t len = 0;
        int status = GetIndexWord(kind, offset, selector, own, &len);
        if (status != kOk) return status;
        // The caller's label is in display form for Japanese, so the record's own must be
        // converted before the two are compared.
        if (kind != kKindEJ) InformMidasiJ(own, kind);
        if (len == kNoLabel || own != label) return kWrongLabel;
    }
    std::vector<unsigned char> d;
    // The one extra byte lets a start tag be recognised when its first byte is the last one within
    // the limit.
    if (!readAt(s, offset, kMaxRecord + 1, d)) return kReadFailed;
    int starts = 0;
    std::size_t end = 0;
    for (; end < d.size() && end < kMaxRecord; ++end) {
        if (d[end] == kTag5 && end + 1 < d.size() && d[end + 1] == 0xD1 && ++starts == 2) break;
    }
    record.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(end));
    for (auto& b : record)
        if (b == 0) b = ' ';
    return kOk;
}

// The list and its size are both input and output: items go after those already there, so a caller
// can gather several searches in one block. A null list starts a new one, for which the size must
// be 0.
int SrchUserImi(int kind, const std::string& key, index_info* info, std::uint32_t* totalSize, Handle* list,
                std::uint16_t* recordCount) {
    if (kind == kKindHASE || kind == kKindKATU) return kBadArgument;
    if (!info || !totalSize || !list || !recordCount) return kNotSetUp;
    *recordCount = 0;
    int status = CheckOuterVal();
    if (status != kOk) return status;
    Level1Hit hit;
    status = WalkLevel1(kind, kUser, key, hit);
    if (status != kOk) return status;
    // The walk positions are handed out even when the key is absent; the block figures are filled
    // only after a block has been read.
    info->idx_a = hit.a;
    info->idx_b = hit.b;
    info->idx_c = hit.c;
    info->ix3_offset = hit.found ? hit.ix3Offset : 0;
    if (!hit.found || hit.ix3Offset == kNoBlockUser) return kOk;
    std::uint16_t count = 0, first = 0, n = 0, s = 0;
    std::vector<std::uint32_t> offsets;
    status = GetDicOffImi(kind, kUser, key, hit.ix3Offset, &count, offsets, &first, &n, &s);
    if (status != kOk) return status;
    info->block_size = s;
    info->block_count = n;
    info->first_match = first;
    std::uint16_t added = 0;
    for (auto off : offsets) {
        std::vector<unsigned char> record;
        status = GetDicData(nullptr, kind, kUser, off, record);
        if (status != kOk) return status;
        if (record.empty()) {
            if (*list) GlobalFree(*list);
            *list = nullptr;
            return kOk;
        }
        std::size_t at = *totalSize, need = at + 4 + record.size();
        Handle h = *list ? GlobalReAlloc(*list, need, GMEM_ZEROINIT) : GlobalAlloc(GMEM_ZEROINIT, need);
        // The list keeps its old handle until the new one is known to be good, so a failed
        // enlargement does not lose the block.
        if (!h) return kNoMemory;
        *list = h;
        // The block may move when it grows, so the pointer is fetched anew for each record.
        char* p = static_cast<char*>(GlobalLock(h));
        auto len = static_cast<std::uint32_t>(record.size());
        // Records have any length, so the next item may start at an odd address; after a first
        // record of 7 bytes it starts at 11. The length is therefore copied bytewise.
        std::memcpy(p + at, &len, 4);
        std::memcpy(p + at + 4, record.data(), record.size());
        GlobalUnlock(h);
        *totalSize = static_cast<std::uint32_t>(need);
        ++added;
    }
    *recordCount = added;
    return kOk;
}

}  // namespace ejdict
