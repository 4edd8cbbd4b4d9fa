// The three index levels, on small libraries our own writer makes, and on damaged copies.
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryState.h"

#include "LibraryFixture.h"
#include "platform/ByteCursor.h"

#include <gmock/gmock.h>

using namespace ejdict;
using namespace ejdict::test;

namespace {

// Each word is its own translation, which is why labels read like "abcde [abcde]" further down.
std::string englishSource(const std::vector<std::string>& words) {
    std::string s = "[english]\n";
    for (const auto& w : words) s += "@ " + w + "\ntr " + w + "\n";
    return s;
}

// Keeps the basic files open for the direct calls of a test.
struct OpenFiles {
    // The index functions called directly here need these files open, while the exported searches
    // are called without this helper. Declare it after OpenLibrary: it is then destroyed first,
    // and the files close before EndAPI runs.
    OpenFiles() {
        OpenFsObjsKihonE(true);
        OpenFsObjsKihonJ(true);
    }
    ~OpenFiles() {
        CloseFsObjsKihonE();
        CloseFsObjsKihonJ();
    }
};

// EXPECT is used because ASSERT cannot return from a function with a result; a failed lookup is
// recorded and the test goes on with the offset it has.
std::uint32_t blockOf(int kind, const std::string& key) {
    std::uint32_t off = 0;
    EXPECT_EQ(GetIdxKihon(kind, key, &off), kOk);
    return off;
}

}  // namespace

TEST(IndexLevels, ShortKeysNeedTheirNulEntry) {
    std::string folder = buildLibrary("index-nul", englishSource({"a", "ab", "abc", "abcd", "b", "bcd"}));
    OpenLibrary lib(folder);
    ASSERT_EQ(lib.status, kOk);
    std::uint32_t off;
    EXPECT_EQ(GetIdxKihon(kKindEJ, "a", &off), kOk);
    EXPECT_NE(off, kNoBlockBasic);
    EXPECT_EQ(GetIdxKihon(kKindEJ, "bc", &off), kOk);  // no word "bc": no NUL entry under b, c
    EXPECT_EQ(off, kNoBlockBasic);
    EXPECT_EQ(GetIdxKihon(kKindEJ, "c", &off), kOk);
    EXPECT_EQ(off, kNoBlockBasic);
    EXPECT_EQ(GetIdxKihon(kKindEJ, "", &off), kOk);
    EXPECT_EQ(off, kNoBlockBasic);
    EXPECT_EQ(GetIdxKihon(kKindHASE, "a", &off), kNotSetUp);
    EXPECT_EQ(GetIdxKihon(kKindEJ, "a", nullptr), kNotSetUp);

    // Here "a" begins two words but is not a word itself, so it gets no block and the headword
    // search finds nothing.
    std::string noA = buildLibrary("index-no-a", englishSource({"ab", "abc"}));
    // The first library is ended by hand so that the second can be set up; the destructor of lib
    // then ends the second one.
    EndAPI();
    ASSERT_EQ(InitAPI(noA.c_str(), nullptr, nullptr), kOk);
    EXPECT_EQ(GetIdxKihon(kKindEJ, "a", &off), kOk);
    EXPECT_EQ(off, kNoBlockBasic);
    EXPECT_EQ(midasiE("a").items.size(), 0u);
    EXPECT_EQ(midasiE("ab").items.size(), 1u);
}

TEST(IndexLevels, BlocksOfShortAndFullKeys) {
    std::vector<std::string> words{"ab", "abc", "abcd", "abcde", "abcf", "abd", "abx", "abyz"};
    // Makes abcqaa to abcqzc, 26 times 3 words. With abc, abcd, abcde and abcf the block "abc"
    // holds 82 entries, enough to pass the limit of 50.
    for (char c = 'a'; c <= 'z'; ++c)
        for (char d = 'a'; d <= 'c'; ++d) words.push_back(std::string("abcq") + c + d);  // 78 more under abc
    std::string source = englishSource(words);
    std::string folder = buildLibrary("index-blocks", source);
    std::string prefix = scratch("index-blocks-user").string() + "/u";
    writeUserEnglish(compileSource(source, "user"), prefix);
    OpenLibrary lib(folder, prefix.c_str());
    ASSERT_EQ(lib.status, kOk);
    OpenFiles files;
    OpenFsObjsUserE(false, true);

    std::uint16_t count = 0;
    std::vector<std::uint32_t> offsets;
    // A key of exactly the level-1 length takes the block: 50 entries in the basic dictionary,
    // all of them in the user one.
    std::uint32_t abc = blockOf(kKindEJ, "abc");
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "abc", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 50);
    std::uint32_t userAbc = 0;
    ASSERT_EQ(GetIdxUser(kKindEJ, "abc", &userAbc), kOk);
    ASSERT_NE(userAbc, kNoBlockUser);
    ASSERT_EQ(GetIndex3(kKindEJ, kUser, "abc", userAbc, &count, offsets), kOk);
    EXPECT_EQ(count, 82);
    // A two-letter key against a block that does not start with the word itself finds nothing.
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "ab", blockOf(kKindEJ, "aby"), &count, offsets), kOk);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "ab", blockOf(kKindEJ, "ab"), &count, offsets), kOk);
    EXPECT_EQ(count, 1);
    // Longer keys find exactly the run of entries they begin.
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "abcd", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "abcq", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 78);
    ASSERT_EQ(GetIndex3(kKindEJ, kBasic, "abcqm", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 3);
    // GetDicOffImi wants the whole key, not a beginning: abcqmb is a word and gives 1, while abcq
    // only begins 78 words and gives 0.
    ASSERT_EQ(GetDicOffImi(kKindEJ, kBasic, "abcqmb", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(GetDicOffImi(kKindEJ, kBasic, "abcq", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(GetDicOffImi(kKindEJ, kBasic, "abc", abc, &count, offsets), kOk);
    EXPECT_EQ(count, 1);  // the word abc itself (an empty remainder)
    // GetDicOfset returns the whole block, without the limit of 50 that GetIndex3 keeps for the
    // basic dictionary.
    ASSERT_EQ(GetDicOfset(kKindEJ, kBasic, abc, offsets, &count), kOk);
    EXPECT_EQ(count, 82);
    EXPECT_EQ(GetIndex3(kKindHASE, kBasic, "abc", abc, &count, offsets), kBadArgument);

    // Through the headword search: labels for the first 50 entries of the block, sorted.
    auto r = midasiE("abc");
    ASSERT_EQ(r.items.size(), 50u);
    EXPECT_TRUE(std::is_sorted(r.items.begin(), r.items.end()));
    // Both dictionaries, each with 50 and more entries, still give 50 labels.
    EXPECT_EQ(midasiE("abc", 0, 3).items.size(), 50u);
    // The word is in both dictionaries and is listed once for each; equal labels are not merged.
    auto pair = midasiE("abcde", 0, 3);
    EXPECT_EQ(pair.items, (std::vector<std::string>{"abcde [abcde]", "abcde [abcde]"}));
}

TEST(IndexLevels, EveryKeyOfLargeGroupsIsFound) {
    // Groups of every size up to 26 at each level, and kana bytes above 0x7F behind a NUL entry.
    std::vector<std::string> words;
    // The second letter runs only up to the first, so a has one second letter and z has 26. The
    // third steps by 3 up to the second, giving groups of one to nine: under "d" and "d" come ddax
    // and dddx.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= a; ++b)
            for (char c = 'a'; c <= b; c += 3) words.push_back(std::string{a, b, c, 'x'});
    // A one-letter word puts a NUL entry in front of the letters that follow q.
    words.push_back("q");
    std::string source = englishSource(words) + "[japanese]\n";
    std::vector<std::string> readings;
    const char* kana[] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ん", "ぁ", "ぃ"};
    for (const char* x : kana)
        for (const char* y : kana) readings.push_back(std::string(x) + y);
    // The 169 pairs above include 13 that begin with this kana; alone it needs the NUL entry
    // beside them.
    readings.push_back("か");
    for (const auto& r : readings) source += "@ " + r + "\ntr x\n";
    std::string folder = buildLibrary("index-groups", source);
    OpenLibrary lib(folder);
    ASSERT_EQ(lib.status, kOk);
    OpenFiles files;
    for (const auto& w : words) {
        std::uint32_t off;
        ASSERT_EQ(GetIdxKihon(kKindEJ, w, &off), kOk);
        ASSERT_NE(off, kNoBlockBasic) << w;
        std::uint16_t count = 0;
        std::vector<std::uint32_t> offsets;
        // Every word in the list is different, so the full key must match exactly one entry. A
        // miss here after a block was found points at the third level and not at the first two.
        ASSERT_EQ(GetDicOffImi(kKindEJ, kBasic, w, off, &count, offsets), kOk);
        EXPECT_EQ(count, 1) << w;
    }
    for (const auto& r : readings) {
        std::string key;
        // Readings are looked up by index key, not by their Shift-JIS text, so they go through
        // ChangeMidasi first.
        ChangeMidasi(sj(r).c_str(), kKindKNA, key);
        std::uint32_t off;
        ASSERT_EQ(GetIdxKihon(kKindKNA, key, &off), kOk);
        EXPECT_NE(off, kNoBlockBasic) << r;
    }
    // Words under "zz" have third letters a, d, g and so on up to y, so "zzz" has no block.
    std::uint32_t off;
    EXPECT_EQ(GetIdxKihon(kKindEJ, "zzzz", &off), kOk);
    EXPECT_EQ(off, kNoBlockBasic);
    // '{' is the byte after 'z', just past the last entry: a valid search that finds nothing gives
    // kAbsent. Dictionary number 3, kKindHASE with the user dictionary and position 9999 give
    // kSearchError instead.
    EXPECT_EQ(Bsrch1(kKindEJ, 0, '{', kBasic), kAbsent);
    EXPECT_EQ(Bsrch1(kKindEJ, 0, 'a', 3), kSearchError);
    EXPECT_EQ(Bsrch1(kKindHASE, 0, 'a', kUser), kSearchError);
    EXPECT_EQ(Bsrch2_1(kKindEJ, 'a', 9999, kBasic), kSearchError);
}

// The three words share "app" and so one block. The block size is at bytes 2 and 3, low byte
// first; the key offsets start at byte 4, two bytes each, and the first key's length follows them
// at byte 10.
TEST(IndexLevels, DamagedThirdLevelBlocks) {
    std::string folder = buildLibrary("index-damaged", englishSource({"apple", "apply", "appoint"}));
    auto ix3 = std::filesystem::path(folder) / "ej.ix3";
    const std::string good = readFile(ix3);
    ASSERT_GE(good.size(), 4u);
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    std::string sizePastEnd = good, sizeTooSmall = good, keyOffset = good, keyLength = good, cut = good;
    // Makes the size 0x7FFF, far more than this small file holds. The next case sets 6, less than
    // the 10 bytes that the header and three offsets take.
    sizePastEnd[2] = static_cast<char>(0xFF);
    sizePastEnd[3] = 0x7F;
    sizeTooSmall[2] = 6;
    sizeTooSmall[3] = 0;
    keyOffset[4] = static_cast<char>(0xF0);  // first key offset far past the key area
    keyLength[4 + 2 * 3] = static_cast<char>(0xFF);  // first key's length past the key area
    cut.resize(cut.size() - 1);
    Case cases[] = {
        {"block size past the end of the file", sizePastEnd, kReadFailed},
        {"block size below its tables", sizeTooSmall, kNotSetUp},
        {"key offset outside the key area", keyOffset, kNotSetUp},
        {"key length outside the key area", keyLength, kNotSetUp},
        {"file cut short", cut, kReadFailed},
    };
    for (const auto& c : cases) {
        writeFileBytes(ix3, c.bytes);
        // Set-up still succeeds, since damage in the third level shows only when a search reads
        // the block. Clearing the error just before the search ties the message to this case.
        OpenLibrary lib(folder);
        ASSERT_EQ(lib.status, kOk);
        platform::clearFileDataError();
        auto r = midasiE("apple");
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_THAT(platform::lastFileDataError(), ::testing::StartsWith(ix3.string() + ": ")) << c.what;
        EXPECT_TRUE(r.items.empty()) << c.what;
        // "apply" is in the same block, so it fails with the same status even where only the first
        // key's fields were damaged.
        EXPECT_EQ(imiE("apply").status, c.status) << c.what;
    }
    // With the good bytes back, "appl" finds apple and apply but not appoint, which shows that the
    // failures came from the damage alone.
    writeFileBytes(ix3, good);
    OpenLibrary lib(folder);
    EXPECT_EQ(midasiE("appl").items.size(), 2u);
}
