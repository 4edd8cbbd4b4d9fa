/*
 * Builds books whose body is written unit by unit and checks how entries are read back: where they
 * end, how neighbours are found and how headwords are cleaned up. Units composes the text and
 * remembers nothing but its bytes, so a test notes size() as it goes and uses those numbers as
 * positions. RawBook stores the text as a book and turns such positions into block and offset and
 * back. Expected results are mostly cut from the same bytes. The last tests hold rules that depend
 * on the book's ID.
 */
#include "TestBooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// Book text written unit by unit.
struct Units {
    std::string bytes;
    // High byte first. Returning *this lets calls be chained.
    Units& u(unsigned v) {
        bytes.push_back(char(v >> 8));
        bytes.push_back(char(v & 0xFF));
        return *this;
    }
    Units& t(std::string_view utf8) {
        bytes += jis(utf8);
        return *this;
    }
    // Keyword start with its parameter, headword, keyword end, new line, body, new line. That is
    // 10 bytes plus 2 for each character: あか with 赤 makes 16.
    Units& entry(std::string_view head, std::string_view body) {
        return u(0x1F41).u(0x0100).t(head).u(0x1F61).u(0x1F0A).t(body).u(0x1F0A);
    }
    std::size_t size() const { return bytes.size(); }
};

// A book whose body section is exactly `text`, starting at block 1.
struct RawBook {
    // Declared before book, so that the book is destroyed first and the folder after it.
    TempDir dir;
    std::unique_ptr<CSPrivateDicV2> book;
    RawBook(const std::string& text, uint32_t id = 7, bool menu = false) {
        writer::BookWriter w(dir.path());
        w.bookID = id;
        w.addSection(0x0000, "HONMON", std::vector<uint8_t>(text.begin(), text.end()));
        if (menu) w.addSection(0x0001, "MENU", std::vector<uint8_t>(text.begin(), text.end()));
        book = openBook(w.finish());
    }
    // Blocks count from 1 and hold 2048 bytes: position 2050 is block 2, offset 2. next() and
    // prev() do the reverse.
    static _SDICADDRESS at(std::size_t offset) { return {1 + uint32_t(offset / 2048), uint32_t(offset % 2048)}; }
    // Gives an empty string on failure; pass rc to tell that from an empty body.
    std::string body(std::size_t offset, uint32_t* rc = nullptr) {
        char* data = nullptr;
        uint32_t length = 0;
        _SDICADDRESS a = at(offset);
        uint32_t r = book->Fn_GetBodyData(&a, &data, &length);
        if (rc) *rc = r;
        Buffer owned(data);
        return r ? std::string() : std::string(data, length);
    }
    // The reported length includes a closing unit of two zero bytes, which is checked and then cut
    // off.
    std::string head(std::size_t offset, bool keep = false) {
        char* text = nullptr;
        uint16_t length = 0;
        _SDICADDRESS a = at(offset);
        if (book->Fn_GetHeadword(&a, &text, &length, keep)) return "<error>";
        Buffer owned(text);
        EXPECT_EQ(text[length - 1], 0);
        EXPECT_EQ(text[length - 2], 0);
        return std::string(text, length - 2);
    }
    uint32_t next(std::size_t offset, std::size_t* to) {
        _SDICADDRESS a = at(offset), b;
        uint32_t rc = book->Fn_GetNextEntryAddress(&a, &b);
        // On failure *to keeps its old value, so callers check the code first.
        if (!rc) *to = (b.dwBlock - 1) * 2048 + b.dwOffset;
        return rc;
    }
    uint32_t prev(std::size_t offset, std::size_t* to) {
        _SDICADDRESS a = at(offset), b;
        uint32_t rc = book->Fn_GetPrevEntryAddress(&a, &b);
        if (!rc) *to = (b.dwBlock - 1) * 2048 + b.dwOffset;
        return rc;
    }
};

}  // namespace

TEST(EntryData, ControlCodeLengthsOneByOne) {
    struct Case {
        unsigned code;
        std::size_t length;
        // The unit after the code, which decides the length of some codes: 0x1F4A takes 18 bytes
        // with 1 or 2, 4 with 3 and 16 with 0x0010.
        unsigned param = 0x1F03;
    } cases[] = {
        {0x1F02, 2}, {0x1F0A, 2}, {0x1F09, 4}, {0x1F1A, 4}, {0x1F1B, 4}, {0x1F1C, 4}, {0x1F1D, 4}, {0x1F1E, 4},
        {0x1F3A, 4}, {0x1F42, 4}, {0x1F4C, 4}, {0x1F36, 14}, {0x1F37, 12}, {0x1F44, 12}, {0x1F48, 12},
        {0x1F49, 12}, {0x1F39, 46}, {0x1F3C, 20}, {0x1F4D, 20}, {0x1F41, 4, 0x0200},
        {0x1F4A, 18, 0x0001}, {0x1F4A, 18, 0x0002}, {0x1F4A, 4, 0x0003}, {0x1F4A, 16, 0x0010},
        {0x1F4B, 8}, {0x1F62, 8}, {0x1F63, 8}, {0x1F64, 8},
        {0x1F4E, 42, 0x0001}, {0x1F4E, 4, 0x0005}, {0x1F4E, 40, 0x0000},
        {0x1F61, 2}, {0x1FE0, 4}, {0x1FE2, 4}, {0x1FE4, 4}, {0x1FE6, 4}, {0x1FE1, 2}, {0x1FE3, 2},
        {0x1FE5, 2}, {0x1FE7, 2}, {0x1FEB, 2}, {0x1F6F, 2}, {0x1F04, 2},
    };
    for (const auto& c : cases) {
        // Parameters read as 0x1F03: a length too short stops at them, one too long skips the end.
        Units text;
        text.u(0x1F02).u(0x1F41).u(0x0100).t("ＡＢ").u(0x1F61).u(0x1F0A).u(c.code);
        // Starts at 2 because the code itself is the first unit of its length.
        for (std::size_t i = 2; i < c.length; i += 2) text.u(i == 2 ? c.param : 0x1F03);
        text.t("ＣＤ").u(0x1F03);
        RawBook b(text.bytes);
        std::string body = b.body(2);
        EXPECT_EQ(body.size(), 12 + c.length + 6) << std::hex << c.code << " " << std::dec << c.length;
    }
    // 0x1F4F takes 50 bytes when the unit 34 bytes on is 0x1F6F, else 36.
    for (bool marked : {false, true}) {
        Units text;
        text.u(0x1F41).u(0x0100).t("ＡＢ").u(0x1F61).u(0x1F4F);
        // The unit at 34 decides the length. The other filler is 0x1F03, so a wrong length ends
        // the body early or takes in too much.
        for (std::size_t i = 2; i < (marked ? 50u : 36u); i += 2) text.u(i == 34 && marked ? 0x1F6F : i == 34 ? 0x2121 : 0x1F03);
        text.t("Ｃ").u(0x1F03);
        RawBook b(text.bytes);
        // 10 bytes before the code, and 4 after it for Ｃ and 0x1F03.
        EXPECT_EQ(b.body(0).size(), 10 + (marked ? 50u : 36u) + 4) << marked;
    }
}

TEST(EntryData, EntriesEndAtTheNextKeywordOrTheEndOfText) {
    Units text;
    text.u(0x1F02);
    std::size_t a = text.size();
    text.entry("あか", "赤い");
    text.u(0x1F0A);  // two new lines between the entries
    std::size_t b = text.size();
    text.entry("あお", "青い");
    std::size_t indent = text.size();
    text.u(0x1F09).u(0x0002);
    std::size_t c = text.size();
    text.entry("きいろ", "黄色");
    std::size_t bracket = text.size();
    text.t("【");
    text.entry("しろ】", "白");
    text.u(0x1F03);
    RawBook book(text.bytes);

    EXPECT_EQ(book.body(a), text.bytes.substr(a, b - a));  // new lines up to the next keyword belong to it
    EXPECT_EQ(book.body(b), text.bytes.substr(b, indent - b));  // the indent belongs to the next entry
    EXPECT_EQ(book.body(indent), text.bytes.substr(indent, bracket - indent));  // and so does 【
    EXPECT_EQ(book.body(bracket), text.bytes.substr(bracket));  // the last one includes 0x1F03

    std::size_t to = 0;
    ASSERT_EQ(book.next(a, &to), 0u);
    EXPECT_EQ(to, b);  // after both new lines
    ASSERT_EQ(book.next(b, &to), 0u);
    EXPECT_EQ(to, indent);
    ASSERT_EQ(book.next(indent, &to), 0u);
    EXPECT_EQ(to, bracket);
    EXPECT_EQ(book.next(bracket, &to), SDIC_ERR_NO_NEIGHBOUR);

    EXPECT_EQ(book.prev(a, &to), SDIC_ERR_NO_NEIGHBOUR);
    ASSERT_EQ(book.prev(b, &to), 0u);
    EXPECT_EQ(to, a);
    // c is the keyword itself, behind its indent. Stepping back from there leads to the entry
    // before, not to the indent of its own entry. The same goes for bracket + 2 and its 【.
    ASSERT_EQ(book.prev(c, &to), 0u);
    EXPECT_EQ(to, b);
    ASSERT_EQ(book.prev(bracket + 2, &to), 0u);
    EXPECT_EQ(to, indent);
    // Text is made of two-byte units, so an odd offset is refused.
    _SDICADDRESS odd{1, 3}, out;
    EXPECT_EQ(book.book->Fn_GetPrevEntryAddress(&odd, &out), SDIC_ERR_BAD_ARGUMENT);

    // The body-wide variants keep to the body section.
    _SDICADDRESS outside{50, 0};
    EXPECT_EQ(book.book->Fn_GetZenbunNextEntryAddress(&outside, &out), SDIC_ERR_NO_NEIGHBOUR);
    _SDICADDRESS first = RawBook::at(a);
    ASSERT_EQ(book.book->Fn_GetZenbunNextEntryAddress(&first, &out), 0u);
    // The whole text fits into block 1, so offset and position are the same number.
    EXPECT_EQ(out.dwOffset, b);
}

TEST(EntryData, Headwords) {
    Units text;
    std::size_t plain = text.size();
    text.entry("いぬ", "犬");
    std::size_t merged = text.size();
    // Two half-width runs side by side. The close and reopen between them disappear from the
    // headword.
    text.u(0x1F41).u(0x0100).u(0x1F04).t("ａｂ").u(0x1F05).u(0x1F04).t("ｃ").u(0x1F05).u(0x1F61).u(0x1F0A).t("本文").u(0x1F0A);
    std::size_t bracket = text.size();
    // The keyword ends before the bracket is closed; the 】 that follows it is still taken into the
    // headword.
    text.u(0x1F41).u(0x0100).t("【あか").u(0x1F61).t("】赤").u(0x1F0A);
    std::size_t decorated = text.size();
    text.u(0x1F41).u(0x0100).u(0x1FE2).u(0x0001).t("かざり").u(0x1FE3).u(0x1F61).u(0x1F0A).t("本文").u(0x1F0A);
    std::size_t lead = text.size();
    text.u(0x1F0A).u(0x0000).t("　").u(0x1F41).u(0x0100).t("おと").u(0x1F61).u(0x1F0A);
    std::size_t longHead = text.size();
    text.u(0x1F41).u(0x0100);
    // 600 bytes, more than a headword may have: it is cut to 510, or 255 characters.
    for (int i = 0; i < 300; ++i) text.t("長");
    text.u(0x1F61).u(0x1F0A).u(0x1F03);
    RawBook book(text.bytes);

    EXPECT_EQ(book.head(plain), jis("いぬ"));
    EXPECT_EQ(book.head(merged), Units().u(0x1F04).t("ａｂｃ").u(0x1F05).bytes);
    EXPECT_EQ(book.head(bracket), jis("【あか】"));
    // The decoration codes stay but lose the parameter 0x0001. With the last argument true the
    // codes are dropped as well.
    EXPECT_EQ(book.head(decorated), Units().u(0x1FE2).t("かざり").u(0x1FE3).bytes);
    EXPECT_EQ(book.head(decorated, true), jis("かざり"));
    EXPECT_EQ(book.head(lead), jis("　おと"));  // new lines before any text are passed over
    EXPECT_EQ(book.head(longHead).size(), 510u);

    char* out = nullptr;
    uint16_t length;
    _SDICADDRESS a = RawBook::at(plain);
    EXPECT_EQ(book.book->Fn_GetHeadword(nullptr, &out, &length, false), SDIC_ERR_BAD_ARGUMENT);
    CSPrivateDicV2 closed;
    EXPECT_EQ(closed.Fn_GetHeadword(&a, &out, &length, false), SDIC_ERR_NOT_OPEN);
}

TEST(EntryData, TruncatedHeadwordsCloseWhatIsOpen) {
    // Never opened: truncation works on the text alone.
    CSPrivateDicV2 book;
    auto truncate = [&](const std::string& text, int chars) {
        // The input ends at a unit of two zero bytes, so one zero would not be enough.
        std::string input = text + std::string(2, '\0');
        char* out = nullptr;
        EXPECT_EQ(book.Fn_TruncateHeadword(input.c_str(), &out, chars), 0u);
        Buffer owned(out);
        std::string r;
        for (std::size_t i = 0; out[i] || out[i + 1]; i += 2) r.append(out + i, 2);
        return r;
    };
    // 0x1F13 is added at the end unless the text already has one.
    EXPECT_EQ(truncate("", 5), Units().u(0x1F13).bytes);
    EXPECT_EQ(truncate(jis("あいう"), 2), Units().t("あい").u(0x1F13).bytes);
    // Codes do not count towards the limit. Runs still open at the cut are closed in the order
    // they were opened, 0x1F05 before 0x1F0F.
    EXPECT_EQ(truncate(Units().u(0x1F13).u(0x1F04).u(0x1F0E).t("ａｂｃ").bytes, 1),
              Units().u(0x1F13).u(0x1F04).u(0x1F0E).t("ａ").u(0x1F05).u(0x1F0F).bytes);
    // Shorter than the limit and already closed, so nothing is added.
    EXPECT_EQ(truncate(Units().u(0x1F13).u(0x1F06).t("ｘ").u(0x1F07).bytes, 9), Units().u(0x1F13).u(0x1F06).t("ｘ").u(0x1F07).bytes);
    char* out = nullptr;
    EXPECT_EQ(book.Fn_TruncateHeadword(nullptr, &out, 3), SDIC_ERR_BAD_ARGUMENT);
}

TEST(EntryData, LongEntriesCrossBlockAndSetEnds) {
    Units text;
    text.u(0x1F02);
    while (text.size() < 16 * 2048 - 700) text.u(0x0000);
    // 700 bytes before the end of block 16. The entry is 3018 bytes long, so it runs through block
    // 17 and 270 bytes into block 18.
    std::size_t at = text.size();
    Units body;
    for (int i = 0; i < 1500; ++i) body.t(i % 2 ? "語" : "ご");
    // entry() returns text itself, so the long body is appended to text, behind the new line that
    // ends the entry.
    text.entry("ながい", "").bytes += body.bytes;
    text.u(0x1F0A);
    std::size_t second = text.size();
    text.entry("つぎ", "次").u(0x1F03);
    RawBook book(text.bytes);
    std::string read = book.body(at);
    EXPECT_EQ(read, text.bytes.substr(at, second - at));
    EXPECT_EQ(book.head(at), jis("ながい"));
    std::size_t to = 0;
    ASSERT_EQ(book.next(at, &to), 0u);
    EXPECT_EQ(to, second);
    ASSERT_EQ(book.prev(second, &to), 0u);
    EXPECT_EQ(to, at);

    char* data = nullptr;
    _SDICADDRESS a = RawBook::at(at);
    ASSERT_EQ(book.book->Fn_ReadData(&a, 3000, &data), 0u);
    Buffer owned(data);
    EXPECT_EQ(std::string(data, 3000), text.bytes.substr(at, 3000));
    EXPECT_EQ(book.book->Fn_ReadData(&a, 0, &data), SDIC_ERR_BAD_ARGUMENT);
    // Far behind the book's last block: a read error, not a bad argument.
    _SDICADDRESS far{400, 0};
    EXPECT_EQ(book.book->Fn_ReadData(&far, 4, &data), SDIC_ERR_READ);
    uint32_t rc = 0;
    _SDICADDRESS beyond{400, 0};
    char* body2 = nullptr;
    uint32_t length = 0;
    rc = book.book->Fn_GetBodyData(&beyond, &body2, &length);
    EXPECT_EQ(rc, SDIC_ERR_READ);
}

TEST(EntryData, MenuPages) {
    auto word = openBook(sampleBook("WORDBOOK"));
    char* data = nullptr;
    uint32_t length = 0;
    bool more = true;
    // A null address stands for the start of the menu section.
    ASSERT_EQ(word->Fn_GetMenuData(nullptr, &data, &length, &more), 0u);
    Buffer first(data);
    EXPECT_TRUE(more);  // the section's first unit is the 0x1F02 itself
    // Offset 2 steps over the 0x1F02 at the start of the section.
    _SDICADDRESS whole{word->sections()[std::size_t(word->Fp_FindBookControlEntry(0x01))].firstBlock, 2};
    ASSERT_EQ(word->Fn_GetMenuData(&whole, &data, &length, &more), 0u);
    Buffer owned(data);
    EXPECT_FALSE(more);  // a whole page: after 0x1F02 and up to 0x1F03
    std::string page(data, length);
    EXPECT_EQ(page.substr(page.size() - 2), std::string("\x1F\x03", 2));
    EXPECT_NE(utf8OfJis(page).find("apple"), std::string::npos);
    EXPECT_EQ(word->Fn_GetColorMenuData(nullptr, &data, &length), SDIC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(word->Fn_GetMenuData(nullptr, nullptr, &length, &more), SDIC_ERR_BAD_ARGUMENT);

    Units text;
    text.entry("いぬ", "犬").u(0x1F03);
    RawBook noMenu(text.bytes);
    EXPECT_EQ(noMenu.book->Fn_GetMenuData(nullptr, &data, &length, &more), SDIC_ERR_NOT_AVAILABLE);
    RawBook withMenu(text.bytes, 7, true);
    ASSERT_EQ(withMenu.book->Fn_GetMenuData(nullptr, &data, &length, &more), 0u);
    Buffer second(data);
    EXPECT_TRUE(more);  // not preceded by 0x1F02
}

TEST(EntryData, KnownCorrectionsOfParticularBooks) {
    // Book 0x8B carries a known fault in the entry at block 25, offset 1550.
    Units text;
    while (text.size() < 24 * 2048 + 1550) text.u(0x0000);
    // 24 * 2048 + 1550, which is block 25, offset 1550.
    std::size_t at = text.size();
    text.u(0x1F41).u(0x0100);
    for (int i = 0; i < 60; ++i) text.t("あ");
    text.u(0x1F03);
    // The same text under two IDs: 0x8A must come back unchanged.
    for (uint32_t id : {0x8Bu, 0x8Au}) {
        RawBook book(text.bytes, id);
        std::string body = book.body(at);
        ASSERT_EQ(body.size(), 126u);
        bool corrected = id == 0x8B;
        // あ is 0x24 0x22 and the characters start at an even offset, so these odd positions are
        // low bytes. Changing one gives another character of the same row.
        EXPECT_EQ(body[13] == 0x45 && body[99] == 0x45 && body[15] == 0x44 && body[101] == 0x44, corrected);
        EXPECT_EQ(book.head(at).substr(4, 4) == std::string("\x24\x45\x24\x44", 4), corrected);
    }
}

TEST(EntryData, HeadwordRulesOfParticularBooks) {
    // Puts the text into a decoration between あ and い, inside the keyword.
    auto hidden = [](std::string_view text) {
        return Units().u(0x1F41).u(0x0100).t("あ").u(0x1FE2).u(0x0000).t(text).u(0x1FE3).t("い").u(0x1F61).u(0x1F0A).bytes;
    };
    // Book 0x135 turns certain decorated words into a mark, drops ふりがな and keeps 省略 as plain text,
    // while 0x136 leaves the decoration in. On reaching 0x1F42, 0x130 reads on and 0x131 stops.
    // 0x92 takes 0x1FE0 as having no parameter, so the 0x1F04 behind it survives; 0x93 swallows
    // that 0x1F04 as the parameter.
    struct Case {
        uint32_t book;
        std::string text;
        std::string head;
    } cases[] = {
        {0x135, hidden("連濁終"), jis("あ∋い")},
        {0x135, hidden("連濁開"), jis("あ∈い")},
        {0x135, hidden("歴史仮ア終"), jis("あ★い")},
        {0x135, hidden("ルビＧ開"), jis("あ（い")},
        {0x135, hidden("ふりがな"), jis("あい")},
        {0x135, hidden("省略"), jis("あ省略い")},
        {0x136, hidden("ふりがな"), Units().t("あ").u(0x1FE2).t("ふりがな").u(0x1FE3).t("い").bytes},
        {0x130, Units().u(0x1F41).u(0x0100).t("え").u(0x1F42).t("お").u(0x1F0A).bytes, jis("えお")},
        {0x131, Units().u(0x1F41).u(0x0100).t("え").u(0x1F42).t("お").u(0x1F0A).bytes, jis("え")},
        {0x138, Units().u(0x1F41).u(0x0100).t("か").u(0x1FE0).u(0x0102).t("き").u(0x1F0A).bytes,
         Units().t("か").u(0x1FE0).u(0x0102).t("き").bytes},
        {0x92, Units().u(0x1F41).u(0x0100).t("か").u(0x1FE0).u(0x1F04).t("ｋ").u(0x1F05).u(0x1F0A).bytes,
         Units().t("か").u(0x1F04).t("ｋ").u(0x1F05).bytes},
        {0x93, Units().u(0x1F41).u(0x0100).t("か").u(0x1FE0).u(0x1F04).t("ｋ").u(0x1F05).u(0x1F0A).bytes,
         Units().t("かｋ").u(0x1F05).bytes},
    };
    for (const auto& c : cases) {
        RawBook book(c.text + Units().u(0x1F03).bytes, c.book);
        EXPECT_EQ(book.head(0), c.head) << std::hex << c.book << " " << utf8OfJis(c.text);
    }
}

TEST(EntryData, EntryEndsOfParticularBooks) {
    // Book 102 subtracts the indent of the next keyword but measures on to the end of text.
    Units text;
    // 16 bytes of entry, 4 of indent, 16 of entry and 2 of 0x1F03 make 38. The three books measure
    // the first body as 16, 38 - 4 = 34 and 38.
    text.entry("あか", "赤").u(0x1F09).u(0x0001).entry("あお", "青").u(0x1F03);
    RawBook other(text.bytes, 7), book102(text.bytes, 102), book101(text.bytes, 101);
    std::size_t first = Units().entry("あか", "赤").size();
    EXPECT_EQ(other.body(0).size(), first);
    EXPECT_EQ(book102.body(0).size(), text.size() - 4);
    EXPECT_EQ(book101.body(0).size(), text.size());  // book 101 ends entries at keyword ends instead
}
