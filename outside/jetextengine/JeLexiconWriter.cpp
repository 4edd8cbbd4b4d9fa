/*
 * Turns the readable lexicon source into the compiled file that JeLexicon maps.
 * readLexiconSource() checks each line and collects the senses by headword; compileLexicon() lays
 * them out as header, index and records in memory; writeLexicon() puts those bytes on disk. The
 * sorted map between the first two steps matters, because the reader's binary search relies on its
 * order. Each failure is a LexiconError, and nothing is written unless the whole lexicon has
 * compiled.
 */
#include "outside/jetextengine/JeLexiconWriter.h"

#include "outside/jetextengine/JeLexiconLayout.h"

#include <fstream>

namespace jetextengine {

namespace {

constexpr std::pair<char, SenseFlag> kFlagLetters[] = {
    {'m', kMedical}, {'c', kCommon}, {'s', kStative}, {'t', kResultState},
    {'i', kIntransitive}, {'u', kUncountable}, {'a', kAuthored},
};

// Empty fields count, so "a\t\tb" gives three. The views point into the caller's line and are good
// until that line is read over.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) return out;
        from = tab + 1;
    }
}

void putU16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}

// Lowest byte first, whatever the machine: 300 is stored as 2C 01 00 00. The four bytes must
// already exist in the string.
void putU32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

void appendText(std::string& out, std::string_view text, const std::string& headword) {
    // A NUL inside the text would end it early for the reader and shift everything that follows in
    // the record. The length limit is the one the reader applies.
    if (text.size() > lexicon::kMaxText || text.find('\0') != std::string_view::npos)
        throw LexiconError("\"" + headword + "\": a text longer than the lexicon holds");
    out += text;
    out += '\0';
}

}  // namespace

LexiconEntries readLexiconSource(std::istream& in, const std::string& name) {
    LexiconEntries entries;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // Files with CRLF line ends would otherwise carry the carriage return into the last field,
        // and no frame would match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = name + ":" + std::to_string(number);
        const auto f = fields(line);
        if (f.size() != 7) throw LexiconError(where + ": " + std::to_string(f.size()) + " fields, not 7");
        if (f[0].empty() || f[3].empty()) throw LexiconError(where + ": no headword or no English");
        LexSense sense;
        const auto c = wordClassNamed(f[2]);
        if (!c) throw LexiconError(where + ": unknown class \"" + std::string(f[2]) + "\"");
        sense.wordClass = *c;
        for (const char letter : f[5]) {
            bool known = false;
            for (const auto& [l, flag] : kFlagLetters)
                if (l == letter) sense.flags |= flag, known = true;
            if (!known) throw LexiconError(where + ": unknown flag \"" + std::string(1, letter) + "\"");
        }
        const auto frame = frameNamed(f[6]);
        if (!frame) throw LexiconError(where + ": unknown frame \"" + std::string(f[6]) + "\"");
        sense.frame = *frame;
        sense.reading = f[1];
        sense.english = f[3];
        // Empty alternatives are dropped here: "big;;large;" gives "big" and "large". At the last
        // piece cut is the field's size, so from passes the end and the loop stops.
        for (std::size_t from = 0; from < f[4].size();) {
            std::size_t cut = f[4].find(';', from);
            if (cut == std::string_view::npos) cut = f[4].size();
            if (cut > from) sense.alternatives.emplace_back(f[4].substr(from, cut - from));
            from = cut + 1;
        }
        auto& senses = entries[std::string(f[0])];
        // The record keeps its sense count in one byte, so the 256th sense of a headword is
        // refused.
        if (senses.size() == lexicon::kMaxSenses) throw LexiconError(where + ": too many senses for one headword");
        senses.push_back(std::move(sense));
    }
    // getline() also fails at the plain end of the file; bad() tells a read error from that.
    if (in.bad()) throw LexiconError(name + ": cannot be read");
    return entries;
}

std::string compileLexicon(const LexiconEntries& entries) {
    std::string records;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(entries.size());
    // The map's order is the byte order of the headwords: the order the reader searches by.
    for (const auto& [headword, senses] : entries) {
        // A headword without senses gets neither record nor index entry, which is why the count
        // below comes from offsets and not from entries.
        if (senses.empty()) continue;
        if (senses.size() > lexicon::kMaxSenses) throw LexiconError("\"" + headword + "\": too many senses");
        // The cast may cut a large offset, but the size check below then throws before any bytes
        // are returned.
        offsets.push_back(static_cast<std::uint32_t>(records.size()));
        appendText(records, headword, headword);
        records += char(senses.size());
        for (const LexSense& s : senses) {
            records += char(s.wordClass);
            records += char(s.flags);
            records += char(s.frame);
            appendText(records, s.reading, headword);
            appendText(records, s.english, headword);
            std::string alternatives;
            for (const std::string& a : s.alternatives) {
                // The alternatives are joined with ";" and split there again by the reader, so one
                // that holds the mark would come back as two.
                if (a.find(';') != std::string::npos) throw LexiconError("\"" + headword + "\": an alternative holds \";\"");
                alternatives += (alternatives.empty() ? "" : ";") + a;
            }
            appendText(records, alternatives, headword);
        }
    }
    const std::size_t index = lexicon::kHeaderSize;
    // The index follows the 24-byte header and the records follow the index: with 3 headwords they
    // start at 24 + 3 * 4 = 36.
    const std::size_t recordsAt = index + offsets.size() * lexicon::kIndexEntrySize;
    const std::size_t size = recordsAt + records.size();
    if (size > 0xFFFFFFFFu) throw LexiconError("the lexicon is larger than its offsets reach");
    // Filled with zeros, so the unused u16 after the version needs no write of its own.
    std::string out(recordsAt, '\0');
    out.replace(lexicon::kMagicAt, 4, lexicon::kMagic, 4);
    putU16(out, lexicon::kVersionAt, lexicon::kVersion);
    putU32(out, lexicon::kCountAt, static_cast<std::uint32_t>(offsets.size()));
    putU32(out, lexicon::kIndexAt, static_cast<std::uint32_t>(index));
    putU32(out, lexicon::kRecordsAt, static_cast<std::uint32_t>(recordsAt));
    putU32(out, lexicon::kSizeAt, static_cast<std::uint32_t>(size));
    for (std::size_t i = 0; i < offsets.size(); ++i) putU32(out, index + i * lexicon::kIndexEntrySize, offsets[i]);
    out += records;
    return out;
}

void writeLexicon(const LexiconEntries& entries, const std::filesystem::path& file) {
    const std::string bytes = compileLexicon(entries);
    const std::filesystem::path temporary = file.string() + ".part";
    {
        // The inner block closes the stream before the rename. The temporary file lies beside the
        // target, so the rename stays within one folder and an existing lexicon is untouched until
        // the new one is complete.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw LexiconError(file.string() + ": cannot be written");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw LexiconError(file.string() + ": cannot be written");
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) throw LexiconError(file.string() + ": cannot be written (" + ec.message() + ")");
}

}  // namespace jetextengine
