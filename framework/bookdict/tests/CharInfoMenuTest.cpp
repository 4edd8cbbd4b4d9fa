/*
 * Feeds short pieces of book text to CreateCharInfoMenu and checks the records it returns, one for
 * a character, a line break or a picture. The first test passes no book; the second opens a sample
 * book, because references and pictures depend on whether their address exists in it.
 */
#include "TestBooks.h"
#include "framework/bookdict/CharInfoMenu.h"

#include <gtest/gtest.h>

using namespace bookdict;
using namespace bookdict::test;

namespace {


// Owns the array, which is released with free(). Do not copy a Records: both destructors would
// free the same array.
struct Records {
    CharInfoRecord* r = nullptr;
    std::size_t n = 0;
    bool ok = false;
    Records(const std::string& text, SDICHANDLE book = nullptr, int mode = 0) {
        ok = CreateCharInfoMenu(reinterpret_cast<const uint8_t*>(text.data()), text.size(), book, mode, &r, &n);
    }
    ~Records() { std::free(r); }
};

}  // namespace

TEST(CharInfoMenu, CharactersHalfWidthRunsAndEnd) {
    // 0x1F03 ends the text, so the two characters after it give no records.
    Records two(jis("心臓") + unitBytes(0x1F03) + jis("無視"));
    ASSERT_TRUE(two.ok);
    ASSERT_EQ(two.n, 2u);
    EXPECT_EQ(two.r[0].character[0], 0xBF);  // 心 in EUC-JP
    EXPECT_EQ(two.r[0].layoutClass, 8);

    // Between 0x1F04 and 0x1F05 full-width letters and digits come out as single ASCII bytes,
    // closed by a zero.
    Records narrow(unitBytes(0x1F04) + jis("ａｂ１") + unitBytes(0x1F05));
    ASSERT_EQ(narrow.n, 3u);
    EXPECT_EQ(narrow.r[0].character[0], 'a');
    EXPECT_EQ(narrow.r[0].character[1], 0);
    EXPECT_EQ(narrow.r[0].style, kCharInfoLetter);
    EXPECT_EQ(narrow.r[1].style, kCharInfoLetter);
    EXPECT_EQ(narrow.r[2].character[0], '1');
    EXPECT_EQ(narrow.r[2].style, kCharInfoDigit);

    // Five units and a character give three records: the indent code and its level go into the
    // line break's record.
    Records gaiji(unitBytes(0xA121) + unitBytes(0x1F0A) + unitBytes(0x1F09) + unitBytes(0x0003) + jis("字"));
    ASSERT_EQ(gaiji.n, 3u);
    EXPECT_EQ(gaiji.r[0].layoutClass, 0x27);
    EXPECT_EQ(gaiji.r[1].character[0], kCharInfoLineBreak);
    EXPECT_EQ(gaiji.r[1].character[1] & 0x0F, 2);  // indent level 3 - 1
}

TEST(CharInfoMenu, ReferencesAndPicturesAgainstTheBook) {
    SDICHANDLE h = nullptr;
    ASSERT_EQ(SDicOpenDictionary(sampleBook("MEDICAL").c_str(), &h, nullptr, false, false, nullptr, false, nullptr), 0u);
    uint32_t first = 0, last = 0;
    SDicGetHonbunBlockInformation(h, &first, &last);
    // Decimal digits packed two to a byte, four bytes for the block and two for the offset.
    auto address = [](uint32_t block, uint32_t offset) { return writer::bcd(block, 4) + writer::bcd(offset, 2); };

    // The address follows the text it belongs to, so the first record can be completed only once
    // 0x1F62 is reached.
    Records good(unitBytes(0x1F42) + jis("参照") + unitBytes(0x1F62) + address(first, 0), h);
    ASSERT_EQ(good.n, 2u);
    EXPECT_EQ(good.r[0].kind, 1);
    EXPECT_EQ(good.r[0].block, first);
    EXPECT_EQ(good.r[0].style, kCharInfoReference);
    EXPECT_EQ(good.r[1].kind, 0);
    EXPECT_EQ(good.r[1].style, kCharInfoReference);

    Records bad(unitBytes(0x1F42) + jis("参照") + unitBytes(0x1F62) + address(900000, 0), h);
    ASSERT_EQ(bad.n, 2u);
    EXPECT_EQ(bad.r[0].kind, 0);
    EXPECT_EQ(bad.r[0].block, 0u);

    // A monochrome picture whose address lies nowhere: no record, and no empty line after it.
    writer::MonoPicture p;
    p.number = 1;
    p.width = 8;
    p.height = 8;
    std::string lost = writer::monoPictureRef(p, {900000, 0}, jis("図"));
    Records none(lost + unitBytes(0x1F0A) + jis("後"), h);
    ASSERT_EQ(none.n, 1u);
    EXPECT_EQ(none.r[0].character[0], 0xB8);  // 後

    Records shown(writer::monoPictureRef(p, {first, 0}, jis("図")), h);
    ASSERT_GE(shown.n, 2u);
    EXPECT_EQ(shown.r[0].character[0], kCharInfoPicture);
    EXPECT_EQ(shown.r[0].kind, 2);
    EXPECT_EQ(shown.r[0].layoutClass, 0x28);
    EXPECT_EQ(shown.r[0].style, kCharInfoObject);
    EXPECT_EQ(shown.r[1].style, kCharInfoReference);  // the label
    SDicCloseDictionary(h);
}
