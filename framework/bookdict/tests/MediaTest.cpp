// Gaiji, pictures, sounds and candidate lists of a small book written for the purpose.
#include "TestBooks.h"
#include "framework/bookdict/SDicAPI.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using namespace bookdict;
using namespace bookdict::test;
using namespace bookdict::writer;

namespace {

// Copies by iterator, so zero bytes inside a reference are kept.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Each test gets its own freshly written book, opened through the C interface, so nothing a test
// does to the handle reaches the next one.
class Media : public ::testing::Test {
protected:
    void SetUp() override {
        book = writeMediaBook(dir.path());
        ASSERT_EQ(SDicOpenDictionary(book.catalog.c_str(), &h, nullptr, false, false, nullptr, false, nullptr), 0u);
        clip = book.clip;
        colorFirst = book.colorFirst;
    }
    void TearDown() override { SDicCloseDictionary(h); }

    TempDir dir;
    MediaBook book;
    SDICHANDLE h = nullptr;
    PlacedMedia clip;
    uint32_t colorFirst = 0;
};

}  // namespace

TEST_F(Media, GaijiIndexesAndGlyphPositions) {
    EXPECT_EQ(SDicCustomCharCodeNumber(h, true), 100);
    // Each row holds 94 codes starting at 0x21: (0xA2 - 0xA1) * 94 + (0x21 - 0x21) = 94, which is
    // below the 100 glyphs of the book.
    EXPECT_EQ(SDicCustomCharCodeToIndex(h, true, 0xA221), 94);
    EXPECT_EQ(SDicCustomCharCodeToIndex(h, true, 0xA2D6), -1);  // index 275
    // The second byte 0x20 lies just before the first valid one, 0x21.
    EXPECT_EQ(SDicCustomCharCodeToIndex(h, true, 0xA120), -1);

    uint8_t raw[64];
    uint16_t length = 0;
    ASSERT_EQ(SDicGetRawCustomCharacterBitmap(h, true, 0xA121 + 32, 16, raw, &length), 0u);
    // 16 x 16 dots at one bit each make 32 bytes.
    EXPECT_EQ(length, 32);
    EXPECT_EQ(raw[0], 0xAA);

    uint8_t* bitmap = nullptr;
    ASSERT_EQ(SDicGetCustomCharacterBitmap(h, false, 0xA122, 16, &bitmap), 0u);
    Buffer owned(reinterpret_cast<char*>(bitmap));
    // In a BMP file the width is at offset 18 and the file size at offset 2.
    EXPECT_EQ(Little2BigUL(bitmap + 18), 8u);
    // The 62 bytes before the dots are a file header of 14, an info header of 40 and two colours
    // of 4. Eight dots need one byte, but BMP pads rows to 4, so 16 rows add 64.
    EXPECT_EQ(Little2BigUL(bitmap + 2), 62u + 4 * 16);  // rows of 4 bytes
    QImage image;
    ASSERT_TRUE(image.loadFromData(bitmap, 62 + 64, "BMP"));
    EXPECT_EQ(image.size(), QSize(8, 16));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 15), QColor(Qt::white));
}

TEST_F(Media, SoundFormats) {
    struct Case {
        uint16_t format;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {{0x0111, 1, 22050, 8}, {0x1100, 2, 44100, 16}, {0x0102, 1, 11025, 16}};
    for (const auto& c : cases) {
        auto ref = bytesOf(soundRef(c.format, clip, jis("音")));
        uint8_t* data = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SDicGetStreamData(h, ref.data(), nullptr, nullptr, &data, &length), 0u) << c.format;
        // 44 bytes of WAV header and 100 bytes of samples.
        ASSERT_EQ(length, 144u);
        // These are the header fields in WAV order: channels, sample rate, bytes per second, bytes
        // per sample frame and bits. For 0x1100 that means 44100 * 2 * 16 / 8 = 176400 bytes per
        // second and 4 per frame.
        EXPECT_EQ(Little2BigUS(data + 22), c.channels);
        EXPECT_EQ(Little2BigUL(data + 24), c.rate);
        EXPECT_EQ(Little2BigUL(data + 28), c.rate * c.channels * c.bits / 8);
        EXPECT_EQ(Little2BigUS(data + 32), c.channels * c.bits / 8);
        EXPECT_EQ(Little2BigUS(data + 34), c.bits);
        EXPECT_EQ(data[44], 0x80);
        SDicFreeArray(data);
    }
    // Not PCM: the stored bytes behind a bare RIFF header.
    auto ref = bytesOf(soundRef(0x0000, clip, ""));
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // Starts as a non-null value to show that the call itself sets it to null.
    char* label = reinterpret_cast<char*>(1);
    ASSERT_EQ(SDicGetStreamData(h, ref.data(), &label, nullptr, &data, &length), 0u);
    EXPECT_EQ(label, nullptr);  // empty label: nothing
    // The same 100 stored bytes behind 12 bytes of header. The RIFF size at offset 4 leaves out
    // the first 8 bytes, hence 104.
    EXPECT_EQ(length, 112u);
    EXPECT_EQ(Little2BigUL(data + 4), 104u);
    SDicFreeArray(data);
}

TEST_F(Media, SizesFromTheBookAreBounded) {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // A clip whose end lies a gigabyte past its start.
    PlacedMedia huge{clip.start, {clip.start.dwBlock + 500000, 0}};
    auto ref = bytesOf(soundRef(0x0111, huge, ""));
    EXPECT_EQ(SDicGetStreamData(h, ref.data(), nullptr, nullptr, &data, &length), 0x80041001u);
    // The end lies before the start, so there is no length to read.
    PlacedMedia backwards{clip.end, clip.start};
    ref = bytesOf(soundRef(0x0111, backwards, ""));
    EXPECT_EQ(SDicGetStreamData(h, ref.data(), nullptr, nullptr, &data, &length), 0x80041001u);
    ref = bytesOf(soundRef(0x0111, clip, ""));
    ref[3] = 0x03;  // parameter nibble other than 1
    EXPECT_EQ(SDicGetStreamData(h, ref.data(), nullptr, nullptr, &data, &length), 0x80041001u);
    // Turns the reference into 0x1F4B, which is no sound reference and gets another error code.
    // The nibble changed above stays changed.
    ref[1] = 0x4B;
    EXPECT_EQ(SDicGetStreamData(h, ref.data(), nullptr, nullptr, &data, &length), 0x8004100Eu);

    // A monochrome picture claiming 99999 x 99999 dots.
    MonoPicture giant;
    giant.number = 1;
    // Nearly ten thousand million dots, about 1.25 GB at one bit each. The dot count does not fit
    // in 32 bits, so a product taken in that width would wrap to a smaller size.
    giant.width = giant.height = 99999;
    ref = bytesOf(monoPictureRef(giant, clip.start, ""));
    EXPECT_EQ(SDicGetPictureData(h, ref.data(), nullptr, nullptr, &data, &length), 0x80041001u);
    // No call above succeeded, so the pointer must still be null.
    EXPECT_EQ(data, nullptr);
    // A reference that never ends its label is refused instead of read without end.
    std::vector<uint8_t> endless = {0x1F, 0x44};
    // Fills the rest with 0x21, so no end code follows anywhere in the 4096 bytes.
    endless.resize(4096, 0x21);
    EXPECT_EQ(SDicGetPictureData(h, endless.data(), nullptr, nullptr, &data, &length), 0x80041001u);
}

TEST_F(Media, ColourPictures) {
    // The picture number sits in bytes 4 and 5, and the address follows at byte 14 as BCD: four
    // bytes for the block, two for the offset. The label runs from byte 20 to the closing 0x1F6D.
    std::string ref = unitBytes(0x1F4D) + unitBytes(0) + unitBytes(5) + std::string(8, '\0') + bcd(colorFirst + 1, 4) +
                      bcd(0, 2) + jis("図") + unitBytes(0x1F6D);
    auto bytes = bytesOf(ref);
    char* label = nullptr;
    uint32_t labelLength = 0, length = 0;
    uint8_t* data = nullptr;
    ASSERT_EQ(SDicGetPictureData(h, bytes.data(), &label, &labelLength, &data, &length), 0u);
    EXPECT_EQ(utf8OfJis(std::string(label, labelLength)), "図");
    // The label is released with std::free, the picture data with SDicFreeArray.
    std::free(label);
    ASSERT_EQ(length, 10u);  // 0xFFD8 through 0xFFD9
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[9], 0xD9);
    SDicFreeArray(data);

    // Names a record by its address alone, without a reference or a label.
    SDICADDRESS record{colorFirst + 1, 12};
    ASSERT_EQ(SDicGetPictureDataDirect(h, &record, &data, &length), 0u);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(data[2], 3);
    SDicFreeArray(data);

    bytes[13] = 0;  // the directory says nothing of picture 4: read all the same
    // Changes the low byte of the picture number from 5 to 4 and leaves the address as it was.
    bytes[5] = 4;
    ASSERT_EQ(SDicGetPictureData(h, bytes.data(), nullptr, nullptr, &data, &length), 0u);
    SDicFreeArray(data);
}

TEST_F(Media, CandidateListWithASubList) {
    SDICMULTIREFLIST* list = nullptr;
    ASSERT_EQ(SDicGetMultiSearchReferenceList(h, 0, 0, &list), 0u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(utf8OfJis(list->label), "甲");
    EXPECT_EQ(list->level, 0);
    // child leads one level down and next to the following entry of the same level; position
    // counts from 0, so 乙 has 1.
    ASSERT_NE(list->child, nullptr);
    EXPECT_EQ(list->child->level, 1);
    EXPECT_EQ(utf8OfJis(list->child->label), "子");
    EXPECT_EQ(list->child->next, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->position, 1);
    EXPECT_EQ(utf8OfJis(list->next->label), "乙");
    EXPECT_EQ(list->next->child, nullptr);
    SDICMULTIREFLIST* again = nullptr;
    ASSERT_EQ(SDicGetMultiSearchReferenceList(h, 0, 0, &again), 0u);
    // The list is never released here, since a second call hands out the same pointer.
    EXPECT_EQ(again, list);  // built once, kept with the book
    EXPECT_EQ(SDicGetMultiSearchReferenceList(h, 0, 0, nullptr), 0x80000016u);
}
