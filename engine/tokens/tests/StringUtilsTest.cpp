/*
 * Checks the narrow and wide string helpers, an ordered intrusive list, the log hook and the
 * use-counted module state. Narrow text is taken as double-byte, where a pair such as \x83\x41 is
 * one character although its second byte equals an ASCII letter. The log function outlives a
 * single call, so the test that sets it puts it back to null at its end.
 */
#include "engine/tokens/ModuleInit.h"
#include "engine/tokens/StringUtils.h"

#include <gtest/gtest.h>

TEST(StringUtils, SuffixesRespectCharacterBoundaries) {
    // \x83\x5C is one character whose second byte equals a backslash. A bytewise comparison would
    // wrongly find the suffix here.
    EXPECT_FALSE(EndsWith("a\x83\x5C", "\x5C"));
    EXPECT_TRUE(EndsWith("a\x83\x5C", "\x83\x5C"));
    EXPECT_TRUE(EndsWith("a\\", "\\"));
    EXPECT_TRUE(CaseInsensitiveEndsWith("Running", "ING"));
    EXPECT_TRUE(EndsWith(std::wstring_view(L"abc"), std::wstring_view(L"bc")));
}

TEST(StringUtils, CaseInsensitiveEquality) {
    EXPECT_TRUE(CaseInsensitiveEqual("Abc", "aBC"));
    EXPECT_FALSE(CaseInsensitiveEqual("ab", "abc"));
    EXPECT_FALSE(CaseInsensitiveEqual("\x83\x41", "\x83\x61"));  // two katakana, not a letter pair
    // The length 2 cuts "abX" to "ab", and -1 means up to the terminator.
    EXPECT_TRUE(CaseInsensitiveEqual("abX", 2, "AB", -1));
    EXPECT_TRUE(CaseInsensitiveEqual(L"Dose", 4, L"dOSE", -1));
}

TEST(StringUtils, WhiteSpace) {
    // Each run of white space becomes one space, at the ends too; nothing is trimmed.
    EXPECT_EQ(NormalizeInternalWhitespace("  a\t\nb "), " a b ");
    EXPECT_EQ(NormalizeInternalWhitespace(std::wstring_view(L"a  b")), L"a b");
    EXPECT_EQ(TrimWhitespaceFromLeft(" \tx "), "x ");
    EXPECT_EQ(TrimWhitespaceFromRight(" x \n"), " x");
    char buf[] = "a\r\nb\rc\r";
    // Works in place and keeps the length: the \r of a \r\n pair becomes a space, and a lone \r
    // stays.
    HomegeniseLineEnds(buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "a \nb\rc\r");
}

TEST(StringUtils, Substrings) {
    EXPECT_EQ(Mid("abc", 3), "");
    EXPECT_EQ(Mid("abc", 3, 1), "");
    EXPECT_EQ(Mid("abc", 1, 10), "bc");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Mid(std::wstring_view(L"abc"), 1), L"bc");
}

TEST(StringUtils, CaseMappingLeavesDoubleByteCharactersAlone) {
    std::string s = "Ab\x83\x41z";  // ア has the trail byte 'A'
    ToLower(&s);
    EXPECT_EQ(s, "ab\x83\x41z");
    // The 1 is the index to start from, so the first letter stays in lower case.
    ToUpper(&s, 1);
    EXPECT_EQ(s, "aB\x83\x41Z");
    std::wstring w = L"hELLO";
    ToTopUpperOtherLower(&w);
    EXPECT_EQ(w, L"Hello");
}

TEST(StringUtils, TokensAndWords) {
    const char* c = "  ab cd";
    EXPECT_EQ(GetNextToken(c), "ab");
    // The pointer is moved to just behind the token; at the end it rests on the terminator, and
    // further calls give an empty string.
    EXPECT_STREQ(c, " cd");
    EXPECT_EQ(GetNextToken(c), "cd");
    EXPECT_EQ(GetNextToken(c), "");
    EXPECT_EQ(*c, '\0');

    const char* q = "\"a b\" c 'open";
    EXPECT_EQ(GetNextTokenQ(q), "a b");
    EXPECT_EQ(GetNextTokenQ(q), "c");
    // A quote that is never closed takes the rest of the text.
    EXPECT_EQ(GetNextTokenQ(q), "open");

    std::string rest;
    EXPECT_EQ(GetLastWord(rest, "one two  "), "two");
    EXPECT_EQ(rest, "one ");
    // Words are counted from 0 at the end, and a count past the first word gives an empty string.
    EXPECT_EQ(GetNthWordFromEnd("one two three", 1), "two");
    EXPECT_EQ(GetNthWordFromEnd("one", 3), "");
}

namespace {
struct Item {
    // Must stay the first member: the code casts between olist_elem* and Item*.
    olist_elem link;
    int value;
};
int compareItems(olist_elem* a, olist_elem* b) {
    return reinterpret_cast<Item*>(a)->value - reinterpret_cast<Item*>(b)->value;
}
}  // namespace

TEST(StringUtils, OrderedIntrusiveList) {
    olist_elem* head = OlistCreate();
    bool found = true;
    Item probe{{}, 5};
    // The insert point is the node to insert after, hence the head for an empty list.
    EXPECT_EQ(OlistInsertPoint(head, &probe.link, compareItems, &found), head);
    EXPECT_FALSE(found);

    Item items[] = {{{}, 3}, {{}, 1}, {{}, 2}};
    for (auto& item : items) OlistInsert(OlistInsertPoint(head, &item.link, compareItems, &found), &item.link);
    std::vector<int> order;
    for (olist_elem* n = OlistElem(head); n; n = OlistNext(n)) order.push_back(reinterpret_cast<Item*>(n)->value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    Item two{{}, 2};
    OlistInsertPoint(head, &two.link, compareItems, &found);
    EXPECT_TRUE(found);
    // Removes the node after the one given, so passing the head takes out the smallest value and
    // leaves 2 and 3.
    EXPECT_EQ(reinterpret_cast<Item*>(OlistRemove(head))->value, 1);
    EXPECT_FALSE(OlistEmpty(head));
    OlistDestroy(head);
}

TEST(StringUtils, OutputStringsSetsAndLogging) {
    char* out = nullptr;
    FillOutString(&out, "xK-dummyx");
    EXPECT_STREQ(out, "==");
    FillOutString(&out, "text");
    EXPECT_STREQ(out, "text");
    MakeOutString(&out, 3);
    // The buffer belongs to the caller and is released as an array.
    delete[] out;

    char buf[16];
    // A count of 0 copies up to and including the terminator, hence 3 for "ab"; a count of 2
    // copies just two characters.
    char* p = MemAppend(buf, "ab", 0);
    EXPECT_EQ(p, buf + 3);
    EXPECT_EQ(MemAppend(buf, "xyz", 2), buf + 2);

    const wchar_t* table[] = {L"b", L"a", L"b", nullptr};
    StringSetWithNiceInitializer set(table);
    EXPECT_EQ(set.size(), 2u);

    // Static, so that the lambda can use it without a capture.
    static std::string seen;
    PWarning("not logged", nullptr, __FILE__, __LINE__);
    SetLogFunction([](uint16_t, bool, const char* message, const char*, const char*, int) { seen = message; });
    // The lambda assigns message to a string, which a null pointer would break, so null must not
    // reach it.
    PWarning(nullptr, "t", __FILE__, __LINE__);
    EXPECT_EQ(seen, "");
    PWarning("careful", "t", __FILE__, __LINE__);
    EXPECT_EQ(seen, "careful");
    SetLogFunction(nullptr);
}

TEST(ModuleInit, StateLivesWhileAnyUserDoes) {
    ASSERT_GT(Shared_ModuleInit::sCount, 0);  // the static users of this program
    int before = Shared_ModuleInit::sCount;
    {
        Shared_ModuleInit extra;
        EXPECT_EQ(Shared_ModuleInit::sCount, before + 1);
        EXPECT_NE(sCounterList_Shared_CritSec, nullptr);
    }
    EXPECT_EQ(Shared_ModuleInit::sCount, before);
    // The state outlives extra because the static users still hold it.
    EXPECT_NE(sCounterList_Shared_CritSec, nullptr);
    unsigned* counter = NewCounter_Shared();
    EXPECT_EQ(*counter, 0u);
    DeleteCounter_Shared(counter);

    struct Small : BlockAllocated<Small> {
        int x = 7;
    };
    auto* s = new Small;
    EXPECT_EQ(s->x, 7);
    delete s;
}
