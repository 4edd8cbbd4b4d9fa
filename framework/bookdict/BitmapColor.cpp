/*
 * Expands 1-bit bitmap file images to 24 bits per pixel and gives bounds-checked access to pixels
 * in memory. The conversion checks the header and both buffer sizes before its first write, then
 * patches a copy of the header and expands the rows in their stored order, so the image keeps its
 * orientation. The pixel functions are independent of it: they choose a 3-byte or 4-byte form by
 * depth, and pixelAt does the bounds checks for both.
 */
#include "framework/bookdict/BitmapColor.h"

#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/JapaneseCode.h"
#include "platform/ByteCursor.h"

#include <cstring>

namespace bookdict {

using platform::ByteCursor;

using layout::media::kBitmapHeader;

namespace {
// Rounds up to whole 4-byte units: 5 pixels take 15 bytes, padded to 16.
std::size_t colorRow(uint32_t width) { return (std::size_t(width) * 3 + 3) / 4 * 4; }
uint32_t le32(const uint8_t* p) { return Little2BigUL(p); }
}  // namespace

std::size_t BitmapColorSize(uint32_t width, uint32_t height) { return kBitmapHeader + colorRow(width) * height; }

int BitmapMonoToColorWithBack(const uint8_t* input, std::size_t inputSize, uint8_t* output, std::size_t outputSize,
                              uint8_t red, uint8_t green, uint8_t blue, uint8_t backRed, uint8_t backGreen,
                              uint8_t backBlue) {
    if (!input || !output || inputSize < kBitmapHeader) return 0;
    if (input[0] != 0x42 || input[1] != 0x4D || Little2BigUS(input + 28) != 1 || le32(input + 30) != 0) return 0;
    uint32_t offset = le32(input + 10);
    uint32_t width = le32(input + 18);
    uint32_t height = le32(input + 22);
    // Heights stored negative (top-down images) and absurd sizes are not images the engine makes.
    if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15) return 0;
    // One bit per pixel, padded to 4 bytes: 33 pixels take 8 bytes.
    std::size_t inRow = (std::size_t(width) + 31) / 32 * 4;
    // Testing offset first keeps the subtraction from wrapping below zero.
    if (offset > inputSize || inRow * height > inputSize - offset) return 0;
    std::size_t outRow = colorRow(width);
    if (outputSize < kBitmapHeader + outRow * height) return 0;

    // Width and height carry over unchanged; the fields that depend on depth are patched below.
    std::memcpy(output, input, kBitmapHeader);
    Big2LittleUL(uint32_t(kBitmapHeader + outRow * height), output + 2);
    // The pixels follow the header directly, since 24-bit pixels need no palette.
    Big2LittleUL(uint32_t(kBitmapHeader), output + 10);
    // A stated image size must describe the new pixels; 0 (let the reader work it out) stays 0.
    if (le32(input + 34) != 0) Big2LittleUL(uint32_t(outRow * height), output + 34);
    output[28] = 24;
    output[29] = 0;
    ByteCursor in({input + offset, inRow * height});
    uint8_t* out = output + kBitmapHeader;
    for (uint32_t y = 0; y < height; ++y) {
        auto row = in.bytes(inRow);
        uint8_t* o = out + y * outRow;
        for (uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            bool set = (row[x / 8] >> (7 - x % 8)) & 1;
            *o++ = set ? backBlue : blue;
            *o++ = set ? backGreen : green;
            *o++ = set ? backRed : red;
        }
        // Clears the row padding, so no stale buffer bytes end up in the image.
        std::memset(o, 0, outRow - std::size_t(width) * 3);
    }
    return 1;
}

int BitmapMonoToColor(const uint8_t* input, std::size_t inputSize, uint8_t* output, std::size_t outputSize,
                      uint8_t red, uint8_t green, uint8_t blue) {
    return BitmapMonoToColorWithBack(input, inputSize, output, outputSize, red, green, blue, 255, 255, 255);
}

namespace {
uint8_t* pixelAt(const BitmapImageRep& rep, int x, int y, int bytes) {
    if (!rep.data || x < 0 || y < 0 || x >= rep.width || y >= rep.height) return nullptr;
    // The whole pixel must fit in its row, even if width claims more: with 30-byte rows, a 4-byte
    // pixel at x = 7 would end at byte 32 and is refused.
    if (std::size_t(x + 1) * std::size_t(bytes) > rep.bytesPerRow) return nullptr;
    return rep.data + std::size_t(y) * rep.bytesPerRow + std::size_t(x) * std::size_t(bytes);
}
}  // namespace

uint32_t getPixelRGBA(const BitmapImageRep& rep, int x, int y) {
    uint8_t* p = pixelAt(rep, x, y, 4);
    if (!p) return 0;
    uint32_t v;
    // Copied bytewise because the row address need not be aligned for a 32-bit read.
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t getPixelRGB(const BitmapImageRep& rep, int x, int y) {
    uint8_t* p = pixelAt(rep, x, y, 3);
    if (!p) return 0;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | 255u;
}

uint32_t getPixel(const BitmapImageRep& rep, int x, int y) {
    if (rep.bitsPerPixel == 32) return getPixelRGBA(rep, x, y);
    if (rep.bitsPerPixel == 24) return getPixelRGB(rep, x, y);
    return 0;
}

void setPixelRGBA(BitmapImageRep& rep, int x, int y, uint32_t rgba) {
    if (uint8_t* p = pixelAt(rep, x, y, 4)) std::memcpy(p, &rgba, 4);
}

void setPixelRGB(BitmapImageRep& rep, int x, int y, uint32_t rgba) {
    if (uint8_t* p = pixelAt(rep, x, y, 3)) {
        p[0] = uint8_t(rgba >> 24);
        p[1] = uint8_t(rgba >> 16);
        // The low byte of rgba has no place in a 3-byte pixel and is dropped; reading back gives
        // 255 there.
        p[2] = uint8_t(rgba >> 8);
    }
}

void setPixel(BitmapImageRep& rep, int x, int y, uint32_t rgba) {
    if (rep.bitsPerPixel == 32) setPixelRGBA(rep, x, y, rgba);
    else if (rep.bitsPerPixel == 24) setPixelRGB(rep, x, y, rgba);
}

}  // namespace bookdict
