// The user indexes: block validation, and a full main kanji index moving into a part file.
#include "framework/ejdict/UserDictionary.h"

#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/LibraryWriter.h"

#include "LibraryFixture.h"

#include <cstring>

using namespace ejdict;
using namespace ejdict::test;

TEST(UserIndex, BlockValidation) {
    std::string good = index3BlockBytes({{"ab", 200}, {"abc", 300}});
    std::vector<unsigned char> b(good.begin(), good.end());
    EXPECT_EQ(CheckIdx3Data(b), kOk);
    auto offByOne = b;
    offByOne[2] = static_cast<unsigned char>(offByOne[2] + 1);  // S one byte too large
    offByOne.push_back(0);
    EXPECT_EQ(CheckIdx3Data(offByOne), kNotSetUp);
    auto badLength = b;
    badLength[4 + 2 * 2] = 3;  // the first key's stored length no longer matches its text
    EXPECT_EQ(CheckIdx3Data(badLength), kNotSetUp);
    std::string empty = index3BlockBytes({});
    EXPECT_EQ(CheckIdx3Data({empty.begin(), empty.end()}), kNotSetUp);
}

TEST(UserIndex, FullMainKanjiIndexMovesIntoAPartFile) {
    // 10000 notations of two kanji each fill the main kanji index.
    std::string source = "[japanese]\n";
    const unsigned char kana[] = {0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xA9, 0xAB, 0xAD, 0xAF, 0xB1};
    auto trail = [](int i) { return static_cast<unsigned char>(i < 63 ? 0x40 + i : 0x80 + (i - 63)); };
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            std::string reading = {'\x82', static_cast<char>(kana[i % 10]), '\x82', static_cast<char>(kana[i / 10]),
                                   '\x82', static_cast<char>(kana[j % 10]), '\x82', static_cast<char>(kana[j / 10])};
            std::string notation = {'\x89', static_cast<char>(trail(i)), '\x8A', static_cast<char>(trail(j))};
            source += "@ " + u8(reading) + " | " + u8(notation) + "\ntr word\n";
        }
    std::string folder = buildLibrary("user-kanji-parts", "[english]\n@ apple\ntr りんご\n");
    std::string prefix = scratch("user-kanji-parts-user").string() + "/big";
    writeUserJapanese(compileSource(source, "big"), prefix);

    ASSERT_EQ(InitAPI(folder.c_str(), nullptr, prefix.c_str()), kOk);
    EXPECT_EQ(GetKjiIdxWordCnt(), 10000);
    EXPECT_EQ(*g_sUserKjiIdxInfo, 0);
    std::string reading = sj("あたらしい"), notation = sj("新しい"), imi = "new";
    add_dic_j e{reading.data(), notation.data(), imi.data(), 0, nullptr, 0, nullptr, nullptr, nullptr};
    ASSERT_EQ(AddUserDicJ(&e), kOk);
    EXPECT_EQ(*g_sUserKjiIdxInfo, 1);
    EXPECT_TRUE(std::filesystem::exists(prefix + "001.idx"));
    EXPECT_EQ(GetKjiIdxWordCnt(), 1);
    EXPECT_EQ(midasiJ("新しい", 2).utf8(), std::vector<std::string>{"新しい [あたらしい]"});

    // A notation that lies only in the part file is found there.
    index_info info;
    std::string old = {'\x89', '\x45', '\x8A', '\x46'};
    info.key = new char[old.size() + 1];
    std::memcpy(info.key, old.c_str(), old.size() + 1);
    ASSERT_EQ(OpenFsObjsUserJ(false, true), kOk);
    EXPECT_EQ(GetIdxInfo(&info, kKindKJI), kOk);
    CloseFsObjsUserJ();
    EXPECT_EQ(info.kji_no, 1);
    EXPECT_EQ(info.match_count, 1);
    FreeIdxInfo(&info);
    EXPECT_EQ(EndAPI(), kOk);

    // The next set-up reads the part count from the main index and opens the part.
    ASSERT_EQ(InitAPI(folder.c_str(), nullptr, prefix.c_str()), kOk);
    EXPECT_EQ(*g_sUserKjiIdxInfo, 1);
    EXPECT_EQ(midasiJ("新しい", 2).items.size(), 1u);
    EXPECT_EQ(EndAPI(), kOk);
}
