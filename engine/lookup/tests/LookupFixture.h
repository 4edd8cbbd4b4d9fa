// Compiled dictionaries for the look-up tests, written by our own compiler from source texts.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/DictionaryCompiler.h"
#include "engine/dictfiles/DictionarySourceText.h"
#include "engine/linguistics/Dictionary_EX.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace lookuptest {

// Writes the compiled form of a dictionary source to a new file; its path.
inline std::string CompiledFile(const std::string& source) {
    std::istringstream in(source);
    platform::TempFile file = platform::makeTempFile("lookup", ".dic");
    dictfile::Dictionary_EX_50Compiler().Compile(dictfile::ParseDictionarySource(in, "test.dict"), file.fd);
    return file.path.string();
}

// The same dictionary opened in the model.
inline Dictionary_EX Compiled(const std::string& source) {
    std::string path = CompiledFile(source);
    int fd = ::open(path.c_str(), O_RDONLY);
    std::filesystem::remove(path);
    return OpenCompiledDictionaryInAppropriateFormat(fd);
}

inline Entry_EX EntryOf(const Dictionary_EX& dictionary, const std::string& headword) {
    for (auto it = dictionary.Lookup(headword); !it.IsAtEnd(); ++it)
        if ((*it).GetSrcText() == headword) return *it;
    throw std::runtime_error("no entry " + headword);
}

// Shift-JIS text of the engine as UTF-8, for readable expectations.
inline std::string Utf8(const std::string& sjis) { return platform::macjapanese::toUtf8(sjis); }

}  // namespace lookuptest
