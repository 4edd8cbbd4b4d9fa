// Compiles the readable source of a dictionary library (UTF-8 text, see data/ejdict/README.md)
// into records and index keys, and writes them as the library's basic or user files.
#pragma once

#include "framework/ejdict/LibraryWriter.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ejdict {

struct EnglishSourceRecord {
    std::string bytes;                    // the record, from its F5 D1
    std::string key;                      // English index key of its headword
    std::vector<std::string> derivations; // keys the derivation index sends to this record
    std::string conjugation;              // conjugation record text without braces, or empty
};

struct JapaneseSourceRecord {
    std::string bytes;
    std::string kanaKey;
    std::string kanjiKey;  // empty without a notation
};

struct SourceLibrary {
    std::vector<EnglishSourceRecord> english;
    std::vector<JapaneseSourceRecord> japanese;
};

// Throws WriterError naming `sourceName` and the line for anything it cannot compile.
SourceLibrary compileSource(std::string_view utf8, const std::string& sourceName);
// Appends one compiled source to another.
void appendSource(SourceLibrary& into, SourceLibrary&& more);

// The 13 basic files into `folder` (created when missing).
void writeBasicLibrary(const SourceLibrary& lib, const std::filesystem::path& folder);
// User dictionaries at a prefix (folder and stem): English "ej.*"; Japanese "je.dic",
// "kna.*", "kji.*".
void writeUserEnglish(const SourceLibrary& lib, const std::string& prefix);
void writeUserJapanese(const SourceLibrary& lib, const std::string& prefix);

// The Shift-JIS bytes of one text line of the source (escapes resolved).
std::string encodeSourceText(std::string_view utf8, const std::string& where);

}  // namespace ejdict
