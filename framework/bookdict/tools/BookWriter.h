// Writes books in the layout the engine reads: catalog, compressed section files, index pages
// of every form, gaiji fonts, multi-search tables and EXINFO.INI. Nothing in the product writes
// books; the sample books and the tests are made with this.
#pragma once

#include "framework/bookdict/BookTypes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bookdict::writer {

// Book text (JIS X 0208 with control codes) from UTF-8: ASCII runs become half-width runs
// (0x1F04 ... 0x1F05) unless `fullWidth`, and "{XXXX}" writes the unit XXXX (hexadecimal) as
// it stands, for gaiji and control codes.
std::string bookText(std::string_view utf8, bool fullWidth = false);
// A search key: JIS characters only, ASCII widened.
std::string keyText(std::string_view utf8);

// The body section's text, entry after entry.
class BodyText {
public:
    explicit BodyText(uint32_t firstBlock) : first_(firstBlock) {}
    _SDICADDRESS here() const;
    void unit(uint16_t u);
    void append(std::string_view jis) { bytes_.insert(bytes_.end(), jis.begin(), jis.end()); }
    // 0x1F41 keyword start, the headword, 0x1F61, a new line, then the body lines each
    // followed by a new line. Returns the entry's address.
    _SDICADDRESS entry(std::string_view headwordJis, const std::vector<std::string>& linesJis);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    uint32_t first_;
    std::vector<uint8_t> bytes_;
};

enum class PageForm { Fixed, OwnLength, Grouped };

struct IndexKey {
    std::string raw;  // JIS
    _SDICADDRESS body;
    _SDICADDRESS headword;
    std::string headingLine;  // JIS; keyword and cross indexes list members' headwords by it
};

struct IndexSpec {
    uint8_t kind = 0;
    uint8_t typeHigh = 0;
    uint8_t flagsA = 0, flagsB = 0, flagsC = 0;
    PageForm form = PageForm::OwnLength;
    bool normalise = true;  // multi-search sub-indexes hold their keys as they stand
    std::vector<IndexKey> keys;
};

struct MultiItem {
    uint8_t kind = 0;
    uint32_t firstBlock = 0;
    uint32_t blockCount = 0;
    uint8_t flag = 0;
};
struct MultiEntry {
    std::string labelJis;  // at most 30 bytes
    std::vector<MultiItem> items;
};

struct SectionInfo {
    uint16_t type = 0;
    uint32_t firstBlock = 0, lastBlock = 0;
    std::string fileName;
};

// The compressed form of one section's blocks (padded to whole sets).
// With `literalsOnly` every byte is its own token (three bytes per byte), which keeps each
// byte of a section at a fixed place in its file: seed material for the fuzzer.
std::vector<uint8_t> compressSection(const std::vector<uint8_t>& blocks, uint8_t fill = 0, bool literalsOnly = false);

// Media: a monochrome picture (rows top first here, ceil(width / 8) bytes each, bit 1 = ink;
// the book stores them bottom first) and a
// sound clip, and the in-text references that point at them.
struct MonoPicture {
    uint16_t number = 0;
    uint32_t width = 0, height = 0;
    uint16_t dotsPerInch = 96;
    std::vector<uint8_t> rows;
};
struct PlacedMedia {
    _SDICADDRESS start, end;
};
// Book-wide byte position arithmetic for addresses.
_SDICADDRESS advance(const _SDICADDRESS& a, uint64_t bytes);
// n bytes of packed BCD for value.
std::string bcd(uint32_t value, int bytes);
std::string monoPictureRef(const MonoPicture& p, const _SDICADDRESS& data, std::string_view labelJis);
std::string soundRef(uint16_t format, const PlacedMedia& clip, std::string_view labelJis);
// A reference written as "{XXXX}" units, for bookText.
std::string asUnits(std::string_view bytes);

class BookWriter {
public:
    explicit BookWriter(std::filesystem::path folder, std::string catalogName = "CATALOGS");

    std::string titleSjis;
    uint32_t bookID = 0;
    uint32_t version = 0x00010000;
    uint8_t minorVersion = 0;
    uint8_t contentType = 1;
    bool fullText = true;
    std::vector<uint8_t> largeIcon, smallIcon;
    std::map<std::string, std::string> exinfo;  // key -> value of section "GENERAL"
    bool literalsOnly = false;                  // see compressSection

    uint32_t nextBlock() const { return next_; }
    // A section of raw blocks; returns where it lies.
    SectionInfo addSection(uint16_t type, const std::string& fileName, std::vector<uint8_t> data,
                           uint8_t flagsA = 0, uint8_t flagsB = 0, uint8_t flagsC = 0);
    SectionInfo addIndex(const std::string& fileName, const IndexSpec& spec);
    SectionInfo addDirect(uint8_t kind, const std::string& fileName, const std::vector<_SDICADDRESS>& addresses);
    SectionInfo addMultiSearch(const std::string& fileName, const std::vector<MultiEntry>& entries);
    // A 16-dot font; glyphs of 32 (full-width) or 16 (half-width) bytes each.
    void addFont(uint16_t type, const std::string& fileName, uint16_t firstCode,
                 const std::vector<std::vector<uint8_t>>& glyphs);
    // The monochrome picture section (directory block, then the rows of each picture) and the
    // sound section (clips one after another); both return where each piece lies.
    std::vector<_SDICADDRESS> addMonoPictures(const std::string& fileName, const std::vector<MonoPicture>& pictures);
    std::vector<PlacedMedia> addSounds(const std::string& fileName, const std::vector<std::vector<uint8_t>>& clips);
    // A catalog record without writing its file (a section delivered elsewhere, or missing).
    void addRecord(uint16_t type, const std::string& fileName, uint32_t firstBlock, uint32_t lastBlock);

    // Writes the catalog and EXINFO.INI; returns the catalog's path.
    std::filesystem::path finish();

private:
    struct Record {
        uint16_t type;
        uint32_t first, last;
        uint8_t a, b, c;
        std::string name;
    };
    std::filesystem::path folder_;
    std::string catalogName_;
    uint32_t next_ = 1;
    std::vector<Record> records_;
};

// Index pages of one index section whose first block is `firstBlock`, as raw blocks.
std::vector<uint8_t> buildIndexPages(const IndexSpec& spec, uint32_t firstBlock);

}  // namespace bookdict::writer
