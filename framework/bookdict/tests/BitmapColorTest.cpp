/*
 * Turns 1-bit bitmap images, one from a sample book and others built here, into 24-bit ones in a
 * chosen ink colour and lets Qt load the results, so that headers, row padding and pixel order are
 * judged by an independent reader. Unsupported or cut-off input must be refused with the output
 * untouched, and pixel reads and writes are checked at three depths.
 */
#include "TestBooks.h"
#include "framework/bookdict/BitmapColor.h"
#include "framework/bookdict/SDicAPI.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// A 1-bit bitmap file image with rows bottom first; `ink(x, y)` (y from the top) sets bit 0.
std::vector<uint8_t> monoImage(uint32_t width, uint32_t height, bool (*ink)(uint32_t, uint32_t)) {
    // Rows are padded to whole 32-bit words: width 5 takes 4 bytes, width 33 takes 8.
    uint32_t row = (width + 31) / 32 * 4;
    // 62 bytes precede the pixels: a 14-byte file header, a 40-byte info header and two 4-byte
    // palette entries.
    std::vector<uint8_t> v(62 + row * height, 0);
    v[0] = 'B';
    v[1] = 'M';
    Big2LittleUL(uint32_t(v.size()), &v[2]);
    Big2LittleUL(62, &v[10]);
    Big2LittleUL(40, &v[14]);
    Big2LittleUL(width, &v[18]);
    Big2LittleUL(height, &v[22]);
    v[26] = 1;
    v[28] = 1;
    // The second palette entry becomes white while the first stays black, so a 0 bit is ink and a
    // 1 bit is paper.
    std::memset(&v[58], 0xFF, 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (!ink(x, y)) v[62 + (height - 1 - y) * row + x / 8] |= uint8_t(0x80 >> (x % 8));
    return v;
}

}  // namespace

TEST(BitmapColor, GaijiGlyphInTheTextColour) {
    SDICHANDLE h = nullptr;
    ASSERT_EQ(SDicOpenDictionary(sampleBook("MEDICAL").c_str(), &h, nullptr, false, false, nullptr, false, nullptr), 0u);
    uint8_t* glyph = nullptr;
    ASSERT_EQ(SDicGetCustomCharacterBitmap(h, true, 0xA121, 16, &glyph), 0u);
    SDicCloseDictionary(h);
    // The glyph is read after the dictionary is closed, so its buffer must not depend on the
    // handle.
    Buffer owned(reinterpret_cast<char*>(glyph));
    std::vector<uint8_t> out(BitmapColorSize(16, 16), 0xEE);
    // 54 header bytes with no palette, then 16 rows of 16 * 3 = 48 bytes, which need no padding.
    ASSERT_EQ(out.size(), 54u + 768);
    ASSERT_EQ(BitmapMonoToColor(glyph, 62 + 64, out.data(), out.size(), 200, 10, 20), 1);
    EXPECT_EQ(Little2BigUL(&out[2]), 54u + 768);
    EXPECT_EQ(Little2BigUL(&out[10]), 54u);
    EXPECT_EQ(out[28], 24);
    QImage image;
    ASSERT_TRUE(image.loadFromData(out.data(), int(out.size()), "BMP"));
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(5, 1), QColor(200, 10, 20));  // ink
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 255));
}

TEST(BitmapColor, EveryWidthGivesAValidImage) {
    // Each of these widths needs padding in a 24-bit row: 5 pixels take 15 bytes, padded to 16,
    // and 33 take 99, padded to 100.
    for (uint32_t width : {1u, 5u, 7u, 13u, 33u}) {
        auto in = monoImage(width, 3, [](uint32_t x, uint32_t y) { return x == y; });
        std::vector<uint8_t> out(BitmapColorSize(width, 3));
        ASSERT_EQ(BitmapMonoToColorWithBack(in.data(), in.size(), out.data(), out.size(), 0, 0, 255, 0, 255, 0), 1);
        QImage image;
        ASSERT_TRUE(image.loadFromData(out.data(), int(out.size()), "BMP")) << width;
        ASSERT_EQ(image.size(), QSize(int(width), 3));
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < width; ++x)
                EXPECT_EQ(image.pixelColor(int(x), int(y)), x == y ? QColor(0, 0, 255) : QColor(0, 255, 0))
                    << width << " " << x << "," << y;
    }
}

TEST(BitmapColor, RefusesOtherImagesAndLeavesTheOutputAlone) {
    auto in = monoImage(8, 8, [](uint32_t, uint32_t) { return true; });
    std::vector<uint8_t> out(BitmapColorSize(8, 8), 0xEE);
    auto eight = in;
    eight[28] = 8;
    EXPECT_EQ(BitmapMonoToColor(eight.data(), eight.size(), out.data(), out.size(), 1, 2, 3), 0);
    auto compressed = in;
    compressed[30] = 1;
    EXPECT_EQ(BitmapMonoToColor(compressed.data(), compressed.size(), out.data(), out.size(), 1, 2, 3), 0);
    // Pixels claimed beyond the image's own bytes, or an output too small.
    EXPECT_EQ(BitmapMonoToColor(in.data(), in.size() - 1, out.data(), out.size(), 1, 2, 3), 0);
    EXPECT_EQ(BitmapMonoToColor(in.data(), in.size(), out.data(), out.size() - 1, 1, 2, 3), 0);
    // The buffer held 0xEE before the four refused calls, so a partial write would show.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(BitmapColor, PixelAccessByDepth) {
    // Two 3-byte pixels make 6 bytes, padded to an 8-byte row, so pixel (1, 1) starts at 8 + 3.
    uint8_t rgb[2 * 8] = {};
    BitmapImageRep rep24{rgb, 8, 24, 2, 2};
    setPixel(rep24, 1, 1, 0x11223344);
    EXPECT_EQ(rgb[8 + 3], 0x11);
    EXPECT_EQ(rgb[8 + 5], 0x33);
    // 24-bit storage has no room for the low byte 0x44, so reading gives 0xFF in its place.
    EXPECT_EQ(getPixel(rep24, 1, 1), 0x112233FFu);
    EXPECT_EQ(getPixelRGB(rep24, 0, 0), 0x000000FFu);

    uint32_t rgba[4] = {};
    BitmapImageRep rep32{reinterpret_cast<uint8_t*>(rgba), 8, 32, 2, 2};
    setPixel(rep32, 0, 1, 0xA1B2C3D4);
    EXPECT_EQ(rgba[2], 0xA1B2C3D4u);
    EXPECT_EQ(getPixel(rep32, 0, 1), 0xA1B2C3D4u);
    EXPECT_EQ(getPixelRGBA(rep32, 2, 0), 0u);  // outside the image

    uint8_t shorts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BitmapImageRep rep16{shorts, 4, 16, 2, 2};
    // At 16 bits a read gives 0 and a write leaves the bytes as they were.
    EXPECT_EQ(getPixel(rep16, 1, 1), 0u);
    setPixel(rep16, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(shorts[7], 8);
}
