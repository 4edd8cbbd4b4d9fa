/*
 * Compiles a UTF-8 text source into the dictionary's data and index files. compileSource reads the
 * lines into a SourceLibrary of finished record bytes and search keys; the write functions then
 * lay the records end to end and index each key with the offset of its record. Offsets arise only
 * at that point, so libraries can be joined with appendSource beforehand. Bad input ends the run
 * with a WriterError, which for source lines names the source and the line.
 */
#include "framework/ejdict/SourceCompiler.h"

#include "framework/ejdict/DerivationLookup.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/LibraryLayout.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <fstream>

namespace ejdict {

namespace fs = std::filesystem;

namespace {

std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Writes the high byte first, the order in which tags stand in records: 0xF5D1 becomes F5 D1.
std::string tag(unsigned code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

// Text that cannot be fully converted is refused, so no record is stored with characters missing.
std::string sjis(std::string_view utf8, const std::string& where) {
    auto e = platform::macjapanese::fromUtf8(utf8);
    if (!e.complete) throw WriterError(where + ": text has a character without a Shift-JIS form");
    return e.bytes;
}

// "a | b" into its two halves.
std::pair<std::string, std::string> halves(const std::string& text, const std::string& where) {
    // The first bar splits, and later ones belong to the second half. Callers pass trimmed text,
    // so "a | " arrives as "a |" and is refused.
    std::size_t bar = text.find(" | ");
    if (bar == std::string::npos) throw WriterError(where + ": expected two texts separated by \" | \"");
    return {trim(text.substr(0, bar)), trim(text.substr(bar + 3))};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers both steps, because a stream that failed to open also stays failed through
    // the write.
    if (!out) throw WriterError(path.string() + ": cannot be written");
}

// Reads the headword back out of the encoded record instead of taking the source text, so the key
// fits what the record itself yields.
std::string englishKeyOf(const std::string& record, const std::string& where) {
    std::uint16_t number = 0;
    std::string headword;
    GetMidasiNo(reinterpret_cast<const unsigned char*>(record.data()), record.size(), &number, headword);
    if (!ChkMidasiStrE(headword.c_str())) throw WriterError(where + ": \"" + headword + "\" is no English headword");
    std::string key;
    if (ChangeMidasi(headword.c_str(), kKindEJ, key) != kOk || key.empty())
        throw WriterError(where + ": headword makes no key");
    return key;
}

// The search starts at 2 to pass over the record's own start tag.
void checkRecord(const std::string& r, const std::string& where) {
    if (r.size() > kMaxRecord) throw WriterError(where + ": record longer than 65535 bytes");
    if (r.find("\xF5\xD1", 2) != std::string::npos) throw WriterError(where + ": record holds a second record start");
}

// The bytes of a data file and the index entries whose offsets point into them. The second list
// holds the kanji keys and stays empty for English.
struct Layout {
    std::string dic;
    std::vector<IndexEntry> main, second;
};

}  // namespace

// Converts plain text to Shift-JIS and replaces each {...} by tags or raw bytes. For example,
// {hom:2} becomes the homograph tag, "2" and its end tag.
std::string encodeSourceText(std::string_view text, const std::string& where) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Braces are looked for before the conversion: in UTF-8 such a byte is a brace for
        // certain, while in Shift-JIS it can be the second half of a character.
        std::size_t open = text.find('{', i);
        out += sjis(text.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i), where);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) throw WriterError(where + ": \"{\" without \"}\"");
        std::string esc(text.substr(open + 1, close - open - 1));
        if (esc.rfind("hom:", 0) == 0) {
            out += tag(kTagHomograph) + esc.substr(4) + tag(kTagHomographEnd);
        } else if (esc.rfind("s:", 0) == 0 && esc.size() == 3) {
            out += tag(kTagSenseLetter) + esc[2] + tag(kTagItemEnd);
        } else if (esc.rfind("n:", 0) == 0 && esc.size() == 3) {
            out += tag(kTagSenseNumber) + esc[2] + tag(kTagItemEnd);
        } else if (esc == "sep") {
            // Tested after the named escapes. Digits must come in pairs: {F5B1} gives the two
            // bytes F5 B1, while {F5B} and {} are refused as unknown.
            out += static_cast<char>(kReadingSeparator);
        } else if (!esc.empty() && esc.size() % 2 == 0 && esc.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
            for (std::size_t k = 0; k < esc.size(); k += 2) out += static_cast<char>(std::stoi(esc.substr(k, 2), nullptr, 16));
        } else {
            throw WriterError(where + ": unknown escape {" + esc + "}");
        }
        i = close + 1;
    }
    return out;
}

// Reads the source in one pass. A section line chooses the language, "@" opens a record, and the
// lines after it add to the latest record of that section.
SourceLibrary compileSource(std::string_view utf8, const std::string& sourceName) {
    SourceLibrary lib;
    enum class Section { None, English, Japanese } section = Section::None;
    std::string where;
    int lineNo = 0;
    int setPhrases = 0, sentenceExamples = 0;
    // A record grows line by line, so its size can be checked only when something ends it. The
    // reported line is then the one reached at that moment, not the one that made the record too
    // long.
    auto finishEnglish = [&]() {
        if (section != Section::English || lib.english.empty()) return;
        auto& r = lib.english.back();
        checkRecord(r.bytes, where);
    };
    auto finishJapanese = [&]() {
        if (section != Section::Japanese || lib.japanese.empty()) return;
        checkRecord(lib.japanese.back().bytes, where);
    };
    std::size_t pos = 0;
    while (pos <= utf8.size()) {
        std::size_t nl = utf8.find('\n', pos);
        std::string_view raw = utf8.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // One past the end stops the loop after a last line without a line feed. For "a" and "b"
        // with a line feed between them (3 bytes) the positions are 0, 2 and 4.
        pos = nl == std::string_view::npos ? utf8.size() + 1 : nl + 1;
        ++lineNo;
        where = sourceName + ":" + std::to_string(lineNo);
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line == "[english]" || line == "[japanese]") {
            // Must come before the section changes, since both helpers look at the section to
            // decide whether a record is open.
            finishEnglish();
            finishJapanese();
            section = line == "[english]" ? Section::English : Section::Japanese;
            continue;
        }
        std::size_t sp = line.find(' ');
        // Without a space the whole line is the word and the text stays empty.
        std::string word = line.substr(0, sp);
        std::string text = sp == std::string::npos ? std::string() : trim(std::string_view(line).substr(sp + 1));
        if (section == Section::None) throw WriterError(where + ": entry outside a section");

        if (word == "@") {
            finishEnglish();
            finishJapanese();
            if (section == Section::English) {
                EnglishSourceRecord r;
                r.bytes = tag(kTagRecord) + encodeSourceText(text, where) + "\n";
                // The key is made at once, so a bad headword is reported with its own line.
                r.key = englishKeyOf(r.bytes, where);
                lib.english.push_back(std::move(r));
            } else {
                JapaneseSourceRecord r;
                // The text is "reading | notation", the second part being optional. Without a
                // notation the kanji key stays empty and the record is left out of the kanji
                // index, unless a "kanji" line supplies a key.
                std::string reading = text, notation;
                if (std::size_t bar = text.find(" | "); bar != std::string::npos) {
                    reading = trim(text.substr(0, bar));
                    notation = trim(text.substr(bar + 3));
                }
                std::string readingBytes = sjis(reading, where);
                if (!ChkMidasiStrJ(readingBytes.c_str())) throw WriterError(where + ": \"" + reading + "\" is no kana reading");
                ChangeMidasi(readingBytes.c_str(), kKindKNA, r.kanaKey);
                r.bytes = tag(kTagRecord) + readingBytes;
                if (!notation.empty()) {
                    std::string notationBytes = sjis(notation, where);
                    if (!ChkMidasiStrK(notationBytes.c_str())) throw WriterError(where + ": \"" + notation + "\" is no notation");
                    ChangeMidasi(notationBytes.c_str(), kKindKJI, r.kanjiKey);
                    r.bytes += static_cast<char>(kReadingSeparator) + notationBytes;
                }
                r.bytes += "\n";
                if (r.kanaKey.empty()) throw WriterError(where + ": reading makes no key");
                lib.japanese.push_back(std::move(r));
                // The counters belong to one Japanese record: the first "sp" and the first "se"
                // line of each get a special lead.
                setPhrases = sentenceExamples = 0;
            }
            continue;
        }
        // Points into the last element and holds for this line only, as the next "@" may move the
        // records in memory.
        std::string* record = nullptr;
        if (section == Section::English && !lib.english.empty()) record = &lib.english.back().bytes;
        if (section == Section::Japanese && !lib.japanese.empty()) record = &lib.japanese.back().bytes;
        if (!record) throw WriterError(where + ": \"" + word + "\" before any \"@\" entry");

        if (word == "pos") {
            *record += tag(kTagPartOfSpeech) + encodeSourceText(text, where) + "\n";
        } else if (word == "tr") {
            *record += tag(kTagTranslation) + encodeSourceText(text, where) + "\n";
        } else if (word == "raw") {
            *record += encodeSourceText(text, where) + "\n";
        } else if (section == Section::English && word == "ph") {
            // Gives two lines in the record: the phrase, marked up like a sense letter item, and
            // its translation.
            auto [phrase, meaning] = halves(text, where);
            *record += tag(kTagPhrase) + tag(kTagSenseLetter) + encodeSourceText(phrase, where) + tag(kTagItemEnd) + "\n" +
                       tag(kTagPhraseTranslation) + encodeSourceText(meaning, where) + "\n";
        } else if (section == Section::English && (word == "ex" || word == "pex")) {
            // Both kinds share one layout, the two languages on one line, and differ in the
            // leading tag.
            auto [en, ja] = halves(text, where);
            *record += tag(word == "ex" ? kTagExample : kTagPhraseExample) + encodeSourceText(en, where) +
                       tag(kTagExampleSecond) + " " + encodeSourceText(ja, where) + "\n";
        } else if (section == Section::English && word == "der") {
            std::size_t from = 0;
            while (from <= text.size()) {
                std::size_t comma = text.find(',', from);
                std::string d = trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                // The same end as in the line loop: one past the text after the last word. Empty
                // parts, as from a trailing comma, are skipped.
                from = comma == std::string::npos ? text.size() + 1 : comma + 1;
                if (d.empty()) continue;
                std::string key;
                if (!ChkMidasiStrE(d.c_str()) || ChangeMidasi(d.c_str(), kKindEJ, key) != kOk)
                    throw WriterError(where + ": \"" + d + "\" is no English word");
                // Kept beside the record, not in its text. Only the basic library writes these
                // keys, to an index of their own.
                lib.english.back().derivations.push_back(key);
            }
        } else if (section == Section::English && word == "katu") {
            // Kept apart from the record bytes; a second such line replaces the first.
            lib.english.back().conjugation = encodeSourceText(text, where);
        } else if (section == Section::Japanese && word == "sp") {
            // The first line of a record leads with the bytes 81 F7 and later ones with "/", so
            // three lines give the mark, "/" and "/".
            auto [ja, en] = halves(text, where);
            *record += tag(kTagExample) + (setPhrases++ == 0 ? std::string("\x81\xF7") : std::string("/")) +
                       encodeSourceText(ja, where) + tag(kTagExampleSecond) + " " + encodeSourceText(en, where) + "\n";
        } else if (section == Section::Japanese && word == "se") {
            // Counted separately from "sp": the first line carries the label and a separator, the
            // later ones "/".
            auto [ja, en] = halves(text, where);
            std::string lead = sentenceExamples++ == 0 ? sjis("[文例]", where) + static_cast<char>(kReadingSeparator) : "/";
            *record += tag(kTagPhrase) + lead + encodeSourceText(ja, where) + tag(kTagExampleSecond) + " " +
                       encodeSourceText(en, where) + "\n";
        } else if (section == Section::Japanese && word == "kanji") {
            std::string k = sjis(text, where);
            if (!ChkMidasiStrK(k.c_str())) throw WriterError(where + ": \"" + text + "\" is no notation");
            // Sets or replaces the search key alone; the text of the record does not change.
            ChangeMidasi(k.c_str(), kKindKJI, lib.japanese.back().kanjiKey);
        } else {
            throw WriterError(where + ": unknown line \"" + word + "\"");
        }
    }
    // The last record has no following "@" or section line that would trigger its check.
    finishEnglish();
    finishJapanese();
    return lib;
}

// Appends in order, so the records of the second library come behind those of the first in the
// files.
void appendSource(SourceLibrary& into, SourceLibrary&& more) {
    for (auto& r : more.english) into.english.push_back(std::move(r));
    for (auto& r : more.japanese) into.japanese.push_back(std::move(r));
}

namespace {

// Offsets count from the start of the file, including the base bytes of zeros left for a header.
// With a first record of 40 bytes the second lies at 40 for base 0, and at base + 40 otherwise.
// Derived forms point to the record of their headword; a null list leaves them out.
Layout layoutEnglish(const SourceLibrary& lib, std::size_t base, std::vector<IndexEntry>* hase) {
    Layout l;
    l.dic.assign(base, '\0');
    for (const auto& r : lib.english) {
        auto off = static_cast<std::uint32_t>(l.dic.size());
        l.dic += r.bytes;
        l.main.push_back({r.key, off});
        if (hase)
            for (const auto& d : r.derivations) hase->push_back({d, off});
    }
    return l;
}

// Each record is found by its kana key, and also by its kanji key if it has one. Both entries
// carry the same offset, so one data file serves two indexes.
Layout layoutJapanese(const SourceLibrary& lib, std::size_t base) {
    Layout l;
    l.dic.assign(base, '\0');
    for (const auto& r : lib.japanese) {
        auto off = static_cast<std::uint32_t>(l.dic.size());
        l.dic += r.bytes;
        l.main.push_back({r.kanaKey, off});
        if (!r.kanjiKey.empty()) l.second.push_back({r.kanjiKey, off});
    }
    return l;
}

void writeIndexFiles(const fs::path& idx, const fs::path& ix3, const IndexFiles& f) {
    writeFile(idx, f.idx);
    writeFile(ix3, f.ix3);
}

}  // namespace

// Creates the folder if needed and writes the English, derivation, conjugation, kana and kanji
// files. The derivation index has no data file of its own, since its offsets point into the
// English one.
void writeBasicLibrary(const SourceLibrary& lib, const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<IndexEntry> hase;
    Layout ej = layoutEnglish(lib, 0, &hase);
    writeFile(folder / files::kEjDic, ej.dic);
    writeIndexFiles(folder / files::kEjIdx, folder / files::kEjIx3, writeIndex(kKindEJ, ej.main));
    writeIndexFiles(folder / files::kHaIdx, folder / files::kHaIx3, writeIndex(kKindHASE, hase));

    std::string katu;
    std::vector<IndexEntry> katuKeys;
    for (const auto& r : lib.english) {
        if (r.conjugation.empty()) continue;
        // The record answers its headword and every irregular form it lists ("went" as "go").
        auto at = static_cast<std::uint32_t>(katu.size());
        // Starting with the headword's key also keeps a form that is spelled like the headword
        // from being entered twice.
        std::vector<std::string> keys{r.key};
        // Takes the text before each colon as a form and skips from there to the next comma. In
        // "went:x,gone:y" the first round finds "went" and continues at "gone". A part without a
        // colon ends the loop, and a form that makes no English key is passed over without an
        // error.
        for (std::size_t from = 0; from < r.conjugation.size();) {
            std::size_t colon = r.conjugation.find(':', from);
            if (colon == std::string::npos) break;
            std::string key;
            std::string form = r.conjugation.substr(from, colon - from);
            if (ChkMidasiStrE(form.c_str()) && ChangeMidasi(form.c_str(), kKindEJ, key) == kOk && !key.empty() &&
                std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
            std::size_t comma = r.conjugation.find(',', colon);
            from = comma == std::string::npos ? r.conjugation.size() : comma + 1;
        }
        for (const auto& k : keys) katuKeys.push_back({k, at});
        // The braces mark where a record begins and ends and are shifted like the rest, so a
        // reader has to undo the shift before looking for them. The offset noted above is that of
        // the opening brace.
        for (char c : "{" + r.conjugation + "}") katu += static_cast<char>(static_cast<unsigned char>(c) - kKatuByteShift);
    }
    writeFile(folder / files::kKaDic, katu);
    writeIndexFiles(folder / files::kKaIdx, folder / files::kKaIx3, writeIndex(kKindKATU, katuKeys));

    Layout je = layoutJapanese(lib, 0);
    writeFile(folder / files::kJeDic, je.dic);
    writeIndexFiles(folder / files::kJeIdx, folder / files::kJeIx3, writeIndex(kKindKNA, je.main));
    writeIndexFiles(folder / files::kKeIdx, folder / files::kKeIx3, writeIndex(kKindKJI, je.second));
}

// The file name is joined to the prefix as it stands, so a folder prefix must bring its own
// separator. Derived forms and conjugations are not written for user dictionaries.
void writeUserEnglish(const SourceLibrary& lib, const std::string& prefix) {
    Layout ej = layoutEnglish(lib, kUserHeaderSize, nullptr);
    writeFile(prefix + files::kUserEjDic, ej.dic);
    writeIndexFiles(prefix + files::kUserEjIdx, prefix + files::kUserEjIx3, writeIndex(kKindEJ, ej.main, true, 0, true));
}

// As for English, the header space comes first and is counted in the offsets of both indexes.
void writeUserJapanese(const SourceLibrary& lib, const std::string& prefix) {
    Layout je = layoutJapanese(lib, kUserHeaderSize);
    writeFile(prefix + files::kUserJeDic, je.dic);
    writeIndexFiles(prefix + files::kUserKnaIdx, prefix + files::kUserKnaIx3, writeIndex(kKindKNA, je.main, true, 0, true));
    writeIndexFiles(prefix + files::kUserKjiIdx, prefix + files::kUserKjiIx3, writeIndex(kKindKJI, je.second, true, 0));
}

}  // namespace ejdict
