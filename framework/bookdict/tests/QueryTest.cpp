/*
 * Checks the query language of an open book and the hit sets behind it. A term starts with a match
 * sign (◆ exact, □ beginning, ■ ending), ◇ means and, │ means or, and ⊂ ⊃ group. The fixture opens
 * the word book anew for each test, and its find helper runs a query and turns the hits into
 * headwords. Hits stay in the book after a query, so a later one can narrow them. The last test
 * uses HitTree values without a book.
 */
#include "TestBooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bookdict;
using namespace bookdict::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Query : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the book without
    // checking it.
    void SetUp() override {
        book = openBook(sampleBook("WORDBOOK"));
        ASSERT_TRUE(book->isOpen());
    }
    std::vector<std::string> find(std::string_view q, uint32_t* rc = nullptr, long* first = nullptr, bool keep = false) {
        return headwords(*book, search(*book, q, rc, first, keep));
    }
    std::unique_ptr<CSPrivateDicV2> book;
};

}  // namespace

TEST_F(Query, CombinesTermsInBodyOrder) {
    // Entries lie in the body in source order: apple, apricot, coffee, tea, window, widow, ...
    struct Case {
        const char* query;
        std::vector<std::string> headwords;
    } cases[] = {
        {"◆tea│◆apple", {"apple", "tea"}},
        {"□ap◇◆apricot", {"apricot"}},
        {"□a◇⊂◆tea│◆apricot⊃", {"apricot"}},
        {"⊂◆tea│◆apricot⊃◇□a", {"apricot"}},
        {"◆apple│□ap", {"apple", "apricot"}},  // a hit found twice appears once
        {"◆apple◇◆nothing│◆tea", {}},           // an empty AND ends the whole query
        {"◆nothing│◆tea", {"tea"}},
        {"□w◇■w", {"window", "widow"}},
        {"⊂⊂◆tea⊃⊃", {"tea"}},
    };
    // Traced for "□a◇⊂◆tea│◆apricot⊃": the first term gives apple and apricot, the group gives tea
    // and apricot, and only apricot is in both.
    for (const auto& c : cases) {
        uint32_t rc = 1;
        EXPECT_EQ(find(c.query, &rc), c.headwords) << c.query;
        EXPECT_EQ(rc, 0u) << c.query;
    }
}

TEST_F(Query, SyntaxErrors) {
    for (const char* q : {"◆apple◇", "◆a◆b", "apple", "◆a⊂◆b⊃", "◆tea⊃◆apple", "│◆tea", "◆tea◇◇◆tea", "⊂◆tea⊃tea"}) {
        uint32_t rc = 0;
        long count = -1;
        std::string jq = jis(q);
        // One variable takes both outputs. It starts at -1, so the 0 expected below shows that the
        // call resets it even when it fails.
        rc = book->Fn_ExecIndexSearch(jq.c_str(), 0, false, &count, &count);
        EXPECT_EQ(rc, SDIC_ERR_SYNTAX) << q;
        EXPECT_EQ(count, 0) << q;
    }
    uint32_t rc = 0;
    find("◆" + std::string(62, 'a'), &rc);  // 2 + 124 + 1 bytes: fits the term buffer
    EXPECT_EQ(rc, 0u);
    // One letter more makes 2 + 126 + 1 = 129 bytes, which is refused as a syntax error, not cut
    // to fit.
    find("◆" + std::string(63, 'a'), &rc);
    EXPECT_EQ(rc, SDIC_ERR_SYNTAX);
    find("◆" + std::string(2000, 'a') + "│◆tea", &rc);
    EXPECT_EQ(rc, SDIC_ERR_SYNTAX);
    long count, first;
    EXPECT_EQ(book->Fn_ExecIndexSearch("", 0, false, &count, &first), SDIC_ERR_BAD_ARGUMENT);
    EXPECT_EQ(book->Fn_ExecIndexSearch(nullptr, 0, false, &count, &first), SDIC_ERR_BAD_ARGUMENT);
    // A single byte at the end can't form a two-byte character.
    std::string odd = jis("◆tea") + "x";
    EXPECT_EQ(book->Fn_ExecIndexSearch(odd.c_str(), 0, false, &count, &first), SDIC_ERR_SYNTAX);
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "⊂";
    find(deep + "◆tea", &rc);
    EXPECT_EQ(rc, SDIC_ERR_SYNTAX);
}

TEST_F(Query, KeepPreviousNarrowsAndFirstIndexPointsAtTheFirstHit) {
    long first = -1;
    EXPECT_THAT(find("◆tea│◆apricot│◆apple", nullptr, &first), ElementsAre("apple", "apricot", "tea"));
    // Hits are sorted by body position as apple 0, apricot 1, tea 2. The first term is tea, hence
    // 2 and not 0.
    EXPECT_EQ(first, 2);  // the first term's first hit
    EXPECT_THAT(find("□a", nullptr, &first, true), ElementsAre("apple", "apricot"));
    EXPECT_EQ(first, 0);
    EXPECT_THAT(find("◆apricot", nullptr, &first, true), ElementsAre("apricot"));
    EXPECT_EQ(book->Fn_GetHitCount(), 1);
    _SDICITEMADDRESS item;
    EXPECT_EQ(book->Fn_GetSearchResult(0, &item), 0u);
    EXPECT_EQ(book->Fn_GetSearchResult(1, &item), SDIC_ERR_BAD_ARGUMENT);
    EXPECT_EQ(book->Fn_GetSearchResult(0, nullptr), SDIC_ERR_BAD_ARGUMENT);
    book->Fn_ClearSearchResult();
    EXPECT_EQ(book->Fn_GetHitCount(), 0);
    EXPECT_THAT(find("◆tea", nullptr, nullptr, true), ElementsAre("tea"));  // nothing to narrow
}

TEST(QuerySets, CompositeTreeKeepsTheFirstInputsItems) {
    HitTree a, b;
    // x and y share the body address {5, 10} but differ in headword, so the comparison treats them
    // as one item. The headword block, 1 or 2, tells which was kept.
    _SDICITEMADDRESS x{0, {1, 1}, {5, 10}}, y{0, {2, 2}, {5, 10}}, z{0, {3, 3}, {6, 0}};
    a.add(x, GFnCompareBodyAddress);
    b.add(y, GFnCompareBodyAddress);
    b.add(z, GFnCompareBodyAddress);
    auto both = CSSingleDicObject::Fp_CompositeTree(a, b, true);
    ASSERT_EQ(both.count(), 1);
    EXPECT_EQ(both.find(&y, GFnCompareBodyAddress)->headword.dwBlock, 1u);
    auto either = CSSingleDicObject::Fp_CompositeTree(a, b, false);
    EXPECT_EQ(either.count(), 2);
    EXPECT_EQ(either.find(&y, GFnCompareBodyAddress)->headword.dwBlock, 1u);
    EXPECT_TRUE(CSSingleDicObject::Fp_CompositeTree(HitTree(), b, true).empty());
}
