// The book wrapper: query building, searches over the sample books, buffers, multi-search
// candidate levels; and the conversion of book text into Shift-JIS.
#include "TestBooks.h"
#include "framework/bookdict/QKEDEngineText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// The buffer has the full kQuerySize the engine may fill. The result is taken up to its first zero
// byte, which works because no byte of a JIS character is zero.
std::string query(QKEDEngine& e, uint32_t method, const std::string& key, bool lists) {
    char out[QKEDEngine::kQuerySize] = {};
    e.makeSingleKeyword(method, key.c_str(), out, lists);
    return std::string(out);
}

}  // namespace

// A query starts with a two-byte operator picked by the method, then holds the key in two-byte
// JIS. Method 1 gives 0x2221, and the ASCII letter a (0x61) becomes the wide letter 0x2361, so
// "ab" under method 1 is 22 21 23 61 23 62.
TEST(QKEDEngine, SingleKeywordQueries) {
    QKEDEngine e;
    struct Case {
        uint32_t method;
        const char* key;
        bool lists;
        std::string expected;
    } cases[] = {
        {1, "ab", false, "\x22\x21\x23\x61\x23\x62"},
        {2, "ab", false, "\x22\x22\x23\x61\x23\x62"},
        {99, "ab", false, "\x22\x22\x23\x61\x23\x62"},  // unknown methods search forward
        {4, "a", false, "\x22\x23\x23\x61"},
        {32, "a", false, "\x22\x24\x23\x61"},
        {64, "a", false, "\x22\x25\x23\x61"},
        {2, "x,y", true, "\x22\x3E\x22\x22\x23\x78\x28\x22\x22\x22\x23\x79\x22\x3F"},
        {2, "x,y", false, "\x22\x22\x23\x78\x21\x24\x23\x79"},  // a comma is only a character here
    };
    // With lists on, "x,y" becomes a group: 0x223E opens it, each part gets its own operator,
    // 0x2822 stands between the parts and 0x223F closes it. With lists off, the comma is converted
    // like a letter, to 0x2124.
    for (const auto& c : cases) EXPECT_EQ(query(e, c.method, c.key, c.lists), c.expected) << c.key;
    EXPECT_EQ(query(e, 1, sjis("心"), false), "\x22\x21" + jis("心"));
}

TEST(QKEDEngine, QueriesStayInsideTheirBuffer) {
    QKEDEngine e;
    // Commas are bounded like characters, and a group always closes.
    std::string commas(3000, ',');
    // At two bytes or more for each comma, 3000 of them would need over 6000 bytes, so the builder
    // must stop early and still keep room for the two closing bytes.
    std::string q = query(e, 2, commas, true);
    EXPECT_LE(q.size(), 2047u);
    EXPECT_EQ(q.substr(q.size() - 2), "\x22\x3F");
    std::string letters(3000, 'a');
    q = query(e, 2, "a," + letters, true);
    EXPECT_LE(q.size(), 2047u);
    EXPECT_EQ(q.substr(q.size() - 2), "\x22\x3F");

    // The 16 extra bytes hold 0x7F as a guard; the check on the byte at kQuerySize at the end of
    // the test shows whether a write ran past the limit.
    char out[QKEDEngine::kQuerySize + 16];
    std::memset(out, 0x7F, sizeof out);
    // Block 1 is written as 0x2226 and the wide digit 1. The first key is empty and leaves no
    // trace, while the second is written as field 1, since fields count from zero.
    e.makeFukugouKeyword(1, "", jis("心").c_str(), "", "", "", out);
    EXPECT_EQ(std::string(out), std::string("\x22\x26\x23\x31\x22\x27\x23\x31") + jis("心"));
    // A key that does not fit is left out instead of written past the buffer.
    std::string huge(2100, '\x30');
    e.makeFukugouKeyword(0, jis("心").c_str(), huge.c_str(), "", "", "", out);
    EXPECT_EQ(std::string(out), std::string("\x22\x26\x23\x30\x22\x27\x23\x30") + jis("心"));
    EXPECT_EQ(uint8_t(out[QKEDEngine::kQuerySize]), 0x7F);
}

TEST(QKEDEngine, SearchesOverTheSampleBooks) {
    QKEDEngine e;
    // A search without a book reports no hits instead of failing, so callers can't tell this case
    // from a word that isn't there.
    EXPECT_EQ(e.SingleSearch(1, "apple"), 0);  // no book yet
    ASSERT_TRUE(e.OpenDictionary(sampleBook("WORDBOOK").c_str()));
    EXPECT_EQ(e.GetDictID(), 0x1101u);
    EXPECT_EQ(e.GetAvailableMethods(), 0x001u | 0x002 | 0x004 | 0x040 | 0x100 | 0x800 | 0x1000);
    EXPECT_EQ(e.GetDictIcon(), nullptr);
    EXPECT_EQ(e.SingleSearch(1, "apple"), 1);
    EXPECT_EQ(e.SingleSearch(2, "ap"), 2);
    // (ap or te) and exactly apple.
    EXPECT_EQ(e.AndOrSearch(2, "ap,te", 1, "apple", 0, "", 0, nullptr, 0, nullptr), 1);
    // Joined by 0, the terms are alternatives: "ap" gives two entries, "te" adds one, and apple is
    // already among them, so the total stays 3.
    EXPECT_EQ(e.AndOrSearch(2, "ap,te", 0, "apple", 0, "", 0, nullptr, 0, nullptr), 3);
    char* text = nullptr;
    // The search is run again because the one before left three hits, and GetHeadword and
    // GetAddress work by index on the latest result.
    ASSERT_EQ(e.AndOrSearch(2, "ap,te", 1, "apple", 0, "", 0, nullptr, 0, nullptr), 1);
    uint16_t length = e.GetHeadword(0L, &text);
    ASSERT_GT(length, 0);
    // The returned length counts two bytes after the headword text, so they are taken off before
    // conversion.
    EXPECT_EQ(utf8OfJis(std::string_view(text, length - 2)), "apple");
    QKEDAddressHB hb;
    ASSERT_TRUE(e.GetAddress(0, &hb));
    EXPECT_EQ(hb.count, 0);
    EXPECT_FALSE(e.GetAddress(1, &hb));
    char* body = nullptr;
    EXPECT_GT(e.GetBodydata(0L, &body), 0u);
    EXPECT_EQ(e.GetHeadword(5L, &text), 0);  // beyond the hits
    QKEDAddress next;
    EXPECT_TRUE(e.GetNextAddress(hb.body, &next));
    QKEDAddress back;
    // Going forward and then back must land on the entry it started from.
    ASSERT_TRUE(e.GetPrevAddress(next, &back));
    EXPECT_EQ(back.offset, hb.body.offset);

    // Terms that together run past the query buffer: nothing is found, never a part.
    std::string longKey(120, 'a');
    EXPECT_EQ(e.AndOrSearch(1, longKey.c_str(), 1, longKey.c_str(), 1, longKey.c_str(), 1, longKey.c_str(), 1,
                            longKey.c_str()),
              0);
    char* menu = nullptr;
    EXPECT_GT(e.GetMenudata(QKEDAddress{}, &menu), 0u);
    EXPECT_EQ(e.CloseDictionary(), 0u);
    EXPECT_EQ(e.handle(), nullptr);

    // The same engine opens a second book after the first was closed.
    ASSERT_TRUE(e.OpenDictionary(sampleBook("MEDICAL").c_str()));
    QKEDAddress start;
    uint32_t first = 0, last = 0;
    SDicGetHonbunBlockInformation(e.handle(), &first, &last);
    // The count is last minus first, and the start address comes back through the argument as the
    // first block at offset 0.
    EXPECT_EQ(e.CountHonbunBlock(&start), last - first);
    EXPECT_EQ(start.block, first);
    EXPECT_EQ(start.offset, 0u);
    EXPECT_TRUE(e.IsValidAddress(start, 0));
    EXPECT_FALSE(e.IsValidAddress(QKEDAddress{900000, 0}, 0));

    EXPECT_EQ(e.CountMultiSearch(), 1);
    EXPECT_EQ(e.CountMultiSearchEntry(0), 2);
    std::string name = sjis("分野と用語");
    char buffer[64];
    // The name is five characters, ten bytes in Shift-JIS. Given a size of 10, one byte goes to
    // the terminator and nine bytes of text remain, so the cut is made by bytes and may split a
    // character.
    ASSERT_TRUE(e.GetMultiSearchName(0, buffer, name.size()));
    EXPECT_EQ(std::string(buffer), name.substr(0, name.size() - 1));
    ASSERT_TRUE(e.GetMultiSearchName(0, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), name);
    // Preset to true, so the false checked below must have been stored by the call.
    bool candidates = true;
    ASSERT_TRUE(e.GetMultiSearchEntryInfo(0, 1, buffer, 30, &candidates));
    EXPECT_EQ(utf8OfJis(buffer), "用語");
    EXPECT_FALSE(candidates);
    EXPECT_EQ(e.FukugouSearch(0, jis("循環器").c_str(), "", "", "", ""), 3);
    // A second field narrows the result: three entries match the first key and one matches both.
    EXPECT_EQ(e.FukugouSearch(0, jis("循環器").c_str(), jis("心不全").c_str(), "", "", ""), 1);

    uint8_t* glyph = nullptr;
    ASSERT_TRUE(e.GetGaiji(true, 0xA121, &glyph));
    // The glyph comes as a BMP image, whose first byte is B.
    EXPECT_EQ(glyph[0], 'B');
    EXPECT_FALSE(e.GetGaiji(true, 0xA199, &glyph));
    // A failed lookup sets the pointer to null, so the glyph fetched just before is not left in
    // it.
    EXPECT_EQ(glyph, nullptr);
}

TEST(QKEDEngine, PictureSoundAndCandidateLevels) {
    QKEDEngine e;
    ASSERT_TRUE(e.OpenDictionary(sampleBook("MEDICAL").c_str()));
    ASSERT_EQ(e.SingleSearch(1, sjis("心筋梗塞").c_str()), 1);
    char* body = nullptr;
    uint32_t length = e.GetBodydata(0L, &body);
    // Built with the length because body data may hold zero bytes. The copy serves only to find
    // offsets; the calls below get pointers into the engine's own body.
    std::string b(body, length);
    std::size_t pic = b.find("\x1F\x44"), snd = b.find("\x1F\x4A");
    ASSERT_NE(pic, std::string::npos);
    char* name = nullptr;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The pointer must stand on the 0x1F44 code itself, not on the bytes after it; the sound call
    // likewise starts at 0x1F4A.
    ASSERT_TRUE(e.GetPicture(reinterpret_cast<const uint8_t*>(body) + pic, &name, &data, &size));
    EXPECT_EQ(data[0], 'B');
    EXPECT_NE(name, nullptr);
    ASSERT_TRUE(e.GetSound(reinterpret_cast<const uint8_t*>(body) + snd, &name, &data, &size));
    EXPECT_EQ(std::memcmp(data, "RIFF", 4), 0);
    // A 44-byte WAVE header followed by 2205 bytes of samples.
    EXPECT_EQ(size, 44u + 2205);

    TempDir dir;
    auto book = writeMediaBook(dir.path());
    QKEDEngine m;
    ASSERT_TRUE(m.OpenDictionary(book.catalog.c_str()));
    // This call names the block and the field. The level calls below take neither and so depend on
    // what the engine holds; keep them after it.
    EXPECT_EQ(m.CountMultiSearchLevel(0, 0), 2);
    EXPECT_EQ(m.CountMultiSearchLevelOneReferenceList(), 2);
    EXPECT_EQ(m.CountMultiSearchLevelTwoReferenceList(0), 1);
    EXPECT_EQ(m.CountMultiSearchLevelTwoReferenceList(1), 0);
    // An index past the list counts as having no children, the same answer as for the second item,
    // which exists but has none.
    EXPECT_EQ(m.CountMultiSearchLevelTwoReferenceList(9), 0);
    char label[256];
    ASSERT_TRUE(m.GetMultiSearchLevelOneName(1, label));
    EXPECT_EQ(utf8OfJis(label), "乙");
    ASSERT_TRUE(m.GetMultiSearchLevelTwoName(0, 0, label));
    EXPECT_EQ(utf8OfJis(label), "子");
    // Item 1 has no second level, so even its index 0 fails; below, index 2 lies past the two
    // items of the first level.
    EXPECT_FALSE(m.GetMultiSearchLevelTwoName(1, 0, label));
    EXPECT_FALSE(m.GetMultiSearchLevelOneName(2, label));
}

// Book text into Shift-JIS.

TEST(BookText, Headwords) {
    // The code 0x1F04 starts narrow output and 0x1F05 ends it. Wide letters then become one byte
    // each, and a voiced kana becomes two: the base and its mark. The unit 0xB125 comes out as a
    // number sign, narrow or wide by the mode in force. The 14 bytes after 0x1F43 are parameters
    // and are skipped.
    QKEDEngineText e;
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {unitBytes(0x1F04) + jis("ＡＢ") + unitBytes(0x1F05) + jis("あ"), "AB" + sjis("あ")},
        {unitBytes(0x1F04) + jis("ガ"), sjis("ｶﾞ")},
        {unitBytes(0x1F04) + unitBytes(0xB125) + unitBytes(0x1F05) + unitBytes(0xB125), "#" + sjis("＃")},
        {unitBytes(0x1F43) + std::string(14, '\x01') + jis("語"), sjis("語")},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        // The limit of 60 is below the array size, so reading out[n] stays inside the array. The
        // returned length leaves out the terminator.
        uint16_t n = e.epwing2ShiftJISHeaddata(c.text.data(), uint16_t(c.text.size()), out, 60);
        EXPECT_EQ(std::string(out, n), c.expected);
        EXPECT_EQ(out[n], 0);
    }
    // A two-byte character that would not fit whole ends the text before it.
    std::string three = jis("心臓病");
    char out[8];
    std::memset(out, 0x7F, sizeof out);
    // With a limit of 5, two characters take four bytes and the third would reach six. The text
    // ends at 4 with the terminator, and the guard at out[5] must survive.
    uint16_t n = e.epwing2ShiftJISHeaddata(three.data(), uint16_t(three.size()), out, 5);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(out, n), sjis("心臓"));
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0x7F);
}

TEST(BookText, Bodies) {
    QKEDEngineText e;
    // The converter hands over a block that the caller must free. A null result is shown as
    // "<null>" to tell it from an empty text, and is what empty input gives.
    auto convert = [&](const std::string& text) {
        char* out = e.epwing2ShiftJISBodydata(text.data(), uint32_t(text.size()));
        std::string s = out ? out : "<null>";
        std::free(out);
        return s;
    };
    std::string arrow = jis("→");
    // A 0x1F42 next to an arrow in the text leaves one arrow, whichever of the two comes first.
    EXPECT_EQ(convert(jis("参") + arrow + unitBytes(0x1F42) + jis("照")), sjis("参→照"));
    EXPECT_EQ(convert(jis("参") + unitBytes(0x1F42) + arrow + jis("照")), sjis("参→照"));
    EXPECT_EQ(convert(jis("心臓") + unitBytes(0x1F0A) + jis("肺")), sjis("心臓") + "\n" + sjis("肺"));
    std::string wide = jis("心臓のポンプ機能");
    // Each two-byte unit here gives a two-byte Shift-JIS character, so the size is unchanged.
    EXPECT_EQ(convert(wide).size(), wide.size());
    // Sound codes skip by the low four bits of their first parameter byte.
    EXPECT_EQ(convert(unitBytes(0x1F4A) + std::string("\x03\x00", 2) + jis("後")), sjis("後"));
    EXPECT_EQ(convert(unitBytes(0x1F4A) + std::string("\x01", 1) + std::string(15, '\x02') + jis("後")), sjis("後"));
    // The low four bits of 0x12 are 2, so all 16 parameter bytes are skipped, as for 0x01. Low
    // bits of 3, in the first of these cases, skip just two.
    EXPECT_EQ(convert(unitBytes(0x1F4A) + std::string("\x12", 1) + std::string(15, '\x02') + jis("後")), sjis("後"));
    EXPECT_EQ(convert(""), "<null>");
}
