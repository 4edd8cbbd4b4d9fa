/*
 * Turns book text into a flat array of CharInfoRecord. Builder::run walks the input in two-byte
 * units: printable units become character records through addChar, while 0x1Fxx control codes
 * change the state held in Builder, add an object or line break, or skip a stretch of input. That
 * state (width, decoration, style, pending target) is stamped on the records that come after it,
 * so the order in which codes are handled matters. CreateCharInfoMenu runs the builder once and
 * hands the finished array to the caller.
 */
#include "framework/bookdict/CharInfoMenu.h"

#include "framework/bookdict/JapaneseCode.h"

#include <cstdlib>
#include <cstring>

namespace bookdict {

namespace {

// Owns the record array until release() passes it on; the destructor frees whatever is left, so a
// failed run needs no cleanup of its own.
class Builder {
public:
    Builder(const uint8_t* data, std::size_t length, SDICHANDLE book, int mode)
        : d_(data), n_(length), book_(book), mode_(mode) {
        if (book_) {
            uint32_t major = 0, minor = 0;
            // Without a book, or when the version can't be read, spec5_ stays false and code
            // 0x1FE0 uses the other decoration encoding.
            if (SDicGetDataSpecVersion(book_, &major, &minor) == 0) spec5_ = minor == 5;
        }
    }
    ~Builder() { std::free(records_); }

    bool run();
    CharInfoRecord* release() {
        CharInfoRecord* r = records_;
        records_ = nullptr;
        return r;
    }
    std::size_t count() const { return count_; }

private:
    // Reading past the end gives 0, which matches none of the control codes, so look-ahead near
    // the end needs no separate check.
    unsigned unit(std::size_t i) const { return i + 1 < n_ ? unsigned(d_[i]) << 8 | d_[i + 1] : 0; }
    uint32_t bcdAt(std::size_t i, int bytes) const {
        return i + std::size_t(bytes) <= n_ ? GFnBCD2DWORD(d_ + i, bytes) : 0;
    }
    bool valid(uint32_t block, uint32_t offset, uint16_t kind) const {
        // With no book no target is valid: references keep their style but carry no address, and
        // 0x1F44 pictures are left out.
        if (!book_) return false;
        SDICADDRESS a{block, offset};
        return SDicIsValidAddress(book_, &a, kind) == 0;
    }
    // Offset of the next `code` unit from i, or n_.
    std::size_t find(std::size_t i, unsigned code) const {
        // Steps by whole units, so a code is matched only on the same alignment as i. The n_
        // returned for a missing code makes the later end + 8 <= n_ tests fail.
        for (; i + 1 < n_; i += 2)
            if (unit(i) == code) return i;
        return n_;
    }
    CharInfoRecord* add();
    bool addChar(uint8_t a, uint8_t b, bool fullWidth, uint8_t extraStyle);
    bool addObject(uint8_t marker, uint8_t second, uint16_t kind, uint32_t block, uint32_t offset, std::size_t at);
    bool lineBreak();
    // An override replaces the decoration entirely. Otherwise decoration 3 on a full-width
    // character gives 3 | 8 = 0x0B.
    uint8_t classOf(bool fullWidth) const {
        if (override_) return override_;
        return uint8_t(deco_ | (fullWidth ? 8 : 0));
    }

    const uint8_t* d_;
    std::size_t n_;
    SDICHANDLE book_;
    int mode_;
    bool spec5_ = false;

    CharInfoRecord* records_ = nullptr;
    std::size_t count_ = 0, capacity_ = 0;

    bool narrow_ = false, letterForced_ = false, suppressed_ = false, separator_ = false, keyword_ = false;
    uint8_t deco_ = 0, keywordDeco_ = 0, override_ = 0, style_ = 0;
    uint32_t position_ = 0;
    // Kept as an index because growing the array may move the records.
    std::size_t lineRecord_ = SIZE_MAX;  // the break record that opened the current line
    unsigned indentChanges_ = 0;
    // Target handed to the first character of a reference.
    uint16_t pendingKind_ = 0;
    uint32_t pendingBlock_ = 0, pendingOffset_ = 0;
    std::size_t pendingLabelFrom_ = 0, pendingLabelTo_ = 0;
};

// Returns a zeroed record, so callers set only the fields they need. The pointer holds only until
// the next add(), which may move the array. If growth fails, the old array stays intact for the
// destructor to free.
CharInfoRecord* Builder::add() {
    if (capacity_ - count_ < 16) {
        std::size_t grown = capacity_ + 256;
        auto* r = static_cast<CharInfoRecord*>(std::realloc(records_, grown * sizeof(CharInfoRecord)));
        if (!r) return nullptr;
        records_ = r;
        capacity_ = grown;
    }
    CharInfoRecord* r = &records_[count_++];
    std::memset(r, 0, sizeof *r);
    return r;
}

bool Builder::addChar(uint8_t a, uint8_t b, bool fullWidth, uint8_t extraStyle) {
    CharInfoRecord* r = add();
    if (!r) return false;
    r->character[0] = a;
    r->character[1] = b;
    r->layoutClass = classOf(fullWidth);
    r->style = uint8_t(style_ | extraStyle);
    r->position = position_;
    // Only the first character after a reference code carries the target; clearing pendingKind_
    // leaves the later ones with style and position alone.
    if (pendingKind_) {
        r->kind = pendingKind_;
        r->block = pendingBlock_;
        r->offset = pendingOffset_;
        if (pendingLabelTo_ > pendingLabelFrom_) {
            // At most 511 label bytes are copied, raw from the input, and the zeroed record
            // supplies the terminating NUL.
            std::size_t len = std::min<std::size_t>(pendingLabelTo_ - pendingLabelFrom_, sizeof r->text - 1);
            std::memcpy(r->text, d_ + pendingLabelFrom_, len);
        }
        pendingKind_ = 0;
        pendingLabelFrom_ = pendingLabelTo_ = 0;
    }
    // Something has now been shown, so the next 0x1F0A produces a break again.
    suppressed_ = false;
    return true;
}

bool Builder::addObject(uint8_t marker, uint8_t second, uint16_t kind, uint32_t block, uint32_t offset,
                        std::size_t at) {
    // A closing code sets separator_, and the next object then gets a space record ahead of it.
    // Characters in between do not clear the flag.
    if (separator_) {
        CharInfoRecord* s = add();
        if (!s) return false;
        s->character[0] = kCharInfoSpace;
        s->layoutClass = 8;
        separator_ = false;
    }
    CharInfoRecord* r = add();
    if (!r) return false;
    r->character[0] = marker;
    r->character[1] = second;
    r->layoutClass = 0x28;
    r->style = kCharInfoObject;
    r->position = uint32_t(at);
    r->kind = kind;
    r->block = block;
    r->offset = offset;
    suppressed_ = false;
    return true;
}

// Starts a new line: later 0x1F09 codes write their indent into this record, and keyword and
// reference styles do not carry over.
bool Builder::lineBreak() {
    CharInfoRecord* r = add();
    if (!r) return false;
    r->character[0] = kCharInfoLineBreak;
    r->layoutClass = 8;
    lineRecord_ = count_ - 1;
    indentChanges_ = 0;
    style_ = 0;
    return true;
}

bool Builder::run() {
    // Each pass uses at least two bytes and adds at most two records, so n_ slots cover the text
    // and the extra 16 keep add() from having to grow the array.
    capacity_ = n_ + 16;
    records_ = static_cast<CharInfoRecord*>(std::malloc(capacity_ * sizeof(CharInfoRecord)));
    if (!records_) return false;
    std::size_t i = 0;
    while (i + 1 < n_) {
        unsigned u = unit(i);
        uint8_t hi = d_[i], lo = d_[i + 1];
        if (hi >= 0xA1 && hi != 0xFF && lo >= 0x21 && lo <= 0x7E) {
            // The class is passed to addChar through override_ and then restored, so an override
            // begun by 0x1F06 or 0x1F0E still holds for the following characters.
            uint8_t saved = override_;
            override_ = narrow_ ? 0x26 : 0x27;
            bool ok = addChar(hi, lo, false, 0);
            override_ = saved;
            if (!ok) return false;
            i += 2;
            continue;
        }
        if (hi >= 0x21 && hi <= 0x7E && lo >= 0x21 && lo <= 0x7E) {
            if (narrow_) {
                unsigned s = __mbcjistojms(u);
                unsigned b = s ? __mbctombb(s) : s;
                // Narrowing applies only if the conversion gives a different code below 0x80. Unit
                // 0x2341 becomes the single byte 'A'; units that don't qualify fall through and
                // are stored full-width, as 0x2341 is with narrow_ off: A3 C1.
                if (s && b != s && b < 0x80) {
                    bool letter = letterForced_ || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
                    bool digit = b >= '0' && b <= '9';
                    // Bypasses addChar, so a pending reference target waits for the first visible
                    // character.
                    if (b == ' ') {
                        CharInfoRecord* r = add();
                        if (!r) return false;
                        r->character[0] = kCharInfoSpace;
                        r->layoutClass = 8;
                        suppressed_ = false;
                    } else if (!addChar(uint8_t(b), 0, false,
                                        uint8_t((letter ? kCharInfoLetter : 0) | (digit ? kCharInfoDigit : 0)))) {
                        return false;
                    }
                    i += 2;
                    continue;
                }
            }
            if (!addChar(uint8_t(hi | 0x80), uint8_t(lo | 0x80), true, 0)) return false;
            i += 2;
            continue;
        }
        // Codes without a longer length of their own, unknown ones included, take just these two
        // bytes.
        std::size_t next = i + 2;
        switch (u) {
        case 0x1F03: next = n_; break;
        case 0x1F04: narrow_ = true; break;
        case 0x1F05: narrow_ = false; break;
        case 0x1F06: override_ = 0x21; break;
        case 0x1F0E: override_ = 0x23; break;
        case 0x1F07: case 0x1F0F: override_ = 0; break;
        case 0x1F09: {
            // Arguments count from 1 and are stored from 0, capped at 15. The high nibble numbers
            // the changes within the line: argument 3 as the first change stores 0x02, then
            // argument 5 stores 0x14. Before the first line break there is no record to write to
            // and the level is dropped.
            unsigned level = bcdAt(i + 2, 2);
            level = level ? std::min(level - 1, 15u) : 0;
            if (lineRecord_ != SIZE_MAX) {
                CharInfoRecord& r = records_[lineRecord_];
                if (indentChanges_ < 15) ++indentChanges_;
                r.character[1] = uint8_t((indentChanges_ - 1) << 4 | level);
            }
            next = i + 4;
            break;
        }
        case 0x1F0A:
            // suppressed_ is not cleared here, so every break is dropped until a character, space
            // or object is added.
            if (!suppressed_ && !lineBreak()) return false;
            style_ = 0;
            break;
        case 0x1F10: letterForced_ = true; break;
        case 0x1F11: letterForced_ = false; break;
        case 0x1F12: if (!keyword_) deco_ |= 1; break;
        case 0x1F13: case 0x1FE1: if (!keyword_) deco_ = 0; break;
        case 0x1F14:
            while (next + 1 < n_ && d_[next] == 0x1E) next += 2;
            // The units skipped above show nothing, so the break after them is dropped as well.
            suppressed_ = true;
            break;
        case 0x1F41:
            keyword_ = true;
            style_ |= kCharInfoKeyword;
            keywordDeco_ = 1;
            deco_ |= 1;
            next = i + 4;
            break;
        case 0x1F61: {
            // When the keyword closes right after its opening code and argument, with a low nibble
            // of 0 or 1, as in 1F41 0001 1F61, style and decoration stay on for the text that
            // follows.
            bool direct = i >= 4 && unit(i - 4) == 0x1F41 && (d_[i - 1] & 0x0F) <= 1;
            if (!direct) {
                style_ &= uint8_t(~kCharInfoKeyword);
                deco_ &= uint8_t(~keywordDeco_);
            }
            keyword_ = false;
            break;
        }
        case 0x1F42: {
            // The address stands after the closing code, but the first character needs it now,
            // hence the search ahead. Four BCD bytes give the block and two the offset: 00 00 12
            // 34 01 28 is block 1234, offset 128. The text between is still read as ordinary
            // characters.
            std::size_t end = find(i + 2, 0x1F62);
            style_ |= kCharInfoReference;
            position_ = uint32_t(i);
            if (end + 8 <= n_) {
                uint32_t b = bcdAt(end + 2, 4), o = bcdAt(end + 6, 2);
                if (valid(b, o, 0)) {
                    pendingKind_ = 1;
                    pendingBlock_ = b;
                    pendingOffset_ = o;
                }
            }
            break;
        }
        case 0x1F43: {
            std::size_t end = find(i + 2, 0x1F63);
            style_ |= kCharInfoReference;
            position_ = uint32_t(i);
            if (end + 8 <= n_) {
                uint32_t b = bcdAt(end + 2, 4), o = bcdAt(end + 6, 2);
                if (valid(b, o, 0)) {
                    pendingKind_ = 4;
                    pendingBlock_ = b;
                    pendingOffset_ = o;
                    // Unlike 0x1F42, the bytes between the two codes are also remembered, for the
                    // record's text field.
                    pendingLabelFrom_ = i + 2;
                    pendingLabelTo_ = end;
                }
            }
            break;
        }
        case 0x1F44: {
            // The opening code is 12 bytes long and the address follows the closing code. A valid
            // picture's caption is read as reference text; otherwise everything through the
            // address is skipped and the next break is suppressed.
            std::size_t end = find(i + 12, 0x1F64);
            uint32_t b = bcdAt(end + 2, 4), o = bcdAt(end + 6, 2);
            if (end + 8 <= n_ && valid(b, o, 1)) {
                if (!addObject(kCharInfoPicture, 0, 2, b, o, i)) return false;
                style_ |= kCharInfoReference;
                position_ = uint32_t(i);
                next = i + 12;
            } else {
                next = std::min(end + 8, n_);
                suppressed_ = true;
            }
            break;
        }
        case 0x1F48:
            if (mode_ == 3) {
                if (!addObject(kCharInfoInline, 0, 3, bcdAt(i + 4, 4), bcdAt(i + 8, 2), i)) return false;
                next = i + 12;
            } else {
                next = std::min(find(i + 2, 0x1F68) + 2, n_);
            }
            break;
        case 0x1F4A: {
            unsigned nibble = i + 3 < n_ ? d_[i + 3] & 0x0F : 0;
            uint32_t b = bcdAt(i + 6, 4), o = bcdAt(i + 10, 2);
            // The low nibble selects the address check, 1 using kind 3 and 2 using kind 4. Mode 3
            // takes any nibble and any address, and nibble 0 is then marked as inline.
            bool ok = (nibble == 1 || nibble == 2) && valid(b, o, uint16_t(nibble == 1 ? 3 : 4));
            if (ok || mode_ == 3) {
                if (!addObject(nibble ? kCharInfoSound : kCharInfoInline, 0, 3, b, o, i)) return false;
                style_ |= kCharInfoReference;
                position_ = uint32_t(i);
                next = i + 20;
            } else {
                next = std::min(find(i + 2, 0x1F6A) + 2, n_);
            }
            break;
        }
        case 0x1F4D: {
            uint32_t b = bcdAt(i + 14, 4), o = bcdAt(i + 18, 2);
            // Only mode 2 checks the address; other modes add the picture as it stands.
            if (mode_ != 2 || valid(b, o, 2)) {
                if (!addObject(kCharInfoPicture, 0, 2, b, o, i)) return false;
                style_ |= kCharInfoReference;
                position_ = uint32_t(i);
                next = i + 20;
            } else {
                next = std::min(find(i + 2, 0x1F6D) + 2, n_);
            }
            break;
        }
        case 0x1F62: case 0x1F63: case 0x1F64: case 0x1F68: case 0x1F6A: case 0x1F6D: {
            style_ &= uint8_t(~kCharInfoReference);
            position_ = 0;
            separator_ = true;
            // Drops a target that no character picked up, so it can't attach to text after the
            // reference.
            pendingKind_ = 0;
            // These three closing codes carry a six-byte address, making eight bytes in all; the
            // others are two bytes.
            if (u == 0x1F62 || u == 0x1F63 || u == 0x1F64) next = i + 8;
            if (u == 0x1F64 && unit(i + 8) == 0x2121 && i + 11 < n_ && d_[i + 10] == 0x00 && d_[i + 11] == 0x1F &&
                !lineBreak())
                return false;
            break;
        }
        // The whole stretch through the closing code is left out. find() may return n_, so the sum
        // is capped at n_.
        case 0x1F39: next = std::min(find(i + 2, 0x1F59) + 2, n_); break;
        case 0x1F3A: next = std::min(find(i + 2, 0x1F5A) + 2, n_); break;
        case 0x1F3B: next = std::min(find(i + 2, 0x1F5B) + 2, n_); suppressed_ = true; break;
        case 0x1F4B: next = std::min(find(i + 2, 0x1F6B) + 2, n_); suppressed_ = true; break;
        case 0x1F4F: next = std::min(find(i + 2, 0x1F6F) + 2, n_); suppressed_ = true; break;
        case 0x1F36: next = i + 14; break;
        case 0x1F37: case 0x1F49: next = i + 12; break;
        case 0x1F3C: next = i + 20; break;
        case 0x1F4E: {
            unsigned nibble = i + 2 < n_ ? d_[i + 2] & 0x0F : 0;
            next = i + (nibble == 1 || nibble == 2 ? 42 : 40);
            break;
        }
        case 0x1F1A: case 0x1F1B: case 0x1F1C: case 0x1F1D: case 0x1F1E: case 0x1F4C: case 0x1FE4: case 0x1FE6:
            next = i + 4;
            break;
        case 0x1FE0: {
            uint8_t p0 = i + 2 < n_ ? d_[i + 2] : 0, p1 = i + 3 < n_ ? d_[i + 3] : 0;
            // Two encodings of the same decoration bits: flags in the first argument byte, or a
            // number in the second, where 4 sets both bits. Bits are only added here; 0x1F13 and
            // 0x1FE1 clear them.
            if (spec5_) {
                if (p0 & 0x10) deco_ |= 2;
                if (!keyword_ && (p0 & 0x20)) deco_ |= 1;
            } else {
                switch (p1 & 0x0F) {
                case 1: deco_ |= 2; break;
                case 2: if (!keyword_) deco_ |= 1; break;
                case 4: if (!keyword_) deco_ |= 3; break;
                default: deco_ |= 1; break;
                }
            }
            next = i + 4;
            break;
        }
        case 0x1FE2: {
            next = i + 4;
            unsigned after = unit(next);
            if (after != 0x1FE3 && (after & 0x1111)) next = std::min(find(next, 0x1FE3) + 2, n_);
            break;
        }
        default: break;
        }
        // A fixed length may carry i past the end of cut-off input, which the loop condition then
        // ends.
        i = next;
    }
    return true;
}

}  // namespace

// Null data counts as empty input. Even with a count of 0 the array is allocated and must be
// freed. False is also returned when either output pointer is null.
bool CreateCharInfoMenu(const uint8_t* data, std::size_t length, SDICHANDLE book, int mode,
                        CharInfoRecord** records, std::size_t* count) {
    if (!records || !count) return false;
    *records = nullptr;
    *count = 0;
    Builder b(data ? data : reinterpret_cast<const uint8_t*>(""), data ? length : 0, book, mode);
    if (!b.run()) return false;
    *count = b.count();
    *records = b.release();
    return true;
}

}  // namespace bookdict
