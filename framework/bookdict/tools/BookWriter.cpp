/*
 * Writes a book folder: compressed section files, plain font files, a catalogue and the EXINFO.INI
 * settings. Sections take consecutive block numbers from next_, and addresses inside them are
 * absolute, so text, index pages and media must be laid out for the block their section is about
 * to receive. The add methods write their files at once and queue a catalogue record; finish turns
 * the queued records into the catalogue and therefore comes last. The free functions produce the
 * body text, index pages and in-text references that callers pass in. Binary numbers are stored
 * high byte first.
 */
#include "framework/bookdict/tools/BookWriter.h"

#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/KeyFormat.h"
#include "framework/bookdict/Profile.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bookdict::writer {

using namespace layout;
namespace fs = std::filesystem;

namespace {

// Keeps the low 16 bits, high byte first: 0x1F0A becomes 1F 0A.
void put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x >> 16);
    put16(v, x & 0xFFFF);
}
// Overwrites two bytes in place; the vector must already reach past at + 1, since nothing grows
// here.
void set16(std::vector<uint8_t>& v, std::size_t at, unsigned x) {
    v[at] = uint8_t(x >> 8);
    v[at + 1] = uint8_t(x);
}
void set32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
    set16(v, at, x >> 16);
    set16(v, at + 2, x & 0xFFFF);
}
// An address takes six bytes, four for the block and two for the offset, which fit because offsets
// stay below the block size.
void putAddress(std::vector<uint8_t>& v, const _SDICADDRESS& a) {
    put32(v, a.dwBlock);
    put16(v, a.dwOffset);
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening as
    // well as writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string sjisOf(std::string_view utf8) {
    auto e = platform::macjapanese::fromUtf8(utf8);
    // Stops the build of the book rather than letting an incomplete conversion into it.
    if (!e.complete) throw std::runtime_error("text has no Shift-JIS form: " + std::string(utf8));
    return e.bytes;
}

void padToBlocks(std::vector<uint8_t>& v) {
    // Rounds up to whole blocks but never below one, so empty data still occupies a block and
    // addSection gets a last block that is not before the first.
    std::size_t n = std::max<std::size_t>(1, (v.size() + kBlockSize - 1) / kBlockSize);
    v.resize(n * kBlockSize, 0);
}

}  // namespace

// Converts UTF-8 to book text and copies {XXXX} escapes through as raw two-byte units. For
// "a{1F0A}b" the run "a" is converted, the bytes 1F 0A are added, then "b" is converted. fullWidth
// chooses which of the two JIS conversions the plain runs go through.
std::string bookText(std::string_view utf8, bool fullWidth) {
    std::string out;
    std::string run;
    // Must run before an escape is written and once more at the end; otherwise the text gathered
    // so far would land after the escape or be lost.
    auto flush = [&]() {
        if (run.empty()) return;
        std::string sjis = sjisOf(run);
        out += fullWidth ? GFnConvSJIS2JIS(sjis, sjis.size()) : GFnConvSJIS2JIS2(sjis, sjis.size());
        run.clear();
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // An escape needs its closing brace exactly five bytes after the opening one; any other
        // brace is ordinary text. If the four characters between do not begin with a hexadecimal
        // number, std::stoul throws.
        if (utf8[i] == '{' && i + 5 < utf8.size() && utf8[i + 5] == '}') {
            unsigned u = unsigned(std::stoul(std::string(utf8.substr(i + 1, 4)), nullptr, 16));
            flush();
            out.push_back(char(u >> 8));
            out.push_back(char(u & 0xFF));
            // The loop's own increment steps over the sixth character.
            i += 5;
            continue;
        }
        run.push_back(utf8[i]);
    }
    flush();
    return out;
}

std::string keyText(std::string_view utf8) { return bookText(utf8, true); }

// Gives the address the next appended byte will have. It holds only if the section is later added
// at block first_, with no other section added in between.
_SDICADDRESS BodyText::here() const {
    return _SDICADDRESS{first_ + uint32_t(bytes_.size() / kBlockSize), uint32_t(bytes_.size() % kBlockSize)};
}

void BodyText::unit(uint16_t u) {
    bytes_.push_back(uint8_t(u >> 8));
    bytes_.push_back(uint8_t(u));
}

// The address is taken before anything is appended, so it points at the 0x1F41 that opens the
// headword. The headword and the lines must already be book text, as they are copied unconverted;
// a 0x1F0A ends the headword line and each line after it.
_SDICADDRESS BodyText::entry(std::string_view headword, const std::vector<std::string>& lines) {
    _SDICADDRESS at = here();
    unit(0x1F41);
    unit(0x0100);
    append(headword);
    unit(0x1F61);
    unit(0x1F0A);
    for (const auto& l : lines) {
        append(l);
        unit(0x1F0A);
    }
    return at;
}

// Cuts the data into sets of kSetSize bytes and compresses each one without reference to the
// others. The result is a header, a table with a four-byte file offset per set, and then for each
// set its token count, its fill byte and three-byte tokens. A token copies up to kMaxCopy earlier
// bytes and then adds one literal byte.
std::vector<uint8_t> compressSection(const std::vector<uint8_t>& blocks, uint8_t fill, bool literalsOnly) {
    std::vector<uint8_t> data = blocks;
    std::size_t sets = std::max<std::size_t>(1, (data.size() + kSetSize - 1) / kSetSize);
    // The last set is filled up with zeros, because the loops below read a full kSetSize bytes
    // from each set.
    data.resize(sets * kSetSize, 0);

    std::vector<uint8_t> file(section::kHeaderSize, 0);
    const char tag[] = "Orvantide book section";
    std::memcpy(file.data(), tag, sizeof tag - 1);
    std::size_t table = file.size();
    // Reserves the offset table now; its entries are filled in as the position of each set becomes
    // known.
    file.resize(file.size() + 4 * sets, 0);

    constexpr std::size_t kHashSize = 1 << 14;
    constexpr int kChain = 48;
    for (std::size_t s = 0; s < sets; ++s) {
        set32(file, table + 4 * s, uint32_t(file.size()));
        const uint8_t* in = data.data() + s * kSetSize;
        std::vector<uint8_t> tokens;
        // head holds the latest position for a hash and prev the one before it with the same hash;
        // -1 ends the chain. Both are new for each set, so copies never reach into another set.
        std::vector<int> head(kHashSize, -1), prev(kSetSize, -1);
        auto hash = [&](std::size_t p) { return ((in[p] << 8) ^ (in[p + 1] << 4) ^ in[p + 2]) & (kHashSize - 1); };
        auto insert = [&](std::size_t p) {
            // The hash reads three bytes, so the last two positions of a set cannot be entered.
            if (p + 2 >= kSetSize) return;
            auto h = hash(p);
            prev[p] = head[h];
            head[h] = int(p);
        };
        // Without literalsOnly the tokens cover the whole set. With it, trailing fill bytes are
        // left off, and a set of nothing but fill gets a token count of 0.
        std::size_t end = kSetSize;
        if (literalsOnly)  // what no token writes decodes as the fill byte
            while (end > 0 && in[end - 1] == fill) --end;
        std::size_t p = 0;
        while (p < end) {
            std::size_t best = 0, bestSrc = 0;
            // Keeps one byte back for the literal that ends the token; at the last position of a
            // set the limit is 0.
            std::size_t limit = std::min<std::size_t>(section::kMaxCopy, kSetSize - p - 1);
            if (p > 0 && limit > 0 && !literalsOnly) {
                // A run of the previous byte needs no search.
                std::size_t run = 0;
                while (run < limit && in[p + run] == in[p - 1]) ++run;
                // Source and destination overlap here, so the copy has to be done byte by byte.
                // For A A A A B the first token is the literal A, and the second copies three
                // bytes from one position back and adds B.
                if (run > 0) {
                    best = run;
                    bestSrc = p - 1;
                }
                if (p + 2 < kSetSize && best < limit) {
                    int cand = head[hash(p)];
                    // Walks from the nearest candidate to older ones and gives up after kChain
                    // tries, trading some compression for speed. Only a strictly longer match
                    // replaces the best, so ties keep the nearer source.
                    for (int c = 0; cand >= 0 && c < kChain; ++c, cand = prev[std::size_t(cand)]) {
                        std::size_t src = std::size_t(cand);
                        // Positions only get smaller along the chain, so the remaining candidates
                        // are out of reach too.
                        if (p - src > section::kWindow) break;
                        std::size_t n = 0;
                        while (n < limit && in[src + n] == in[p + n]) ++n;
                        if (n > best) {
                            best = n;
                            bestSrc = src;
                            if (n == limit) break;
                        }
                    }
                }
            }
            // Stored as the offset from the start of the window: a source 10 bytes back gives
            // kWindow - 10, and one a full window back gives 0. Without a copy both distance and
            // length are 0.
            std::size_t distance = best ? bestSrc + section::kWindow - p : 0;
            // Twelve bits of distance and four of length share two bytes: distance 0x123 with
            // length 5 becomes 12 35. The literal follows as the third byte.
            tokens.push_back(uint8_t(distance >> 4));
            tokens.push_back(uint8_t((distance & 15) << 4 | best));
            tokens.push_back(in[p + best]);
            // Enters the copied bytes and the literal as well, in rising order; later matches can
            // then start at any of them and the chains stay sorted from near to far.
            for (std::size_t i = 0; i <= best; ++i) insert(p + i);
            p += best + 1;
        }
        put32(file, uint32_t(tokens.size() / 3));
        file.push_back(fill);
        file.insert(file.end(), tokens.begin(), tokens.end());
    }
    return file;
}

namespace {

// One record of a bottom page, built before its page and block are known. key is kept beside the
// bytes because the upper levels need the last key of a page.
struct Rec {
    std::vector<uint8_t> bytes;
    std::string key;              // the key the entries are sorted by
    long headingPatch = -1;       // where the heading address goes in bytes
    std::size_t headingText = 0;  // offset of the group's lines in the heading area
};
using Unit = std::vector<Rec>;

// Works on two-byte JIS units: Latin 0x2341 becomes 0x2361, Greek 0x2621 becomes 0x2641, and
// Cyrillic, whose cases lie 0x30 apart, goes from 0x2721 to 0x2751. Other units pass unchanged.
std::string lowerLetters(std::string k) {
    for (std::size_t i = 0; i + 1 < k.size(); i += 2) {
        unsigned c = jisUnit(k, i);
        if ((c >= 0x2341 && c <= 0x235A) || (c >= 0x2621 && c <= 0x2638)) c += 0x20;
        else if (c >= 0x2721 && c <= 0x2741) c += 0x30;
        k[i] = char(c >> 8);
        k[i + 1] = char(c & 0xFF);
    }
    return k;
}

// Reverses by character, not by byte: 2421 2422 becomes 2422 2421. An odd last byte is dropped.
std::string reversedUnits(const std::string& s) {
    std::string r;
    for (std::size_t i = s.size() & ~std::size_t(1); i >= 2; i -= 2) r.append(s, i - 2, 2);
    return r;
}

// The length is a single byte, hence the limit.
void putKey(std::vector<uint8_t>& v, const std::string& key) {
    if (key.size() > 255) throw std::runtime_error("index key longer than 255 bytes");
    v.push_back(uint8_t(key.size()));
    v.insert(v.end(), key.begin(), key.end());
}

}  // namespace

// Builds the page tree of one index: keys are normalised and sorted, packed into bottom pages, and
// then covered by upper levels up to a single top page, with the heading lines of keyword groups
// after the pages. firstBlock must be the block where the section will start, as the pages refer
// to one another by absolute block number.
std::vector<uint8_t> buildIndexPages(const IndexSpec& spec, uint32_t firstBlock) {
    const uint8_t kind = spec.kind;
    struct Item {
        std::string stored, raw;
        const IndexKey* key;
    };
    std::vector<Item> items;
    for (const auto& k : spec.keys) {
        std::string stored = k.raw;
        if (spec.normalise) {
            stored = formatIndexKey(k.raw, kind, spec.flagsA, spec.flagsB, spec.flagsC);
            // Keys of a case-keeping index are written in lower case, where the scan's range
            // check (which compares the key lowered) can see the end of the matches.
            if (spec.flagsA & 0x30) stored = lowerLetters(stored);
        }
        // A key that has nothing left gets no record.
        if (stored.empty()) continue;
        // For kinds 0x70 to 0x7F the raw key is reversed, and this is the form the group members
        // carry.
        std::string raw = kind >= 0x70 && kind <= 0x7F ? reversedUnits(k.raw) : k.raw;
        items.push_back({stored, raw, &k});
    }
    // The order is by byte value, and being stable it keeps equal keys in the order of spec.keys,
    // which then becomes the order of group members and heading lines.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.stored < b.stored; });

    bool keyword = kind == 0x80 || kind == 0x81;
    bool multiSub = kind == 0xA1;
    // Kinds whose records end in twelve bytes of address, body then headword, instead of the body
    // address alone.
    bool tail12 = spec.form == PageForm::Grouped ? (kind == 0x70 || kind == 0x90)
                                                 : (kind == 0x71 || kind == 0x72 || kind == 0x91 || kind == 0x92 || kind == 0xA0);
    // Fixed records are as wide as the longest key, at least one unit; shorter keys are padded
    // with zeros.
    std::size_t fixedLength = 2;
    for (const auto& it : items) fixedLength = std::max(fixedLength, it.stored.size());

    std::vector<Unit> units;
    std::vector<uint8_t> heading;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && items[j].stored == items[i].stored) ++j;
        if (spec.form != PageForm::Grouped) {
            for (; i < j; ++i) {
                Rec r;
                r.key = items[i].stored;
                if (spec.form == PageForm::Fixed) {
                    r.bytes.assign(items[i].stored.begin(), items[i].stored.end());
                    r.bytes.resize(fixedLength, 0);
                } else {
                    putKey(r.bytes, items[i].stored);
                }
                putAddress(r.bytes, items[i].key->body);
                if (spec.form == PageForm::OwnLength && tail12) putAddress(r.bytes, items[i].key->headword);
                units.push_back({std::move(r)});
            }
            continue;
        }
        bool sameRaw = true;
        for (std::size_t k = i; k < j; ++k) sameRaw &= items[k].raw == items[i].raw;
        // Keyword and 0xA1 indexes group as soon as two entries share a key. Other kinds also need
        // differing raw keys: two spellings that normalise to the same key form a group, while two
        // identical ones become plain records, still in one unit.
        bool group = keyword || multiSub ? j - i >= 2 : (j - i >= 2 && !sameRaw);
        Unit u;
        if (!group) {
            for (; i < j; ++i) {
                Rec r;
                r.key = items[i].stored;
                r.bytes.push_back(page::kPlain);
                // A plain keyword record carries the raw key, although it is sorted by the stored
                // one.
                putKey(r.bytes, keyword ? items[i].raw : items[i].stored);
                putAddress(r.bytes, items[i].key->body);
                if (keyword || multiSub || tail12) putAddress(r.bytes, items[i].key->headword);
                u.push_back(std::move(r));
            }
            units.push_back(std::move(u));
            continue;
        }
        Rec h;
        h.key = items[i].stored;
        h.bytes.push_back(page::kGroupHead);
        h.bytes.push_back(uint8_t(items[i].stored.size()));
        // The member count takes four bytes for keyword and 0xA1 groups and two for the others.
        if (keyword || multiSub) put32(h.bytes, uint32_t(j - i));
        else put16(h.bytes, unsigned(j - i));
        h.bytes.insert(h.bytes.end(), items[i].stored.begin(), items[i].stored.end());
        if (keyword) {
            // The heading area follows the pages, and their number is not known yet, so six zero
            // bytes hold the place until the bottom pages are written.
            h.headingPatch = long(h.bytes.size());
            h.headingText = heading.size();
            putAddress(h.bytes, {});
        }
        u.push_back(std::move(h));
        for (; i < j; ++i) {
            Rec m;
            m.key = items[i].stored;
            m.bytes.push_back(page::kGroupMember);
            if (keyword) {
                putAddress(m.bytes, items[i].key->body);
                // The member has no headword address; its line goes to the heading area in member
                // order, ended by 0x1F0A.
                heading.insert(heading.end(), items[i].key->headingLine.begin(), items[i].key->headingLine.end());
                put16(heading, 0x1F0A);
            } else if (multiSub) {
                putAddress(m.bytes, items[i].key->body);
                putAddress(m.bytes, items[i].key->headword);
            } else {
                putKey(m.bytes, items[i].raw);
                putAddress(m.bytes, items[i].key->body);
                if (tail12) putAddress(m.bytes, items[i].key->headword);
            }
            u.push_back(std::move(m));
        }
        units.push_back(std::move(u));
    }

    // Bottom pages; a unit (a group with its members) never straddles two pages.
    std::vector<std::vector<Rec>> bottom(1);
    // Starting with one page means an index without keys still gets a valid bottom page with a
    // record count of 0.
    std::size_t used = page::kHeaderSize;
    for (auto& u : units) {
        std::size_t size = 0;
        for (const auto& r : u) size += r.bytes.size();
        // A unit cannot be split, so one that is larger than an empty page has nowhere to go.
        if (size + page::kHeaderSize > kBlockSize) throw std::runtime_error("index group too large for one page");
        // A unit that fills the page exactly still stays on it.
        if (used + size > kBlockSize) {
            bottom.emplace_back();
            used = page::kHeaderSize;
        }
        for (auto& r : u) bottom.back().push_back(std::move(r));
        used += size;
    }

    // Upper levels: one entry per page below, holding that page's last key (cut to a fixed
    // length; the search allows for keys cut short).
    std::size_t upperKey = 2;
    for (const auto& it : items) upperKey = std::max(upperKey, it.stored.size());
    upperKey = std::min<std::size_t>(upperKey, 64);
    // An upper entry is a key of fixed width plus a four-byte block number.
    std::size_t perUpper = (kBlockSize - page::kHeaderSize) / (upperKey + 4);
    // Adds levels until one page covers everything. With 70 bottom pages and 30 entries to a page
    // the counts are 70, 3 and 1; a single bottom page needs no upper level.
    std::vector<std::size_t> levelPages{bottom.size()};
    while (levelPages.back() > 1) levelPages.push_back((levelPages.back() + perUpper - 1) / perUpper);
    std::reverse(levelPages.begin(), levelPages.end());  // top level first
    std::vector<uint32_t> levelFirst;
    uint32_t b = firstBlock;
    // Levels lie one after another from the top. With firstBlock 10 and counts 1, 3 and 70 they
    // start at blocks 10, 11 and 14, and the heading area starts at 84.
    for (std::size_t n : levelPages) {
        levelFirst.push_back(b);
        b += uint32_t(n);
    }
    std::size_t totalPages = b - firstBlock;
    uint32_t headingBlock = b;

    std::vector<uint8_t> out(totalPages * kBlockSize, 0);
    std::vector<std::string> lastKeys;  // of the level being written, for the level above
    // Bottom level.
    {
        std::size_t level = levelPages.size() - 1;
        for (std::size_t p = 0; p < bottom.size(); ++p) {
            std::vector<uint8_t> pg;
            pg.push_back(uint8_t(page::kBottom | (p + 1 == bottom.size() ? page::kLastOfLevel : 0) |
                                 (spec.form == PageForm::Grouped ? page::kGrouped : 0)));
            pg.push_back(spec.form == PageForm::Fixed ? uint8_t(fixedLength) : 0);
            put16(pg, unsigned(bottom[p].size()));
            for (auto& r : bottom[p]) {
                if (r.headingPatch >= 0) {
                    // Goes through a plain byte position, so that heading text beyond the first
                    // block gets the right block and an offset within it.
                    uint64_t at = uint64_t(headingBlock) * kBlockSize + r.headingText;
                    set32(r.bytes, std::size_t(r.headingPatch), uint32_t(at / kBlockSize));
                    set16(r.bytes, std::size_t(r.headingPatch) + 4, unsigned(at % kBlockSize));
                }
                pg.insert(pg.end(), r.bytes.begin(), r.bytes.end());
            }
            if (spec.form == PageForm::Grouped && pg.size() + 2 <= kBlockSize) put16(pg, 0);
            std::memcpy(out.data() + (levelFirst[level] - firstBlock + p) * kBlockSize, pg.data(), pg.size());
            // The records are sorted, so this is the highest key on the page, which is what the
            // level above has to list.
            lastKeys.push_back(bottom[p].empty() ? std::string() : bottom[p].back().key);
        }
    }
    // Works upwards from the level above the bottom, since each level needs the last keys of the
    // one below. With a single level the body never runs.
    for (std::size_t level = levelPages.size() - 1; level-- > 0;) {
        std::vector<std::string> keys;
        std::size_t children = lastKeys.size();
        for (std::size_t p = 0; p < levelPages[level]; ++p) {
            std::vector<uint8_t> pg;
            pg.push_back(uint8_t(p + 1 == levelPages[level] ? page::kLastOfLevel : 0));
            pg.push_back(uint8_t(upperKey));
            // With 70 children and 30 to a page, the pages take 0 to 29, 30 to 59 and 60 to 69.
            std::size_t from = p * perUpper, to = std::min(children, from + perUpper);
            put16(pg, unsigned(to - from));
            for (std::size_t c = from; c < to; ++c) {
                // The key is cut or zero-padded here only for the page; lastKeys passes the uncut
                // key on to the next level.
                std::string k = lastKeys[c].substr(0, upperKey);
                k.resize(upperKey, '\0');
                pg.insert(pg.end(), k.begin(), k.end());
                put32(pg, levelFirst[level + 1] + uint32_t(c));
            }
            std::memcpy(out.data() + (levelFirst[level] - firstBlock + p) * kBlockSize, pg.data(), pg.size());
            keys.push_back(lastKeys[to - 1]);
        }
        lastKeys = std::move(keys);
    }
    // The pages fill whole blocks, so the headings begin exactly at headingBlock, as the patched
    // addresses expect.
    out.insert(out.end(), heading.begin(), heading.end());
    padToBlocks(out);
    return out;
}

BookWriter::BookWriter(fs::path folder, std::string catalogName)
    : folder_(std::move(folder)), catalogName_(std::move(catalogName)) {
    fs::create_directories(folder_);
}

// Block numbers count uncompressed blocks, so the range comes from the padded data and not from
// the file size. With next_ at 5, three blocks of data become 5 to 7 and next_ moves to 8.
SectionInfo BookWriter::addSection(uint16_t type, const std::string& fileName, std::vector<uint8_t> data,
                                   uint8_t a, uint8_t b, uint8_t c) {
    padToBlocks(data);
    uint32_t first = next_;
    uint32_t last = first + uint32_t(data.size() / kBlockSize) - 1;
    next_ = last + 1;
    writeFile(folder_ / fileName, compressSection(data, 0, literalsOnly));
    records_.push_back({type, first, last, a, b, c, fileName});
    return {type, first, last, fileName};
}

SectionInfo BookWriter::addIndex(const std::string& fileName, const IndexSpec& spec) {
    // The pages are built for next_, and addSection then gives them that same block; nothing may
    // be added in between.
    auto pages = buildIndexPages(spec, next_);
    // The flags that normalised the keys also go into the catalogue record, and the type joins
    // both bytes: high 0x00 with kind 0x91 gives 0x0091.
    return addSection(uint16_t(spec.typeHigh << 8 | spec.kind), fileName, std::move(pages), spec.flagsA, spec.flagsB,
                      spec.flagsC);
}

// A flat list of six-byte addresses in the order given, so entry 3 starts at byte 18.
SectionInfo BookWriter::addDirect(uint8_t kind, const std::string& fileName, const std::vector<_SDICADDRESS>& addresses) {
    std::vector<uint8_t> data;
    for (const auto& a : addresses) putAddress(data, a);
    return addSection(kind, fileName, std::move(data));
}

SectionInfo BookWriter::addMultiSearch(const std::string& fileName, const std::vector<MultiEntry>& entries) {
    std::vector<uint8_t> data;
    put16(data, unsigned(entries.size()));
    // Zeros fill the space between the entry count and the first entry.
    data.resize(multi::kEntries, 0);
    for (const auto& e : entries) {
        data.push_back(uint8_t(e.items.size()));
        data.push_back(0);
        // The label field has a fixed size: longer labels are cut, shorter ones padded with zeros,
        // so the items after it start at a known place.
        std::string label = e.labelJis.substr(0, multi::kLabelSize);
        label.resize(multi::kLabelSize, '\0');
        data.insert(data.end(), label.begin(), label.end());
        for (const auto& it : e.items) {
            std::vector<uint8_t> item(multi::kItemSize, 0);
            item[0] = it.kind;
            set32(item, multi::kItemFirstBlock, it.firstBlock);
            set32(item, multi::kItemBlockCount, it.blockCount);
            item[multi::kItemFlag] = it.flag;
            data.insert(data.end(), item.begin(), item.end());
        }
    }
    return addSection(0x00FF, fileName, std::move(data));
}

// Fonts are written uncompressed and take no block numbers, so next_ stays as it is and the record
// holds the range 0 to 0.
void BookWriter::addFont(uint16_t type, const std::string& fileName, uint16_t firstCode,
                         const std::vector<std::vector<uint8_t>>& glyphs) {
    std::vector<uint8_t> file(font::kGlyphs, 0);
    set16(file, font::kFirstCode, firstCode);
    set16(file, font::kCount, unsigned(glyphs.size()));
    // The first glyph sets the size for all; a shorter one leaves zeros and a longer one is cut.
    // The 32 keeps the division below valid for an empty font.
    std::size_t g = glyphs.empty() ? 32 : glyphs.front().size();
    std::size_t perPage = font::kPage / g;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // A glyph never crosses a page: with 32 to a page, glyph 32 starts the second page and
        // glyph 33 follows it.
        std::size_t at = font::kGlyphs + (i / perPage) * font::kPage + (i % perPage) * g;
        if (file.size() < at + g) file.resize(std::max(at + g, file.size()), 0);
        std::memcpy(file.data() + at, glyphs[i].data(), std::min(g, glyphs[i].size()));
    }
    writeFile(folder_ / fileName, file);
    records_.push_back({type, 0, 0, 0, 0, 0, fileName});
}

// Adds through a linear byte position, so the step may cross several blocks.
_SDICADDRESS advance(const _SDICADDRESS& a, uint64_t bytes) {
    uint64_t p = uint64_t(a.dwBlock) * kBlockSize + a.dwOffset + bytes;
    return _SDICADDRESS{uint32_t(p / kBlockSize), uint32_t(p % kBlockSize)};
}

// Packs two decimal digits into a byte, filling from the right: 1234 in four bytes is 00 00 12 34.
// Digits that do not fit are dropped from the front, so 12345 in two bytes is 23 45.
std::string bcd(uint32_t value, int bytes) {
    std::string out(std::size_t(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i) {
        unsigned lo = value % 10;
        value /= 10;
        unsigned hi = value % 10;
        value /= 10;
        out[std::size_t(i)] = char(hi << 4 | lo);
    }
    return out;
}

namespace {
std::string unitBytes(unsigned u) { return std::string{char(u >> 8), char(u & 0xFF)}; }
}  // namespace

// Height comes before width, and the data address, as returned by addMonoPictures, follows the
// label.
std::string monoPictureRef(const MonoPicture& p, const _SDICADDRESS& data, std::string_view labelJis) {
    return unitBytes(0x1F44) + bcd(p.number, 2) + bcd(p.height, 4) + bcd(p.width, 4) + std::string(labelJis) +
           unitBytes(0x1F64) + bcd(data.dwBlock, 4) + bcd(data.dwOffset, 2);
}

std::string soundRef(uint16_t format, const PlacedMedia& clip, std::string_view labelJis) {
    return unitBytes(0x1F4A) + unitBytes(0x0001) + unitBytes(format) + bcd(clip.start.dwBlock, 4) +
           bcd(clip.start.dwOffset, 2) + bcd(clip.end.dwBlock, 4) + bcd(clip.end.dwOffset, 2) + unitBytes(0) +
           std::string(labelJis) + unitBytes(0x1F6A);
}

// Writes bytes as the escapes that bookText reads back, so a reference can be embedded in UTF-8
// text: 1F 0A becomes {1F0A}. An odd last byte is dropped.
std::string asUnits(std::string_view bytes) {
    std::string out;
    char u[8];
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::snprintf(u, sizeof u, "{%02X%02X}", unsigned(uint8_t(bytes[i])), unsigned(uint8_t(bytes[i + 1])));
        out += u;
    }
    return out;
}

// Puts a directory in front, padded to whole blocks, and the pictures behind it without gaps. The
// returned addresses are in the order of the input.
std::vector<_SDICADDRESS> BookWriter::addMonoPictures(const std::string& fileName,
                                                      const std::vector<MonoPicture>& pictures) {
    std::vector<uint8_t> dir{1, 0, 0};
    for (const auto& p : pictures) {
        put16(dir, p.number);
        put16(dir, 10);
        put16(dir, 0x000A);
        put16(dir, 0);
        dir.push_back(1);
        put16(dir, p.dotsPerInch);
        dir.push_back(1);
        put16(dir, p.dotsPerInch);
    }
    // The length leaves out the three bytes before the entries; at 14 bytes an entry, two pictures
    // give 28.
    set16(dir, 1, unsigned(dir.size() - 3));
    std::vector<uint8_t> data = dir;
    padToBlocks(data);
    std::vector<_SDICADDRESS> at;
    // Must be read before addSection moves next_ on.
    _SDICADDRESS first{next_, 0};
    for (const auto& p : pictures) {
        at.push_back(advance(first, data.size()));
        // Rows take whole bytes, so a width of 10 needs 2. They are written from the bottom row
        // up, and rows must hold height times rowBytes bytes.
        std::size_t rowBytes = (p.width + 7) / 8;
        for (uint32_t y = p.height; y-- > 0;)
            data.insert(data.end(), p.rows.begin() + long(y * rowBytes), p.rows.begin() + long((y + 1) * rowBytes));
    }
    addSection(0x00D0, fileName, std::move(data));
    return at;
}

std::vector<PlacedMedia> BookWriter::addSounds(const std::string& fileName,
                                               const std::vector<std::vector<uint8_t>>& clips) {
    std::vector<uint8_t> data;
    std::vector<PlacedMedia> at;
    _SDICADDRESS first{next_, 0};
    for (const auto& c : clips) {
        // The end address is the byte after the clip, which is also where the next clip starts.
        PlacedMedia m{advance(first, data.size()), advance(first, data.size() + c.size())};
        at.push_back(m);
        data.insert(data.end(), c.begin(), c.end());
    }
    addSection(0x00D8, fileName, std::move(data));
    return at;
}

// Queues a record without writing a file. next_ is only ever raised, so a range below it cannot
// make later sections reuse blocks.
void BookWriter::addRecord(uint16_t type, const std::string& fileName, uint32_t firstBlock, uint32_t lastBlock) {
    records_.push_back({type, firstBlock, lastBlock, 0, 0, 0, fileName});
    next_ = std::max(next_, lastBlock + 1);
}

// Writes the catalogue: the header, one fixed-size record per queued entry in the order added,
// then the icons. Names and the title are cut to their field sizes before their lengths are
// stored.
fs::path BookWriter::finish() {
    std::vector<uint8_t> cat(catalog::kHeaderSize, 0);
    std::memcpy(cat.data(), catalog::kMagic, sizeof catalog::kMagic);
    set32(cat, catalog::kVersion, version);
    std::string title = titleSjis.substr(0, catalog::kTitleMax);
    cat[catalog::kTitleLength] = uint8_t(title.size());
    std::memcpy(cat.data() + catalog::kTitle, title.data(), title.size());
    set16(cat, catalog::kRecordCount, unsigned(records_.size()));
    cat[catalog::kContentType] = contentType;
    cat[catalog::kMinorVersion] = minorVersion;
    cat[catalog::kFlags] = fullText ? 0 : 1;
    set32(cat, catalog::kBookID, bookID);
    for (const auto& r : records_) {
        std::vector<uint8_t> rec(catalog::kRecordSize, 0);
        set16(rec, catalog::kRecType, r.type);
        set32(rec, catalog::kRecFirstBlock, r.first);
        set32(rec, catalog::kRecLastBlock, r.last);
        rec[catalog::kRecFlags] = r.a;
        rec[catalog::kRecFlags + 1] = r.b;
        rec[catalog::kRecFlags + 2] = r.c;
        std::string name = r.name.substr(0, catalog::kRecNameMax);
        rec[catalog::kRecNameLength] = uint8_t(name.size());
        std::memcpy(rec.data() + catalog::kRecName, name.data(), name.size());
        cat.insert(cat.end(), rec.begin(), rec.end());
    }
    auto icon = [&](std::size_t offsetField, const std::vector<uint8_t>& pixels) {
        if (pixels.empty()) return;
        // The offset is the current end of the catalogue, so it has to be stored before the pixels
        // are appended. Without pixels, offset and size stay 0.
        set32(cat, offsetField, uint32_t(cat.size()));
        set32(cat, offsetField + 4, uint32_t(pixels.size()));
        cat.insert(cat.end(), pixels.begin(), pixels.end());
    };
    icon(catalog::kLargeIconOffset, largeIcon);
    icon(catalog::kSmallIconOffset, smallIcon);
    fs::path path = folder_ / catalogName_;
    writeFile(path, cat);

    fs::path ini = folder_ / "EXINFO.INI";
    // Clears settings left by an earlier book in the same folder; a file that does not exist is no
    // error.
    fs::remove(ini);
    for (const auto& [key, value] : exinfo)
        if (int rc = ECSetString("GENERAL", key.c_str(), value.c_str(), ini.c_str()))
            throw std::runtime_error("cannot write " + ini.string() + ": " + std::strerror(rc));
    return path;
}

}  // namespace bookdict::writer
