// Helpers of the dictionary library tests: Shift-JIS text, small libraries compiled from
// inline sources, and the exported searches with their result lists decoded.
#pragma once

#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/ResultLists.h"
#include "framework/ejdict/SourceCompiler.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ejdict::test {

// Keeps only the converted bytes; anything else the conversion reports is dropped.
inline std::string sj(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string u8(std::string_view sjis) { return platform::macjapanese::toUtf8(sjis); }

inline std::string sampleFolder() {
    return platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Ostrel/").string();
}

// A scratch folder of its own per test, under the build tree.
inline std::filesystem::path scratch(const std::string& name) {
    // Empties the folder first, so files of an earlier run cannot leak in. A second call with the
    // same name also deletes what the first one put there.
    auto dir = std::filesystem::path(ORVANTIDE_BINARY_DIR) / "ejdict-tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Compiles `source` into a basic library in a scratch folder; returns the folder with its "/".
inline std::string buildLibrary(const std::string& name, const std::string& source) {
    auto dir = scratch(name);
    writeBasicLibrary(compileSource(source, name), dir);
    return dir.string() + "/";
}

// A file that cannot be opened reads as an empty string, not as an error, so tests that depend on
// the contents should check the size first.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void writeFileBytes(const std::filesystem::path& p, const std::string& bytes) {
    // Replaces the whole file. The stream closes on return, so a library opened afterwards sees
    // all the bytes.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The items stay in Shift-JIS as the library returned them; utf8() converts them for comparison
// with literals.
struct Result {
    int status = 0;
    unsigned long size = 0;
    std::vector<std::string> items;
    std::vector<std::string> utf8() const {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(u8(i));
        return out;
    }
};

// Takes over the handle: the list is copied into strings before the handle is disposed of. A null
// handle must come with size 0, and a real one with its exact size. The list readers run before
// the null check, so they must accept a null handle.
inline Result take(int status, unsigned long size, Handle h, bool labels) {
    Result r{status, size, labels ? readLabelList(h, size) : readRecordList(h, size)};
    if (h) {
        EXPECT_GT(size, 0u);
        EXPECT_EQ(GetHandleSize(h), size);
        DisposeHandle(h);
    } else {
        EXPECT_EQ(size, 0u);
    }
    return r;
}

// The key is taken by value because the search wants a writable buffer. Size and handle start at
// non-zero values, so each search must overwrite both, even when it fails: a kBusy result still
// has to leave size 0 and a null handle.
inline Result midasiE(std::string key, unsigned char mode = 0, unsigned char selector = 1) {
    unsigned long size = 1;
    Handle h = reinterpret_cast<Handle>(1);
    int s = SerchMidasiE(key.data(), mode, &size, &h, selector);
    return take(s, size, h, true);
}

// `key` in UTF-8; the search gets its Shift-JIS form.
inline Result midasiJ(const std::string& key, unsigned char selector = 1) {
    std::string k = sj(key);
    unsigned long size = 1;
    Handle h = reinterpret_cast<Handle>(1);
    int s = SerchMidasiJ(k.data(), &size, &h, selector);
    return take(s, size, h, true);
}

inline Result imiE(std::string headword, const char* label = nullptr, unsigned char filter = 0, unsigned char selector = 1) {
    unsigned long size = 1;
    Handle h = reinterpret_cast<Handle>(1);
    int s = SerchImiE(headword.data(), label, filter, &size, &h, selector);
    return take(s, size, h, false);
}

// A null label and an empty one are kept apart: without a label the search gets a null pointer,
// not the empty string l.
inline Result imiJ(const std::string& headword, const std::string* label = nullptr, unsigned char filter = 0,
                   unsigned char selector = 1) {
    std::string k = sj(headword);
    std::string l = label ? sj(*label) : std::string();
    unsigned long size = 1;
    Handle h = reinterpret_cast<Handle>(1);
    int s = SerchImiJ(k.data(), label ? l.c_str() : nullptr, filter, &size, &h, selector);
    return take(s, size, h, false);
}

// Opens a library for one test and always ends it again.
struct OpenLibrary {
    // The constructor asserts nothing, so a test must check this before it relies on the library.
    int status;
    explicit OpenLibrary(const std::string& folder, const char* userE = nullptr, const char* userJ = nullptr)
        : status(InitAPI(folder.c_str(), userE, userJ)) {}
    // Runs after a failed set-up as well, and after a test has called EndAPI itself; its result is
    // ignored.
    ~OpenLibrary() { EndAPI(); }
};

}  // namespace ejdict::test
