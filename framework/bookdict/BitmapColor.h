// Colouring the engine's 1-bit bitmap file images (gaiji, monochrome pictures) for display, and
// reading and writing single pixels of a decoded bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bookdict {

// Bytes a 24-bit image made from a 1-bit image of this size needs. Rows are padded to a multiple
// of 4 bytes, as every bitmap reader expects, so any width gives a valid image.
std::size_t BitmapColorSize(uint32_t width, uint32_t height);

// Turns a 1-bit uncompressed bitmap file image into a 24-bit one in `output` (at least
// BitmapColorSize bytes; `outputSize` guards it). Bit 0 takes the colour, bit 1 the background.
// Returns 1, or 0 (output untouched) for any other input.
int BitmapMonoToColorWithBack(const uint8_t* input, std::size_t inputSize, uint8_t* output, std::size_t outputSize,
                              uint8_t red, uint8_t green, uint8_t blue, uint8_t backRed, uint8_t backGreen,
                              uint8_t backBlue);
// The same on white.
int BitmapMonoToColor(const uint8_t* input, std::size_t inputSize, uint8_t* output, std::size_t outputSize,
                      uint8_t red, uint8_t green, uint8_t blue);

// A decoded bitmap as the display holds it: rows of bytesPerRow bytes from `data`.
struct BitmapImageRep {
    uint8_t* data = nullptr;
    std::size_t bytesPerRow = 0;
    int bitsPerPixel = 0;
    int width = 0, height = 0;
};

// Pixel access. A 4-byte pixel is the word as stored; a 3-byte pixel (red, green, blue) reads as
// red << 24 | green << 16 | blue << 8 | 255. Other depths read 0 and are never written.
// Coordinates outside the image read 0 and write nothing.
uint32_t getPixelRGBA(const BitmapImageRep& rep, int x, int y);
uint32_t getPixelRGB(const BitmapImageRep& rep, int x, int y);
uint32_t getPixel(const BitmapImageRep& rep, int x, int y);
void setPixelRGBA(BitmapImageRep& rep, int x, int y, uint32_t rgba);
void setPixelRGB(BitmapImageRep& rep, int x, int y, uint32_t rgba);
void setPixel(BitmapImageRep& rep, int x, int y, uint32_t rgba);

}  // namespace bookdict
