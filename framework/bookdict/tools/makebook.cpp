// makebook [--literal] SOURCE OUTPUT-FOLDER: builds a book from its readable source
// (--literal stores the sections without compression, for fuzzing seeds).
//
// Source lines (UTF-8; "#" starts a comment line):
//   catalog NAME | title TEXT | id N | version N | minor N | content N | srcinfo TEXT | srcver N
//   index KIND FORM [A B C]        an index section (KIND hex; FORM fixed, own or grouped)
//   menu TEXT                      a line of the menu page
//   font full|half FIRSTCODE       then "glyph HEX" lines, one per character
//   multi NAME                     a multi-search block; "mentry LABEL" adds its entries
//   entry HEADWORD                 then "body TEXT", "key KIND TEXT" and "mkey N TEXT" lines
#include "framework/bookdict/tools/BookWriter.h"
#include "platform/MacJapanese.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace bookdict;
using namespace bookdict::writer;

namespace {

struct Entry {
    std::string head;
    std::vector<std::string> body;
    std::vector<std::pair<unsigned, std::string>> keys;
    std::vector<std::pair<unsigned, std::string>> multiKeys;
};

struct Source {
    std::string catalog = "CATALOGS", title, srcinfo;
    uint32_t id = 0, version = 0x00010000;
    int minor = 0, content = 1, srcver = -1;
    std::vector<IndexSpec> indexes;
    std::vector<std::string> menu;
    struct Font {
        bool full = true;
        uint16_t first = 0xA121;
        std::vector<std::vector<uint8_t>> glyphs;
    };
    std::vector<Font> fonts;
    std::string multiName;
    std::vector<std::string> multiEntries;
    std::vector<Entry> entries;
};

std::string rest(std::istringstream& in) {
    std::string s;
    std::getline(in >> std::ws, s);
    return s;
}

Source parse(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    Source s;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        try {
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
                std::string kind, form, a = "0", b = "0", c = "0";
                in >> kind >> form >> a >> b >> c;
                spec.kind = uint8_t(std::stoul(kind, nullptr, 16));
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
                for (std::size_t i = 0; i + 1 < hex.size(); i += 2) g.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
                s.fonts.back().glyphs.push_back(g);
            } else if (word == "multi") s.multiName = rest(in);
            else if (word == "mentry") s.multiEntries.push_back(rest(in));
            else if (word == "entry") s.entries.push_back({rest(in), {}, {}, {}});
            else if (word == "body") s.entries.back().body.push_back(rest(in));
            else if (word == "key" || word == "mkey") {
                std::string which;
                in >> which;
                unsigned n = unsigned(std::stoul(which, nullptr, word == "key" ? 16 : 10));
                (word == "key" ? s.entries.back().keys : s.entries.back().multiKeys).emplace_back(n, rest(in));
            } else throw std::runtime_error("unknown line");
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return s;
}

std::string sjis(const std::string& utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// A small 4-bit picture for the icons: a frame and a diagonal in the book's own colour.
std::vector<uint8_t> icon(int width, int height, uint8_t colour) {
    int rowBytes = ((width * 4 + 31) / 32) * 4;
    std::vector<uint8_t> px(std::size_t(rowBytes * height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool ink = x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == y;
            uint8_t v = ink ? colour : 0x0F;
            uint8_t& b = px[std::size_t(y * rowBytes + x / 2)];
            b = x % 2 ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | v << 4);
        }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    bool literal = argc == 4 && std::string(argv[1]) == "--literal";
    if (argc != 3 && !literal) {
        std::cerr << "usage: makebook [--literal] SOURCE OUTPUT-FOLDER\n";
        return 2;
    }
    if (literal) ++argv;
    try {
        Source s = parse(argv[1]);
        BookWriter w(argv[2], s.catalog);
        w.literalsOnly = literal;
        w.titleSjis = sjis(s.title);
        w.bookID = s.id;
        w.version = s.version;
        w.minorVersion = uint8_t(s.minor);
        w.contentType = uint8_t(s.content);
        w.largeIcon = icon(32, 32, uint8_t(1 + s.id % 14));
        w.smallIcon = icon(16, 15, uint8_t(1 + s.id % 14));
        if (!s.srcinfo.empty()) w.exinfo["SRCINFO"] = sjis(s.srcinfo);
        if (s.srcver >= 0) w.exinfo["SRCVER"] = std::to_string(s.srcver);

        BodyText body(w.nextBlock());
        body.unit(0x1F02);
        std::vector<std::vector<IndexKey>> multiKeys(s.multiEntries.size());
        for (const auto& e : s.entries) {
            std::vector<std::string> lines;
            for (const auto& l : e.body) lines.push_back(bookText(l));
            std::string head = bookText(e.head);
            _SDICADDRESS at = body.entry(head, lines);
            for (const auto& [kind, text] : e.keys) {
                bool found = false;
                for (auto& spec : s.indexes)
                    if (spec.kind == kind) {
                        spec.keys.push_back({keyText(text), at, at, head});
                        found = true;
                    }
                if (!found) throw std::runtime_error("entry " + e.head + ": no index of kind " + std::to_string(kind));
            }
            for (const auto& [n, text] : e.multiKeys) {
                if (n >= multiKeys.size()) throw std::runtime_error("entry " + e.head + ": no multi-search entry " + std::to_string(n));
                multiKeys[n].push_back({keyText(text), at, at, head});
            }
        }
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());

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
        if (!s.multiName.empty()) {
            std::vector<MultiEntry> entries;
            for (std::size_t i = 0; i < s.multiEntries.size(); ++i) {
                IndexSpec spec;
                spec.kind = 0xA1;
                spec.form = PageForm::Grouped;
                spec.normalise = false;
                spec.keys = multiKeys[i];
                auto sub = w.addIndex("MULTI" + std::to_string(i), spec);
                entries.push_back({bookText(s.multiEntries[i], true), {{0xA1, sub.firstBlock, sub.lastBlock - sub.firstBlock + 1, 0}}});
            }
            w.addMultiSearch("MULTI", entries);
            w.exinfo["MUL0NAME"] = sjis(s.multiName);
        }
        for (std::size_t i = 0; i < s.fonts.size(); ++i)
            w.addFont(s.fonts[i].full ? 0x00F1 : 0x00F2, s.fonts[i].full ? "GAIJI16F" : "GAIJI16H", s.fonts[i].first,
                      s.fonts[i].glyphs);
        w.finish();
    } catch (const std::exception& e) {
        std::cerr << "makebook: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
