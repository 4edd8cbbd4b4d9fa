/*
 * Holds the records made while a book's data is turned into something to display: a hit with its
 * data and address, font ranges, images and links, along with the arithmetic for fitting pictures.
 * A hit can be copied, compared, archived and turned into plain headword text. That conversion
 * goes through Shift JIS and patches in the characters found by a Gai2Uni table afterwards, so its
 * running character count must match the decoded text exactly. The other records are plain
 * holders, filled by the setter that suits their kind.
 */
#include "framework/bookdict/EntryRecords.h"

#include "framework/bookdict/BookText.h"
#include "framework/bookdict/JapaneseCode.h"
#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace bookdict {

const char* const QKDrumelHyakka = "DrumelHyakka";

// Returns how many characters the decoded text gains, which headwordText uses for its positions: 0
// when the code has no Shift JIS form, and 2 when a narrow katakana becomes a pair of single-byte
// characters.
int appendBookCharacter(unsigned jis, bool wide, std::string& sjis) {
    unsigned s = __mbcjistojms(jis);
    if (!s) return 0;
    auto put2 = [&](unsigned v) {
        sjis.push_back(char(v >> 8));
        sjis.push_back(char(v & 0xFF));
    };
    if (!wide) {
        // An unchanged value means that there is no single-byte form; katakana pairs are tried
        // next, and the wide form is the last resort.
        unsigned b = __mbctombb(s);
        if (b != s) {
            sjis.push_back(char(b));
            return 1;
        }
        if (unsigned pair = __zenKatakana2hanKatakana(s)) {
            put2(pair);
            return 2;
        }
    }
    put2(s);
    return 1;
}

void WordData::setData(std::string data, platform::PlistDict dicInfo, SDICADDRESS addr, platform::PlistArray menu) {
    data_ = std::move(data);
    dicInfo_ = std::move(dicInfo);
    addr_ = addr;
    menu_ = std::move(menu);
}

// Carries over only the four values setData takes; other state, such as the scroll position,
// starts afresh.
WordData WordData::copy() const {
    WordData w;
    w.setData(data_, dicInfo_, addr_, menu_);
    return w;
}

// decode demands each of these keys with the same type, so a change here needs one there and a new
// kArchiveVersion.
platform::PlistValue WordData::encode() const {
    platform::PlistValue v;
    v["WordDataVersion"] = kArchiveVersion;
    v["data"] = platform::PlistData(data_.begin(), data_.end());
    v["dicInfo"] = dicInfo_;
    v["dwBlock"] = std::int64_t(addr_.dwBlock);
    v["dwOffset"] = std::int64_t(addr_.dwOffset);
    v["menu"] = menu_;
    return v;
}

// Throws std::runtime_error for another version or a missing field, and builds the record only
// after all checks have passed.
WordData WordData::decode(const platform::PlistValue& a) {
    auto version = a.integerAt("WordDataVersion");
    const auto* data = a.find("data");
    const auto* info = a.dictAt("dicInfo");
    auto block = a.integerAt("dwBlock");
    auto offset = a.integerAt("dwOffset");
    const auto* menu = a.arrayAt("menu");
    if (!version || *version != kArchiveVersion)
        throw std::runtime_error("archived hit of an unknown version");
    if (!data || data->type() != platform::PlistValue::Type::Data || !info || !block || !offset || !menu)
        throw std::runtime_error("archived hit without its fields");
    WordData w;
    const auto& bytes = data->data();
    w.setData(std::string(bytes.begin(), bytes.end()), *info, SDICADDRESS{uint32_t(*block), uint32_t(*offset)},
              *menu);
    // The scroll position is not archived, so a decoded hit starts at "0".
    w.scrollY_.assign(1, '0');
    return w;
}

// Dictionary info and menu are left out: the same data at the same address is the same hit.
bool WordData::operator==(const WordData& o) const {
    return data_ == o.data_ && addr_.dwBlock == o.addr_.dwBlock && addr_.dwOffset == o.addr_.dwOffset;
}

// A single element counts as a menu unless it is the marker string. With two or more elements the
// marker does not matter.
bool WordData::isMenuData() const {
    if (menu_.empty()) return false;
    if (menu_.size() >= 2) return true;
    return !(menu_[0].isString() && menu_[0].string() == QKDrumelHyakka);
}

bool WordData::isDrumelHyakka() const {
    return !menu_.empty() && menu_[0].isString() && menu_[0].string() == QKDrumelHyakka;
}

namespace {

// The headword walk shared by both text forms.
std::u16string headwordText(const std::string& data, const Gai2Uni* table, int* countOut) {
    const std::size_t length = std::min<std::size_t>(data.size(), 1024);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    std::string sjis;
    bool wide = true;
    int count = 0;
    // Table characters may have no Shift JIS form, so a '#' holds each place until the text is
    // decoded.
    std::vector<std::pair<int, std::u16string>> replacements;
    for (uint32_t p = 0; p + 1 < length; p += 2) {
        unsigned unit = unsigned(bytes[p]) << 8 | bytes[p + 1];
        // Codes from 0xA121 on get a number sign in the current width, which counts as one
        // character.
        if (unit >= 0xA121) {
            sjis += wide ? "\x81\x94" : "#";
            ++count;
        } else if (unit >= 0x2121) {
            if (table && unit == 0x2126) {
                sjis += ' ';
                ++count;
            } else {
                count += appendBookCharacter(unit, wide, sjis);
            }
        } else if (unit == 0x1F04) {
            wide = false;
        } else if (unit == 0x1F05) {
            wide = true;
        } else if (unit == 0x1F43) {
            // With the loop's own step of 2 this passes 16 bytes.
            p += 14;
        } else if (unit == 0x1F0B && table) {
            uint32_t value = table->makeUnicode(bytes, length, p);
            if (value) {
                auto s = allocUni2Str(value);
                replacements.emplace_back(count, s);
                sjis += '#';
                // Counts UTF-16 units as they will be after replacement: a surrogate pair at 3
                // puts the next character at 5, although the placeholder is only one unit.
                count += 1 + (s.size() == 2 ? 1 : 0);
            }
        }
    }
    auto text = platform::utf32ToUtf16(platform::macjapanese::decode(sjis).text);
    // Must run in the order recorded, because each position assumes that earlier pairs have
    // already widened the text.
    for (const auto& [at, s] : replacements)
        if (std::size_t(at) < text.size()) text.replace(std::size_t(at), 1, s);
    if (countOut) *countOut = count;
    return text;
}

}  // namespace

// Without a table 0x1F0B is ignored and 0x2126 stays an ordinary character.
std::u16string WordData::allocStringOnly() const { return headwordText(data_, nullptr, nullptr); }

std::u16string WordData::allocStringOnly(const Gai2Uni* table, int* count) const {
    return headwordText(data_, table, count);
}

// An end before the start is raised to the start, so a range can be empty but never negative.
void FontData::setFont(int32_t type, uint32_t start, uint32_t end) {
    type_ = type;
    start_ = start;
    end_ = std::max(start, end);
}

void FontData::setParagraph(uint32_t indent, uint32_t start, uint32_t end) {
    setFont(Paragraph, start, end);
    indent_ = indent;
}

void FontData::setMenuParagraph(uint32_t indent, uint32_t start, uint32_t end) {
    setFont(MenuParagraph, start, end);
    indent_ = indent;
}

// Only shrinks, and measures only the longer side: 400 by 200 in a box of 100 by 100 gives 100 by
// 50.
SizeF ThumbnailRect::thumbnailRect(SizeF s, SizeF box) {
    if (s.width >= s.height && s.width > box.width) return {box.width, box.width / s.width * s.height};
    if (s.width < s.height && s.height > box.height) return {box.height / s.height * s.width, box.height};
    return s;
}

// Scales up as well as down, and the side divided by must not be 0.
SizeF ThumbnailRect::withWidth(SizeF s, double w) { return {w, w / s.width * s.height}; }
SizeF ThumbnailRect::withHeight(SizeF s, double h) { return {h / s.height * s.width, h}; }

// Fills the rectangle along the picture's longer side and centres the other: 200 by 100 in a 100
// by 100 square at 0, 0 gives height 50 at y 25.
RectF ThumbnailRect::area(SizeF s, RectF r) {
    if (s.width >= s.height) {
        double h = r.width / s.width * s.height;
        return {r.x, r.y + r.height / 2 - h / 2, r.width, h};
    }
    double w = r.height / s.height * s.width;
    return {r.x + r.width / 2 - w / 2, r.y, w, r.height};
}

// Bytes and name exclude each other: each setter clears what the other one stored.
void GaijiData::setImageData(std::vector<uint8_t> data, int32_t location, bool frame) {
    data_ = std::move(data);
    name_.clear();
    location_ = location;
    frame_ = frame;
}

void GaijiData::setImageName(std::string name, int32_t location, bool frame) {
    name_ = std::move(name);
    data_.clear();
    location_ = location;
    frame_ = frame;
}

void LinkData::set(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, void* sender, uint32_t start,
                   uint32_t end) {
    engine_ = engine;
    type_ = type;
    block_ = block;
    offset_ = offset;
    sender_ = sender;
    start_ = start;
    end_ = end;
}

void LinkData::setWithIndex(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, uint32_t index,
                            void* sender, uint32_t start, uint32_t end, bool singleGoho) {
    set(engine, type, block, offset, sender, start, end);
    index_ = index;
    singleGoho_ = singleGoho;
}

void LinkData::setWithNumber(SDICHANDLE engine, int32_t type, uint32_t block, uint32_t offset, int32_t number,
                             void* sender, uint32_t start, uint32_t end) {
    set(engine, type, block, offset, sender, start, end);
    number_ = number;
}

// The addresses go into the list only; block and offset keep their earlier values.
void LinkData::setWithAddrArray(SDICHANDLE engine, int32_t type, std::vector<SDICADDRESS> addrs, uint32_t index,
                                void* sender, uint32_t start, uint32_t end, bool singleGoho) {
    engine_ = engine;
    type_ = type;
    addrArray_ = std::move(addrs);
    index_ = index;
    sender_ = sender;
    start_ = start;
    end_ = end;
    singleGoho_ = singleGoho;
}

// Each byte outside ASCII becomes '?', so a three-byte UTF-8 character gives three of them. A null
// pointer leaves the URL empty.
void LinkData::setURL(SDICHANDLE engine, int32_t type, const char* url, void* sender, uint32_t start, uint32_t end) {
    engine_ = engine;
    type_ = type;
    url_.clear();
    for (const char* c = url; c && *c; ++c) url_ += (static_cast<unsigned char>(*c) < 0x80) ? *c : '?';
    sender_ = sender;
    start_ = start;
    end_ = end;
}

void LinkData::setMovie(SDICHANDLE engine, int32_t type, uint32_t width, uint32_t height, std::string file,
                        std::string name, void* sender, uint32_t start, uint32_t end) {
    set(engine, type, block_, offset_, sender, start, end);
    sizeWidth_ = width;
    sizeHeight_ = height;
    movieFile_ = std::move(file);
    movieName_ = std::move(name);
}

void LinkData::setColor(int32_t type, uint32_t block, uint32_t offset, uint32_t index, uint8_t red, uint8_t green,
                        uint8_t blue, std::string munsell, std::string name, void* sender, uint32_t start,
                        uint32_t end) {
    set(engine_, type, block, offset, sender, start, end);
    index_ = index;
    red_ = red;
    green_ = green;
    blue_ = blue;
    munsell_ = std::move(munsell);
    colorName_ = std::move(name);
}

}  // namespace bookdict
