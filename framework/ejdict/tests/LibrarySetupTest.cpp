// Set-up, tear-down, the file set and the access control.
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/WinMemory.h"

#include "LibraryFixture.h"
#include "platform/ByteCursor.h"

#include <gmock/gmock.h>

using namespace ejdict;
using namespace ejdict::test;

namespace {

const char* kTiny = R"(
[english]
@ apple
pos -[名]
tr りんご
@ pear
pos -[名]
tr 洋ナシ
[japanese]
@ かき | 柿
tr persimmon
)";

const char* kUserEnglish = R"(
[english]
@ apricot
tr あんず
@ apple
tr りんご (自分用)
)";

const char* kUserJapanese = R"(
[japanese]
@ かきごおり | かき氷
tr shaved ice
@ なし | 梨
tr pear
)";

}  // namespace

TEST(LibrarySetup, MissingOrDamagedBasicFiles) {
    std::string folder = buildLibrary("setup-damaged", kTiny);
    {
        OpenLibrary lib(folder);
        EXPECT_EQ(lib.status, kOk);
    }
    auto path = [&](const char* name) { return std::filesystem::path(folder) / name; };
    std::string idx = readFile(path("ej.idx"));
    // Each failure says which file it met, whatever code the caller gets.
    auto failsNaming = [&](const char* file, int status) {
        platform::clearFileDataError();
        EXPECT_EQ(InitAPI(folder.c_str(), nullptr, nullptr), status) << file;
        EXPECT_THAT(platform::lastFileDataError(), ::testing::StartsWith(path(file).string() + ": ")) << file;
        EndAPI();
    };

    std::filesystem::remove(path("katu.dic"));
    failsNaming("katu.dic", kBasicFilesMissing);
    writeFileBytes(path("katu.dic"), "");

    writeFileBytes(path("ej.idx"), "");
    failsNaming("ej.idx", kIndexNotLoaded);

    // A table length that reaches past the end of the file.
    std::string damaged = idx;
    damaged[0] = static_cast<char>(0xF0);
    writeFileBytes(path("ej.idx"), damaged);
    failsNaming("ej.idx", kIndexNotLoaded);
    // An offset of the next table past the end.
    damaged = idx;
    damaged[7] = 0x7F;
    writeFileBytes(path("ej.idx"), damaged);
    failsNaming("ej.idx", kIndexNotLoaded);
    // Cut short.
    writeFileBytes(path("ej.idx"), idx.substr(0, idx.size() - 1));
    failsNaming("ej.idx", kIndexNotLoaded);

    writeFileBytes(path("ej.idx"), idx);
    OpenLibrary again(folder);
    EXPECT_EQ(again.status, kOk);
}

TEST(LibrarySetup, TearDownCodes) {
    std::string folder = buildLibrary("setup-teardown", kTiny);
    ASSERT_EQ(InitAPI(folder.c_str(), nullptr, nullptr), kOk);
    EXPECT_EQ(EndAPI(), kOk);
    EXPECT_EQ(EndAPI(), kNotOpen);
    EXPECT_EQ(midasiE("apple").status, kBasicFilesMissing);  // closed: no files to search
    // Without a process record (as before the first set-up) everything is "not set up".
    ProcessInfo* saved = g_ProcessInfo;
    g_ProcessInfo = nullptr;
    EXPECT_EQ(EndAPI(), kNotSetUp);
    EXPECT_EQ(midasiE("apple").status, kNotSetUp);
    g_ProcessInfo = saved;
    ASSERT_EQ(InitAPI(folder.c_str(), nullptr, nullptr), kOk);
    EXPECT_EQ(midasiE("apple").items.size(), 1u);
    EXPECT_EQ(EndAPI(), kOk);
}

TEST(LibrarySetup, UserPrefixes) {
    std::string folder = buildLibrary("setup-prefix", kTiny);
    auto dir = scratch("setup-prefix-user");
    std::string six = dir.string() + "/abcdef", ext = dir.string() + "/u.dic", five = dir.string() + "/abcde";
    EXPECT_EQ(InitAPI(folder.c_str(), six.c_str(), nullptr), kBadArgument);
    EXPECT_EQ(InitAPI(folder.c_str(), nullptr, ext.c_str()), kBadArgument);
    EXPECT_EQ(InitAPI(folder.c_str(), (dir.string() + "/").c_str(), nullptr), kBadArgument);
    // A five-character stem is accepted; with none of its files there, empty dictionaries are made.
    EXPECT_EQ(InitAPI(folder.c_str(), five.c_str(), five.c_str()), kOk);
    EXPECT_EQ(EndAPI(), kOk);
    for (const char* f : {"ej.dic", "ej.ix3", "ej.idx", "je.dic", "kna.ix3", "kji.ix3", "kna.idx", "kji.idx"})
        EXPECT_TRUE(std::filesystem::exists(five + f)) << f;
    for (const char* f : {"ej.dic", "ej.ix3", "ej.idx", "je.dic", "kna.ix3", "kji.ix3", "kna.idx", "kji.idx"})
        std::filesystem::remove(five + f);
    // Some of its files: incomplete.
    writeUserEnglish(compileSource(kUserEnglish, "user"), five);
    std::filesystem::remove(five + "ej.ix3");
    EXPECT_EQ(InitAPI(folder.c_str(), five.c_str(), nullptr), kUserEnglishMissing);
    writeUserJapanese(compileSource(kUserJapanese, "userj"), five);
    std::filesystem::remove(five + "kna.ix3");
    EXPECT_EQ(InitAPI(folder.c_str(), nullptr, five.c_str()), kUserJapaneseMissing);
    EXPECT_EQ(InitAPI(std::string(1100, 'x').c_str(), nullptr, nullptr), kBadArgument);
    EndAPI();
}

TEST(LibrarySetup, UserDictionariesMergeWithTheBasicOne) {
    std::string folder = buildLibrary("setup-user", kTiny);
    std::string prefix = scratch("setup-user-files").string() + "/mine";
    writeUserEnglish(compileSource(kUserEnglish, "user"), prefix);
    writeUserJapanese(compileSource(kUserJapanese, "userj"), prefix);
    OpenLibrary lib(folder, prefix.c_str(), prefix.c_str());
    ASSERT_EQ(lib.status, kOk);
    EXPECT_EQ(midasiE("ap", 0, 3).items.size(), 0u);
    EXPECT_EQ(midasiE("app", 0, 3).utf8(), (std::vector<std::string>{"apple [りんご]", "apple [りんご]"}));
    EXPECT_EQ(midasiE("apr", 0, 3).utf8(), std::vector<std::string>{"apricot [あんず]"});
    EXPECT_EQ(midasiE("apr", 0, 1).items.size(), 0u);
    EXPECT_EQ(midasiE("apr", 0, 2).items.size(), 1u);
    EXPECT_EQ(midasiE("apr", 1, 2).status, kBadArgument);
    EXPECT_EQ(midasiE("apr", 1, 3).items.size(), 0u);  // modes never read the user dictionary
    EXPECT_EQ(midasiJ("かき", 3).utf8(), (std::vector<std::string>{"かき [柿]", "かきごおり [かき氷]"}));
    EXPECT_EQ(midasiJ("梨", 2).utf8(), std::vector<std::string>{"梨 [なし]"});

    // Meaning search: the user's records follow the basic ones.
    auto both = imiE("apple", nullptr, 3, 3);
    ASSERT_EQ(both.items.size(), 2u);
    EXPECT_NE(both.items[1].find(sj("自分用")), std::string::npos);
    EXPECT_EQ(imiE("apple", nullptr, 0, 2).items.size(), 1u);
    EXPECT_EQ(imiJ("なし", nullptr, 0, 3).items.size(), 1u);
    EXPECT_EQ(imiJ("なし", nullptr, 0, 1).items.size(), 0u);
}

TEST(LibrarySetup, NamedBlocksRunOut) {
    std::string folder = buildLibrary("setup-blocks", kTiny);
    std::string prefix = scratch("setup-blocks-user").string() + "/mine";
    writeUserEnglish(compileSource(kUserEnglish, "user"), prefix);
    auto japanese = compileSource(kUserJapanese, "userj");
    writeUserJapanese(japanese, prefix);
    // Two kanji part files: 5 basic + 1 English + 3 Japanese + 2 parts = 11 named blocks.
    std::string kji = readFile(prefix + "kji.idx");
    for (int part = 1; part <= 2; ++part) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.idx", part);
        writeFileBytes(prefix + name, kji);
    }
    kji[kUserKanjiCountOffset] = 2;
    writeFileBytes(prefix + "kji.idx", kji);
    EXPECT_EQ(InitAPI(folder.c_str(), prefix.c_str(), prefix.c_str()), kIndexNotLoaded);
    EndAPI();
    {
        OpenLibrary lib(folder, nullptr, prefix.c_str());  // ten blocks fit
        ASSERT_EQ(lib.status, kOk);
        ASSERT_NE(g_sUserKjiIdxInfo, nullptr);
        EXPECT_EQ(*g_sUserKjiIdxInfo, 2);
        EXPECT_NE(g_pKjiIdx1s[1].tableC, nullptr);
    }
    // A missing part file makes the dictionary incomplete.
    std::filesystem::remove(prefix + "002.idx");
    EXPECT_EQ(InitAPI(folder.c_str(), nullptr, prefix.c_str()), kUserJapaneseMissing);
    EndAPI();
    // A user kanji index larger than its block is not loaded.
    kji[kUserKanjiCountOffset] = 0;
    kji.resize(kUserKanjiBlockSize + 1, '\0');
    writeFileBytes(prefix + "kji.idx", kji);
    EXPECT_EQ(InitAPI(folder.c_str(), nullptr, prefix.c_str()), kIndexNotLoaded);
    EndAPI();
}

TEST(LibrarySetup, AccessControl) {
    std::string folder = buildLibrary("setup-access", kTiny);
    OpenLibrary lib(folder);
    ASSERT_EQ(lib.status, kOk);
    // A writer holds the dictionary: every other operation is busy.
    ASSERT_EQ(CheckInMP(8), kOk);
    EXPECT_EQ(midasiE("apple").status, kBusy);
    EXPECT_EQ(midasiJ("かき").status, kBusy);
    EXPECT_EQ(CheckInMP(9), kBusy);
    EXPECT_EQ(EndAPI(), kBusy);
    EXPECT_EQ(CheckOutMP(8), kOk);
    // Readers of the two sides do not block each other; a writer waits for both.
    ASSERT_EQ(CheckInMP(3), kOk);
    ASSERT_EQ(CheckInMP(4), kOk);
    EXPECT_EQ(midasiE("apple").status, kOk);
    EXPECT_EQ(midasiJ("かき").status, kOk);
    EXPECT_EQ(CheckInMP(12), kBusy);
    EXPECT_EQ(CheckOutMP(3), kOk);
    EXPECT_EQ(CheckInMP(16), kBusy);
    EXPECT_EQ(CheckOutMP(4), kOk);
    EXPECT_EQ(g_ProcessInfo->stateE, kIdle);
    EXPECT_EQ(g_ProcessInfo->stateJ, kIdle);
    EXPECT_EQ(CheckInMP(17), kOk);
    EXPECT_EQ(CheckOutMP(17), kOk);
    EXPECT_EQ(CheckOutMP(17), kNotSetUp);  // checked out twice
}
