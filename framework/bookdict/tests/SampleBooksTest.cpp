/*
 * Checks the two sample books as a caller would see them: openBook loads a catalogue, search runs
 * a query, and headwords turns the hits into UTF-8 for comparison. Queries are written in UTF-8
 * and converted to JIS by search, with a leading mark such as ◆ or □ choosing the kind of match.
 * The tests open their own books and share no state, so their order does not matter.
 */
#include "TestBooks.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

using namespace bookdict;
using namespace bookdict::test;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST(SampleBooks, OpenWithTitleIdAndMethods) {
    // Starts at 1 so that the check for 0 proves openBook stored a result.
    uint32_t rc = 1;
    auto word = openBook(sampleBook("WORDBOOK"), &rc);
    ASSERT_EQ(rc, 0u);
    ASSERT_TRUE(word->isOpen());
    EXPECT_EQ(platform::macjapanese::toUtf8(word->Fn_GetDicName()), "オルヴァンタイド英和・和英ことば帳");
    EXPECT_EQ(word->Fn_GetDicID(), 0x1101u);
    uint32_t bits = 0;
    ASSERT_EQ(word->Fn_GetAvailableMethods(&bits), 0u);
    // The six flags combine to 0x947, and the method count checked next is the number of bits set.
    EXPECT_EQ(bits, 0x001u | 0x002 | 0x004 | 0x040 | 0x100 | 0x800);
    EXPECT_EQ(word->availableMethodCount(), 6u);
    EXPECT_EQ(word->Fn_GetPublisherVersion(), 3);
    char* info = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(word->Fn_GetPublisherInfo(&info, &length), 0u);
    // Takes over the buffer so that it is freed with std::free even when a later check fails.
    Buffer owned(info);
    EXPECT_EQ(platform::macjapanese::toUtf8(std::string(info, length)), "Orvantide サンプル辞書編集室");

    auto med = openBook(sampleBook("MEDICAL"), &rc);
    ASSERT_EQ(rc, 0u);
    EXPECT_EQ(platform::macjapanese::toUtf8(med->Fn_GetDicName()), "オルヴァンタイド医学用語サンプル");
    EXPECT_EQ(med->Fn_GetDicID(), 0x1102u);
    ASSERT_EQ(med->Fn_GetAvailableMethods(&bits), 0u);
    EXPECT_EQ(bits, 0x001u | 0x002 | 0x020 | 0x080 | 0x100 | 0x800);
    // The 9 makes sure that the 0 expected below was written by the call.
    uint32_t major = 0, minor = 9;
    med->Fn_GetDataSpecVersion(&major, &minor);
    EXPECT_EQ(major, 0x00020001u);
    EXPECT_EQ(minor, 0u);
    EXPECT_TRUE(med->fontSlot(0).present);
    EXPECT_EQ(med->fontSlot(0).firstCode, 0xA121);
    EXPECT_EQ(med->fontSlot(0).count, 2);
}

TEST(SampleBooks, WordBookSearches) {
    auto book = openBook(sampleBook("WORDBOOK"));
    // ◆ap finds nothing while □ap finds apple and apricot, so ◆ needs the whole key and □ its
    // beginning; ■ow matches endings.
    struct Case {
        const char* query;
        std::vector<std::string> headwords;
    } cases[] = {
        {"◆apple", {"apple"}},
        {"◆APPLE", {"apple"}},
        {"◆ap", {}},
        {"□ap", {"apple", "apricot"}},
        {"□wi", {"window", "widow"}},
        {"■ow", {"window", "widow"}},
        {"◆かき", {"柿【かき】", "牡蠣【カキ】"}},
        {"□かき", {"柿【かき】", "牡蠣【カキ】", "かき氷【かきごおり】"}},
        {"■き", {"柿【かき】", "牡蠣【カキ】", "雪【ゆき】"}},
        {"◆がっこう", {"学校【がっこう】", "格好【かっこう】"}},
        {"▲fruit", {"apple", "apricot"}},
        {"▲drink", {"coffee", "tea"}},
        {"◆apple│◆tea", {"apple", "tea"}},
        {"□a◇□ap", {"apple", "apricot"}},
        {"◆コーヒー", {"コーヒー"}},
    };
    for (const auto& c : cases) {
        uint32_t rc = 1;
        auto hits = search(*book, c.query, &rc);
        // A query without hits, such as ◆ap, still has to return 0.
        EXPECT_EQ(rc, 0u) << c.query;
        EXPECT_THAT(headwords(*book, hits), ::testing::UnorderedElementsAreArray(c.headwords)) << c.query;
    }
}

TEST(SampleBooks, MedicalBookSearches) {
    auto book = openBook(sampleBook("MEDICAL"));
    EXPECT_THAT(headwords(*book, search(*book, "◆心不全")), ElementsAre("心不全【しんふぜん】"));
    EXPECT_THAT(headwords(*book, search(*book, "◆しんふぜん")), ElementsAre("心不全【しんふぜん】"));
    EXPECT_THAT(headwords(*book, search(*book, "□心")),
                UnorderedElementsAre("心筋梗塞【しんきんこうそく】", "心不全【しんふぜん】"));
    EXPECT_THAT(headwords(*book, search(*book, "△肺")),
                UnorderedElementsAre("肺炎【はいえん】", "気管支喘息【きかんしぜんそく】"));
    EXPECT_THAT(headwords(*book, search(*book, "▽０▼０循環器▼１心不全")), ElementsAre("心不全【しんふぜん】"));
    // The term matches but the field does not, so both entries of the block must agree.
    EXPECT_EQ(search(*book, "▽０▼０呼吸器▼１心不全").size(), 0u);

    uint16_t blocks = 0;
    ASSERT_EQ(book->Fn_GetMultiSearchCount(&blocks), 0u);
    EXPECT_EQ(blocks, 1);
    char* name = nullptr;
    ASSERT_EQ(book->Fn_GetMultiSearchName(0, &name), 0u);
    Buffer n(name);
    EXPECT_EQ(platform::macjapanese::toUtf8(name), "分野と用語");
    char* label = nullptr;
    bool candidates = true;
    ASSERT_EQ(book->Fn_GetMultiSearchEntryInfo(0, 1, &label, &candidates), 0u);
    Buffer l(label);
    // The label goes through EucToJisX first, unlike the block name above, which is read as
    // Shift-JIS.
    EXPECT_EQ(EucToJisX(label), jis("用語"));
    EXPECT_FALSE(candidates);
    EXPECT_EQ(book->Fn_GetMultiSearchEntryInfo(0, 2, &label, &candidates), SDIC_ERR_BAD_ARGUMENT);
}
