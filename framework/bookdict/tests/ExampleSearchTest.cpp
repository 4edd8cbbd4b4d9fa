// The example-sentence search over the two sample archives, through the functions the example
// panel calls.
#include "TestBooks.h"
#include "framework/bookdict/QKEDEngineX.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>

using namespace bookdict;
using namespace bookdict::test;
using ::testing::ElementsAre;

namespace {

// Keys packed as the panel passes them: NUL-terminated Shift-JIS strings one after another.
std::string pack(std::initializer_list<const char*> words) {
    std::string out;
    for (const char* w : words) {
        out += sjis(w);
        out.push_back('\0');
    }
    return out;
}

struct Sentences {
    std::string first, second;
};

// What the panel shows for each record of the last wide search.
std::vector<Sentences> results(long count) {
    std::vector<Sentences> out;
    for (long n = 0; n < count; ++n) {
        char* body = nullptr;
        uint32_t length = myAssistGetBodydata(int(n), &body);
        if ((length & 0xFFFF) == 0) continue;
        char first[2048], second[2048];
        myAssistExtractExampleSentence(body, length, first, second, 2048);
        out.push_back({platform::macjapanese::toUtf8(first), platform::macjapanese::toUtf8(second)});
    }
    return out;
}

std::vector<std::string> firsts(const std::vector<Sentences>& s) {
    std::vector<std::string> out;
    for (const auto& x : s) out.push_back(x.first);
    return out;
}

long andSearch(std::initializer_list<const char*> words) {
    std::string keys = pack(words);
    return myAssistWideFukugouAndSearch(1, int(words.size()), keys.data());
}
long orSearch(std::initializer_list<const char*> words) {
    std::string keys = pack(words);
    return myAssistWideFukugouOrSearch(1, int(words.size()), keys.data());
}

}  // namespace

TEST(ExampleSearch, ArchiveA) {
    ASSERT_TRUE(myAssistOpenDictionary(sampleBook("EXAMPLES-A").c_str()));
    EXPECT_EQ(platform::macjapanese::toUtf8(myAssistGetDictTitle()), "オルヴァンタイド医療例文集Ａ");
    EXPECT_EQ(myAssistCountMultiSearch(), 2);
    char name[64];
    ASSERT_TRUE(myAssistGetMultiSearchName(1, name, sizeof name));
    EXPECT_EQ(platform::macjapanese::toUtf8(name), "例文検索");
    EXPECT_NE(myAssistGetAvailableMethods() & 0x80, 0u);

    // Both words: one pass over the block's two word fields.
    long count = andSearch({"patient", "fever"});
    ASSERT_EQ(count, 1);
    auto r = results(count);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].first, "The patient has a high fever.");
    EXPECT_EQ(r[0].second, "患者は高熱がある。");

    // Three words take two passes: (fever, medicine), then (patient); no body is in both.
    count = andSearch({"fever", "medicine", "patient"});
    EXPECT_EQ(count, 0);
    ASSERT_NE(qkedAddressHB, nullptr);  // only the closing zero record
    EXPECT_EQ(qkedAddressHB[0].body.block, 0u);
    EXPECT_EQ(andSearch({"fever", "medicine", "fever"}), 1);

    // A word nobody has ends the AND search with nothing.
    EXPECT_EQ(andSearch({"fever", "nowhere"}), 0);
    EXPECT_EQ(qkedAddressHB, nullptr);

    // OR: the sentence both words find comes first, then the others in the book's order.
    count = orSearch({"fever", "medicine"});
    ASSERT_EQ(count, 3);
    EXPECT_EQ(qkedAddressHB[0].count, 1);
    EXPECT_EQ(qkedAddressHB[1].count, 0);
    EXPECT_EQ(qkedAddressHB[2].count, 0);
    EXPECT_THAT(firsts(results(count)),
                ElementsAre("The fever went down after the medicine.", "The patient has a high fever.",
                            "Take this medicine after meals."));
    EXPECT_EQ(orSearch({"nowhere", "nothing"}), 0);
    EXPECT_EQ(qkedAddressHB, nullptr);
}

TEST(ExampleSearch, ArchiveB) {
    ASSERT_TRUE(myAssistOpenDictionary(sampleBook("EXAMPLES-B").c_str()));  // replaces archive A
    EXPECT_EQ(platform::macjapanese::toUtf8(myAssistGetDictTitle()), "オルヴァンタイド医療例文集Ｂ");
    long count = orSearch({"fever", "rest"});
    ASSERT_EQ(count, 3);
    auto r = results(count);
    ASSERT_EQ(r.size(), 3u);
    // The field in 《★…》 is dropped, and the Japanese after the split is read.
    EXPECT_EQ(r[0].first, "The patient has a fever.");
    EXPECT_EQ(r[0].second, "患者は熱がある。");
    // A pronunciation holding an unmapped gaiji loses everything between its slashes.
    EXPECT_EQ(r[1].first, "The fever  fell.");
    EXPECT_EQ(r[1].second, "熱が下がった。");
    // A narrow gaiji of the table becomes its letter.
    EXPECT_EQ(r[2].first, "Rest after the medicine, cafe later.");
    EXPECT_EQ(r[2].second, "薬の後は安静に、喫茶は後で。");

    count = andSearch({"medicine", "rest"});
    ASSERT_EQ(count, 1);
    char* text = nullptr;
    uint16_t length = myAssistGetHeadword(0, &text);
    ASSERT_GT(length, 0);
    char out[256];
    uint16_t n = myAssistEpwing2ShiftJISHeaddata(text, length, out, 200);
    EXPECT_EQ(platform::macjapanese::toUtf8(std::string(out, n)).substr(0, 4), "Rest");
}

TEST(ExampleSearch, RecordNumbersAndKeysAreChecked) {
    ASSERT_TRUE(myAssistOpenDictionary(sampleBook("EXAMPLES-A").c_str()));
    ASSERT_EQ(andSearch({"patient", "fever"}), 1);
    char* data = reinterpret_cast<char*>(1);
    EXPECT_EQ(myAssistGetBodydata(1, &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(myAssistGetBodydata(-1, &data), 0u);
    EXPECT_EQ(myAssistGetHeadword(1, &data), 0);
    EXPECT_GT(myAssistGetBodydata(0, &data), 0u);

    // A key of 128 characters does not fit an entry slot: the search is refused.
    std::string longWord(128, 'a');
    std::string keys = sjis("fever") + '\0' + longWord + '\0';
    EXPECT_EQ(myAssistWideFukugouOrSearch(1, 2, keys.data()), 0);
    EXPECT_EQ(qkedAddressHB, nullptr);
    EXPECT_EQ(myAssistGetBodydata(0, &data), 0u);
    std::string fits(127, 'a');
    keys = sjis("fever") + '\0' + fits + '\0';
    EXPECT_EQ(myAssistWideFukugouOrSearch(1, 2, keys.data()), 2);
}

TEST(ExampleSearch, SortOrders) {
    QKEDAddressHB a{{0, 0}, {5, 10}, 0}, b{{0, 0}, {5, 10}, 2}, c{{0, 0}, {4, 900}, 1};
    EXPECT_LT(addrSort(&c, &a), 0);
    EXPECT_LT(addrSort(&b, &a), 0);  // same body: the higher count first
    EXPECT_LT(hitSort(&b, &c), 0);
    EXPECT_LT(hitSort(&c, &a), 0);
    QKEDAddressHB d{{1, 2}, {5, 10}, 0};
    EXPECT_EQ(hitSort(&a, &d), 0);  // headwords are never compared
}

TEST(ExampleSearch, ExtractionRules) {
    QKEDEngineX e;
    char first[64], second[64];
    // No book open: ID 0, neither rule; the outputs stay as they were.
    std::memset(first, 'x', sizeof first);
    std::string body = jis("文");
    e.ExtractExampleSentence(body.data(), uint32_t(body.size()), first, second, sizeof first);
    EXPECT_EQ(first[0], 'x');

    // Book 0x0E rules straight: a split, narrow and wide gaiji marks, and a cut to size - 1.
    std::string text = jis("◆ＡＢ") + unitBytes(0xA121) + unitBytes(0x1F04) + unitBytes(0xA121) +
                       unitBytes(0x1F05) + unitBytes(0x1F00) + unitBytes(0) + jis("日本");
    e.ExtractExampleSentence_000E(text.data(), uint32_t(text.size()), first, second, sizeof first);
    EXPECT_EQ(std::string(first), sjis("ＡＢ＃#"));
    EXPECT_EQ(std::string(second), sjis("日本"));
    // Cut to size - 1 bytes, never through a character: ◆ and Ａ take 4 bytes, so 3 keep ◆
    // alone, which is then dropped as the leading mark.
    e.ExtractExampleSentence_000E(text.data(), uint32_t(text.size()), first, second, 4);
    EXPECT_EQ(std::string(first), "");
    e.ExtractExampleSentence_000E(text.data(), uint32_t(text.size()), first, second, 5);
    EXPECT_EQ(std::string(first), sjis("Ａ"));
    EXPECT_EQ(std::string(second), std::string(first));  // no rest after the cut

    // Book 0x5C gaiji: narrow 0xA14B "e", narrow 0xA128 "～", wide 0xA14B "＃", 0xB125 nothing.
    text = unitBytes(0x1F04) + unitBytes(0xA14B) + unitBytes(0xA128) + unitBytes(0x1F05) + unitBytes(0xA14B) +
           unitBytes(0xB125) + unitBytes(0xA56A) + unitBytes(0xA14B) + unitBytes(0xA56B) + jis("　終");
    e.ExtractExampleSentence_005C(text.data(), uint32_t(text.size()), first, second, sizeof first);
    EXPECT_EQ(std::string(first), "e" + sjis("～＃終"));

    char repaired[] = "a /x#y/ b";
    e.RepairGaijiEng(repaired);
    EXPECT_STREQ(repaired, "a  b");
    char untouched[] = "a #/ b";
    e.RepairGaijiEng(untouched);
    EXPECT_STREQ(untouched, "a #/ b");
}

TEST(ExampleSearch, ExampleOnlyConversion) {
    QKEDEngineX e;
    std::string lead = std::string("\x1F\x04\x1F\x05\x1F\x05\x1F\x04", 8);
    std::string text = jis("見出し語") + jis("前") + lead + jis("◆") + jis("例文") + unitBytes(0x1F00) +
                       unitBytes(0) + jis("訳") + unitBytes(0x1F0A) + jis("次") + unitBytes(0x1F42) + jis("→") +
                       jis("参照") + unitBytes(0x1F42) + unitBytes(0xA121) + jis("残り");
    char* out = e.epwingBodydata2EJsjis(text.data(), uint32_t(text.size()));
    ASSERT_NE(out, nullptr);
    // ◆ after the lead opens the output; the arrow before the gaiji turns into a line end
    // and closes it again.
    EXPECT_EQ(platform::macjapanese::toUtf8(out), "例文\t訳\n次→参照\n");
    std::free(out);
    EXPECT_EQ(e.epwingBodydata2EJsjis(text.data(), 0), nullptr);
}
