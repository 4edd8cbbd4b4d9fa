// makebook [--literal] SOURCE OUTPUT-FOLDER: builds a book from its readable source
// (--literal stores the sections without compression, for fuzzing seeds).
//
// Source lines (UTF-8; "#" starts a comment line):
//   catalog NAME | title TEXT | id N | version N | minor N | content N | srcinfo TEXT | srcver N
//   index KIND FORM [A B C]        an index section (KIND hex; FORM fixed, own or grouped)
//   menu TEXT                      a line of the menu page
//   font full|half FIRSTCODE       then "glyph HEX" lines, one per character
//   multi NAME                     a multi-search block; "mentry LABEL" adds its entries
//                                  (an entry's "mkey N TEXT" keys block 0, "mkey B:N TEXT" block B)
//   picture NAME NUMBER            a monochrome picture; then "pixels" lines of "#" (ink) and "."
//   sound NAME FORMAT SAMPLES      an invented 8-bit clip of SAMPLES bytes (a rising and falling
//                                  tone); FORMAT is the format word of its references
//   entry HEADWORD                 then "body TEXT", "key KIND TEXT" and "mkey N TEXT" lines
// In body text "<picture:NAME:LABEL>" and "<sound:NAME:LABEL>" write references to the media.
#include "framework/bookdict/tools/BookWriter.h"
#include "platform/MacJapanese.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace bookdict;
using namespace bookdict::writer;

namespace {

// One entry as written in the source, still in UTF-8; main converts the text when it builds the
// body. Each pair in keys holds an index kind and the key text.
struct Entry {
    std::string head;
    std::vector<std::string> body;
    std::vector<std::pair<unsigned, std::string>> keys;
    struct MultiKey {
        // Both count from 0: block is a position in Source::multis, entry a position in that
        // block's entries.
        unsigned block, entry;
        std::string text;
    };
    std::vector<MultiKey> multiKeys;
};

// Everything parse collects before any output is made. The index specs arrive here without keys;
// main fills them once the entries have addresses.
struct Source {
    std::string catalog = "CATALOGS", title, srcinfo;
    uint32_t id = 0, version = 0x00010000;
    // A srcver of -1 means the source gave none, and main then leaves SRCVER out of EXINFO.INI.
    int minor = 0, content = 1, srcver = -1;
    std::vector<IndexSpec> indexes;
    std::vector<std::string> menu;
    struct Font {
        bool full = true;
        uint16_t first = 0xA121;
        std::vector<std::vector<uint8_t>> glyphs;
    };
    std::vector<Font> fonts;
    struct Multi {
        std::string name;
        std::vector<std::string> entries;
    };
    std::vector<Multi> multis;
    std::vector<Entry> entries;
    struct Picture {
        std::string name;
        uint16_t number = 0;
        std::vector<std::string> pixels;
    };
    std::vector<Picture> pictures;
    struct Sound {
        std::string name;
        uint16_t format = 0;
        std::size_t samples = 0;
    };
    std::vector<Sound> sounds;
};

// Returns what is left of the line after leading blanks, with inner and trailing blanks kept.
// Gives an empty string when nothing is left.
std::string rest(std::istringstream& in) {
    std::string s;
    std::getline(in >> std::ws, s);
    return s;
}

// Reads the source line by line. The first word selects the case, and dependent lines such as
// "glyph", "pixels", "mentry", "body" and "key" attach to the most recent font, picture, block or
// entry, so their order in the source matters.
Source parse(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    Source s;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // "#" starts a comment only in the first column, so a "pixels" row full of "#" is still
        // read as ink.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        try {
            // Numbers read with base 0 may be decimal, hexadecimal with 0x, or octal with a
            // leading 0, so 0x10 and 16 are the same id while 010 is 8.
            if (word == "catalog") s.catalog = rest(in);
            else if (word == "title") s.title = rest(in);
            else if (word == "id") s.id = uint32_t(std::stoul(rest(in), nullptr, 0));
            else if (word == "version") s.version = uint32_t(std::stoul(rest(in), nullptr, 0));
            else if (word == "minor") s.minor = std::stoi(rest(in), nullptr, 0);
            else if (word == "content") s.content = std::stoi(rest(in), nullptr, 0);
            else if (word == "srcinfo") s.srcinfo = rest(in);
            else if (word == "srcver") s.srcver = std::stoi(rest(in));
            else if (word == "index") {
                IndexSpec spec;
                // The flags may be left off: at the end of the line the extraction fails without
                // touching the string, so "index 90 own" keeps "0" for all three.
                std::string kind, form, a = "0", b = "0", c = "0";
                in >> kind >> form >> a >> b >> c;
                spec.kind = uint8_t(std::stoul(kind, nullptr, 16));
                // Any word other than "fixed" or "grouped", "own" included, selects OwnLength.
                spec.form = form == "fixed" ? PageForm::Fixed : form == "grouped" ? PageForm::Grouped : PageForm::OwnLength;
                spec.flagsA = uint8_t(std::stoul(a, nullptr, 16));
                spec.flagsB = uint8_t(std::stoul(b, nullptr, 16));
                spec.flagsC = uint8_t(std::stoul(c, nullptr, 16));
                s.indexes.push_back(spec);
            } else if (word == "menu") s.menu.push_back(rest(in));
            else if (word == "font") {
                std::string width, first;
                in >> width >> first;
                s.fonts.push_back({width == "full", uint16_t(std::stoul(first, nullptr, 16)), {}});
            } else if (word == "glyph") {
                std::string hex = rest(in);
                std::vector<uint8_t> g;
                // Two hexadecimal digits make one byte, so "1F80" becomes 0x1F, 0x80. A single
                // digit left at the end is not used.
                for (std::size_t i = 0; i + 1 < hex.size(); i += 2) g.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
                s.fonts.back().glyphs.push_back(g);
            } else if (word == "picture") {
                Source::Picture p;
                unsigned number = 0;
                in >> p.name >> number;
                p.number = uint16_t(number);
                s.pictures.push_back(p);
            } else if (word == "pixels") {
                if (s.pictures.empty()) throw std::runtime_error("pixels before picture");
                s.pictures.back().pixels.push_back(rest(in));
            } else if (word == "sound") {
                Source::Sound c;
                std::string format;
                in >> c.name >> format >> c.samples;
                c.format = uint16_t(std::stoul(format, nullptr, 0));
                // A missing or unreadable count leaves samples at 0, so this test rejects it too.
                if (c.samples == 0 || c.samples > 65536) throw std::runtime_error("sound of 1 to 65536 samples");
                s.sounds.push_back(c);
            } else if (word == "multi") s.multis.push_back({rest(in), {}});
            else if (word == "mentry") {
                if (s.multis.empty()) throw std::runtime_error("mentry before multi");
                s.multis.back().entries.push_back(rest(in));
            }
            else if (word == "entry") s.entries.push_back({rest(in), {}, {}, {}});
            else if (word == "body") s.entries.back().body.push_back(rest(in));
            else if (word == "key") {
                std::string which;
                in >> which;
                s.entries.back().keys.emplace_back(unsigned(std::stoul(which, nullptr, 16)), rest(in));
            } else if (word == "mkey") {
                std::string which;
                in >> which;
                // "1:3" means block 1, entry 3, and a plain "3" means block 0, entry 3. The range
                // is checked in main, when all blocks are known, so a "multi" may come after the
                // entries that use it.
                std::size_t colon = which.find(':');
                unsigned block = colon == std::string::npos ? 0 : unsigned(std::stoul(which.substr(0, colon)));
                unsigned entry = unsigned(std::stoul(colon == std::string::npos ? which : which.substr(colon + 1)));
                s.entries.back().multiKeys.push_back({block, entry, rest(in)});
            } else throw std::runtime_error("unknown line");
        } catch (const std::exception& e) {
            // Adds the file and line number to whatever went wrong, including the number
            // conversion errors thrown by the standard library.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return s;
}

// For the title and the EXINFO.INI values only; body text and keys go through bookText and keyText
// instead.
std::string sjis(const std::string& utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// A small 4-bit picture for the icons: a frame and a diagonal in the book's own colour.
std::vector<uint8_t> icon(int width, int height, uint8_t colour) {
    // Rows of four bits per pixel are rounded up to whole groups of four bytes: width 32 takes 16
    // bytes and width 16 takes 8.
    int rowBytes = ((width * 4 + 31) / 32) * 4;
    std::vector<uint8_t> px(std::size_t(rowBytes * height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool ink = x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == y;
            uint8_t v = ink ? colour : 0x0F;
            uint8_t& b = px[std::size_t(y * rowBytes + x / 2)];
            // Two pixels share a byte, the even x in the high half, and the other half must be
            // preserved. With colour 3, x = 0 in row 2 turns 0xFF into 0x3F.
            b = x % 2 ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | v << 4);
        }
    return px;
}

// Turns the text rows into packed bits. The first row sets the width, and a row of another length
// is an error, which also keeps the pixel loop inside each string.
MonoPicture pictureOf(const Source::Picture& p) {
    MonoPicture m;
    m.number = p.number;
    m.height = uint32_t(p.pixels.size());
    m.width = p.pixels.empty() ? 0 : uint32_t(p.pixels.front().size());
    if (m.width == 0) throw std::runtime_error("picture " + p.name + " has no pixels");
    uint32_t rowBytes = (m.width + 7) / 8;
    m.rows.assign(std::size_t(rowBytes) * m.height, 0);
    for (uint32_t y = 0; y < m.height; ++y) {
        if (p.pixels[y].size() != m.width) throw std::runtime_error("picture " + p.name + ": rows differ in width");
        // The leftmost pixel is the highest bit: x = 10 sets bit 0x20 of the row's second byte.
        // Characters other than "#" stay blank.
        for (uint32_t x = 0; x < m.width; ++x)
            if (p.pixels[y][x] == '#') m.rows[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return m;
}

// A triangle wave: unsigned 8-bit samples around the midpoint 128.
std::vector<uint8_t> toneOf(const Source::Sound& c) {
    std::vector<uint8_t> v(c.samples);
    for (std::size_t i = 0; i < v.size(); ++i) {
        int phase = int(i % 32);
        v[i] = uint8_t(128 + (phase < 16 ? phase * 6 : (32 - phase) * 6) - 48);
    }
    return v;
}

// Replaces the media tokens of a body line with their references, as "{XXXX}" units.
std::string withMedia(const std::string& line, const std::map<std::string, std::string>& refs) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t open = line.find('<', i);
        if (open == std::string::npos) break;
        std::size_t close = line.find('>', open);
        if (close == std::string::npos) break;
        std::string token = line.substr(open + 1, close - open - 1);
        std::size_t c1 = token.find(':'), c2 = token.find(':', c1 == std::string::npos ? 0 : c1 + 1);
        // Text in angle brackets without two colons is ordinary text and is copied with its
        // brackets.
        if (c1 == std::string::npos || c2 == std::string::npos) {
            out += line.substr(i, close + 1 - i);
            i = close + 1;
            continue;
        }
        // Splits at the second colon: "picture:cat:A cat" looks up "picture:cat" and leaves "A
        // cat" as the label, which may itself contain colons.
        std::string kindName = token.substr(0, c2);
        auto it = refs.find(kindName);
        if (it == refs.end()) throw std::runtime_error("no media " + kindName);
        // The label is made full-width so that no half-width run codes end up inside the
        // reference.
        std::string label = bookText(token.substr(c2 + 1), true);
        std::string ref = it->second;
        // These byte offsets must stay in step with the layouts that soundRef and monoPictureRef
        // produce.
        std::size_t at = token.compare(0, 6, "sound:") == 0 ? 20 : 12;  // where the label goes
        std::string full = ref.substr(0, at) + label + ref.substr(at);
        out += line.substr(i, open - i) + asUnits(full);
        i = close + 1;
    }
    // Appends the text after the last token, or the whole line when there was none or a bracket
    // was left open.
    return out + line.substr(i);
}

}  // namespace

int main(int argc, char** argv) {
    bool literal = argc == 4 && std::string(argv[1]) == "--literal";
    if (argc != 3 && !literal) {
        std::cerr << "usage: makebook [--literal] SOURCE OUTPUT-FOLDER\n";
        return 2;
    }
    // Shifts the arguments so that argv[1] is the source and argv[2] the output folder in both
    // forms of the command.
    if (literal) ++argv;
    try {
        Source s = parse(argv[1]);
        BookWriter w(argv[2], s.catalog);
        // Set before the first section is added, since the writer keeps a catalog record of each
        // section but not its data.
        w.literalsOnly = literal;
        w.titleSjis = sjis(s.title);
        w.bookID = s.id;
        w.version = s.version;
        w.minorVersion = uint8_t(s.minor);
        w.contentType = uint8_t(s.content);
        // The colour falls between 1 and 14, so the drawing never takes the background value 0x0F.
        // An id of 20 gives 7.
        w.largeIcon = icon(32, 32, uint8_t(1 + s.id % 14));
        w.smallIcon = icon(16, 15, uint8_t(1 + s.id % 14));
        if (!s.srcinfo.empty()) w.exinfo["SRCINFO"] = sjis(s.srcinfo);
        if (s.srcver >= 0) w.exinfo["SRCVER"] = std::to_string(s.srcver);

        // Media come first so that the body can carry their addresses.
        std::map<std::string, std::string> mediaRefs;
        if (!s.pictures.empty()) {
            std::vector<MonoPicture> pictures;
            for (const auto& p : s.pictures) pictures.push_back(pictureOf(p));
            // Addresses come back in the order of the pictures, so index i ties together the name,
            // the picture and its place. If a name is used twice, the later picture takes it.
            auto at = w.addMonoPictures("PICTURE", pictures);
            for (std::size_t i = 0; i < pictures.size(); ++i)
                mediaRefs["picture:" + s.pictures[i].name] = monoPictureRef(pictures[i], at[i], "");
        }
        if (!s.sounds.empty()) {
            std::vector<std::vector<uint8_t>> clips;
            for (const auto& c : s.sounds) clips.push_back(toneOf(c));
            auto at = w.addSounds("SOUND", clips);
            for (std::size_t i = 0; i < clips.size(); ++i)
                mediaRefs["sound:" + s.sounds[i].name] = soundRef(s.sounds[i].format, at[i], "");
        }

        // Entry addresses are worked out from this block number, so the media sections must
        // already be in place and HONMON must be the next section added.
        BodyText body(w.nextBlock());
        body.unit(0x1F02);
        // Indexed by block, then by entry, to give that entry's list of keys. It is sized from the
        // declared blocks, so entries without keys still have an empty list.
        std::vector<std::vector<std::vector<IndexKey>>> multiKeys;
        for (const auto& m : s.multis) multiKeys.emplace_back(m.entries.size());
        for (const auto& e : s.entries) {
            std::vector<std::string> lines;
            for (const auto& l : e.body) lines.push_back(bookText(withMedia(l, mediaRefs)));
            std::string head = bookText(e.head);
            _SDICADDRESS at = body.entry(head, lines);
            for (const auto& [kind, text] : e.keys) {
                // A key whose kind has no "index" line stops the build instead of being dropped
                // silently.
                bool found = false;
                for (auto& spec : s.indexes)
                    if (spec.kind == kind) {
                        spec.keys.push_back({keyText(text), at, at, head});
                        found = true;
                    }
                if (!found) throw std::runtime_error("entry " + e.head + ": no index of kind " + std::to_string(kind));
            }
            for (const auto& k : e.multiKeys) {
                // The block is tested first because the second test uses it as a subscript.
                if (k.block >= multiKeys.size() || k.entry >= multiKeys[k.block].size())
                    throw std::runtime_error("entry " + e.head + ": no multi-search entry " + std::to_string(k.block) +
                                             ":" + std::to_string(k.entry));
                multiKeys[k.block][k.entry].push_back({keyText(k.text), at, at, head});
            }
        }
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());

        // The indexes follow the body because their keys hold addresses that are known only after
        // the entries have been placed.
        for (const auto& spec : s.indexes) {
            char name[16];
            std::snprintf(name, sizeof name, "IDX%02X", spec.kind);
            w.addIndex(name, spec);
        }
        if (!s.menu.empty()) {
            BodyText menu(w.nextBlock());
            menu.unit(0x1F02);
            for (const auto& l : s.menu) {
                menu.append(bookText(l));
                menu.unit(0x1F0A);
            }
            menu.unit(0x1F03);
            w.addSection(0x0001, "MENU", menu.bytes());
        }
        for (std::size_t b = 0; b < s.multis.size(); ++b) {
            // Block 0 keeps the plain file names the first sample books were built with.
            std::string base = b == 0 ? "MULTI" : "MULTI_B" + std::to_string(b) + "_";
            std::vector<MultiEntry> entries;
            // Each entry gets an index of its own, written before the block's table because the
            // table records where that index lies. Block 1 uses MULTI_B1_0, MULTI_B1_1 and so on,
            // with the table itself in MULTI_B1.
            for (std::size_t i = 0; i < s.multis[b].entries.size(); ++i) {
                IndexSpec spec;
                spec.kind = 0xA1;
                spec.form = PageForm::Grouped;
                spec.normalise = false;
                spec.keys = multiKeys[b][i];
                auto sub = w.addIndex(base + std::to_string(i), spec);
                // Both block numbers are inclusive, hence the + 1: blocks 40 to 42 count as 3. The
                // kind here must match spec.kind above.
                entries.push_back({bookText(s.multis[b].entries[i], true), {{0xA1, sub.firstBlock, sub.lastBlock - sub.firstBlock + 1, 0}}});
            }
            w.addMultiSearch(b == 0 ? "MULTI" : "MULTI_B" + std::to_string(b), entries);
            char key[32];
            // The block number is written in hexadecimal, so block 0 gives MUL0NAME and block 10
            // gives MULANAME.
            std::snprintf(key, sizeof key, "MUL%zXNAME", b);
            w.exinfo[key] = sjis(s.multis[b].name);
        }
        for (std::size_t i = 0; i < s.fonts.size(); ++i)
            w.addFont(s.fonts[i].full ? 0x00F1 : 0x00F2, s.fonts[i].full ? "GAIJI16F" : "GAIJI16H", s.fonts[i].first,
                      s.fonts[i].glyphs);
        // Comes last because the catalog lists the sections recorded so far and EXINFO.INI needs
        // the block names set above.
        w.finish();
    } catch (const std::exception& e) {
        std::cerr << "makebook: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
