// Entry bodies and menu pages as an array of fixed-size character records that a display
// component can lay out directly: one record per character, line break, picture or sound.
#pragma once

#include "framework/bookdict/SDicAPI.h"

#include <cstddef>
#include <cstdint>

namespace bookdict {

struct CharInfoRecord {
    uint8_t character[2];  // EUC-JP, gaiji, a narrow byte and 0, or a marker and its second byte
    uint8_t zero;
    uint8_t layoutClass;
    uint8_t style;
    uint8_t reserved1[3];
    uint32_t position;  // of the reference or object code in the input (0 outside)
    uint16_t kind;      // 1 reference, 2 picture, 3 sound or inline graphic, 4 candidate reference
    uint8_t reserved2[2];
    uint32_t block;
    uint32_t offset;
    char text[512];  // label of a candidate reference
};
static_assert(sizeof(CharInfoRecord) == 536);

// Markers in `character[0]` of non-character records.
enum : uint8_t {
    kCharInfoLineBreak = 0x0D,
    kCharInfoPicture = 0x01,
    kCharInfoInline = 0x02,
    kCharInfoSound = 0x03,
    kCharInfoSpace = 0x20,
};
// Style flags.
enum : uint8_t {
    kCharInfoKeyword = 0x80,
    kCharInfoReference = 0x40,
    kCharInfoLetter = 0x20,
    kCharInfoDigit = 0x10,
    kCharInfoObject = 0x44,
};

// Records for `length` bytes of book text; `book` (may be null) checks targets and selects the
// decoration encoding; mode 2 checks colour pictures, mode 3 admits inline graphics and sounds of
// every form. The array is malloc'd (free it). False only when memory runs out.
bool CreateCharInfoMenu(const uint8_t* data, std::size_t length, SDICHANDLE book, int mode,
                        CharInfoRecord** records, std::size_t* count);

}  // namespace bookdict
