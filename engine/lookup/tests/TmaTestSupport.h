// Shared helpers of the translation-memory tests: scratch directories, files as bytes, and
// entries with Japanese written in UTF-8 for readability.
#pragma once

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_File.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/tokens/FileUtils.h"
#include "platform/MacJapanese.h"
#include "platform/testing/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace tmatest {

inline std::string SJ(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

using testsupport::TempDir;

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
inline void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// Runs `use` and checks that it refuses the file as damaged with a message naming `p`.
template <class Use>
void ExpectBadFileNaming(const std::filesystem::path& p, Use use, const std::string& what) {
    try {
        use();
        ADD_FAILURE() << what << ": no TBEBadFileErrorException";
    } catch (const TBE_File::TBEBadFileErrorException& e) {
        EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << what << ": " << e.what();
        const platform::FileDataError& shared = e;  // caught as every reader's damage is
        EXPECT_EQ(shared.file(), p.string()) << what;
    }
}

inline void Touch(const std::filesystem::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc); }

// A writable file on a new, empty path.
inline std::unique_ptr<TBE_File> OpenNew(const std::filesystem::path& p, TBEFile_Helper* helper = nullptr) {
    Touch(p);
    auto f = std::make_unique<TBE_File>(nullptr, helper);
    f->Open(FFSSpec(p.string()), true, kRefuseOldFormat);
    return f;
}

inline std::unique_ptr<TBE_File> OpenExisting(const std::filesystem::path& p, bool writable = true,
                                              TBEFile_Helper* helper = nullptr,
                                              UserChoice choice = kRefuseOldFormat) {
    auto f = std::make_unique<TBE_File>(nullptr, helper);
    f->Open(FFSSpec(p.string()), writable, choice);
    return f;
}

inline TBE_Entry Entry(const std::string& english, const std::string& formal, const std::string& polite = "",
                       const std::string& informal = "") {
    return TBE_Entry(nullptr, 0, 0, english.c_str(), formal.c_str(), polite.c_str(), informal.c_str());
}

inline bool AddTo(TBE_File& f, TBE_Entry e) { return f.Add(e.GetEnglish(), e); }

// A helper that rebuilds whatever Open finds wanting, and counts what it was asked.
class RebuildingHelper : public TBEFile_Helper {
public:
    explicit RebuildingHelper(int errorAnswer = 1) : errorAnswer_(errorAnswer) {}
    int HandleError(eTBEFileErrors code, const char*, const char*, const char*, const char*) override {
        ++errors;
        lastCode = code;
        return errorAnswer_;
    }
    void HandleRebuildDialog(TBE_File* file, const char*, UserChoice choice) override {
        ++dialogs;
        lastChoice = choice;
        rebuilt = file->HandleRebuild(choice);
    }
    int errors = 0, dialogs = 0, lastCode = 0, lastChoice = 0;
    bool rebuilt = false;

private:
    int errorAnswer_;
};

// Tests of matching start and end with the matcher as static initialisation leaves it, and
// make their memories in a scratch directory.
class MatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        gTBE_Matcher.ClearArchives();
        gTBE_Matcher.ClearMatches();
        gTBE_Matcher.useFuzzy = 1;
        gTBE_Matcher.anyPoliteness = 1;
        gTBE_Matcher.fuzziness = 60;
        gTBE_Matcher.matchType = TBE_Matcher::MatchNone;
    }

    // A memory file with the entries, opened as the engine opens it (read-only, id 1000) and
    // registered.
    TBE_Archive Memory(const std::string& name, const std::vector<TBE_Entry>& entries) {
        auto f = OpenNew(dir / name);
        for (auto e : entries) EXPECT_TRUE(f->Add(e.GetEnglish(), e));
        f->DoCleanup();
        TBE_Archive archive(FFSSpec((dir / name).string()), kMinTBEDictionaryID, false);
        archive->RegisterIntoCore();
        return archive;
    }

    TempDir dir;
};

}  // namespace tmatest
