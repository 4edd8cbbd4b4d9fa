// What entry bodies point at besides text: gaiji glyphs as bitmap files, monochrome and colour
// pictures, sound clips as WAVE files, movie file names and multi-search candidate lists.
#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/CEpwing.h"
#include "framework/bookdict/JapaneseCode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bookdict {

using namespace layout;

namespace {

// The file and info headers of a 1-bit bitmap file image with a two-entry palette.
void writeMonoHeader(uint8_t* p, uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t xPerMetre,
                     uint32_t yPerMetre, bool zeroIsWhite) {
    // Clearing the whole header first is what leaves the fields not written below, among them the
    // compression and colour counts, at zero. The palette ends at byte 62, so kMonoBitmapHeader
    // must cover at least that.
    std::memset(p, 0, media::kMonoBitmapHeader);
    p[0] = 'B';
    p[1] = 'M';
    // The size counts whole stored rows, so rowBytes has to arrive already padded to a multiple of
    // four, as a bitmap file requires.
    Big2LittleUL(uint32_t(media::kMonoBitmapHeader + rowBytes * height), p + 2);
    Big2LittleUL(uint32_t(media::kMonoBitmapHeader), p + 10);
    Big2LittleUL(40, p + 14);
    Big2LittleUL(width, p + 18);
    // A positive height declares the rows bottom first, and both callers lay out their pixels in
    // that order.
    Big2LittleUL(height, p + 22);
    Big2LittleUS(1, p + 26);
    Big2LittleUS(1, p + 28);
    Big2LittleUL(xPerMetre, p + 38);
    Big2LittleUL(yPerMetre, p + 42);
    // Palette: blue, green, red, reserved.
    uint8_t* zero = p + 54;
    uint8_t* one = p + 58;
    // Only one entry is made white; the other stays black from the clearing above. Three bytes are
    // set rather than four, so the reserved byte keeps its zero.
    std::memset(zeroIsWhite ? zero : one, 0xFF, 3);
}

uint32_t bcd(const uint8_t* p, int n) { return GFnBCD2DWORD(p, n); }
// Big-endian and unchecked: the caller must know that the bytes at `at` and `at + 1` are readable.
uint16_t unitAt(const uint8_t* p, std::size_t at) { return uint16_t(p[at] << 8 | p[at + 1]); }

// Offset of the first `end` unit at or after `from` (even steps), or npos within the bound.
std::size_t findUnit(const uint8_t* p, std::size_t from, uint16_t end, uint16_t altEnd = 0) {
    // Steps by whole units from `from`, so an end code straddling two units is not mistaken for
    // one. The bytes at p must be readable up to the end unit, or for kMaxLabelBytes past `from`
    // when there is none. An altEnd of 0 means no alternative, so a zero unit does not match
    // through it.
    for (std::size_t i = from; i < from + media::kMaxLabelBytes; i += 2) {
        uint16_t u = unitAt(p, i);
        if (u == end || (altEnd && u == altEnd)) return i;
    }
    return std::string::npos;
}

// A heap copy of a label; nothing (and success) for an empty one.
bool copyLabel(const uint8_t* p, std::size_t from, std::size_t to, char** label, uint32_t* labelLength) {
    // The outputs are cleared before anything can fail, so a caller sees null and 0 both for an
    // empty label and for a failed allocation; the result tells the two apart. The copy comes from
    // malloc and must go back through free. The length leaves out the closing NUL.
    if (label) *label = nullptr;
    if (labelLength) *labelLength = 0;
    if (!label || to <= from) return true;
    std::size_t n = to - from;
    *label = static_cast<char*>(std::malloc(n + 1));
    if (!*label) return false;
    std::memcpy(*label, p + from, n);
    (*label)[n] = 0;
    if (labelLength) *labelLength = uint32_t(n);
    return true;
}

// Walks the {number, length} entries of a picture directory up to dirEnd; on the entry for
// `number` the cursor is left at its record.
bool seekPictureRecord(ByteCursor& c, std::size_t dirEnd, uint16_t number) {
    // The test guarantees that an entry's four header bytes lie inside the directory. A record
    // length that runs past the buffer makes skip throw BookDataError. Looking for 8 at position 4
    // and finding {7, 12} there, the cursor goes to 8 and then to 20, where the next entry starts.
    while (c.position() + 4 <= dirEnd) {
        uint16_t n = c.u16be();
        uint16_t recordLength = c.u16be();
        if (n == number) return true;
        c.skip(recordLength);
    }
    return false;
}

// Clears a media call's outputs; false when the mandatory ones are missing.
bool startMediaCall(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                    uint32_t* length) {
    // The label outputs are optional, the other pointers are not. Clearing happens here so that an
    // error return later in the call leaves null pointers and zero lengths behind instead of the
    // caller's old values.
    if (!reference || !data || !length) return false;
    *data = nullptr;
    *length = 0;
    if (label) *label = nullptr;
    if (labelLength) *labelLength = 0;
    return true;
}

}  // namespace

// External characters.

uint16_t CEpwing::Fp_CustomCharCodeNumber(bool fullWidth) {
    // Slot 0 holds the full-width font and slot 4 the half-width one; the other gaiji methods here
    // use the same pair.
    const auto& f = m_fonts[fullWidth ? 0 : 4];
    return f.present ? f.count : 0;
}

uint16_t CEpwing::Fp_StartCharCodeNumber(bool fullWidth) {
    // A result of 0 stands for a font that is not present.
    const auto& f = m_fonts[fullWidth ? 0 : 4];
    return f.present ? f.firstCode : 0;
}

// Codes run through rows of 94, the high byte being the row. With a first code of 0xA121, the code
// 0xA17E gives 93 and 0xA221 gives 94, so the rows join without a gap. Codes before the first or
// at and beyond the count give -1, as does a missing font.
int CEpwing::Fp_CustomCharCodeToIndex(bool fullWidth, uint16_t code) {
    const auto& f = m_fonts[fullWidth ? 0 : 4];
    if (!f.present) return -1;
    int index = (int(code & 0xFF) + int(code >> 8) * 94) - (int(f.firstCode & 0xFF) + int(f.firstCode >> 8) * 94);
    if (index < 0 || index >= int(f.count)) return -1;
    return index;
}

// Opens the font file anew for each glyph, and the unique_ptr closes it on every way out. A short
// read counts as a failure, but may already have put some bytes into the buffer. The slot is used
// as an index unchecked.
uint32_t CEpwing::Fp_ReadGaijiFile(int slot, uint32_t offset, uint32_t size, uint8_t* buffer) {
    const auto& f = m_fonts[std::size_t(slot)];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(f.path.c_str(), "rb"), &std::fclose);
    if (!file || fseeko(file.get(), off_t(offset), SEEK_SET) != 0 || std::fread(buffer, 1, size, file.get()) != size)
        return SDIC_ERR_READ;
    return SDIC_OK;
}

namespace {
struct GlyphShape {
    uint32_t width, height, rowBytes, glyphBytes;
};
// Glyphs fill pages of 1024 bytes after the 2048-byte header, none split across pages.
uint32_t glyphOffset(const GlyphShape& g, uint32_t index) {
    // The shape must have been filled by glyphShape, since a glyphBytes of 0 would divide by zero.
    // A full-width 16-dot glyph takes 32 bytes, so 32 fit a page; index 33 is the second glyph of
    // the second page, at 1024 + 32 + 2048 = 3104.
    uint32_t perPage = uint32_t(font::kPage) / g.glyphBytes;
    return index / perPage * uint32_t(font::kPage) + index % perPage * g.glyphBytes + uint32_t(font::kGlyphs);
}
bool glyphShape(bool fullWidth, uint16_t size, GlyphShape& g) {
    // A refused size leaves g untouched. Half-width glyphs are half as wide but equally high, and
    // rows are rounded up to whole bytes: at 30 dots the half-width form is 15 wide and takes 2
    // bytes a row, 60 in all.
    if (size != 16 && size != 24 && size != 30 && size != 48) return false;
    g.height = size;
    g.width = fullWidth ? size : size / 2u;
    g.rowBytes = (g.width + 7) / 8;
    g.glyphBytes = g.rowBytes * g.height;
    return true;
}
}  // namespace

// Turns one glyph into a complete bitmap file image. The code becomes an index, the index a file
// offset, and the glyph's rows are then flipped, inverted and padded. The image comes from malloc
// and belongs to the caller; *bitmap is set only on success.
uint32_t CEpwing::Fn_GetCustomCharacterBitmap(bool fullWidth, uint16_t code, uint16_t size, uint8_t** bitmap) {
    GlyphShape g{};
    int slot = fullWidth ? 0 : 4;
    int index = Fp_CustomCharCodeToIndex(fullWidth, code);
    // Only 16-dot fonts are ever registered, so other sizes find no font.
    if (!bitmap || index < 0 || !glyphShape(fullWidth, size, g) || size != 16 || !m_fonts[std::size_t(slot)].present)
        return SDIC_ERR_BAD_ARGUMENT;
    uint32_t at = glyphOffset(g, uint32_t(index));
    // Sized for the largest shape glyphShape accepts, 48 rows of 6 bytes.
    uint8_t glyph[48 * 6];
    if (uint32_t rc = Fp_ReadGaijiFile(slot, at, g.glyphBytes, glyph)) return rc;
    // Bitmap rows are multiples of four bytes, so a 16-dot glyph's 2 bytes, or 1 in half width,
    // become 4.
    uint32_t row = (g.rowBytes + 3) / 4 * 4;
    std::size_t total = media::kMonoBitmapHeader + row * g.height;
    auto* image = static_cast<uint8_t*>(std::malloc(total));
    if (!image) return SDIC_ERR_NO_MEMORY;
    // With `false`, palette entry 1 is white and entry 0 black, which is why the glyph bits are
    // inverted below: a set dot becomes 0 and shows black.
    writeMonoHeader(image, g.width, g.height, row, 100, 100, false);
    uint8_t* pixels = image + media::kMonoBitmapHeader;
    // The fill gives the padding bytes the white background value; the loop overwrites only the
    // glyph's own bytes.
    std::memset(pixels, 0xFF, row * g.height);
    for (uint32_t y = 0; y < g.height; ++y) {
        // The font stores the top row first and the bitmap the bottom row first, so row 0 of a
        // 16-dot glyph lands in row 15.
        uint8_t* dst = pixels + (g.height - 1 - y) * row;
        for (uint32_t b = 0; b < g.rowBytes; ++b) dst[b] = uint8_t(~glyph[y * g.rowBytes + b]);
    }
    *bitmap = image;
    return SDIC_OK;
}

// Hands out the glyph as the font stores it: top row first, set bits for dots, no row padding. The
// caller supplies the buffer, and *length is set only on success.
uint32_t CEpwing::Fn_GetRawCustomCharacterBitmap(bool fullWidth, uint16_t code, uint16_t size, uint8_t* buffer,
                                                 uint16_t* length) {
    GlyphShape g{};
    int slot = fullWidth ? 0 : 4;
    int index = Fp_CustomCharCodeToIndex(fullWidth, code);
    if (!buffer || !length || index < 0 || !glyphShape(fullWidth, size, g) || size != 16 ||
        !m_fonts[std::size_t(slot)].present)
        return SDIC_ERR_BAD_ARGUMENT;
    uint32_t at = glyphOffset(g, uint32_t(index));
    // The buffer must hold 32 bytes whatever the width. A half-width glyph fills only 16 of them,
    // and the rest stay zero.
    std::memset(buffer, 0, 32);
    if (uint32_t rc = Fp_ReadGaijiFile(slot, at, g.glyphBytes, buffer)) return rc;
    *length = uint16_t(g.glyphBytes);
    return SDIC_OK;
}

// Pictures.

uint32_t CEpwing::Fn_GetPictureData(const uint8_t* reference, char** label, uint32_t* labelLength, uint8_t** data,
                                    uint32_t* length) {
    // The reference's first unit decides which reader runs; after this call its outputs are
    // already cleared.
    if (!startMediaCall(reference, label, labelLength, data, length)) return SDIC_ERR_BAD_ARGUMENT;
    uint16_t code = unitAt(reference, 0);
    try {
        if (code == 0x1F44) return monoPicture(reference, label, labelLength, data, length);
        if (code == 0x1F3C || code == 0x1F4D) return colorPicture(reference, label, labelLength, data, length);
    } catch (const BookDataError& e) {
        // The directory cursors throw when a record runs past the block that was read. Catching
        // that here turns it into a result code, so callers need to handle no BookDataError.
        platform::noteFileDataError(e);
        return SDIC_ERR_STRUCTURE;
    }
    return SDIC_ERR_UNSUPPORTED_FORM;
}

uint32_t CEpwing::monoPicture(const uint8_t* ref, char** label, uint32_t* labelLength, uint8_t** data,
                              uint32_t* length) {
    // The reference gives the height before the width; swapping the two would still pass the
    // checks below.
    uint32_t number = bcd(ref + 2, 2);
    uint32_t height = bcd(ref + 4, 4);
    uint32_t width = bcd(ref + 8, 4);
    // The label has no length of its own, so its end unit must be found first: the picture's
    // address follows directly, four bytes of block and two of offset.
    std::size_t end = findUnit(ref, media::kMonoRefLabel, 0x1F64);
    if (end == std::string::npos) return SDIC_ERR_UNSUPPORTED_FORM;
    _SDICADDRESS at{bcd(ref + end + 2, 4), bcd(ref + end + 6, 2)};
    // Checked before the sizes are used, so that the row and buffer computations below stay
    // bounded and no empty image is built.
    if (width == 0 || height == 0 || width > media::kMaxPictureSide || height > media::kMaxPictureSide)
        return SDIC_ERR_UNSUPPORTED_FORM;

    int s = Fp_FindBookControlEntry(kind::kMonoPicture);
    if (s < 0) return SDIC_ERR_STRUCTURE;
    std::vector<uint8_t> dir(kBlockSize);
    // Only the section's first block is read as the directory.
    if (!Fp_ReadBook({m_sections[std::size_t(s)].firstBlock, 0}, long(dir.size()), dir.data())) return SDIC_ERR_READ;
    ByteCursor c(dir);
    // The mark byte and the two length bytes leave the cursor at offset 3, where the walk begins
    // without a seek. The end is capped at the block read, whatever length the directory claims.
    if (c.u8() != media::kMonoDirectoryMark) return SDIC_ERR_UNSUPPORTED_FORM;
    std::size_t dirEnd = std::min<std::size_t>(media::kMonoEntries + c.u16be(), dir.size());
    if (!seekPictureRecord(c, dirEnd, uint16_t(number))) return SDIC_ERR_STRUCTURE;
    if (c.u16be() != media::kMonoRecordTag) return SDIC_ERR_UNSUPPORTED_FORM;
    c.skip(2);
    uint32_t xUnit = c.u8();
    uint32_t xRes = c.u16be();
    uint32_t yUnit = c.u8();
    uint32_t yRes = c.u16be();
    // Unit 1 is a resolution per inch, unit 0 per centimetre, while the bitmap header wants dots
    // per metre. 300 per inch gives 300 * 10000 / 254 = 11811; 118 per centimetre gives 11800.
    if (xUnit > 1 || yUnit > 1) return SDIC_ERR_UNSUPPORTED_FORM;
    auto perMetre = [](uint32_t unit, uint32_t v) { return unit == 1 ? v * 10000 / 254 : v * 100; };

    // The book packs rows to whole bytes, the bitmap to multiples of four. A width of 100 takes 13
    // bytes in the book and 16 in the image, so rows are copied one at a time.
    uint32_t srcRow = (width + 7) / 8;
    uint32_t row = (width + 31) / 32 * 4;
    std::size_t total = media::kMonoBitmapHeader + std::size_t(row) * height;
    std::vector<uint8_t> raw(std::size_t(srcRow) * height);
    if (!Fp_ReadBook(at, long(raw.size()), raw.data())) return SDIC_ERR_READ;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[total]);
    if (!image) return SDIC_ERR_NO_MEMORY;
    writeMonoHeader(image.get(), width, height, row, perMetre(xUnit, xRes), perMetre(yUnit, yRes), true);
    uint8_t* pixels = image.get() + media::kMonoBitmapHeader;
    // Clears the padding that the row copies do not reach; 0 is white in this palette.
    std::memset(pixels, 0, std::size_t(row) * height);
    // The book stores the rows bottom first, as a bitmap file does.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t(y) * row, raw.data() + std::size_t(y) * srcRow, srcRow);
    // The label comes last, as the final step that can fail: the image is still held by its
    // unique_ptr then, so nothing is left for the caller to free. On success the image is the
    // caller's and was made with new[], unlike the label, which comes from malloc.
    if (!copyLabel(ref, media::kMonoRefLabel, end, label, labelLength)) return SDIC_ERR_NO_MEMORY;
    *data = image.release();
    *length = uint32_t(total);
    return SDIC_OK;
}

uint32_t CEpwing::colorPicture(const uint8_t* ref, char** label, uint32_t* labelLength, uint8_t** data,
                               uint32_t* length) {
    // Here the number is a plain big-endian value, not BCD as for monochrome pictures, and the
    // address stands at a fixed place before the label instead of after it.
    uint16_t number = unitAt(ref, 4);
    _SDICADDRESS at{bcd(ref + 14, 4), bcd(ref + 18, 2)};
    std::size_t end = findUnit(ref, media::kColorRefLabel, 0x1F5C, 0x1F6D);
    if (end == std::string::npos) return SDIC_ERR_UNSUPPORTED_FORM;

    int s = Fp_FindBookControlEntry(kind::kColorPicture);
    if (s < 0) return SDIC_ERR_STRUCTURE;
    std::vector<uint8_t> dir(kBlockSize);
    if (!Fp_ReadBook({m_sections[std::size_t(s)].firstBlock, 0}, long(dir.size()), dir.data())) return SDIC_ERR_READ;
    ByteCursor c(dir);
    // Byte 0 is passed over unchecked; the length follows it, and the entries are reached by an
    // explicit seek.
    c.seek(1);
    std::size_t dirEnd = std::min<std::size_t>(media::kColorEntries + c.u16be(), dir.size());
    c.seek(media::kColorEntries);
    // A picture the directory does not list is read all the same.
    if (seekPictureRecord(c, dirEnd, number)) {
        if (c.u16be() != media::kColorRecordTag) return SDIC_ERR_UNSUPPORTED_FORM;
        uint8_t form = c.u8(), depth = c.u8();
        // These limits apply only to pictures found in the directory; an unlisted one goes
        // straight on to its data.
        if (form < 0x11 || form > 0x13 || (depth != 0 && depth != 2 && depth != 3)) return SDIC_ERR_UNSUPPORTED_FORM;
    }

    // The first bytes decide how the size is found: a \"data\" tag carries it, a segmented picture
    // has to be walked. Anything else keeps size 0 and ends in success with a length of 0.
    uint8_t head[8];
    if (!Fp_ReadBook(at, 8, head)) return SDIC_ERR_READ;
    uint32_t size = 0;
    _SDICADDRESS from = at;
    uint16_t first = unitAt(head, 0);
    if (std::memcmp(head, "data", 4) == 0) {
        size = Little2BigUL(head + 4);
        // Steps over the tag and the length, so only the picture itself is handed out.
        from.dwOffset += 8;
    } else if (first == 0xFFD8 || first == 0x2439) {
        // Walk the segments: each marker, then a length covering the rest of the segment.
        uint64_t p = 2;
        // p is the distance from the picture's start. The length includes its own two bytes but
        // not the marker, hence the extra 2: a segment at 2 with length 16 puts the next one at
        // 20. Each turn moves on by at least 2, so the size check ends a chain that has no end
        // marker.
        for (;;) {
            if (p > media::kMaxPictureBytes) return SDIC_ERR_UNSUPPORTED_FORM;
            uint8_t seg[4];
            // The offset may grow far past one block; Fp_ReadBook carries the excess over into the
            // block number.
            _SDICADDRESS a{at.dwBlock, uint32_t(at.dwOffset + p)};
            if (!Fp_ReadBook(a, 4, seg)) return SDIC_ERR_READ;
            uint16_t marker = unitAt(seg, 0);
            if (marker == 0xFFD9 || marker == 0x2448) {
                // Counts the end marker in. `from` still points at the start, so the bytes handed
                // out include both the opening and the closing marker.
                p += 2;
                break;
            }
            p += 2 + unitAt(seg, 2);
        }
        size = uint32_t(p);
    }
    if (size > media::kMaxPictureBytes) return SDIC_ERR_UNSUPPORTED_FORM;
    // One byte is allocated even for size 0, so success always comes with a non-null pointer that
    // the caller releases with delete[].
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes) return SDIC_ERR_NO_MEMORY;
    if (size && !Fp_ReadBook(from, long(size), bytes.get())) return SDIC_ERR_READ;
    if (!copyLabel(ref, media::kColorRefLabel, end, label, labelLength)) return SDIC_ERR_NO_MEMORY;
    *data = bytes.release();
    *length = size;
    return SDIC_OK;
}

// Needs no reference and no directory: the address leads straight to an eight-byte head whose last
// four bytes give the size. The first four are not compared with anything. The data belongs to the
// caller and comes from new[].
uint32_t CEpwing::Fn_GetPictureDataDirect(const _SDICADDRESS* address, uint8_t** data, uint32_t* length) {
    if (!address || !data || !length) return SDIC_ERR_BAD_ARGUMENT;
    *data = nullptr;
    *length = 0;
    uint8_t head[8];
    if (!Fp_ReadBook(*address, 8, head)) return SDIC_ERR_READ;
    uint32_t size = Little2BigUL(head + 4);
    if (size > media::kMaxPictureBytes) return SDIC_ERR_UNSUPPORTED_FORM;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes) return SDIC_ERR_NO_MEMORY;
    _SDICADDRESS from{address->dwBlock, address->dwOffset + 8};
    if (size && !Fp_ReadBook(from, long(size), bytes.get())) return SDIC_ERR_READ;
    *data = bytes.release();
    *length = size;
    return SDIC_OK;
}

// Sounds.

uint32_t CEpwing::Fn_GetStreamData(const uint8_t* ref, char** label, uint32_t* labelLength, uint8_t** data,
                                   uint32_t* length) {
    if (!startMediaCall(ref, label, labelLength, data, length)) return SDIC_ERR_BAD_ARGUMENT;
    if (unitAt(ref, 0) != 0x1F4A) return SDIC_ERR_STRUCTURE;
    if ((ref[3] & 0x0F) != 1) return SDIC_ERR_UNSUPPORTED_FORM;
    // Only the presence of a sound section is checked; the addresses in the reference are
    // book-wide and are not compared with its range.
    if (Fp_FindBookControlEntry(kind::kSound) < 0) return SDIC_ERR_STRUCTURE;
    uint16_t format = unitAt(ref, 4);
    _SDICADDRESS start{bcd(ref + 6, 4), bcd(ref + 10, 2)};
    _SDICADDRESS end{bcd(ref + 12, 4), bcd(ref + 16, 2)};

    // In this book two clips are exchanged: a reference to either range is sent to the other. The
    // third range is refused with a code of its own before anything is read. Both ends must match
    // exactly, so other clips pass unchanged.
    if (m_bookID == 300) {
        auto is = [](const _SDICADDRESS& a, uint32_t b, uint32_t o) { return a.dwBlock == b && a.dwOffset == o; };
        if (is(start, 0xA9F80, 1432) && is(end, 0xAAF53, 520)) {
            start = {0xA8FAE, 284};
            end = {0xA9F80, 1420};
        } else if (is(start, 0xA8FAE, 284) && is(end, 0xA9F80, 1420)) {
            start = {0xA9F80, 1432};
            end = {0xAAF53, 520};
        } else if (is(start, 0x41E02, 8) && is(end, 0x41E23, 1536)) {
            return 0x80042001;
        }
    }
    // `end` is exclusive. Signed 64-bit arithmetic lets the end offset be smaller than the start
    // offset: from {100, 2000} to {102, 100} is 2 * 2048 + 100 - 2000 = 2196 bytes. A reversed or
    // empty range comes out as 0 or less and is refused.
    int64_t span = (int64_t(end.dwBlock) - int64_t(start.dwBlock)) * int64_t(kBlockSize) + int64_t(end.dwOffset) -
                   int64_t(start.dwOffset);
    if (span <= 0 || span > int64_t(media::kMaxSoundBytes)) return SDIC_ERR_UNSUPPORTED_FORM;
    uint32_t n = uint32_t(span);

    // The format unit is read by hex digit: channels, coding, sample width, rate. 0x1110 means two
    // channels, PCM, 8 bits and 44100 Hz.
    bool pcm = ((format >> 8) & 0x0F) == 1;
    // For PCM a full header is written, since the book holds bare samples. Otherwise only the 12
    // bytes of RIFF and WAVE go in front, and the chunks have to come from the book's data.
    std::size_t head = pcm ? media::kWaveHeader : 12;
    std::unique_ptr<uint8_t[]> wave(new (std::nothrow) uint8_t[head + n]);
    if (!wave) return SDIC_ERR_NO_MEMORY;
    uint8_t* w = wave.get();
    std::memcpy(w, "RIFF", 4);
    std::memcpy(w + 8, "WAVE", 4);
    if (pcm) {
        uint32_t channels = (format >> 12) & 0x0F ? 2 : 1;
        uint32_t rate = (format & 0x0F) == 0 ? 44100 : (format & 0x0F) == 1 ? 22050 : 11025;
        uint32_t bits = (format >> 4) & 0x0F ? 8 : 16;
        // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36, plus the
        // samples.
        Big2LittleUL(n + 36, w + 4);
        std::memcpy(w + 12, "fmt ", 4);
        Big2LittleUL(16, w + 16);
        Big2LittleUS(1, w + 20);
        Big2LittleUS(channels, w + 22);
        Big2LittleUL(rate, w + 24);
        // Bytes per second, then bytes per sample frame: two channels of 8 bits at 44100 Hz give
        // 88200 and 2.
        Big2LittleUL(rate * channels * bits / 8, w + 28);
        Big2LittleUS(channels * bits / 8, w + 32);
        Big2LittleUS(bits, w + 34);
        std::memcpy(w + 36, "data", 4);
        Big2LittleUL(n, w + 40);
    } else {
        // Counts the four letters of WAVE and the book's data.
        Big2LittleUL(n + 4, w + 4);
    }
    // Reads directly behind the header, so the samples are not copied a second time.
    if (!Fp_ReadBook(start, long(n), w + head)) {
        if (m_bookID == 300 && start.dwBlock == 0xD395B && start.dwOffset == 1200 && end.dwBlock == 0xD4881 &&
            end.dwOffset == 1792)
            return 0x80042002;
        return SDIC_ERR_READ;
    }
    std::size_t from = m_bookID == 300 ? media::kSoundRefLabel300 : media::kSoundRefLabel;
    // A missing end unit is no error here, unlike for pictures: the sound is returned without a
    // label.
    std::size_t stop = findUnit(ref, from, 0x1F6A);
    if (stop != std::string::npos && !copyLabel(ref, from, stop, label, labelLength)) return SDIC_ERR_NO_MEMORY;
    *data = wave.release();
    *length = uint32_t(head + n);
    return SDIC_OK;
}

// Movies.

uint32_t CEpwing::Fn_GetMovieFileName(const uint8_t* ref, char** fileName, uint32_t* fileNameLength, char** label,
                                      uint32_t* labelLength, uint32_t* value1, uint32_t* value2, uint32_t* value3,
                                      uint32_t* value4) {
    // Success with the outputs untouched: for a null reference or one that is no movie, the
    // caller's own initial values remain, so they must be set before the call.
    if (!ref || unitAt(ref, 0) != 0x1F39) return SDIC_OK;
    if (fileName) *fileName = nullptr;
    if (fileNameLength) *fileNameLength = 0;
    if (label) *label = nullptr;
    if (labelLength) *labelLength = 0;
    uint32_t* values[4] = {value1, value2, value3, value4};
    // The four values stand two bytes apart from offset 6 to 13. They are written before the
    // number is checked, so they can be set even when the call fails.
    for (int i = 0; i < 4; ++i)
        if (values[i]) *values[i] = bcd(ref + 6 + 2 * i, 2);
    uint32_t number = bcd(ref + 2, 2);
    if (number < 1000 || number > 1999) return SDIC_ERR_UNSUPPORTED_FORM;
    // Without a NUL or space the name runs up to the label. Only the first byte of each pair is
    // tested.
    std::size_t nameEnd = media::kMovieRefLabel;
    for (std::size_t i = 24; i < media::kMovieRefLabel; i += 2)
        if (ref[i] == 0x00 || ref[i] == 0x20) {
            nameEnd = i;
            break;
        }
    if (fileName && !copyLabel(ref, media::kMovieRefFileName, nameEnd, fileName, fileNameLength))
        return SDIC_ERR_NO_MEMORY;
    std::size_t stop = findUnit(ref, media::kMovieRefLabel, 0x1F59);
    if (stop != std::string::npos && !copyLabel(ref, media::kMovieRefLabel, stop, label, labelLength)) {
        // Takes back the name already copied, so a failed call leaves the caller nothing to free.
        if (fileName) {
            std::free(*fileName);
            *fileName = nullptr;
        }
        return SDIC_ERR_NO_MEMORY;
    }
    return SDIC_OK;
}

// Candidate lists.

uint32_t CEpwing::Fn_GetMultiSearchReferenceList(uint16_t block, uint8_t entry, _SDICMULTIREFLIST** list) {
    // *list is written only on success. The list stays owned by the book: callers must not free
    // it, and it is valid until Fp_FreeRefTable drops it.
    if (!list) return SDIC_ERR_BAD_ARGUMENT;
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    if (m_multiBlockCount == 0) return SDIC_ERR_NOT_AVAILABLE;
    const _EPMULTISEARCHBLOCK* b = multiBlock(block);
    if (!b || entry >= b->entries.size()) return SDIC_ERR_BAD_ARGUMENT;
    const _EPMULTISEARCHENTRY& e = b->entries[entry];
    if (!e.hasCandidates) return SDIC_ERR_ABSENT;
    // Block and entry share one key, block 2 and entry 3 giving 0x203; Fp_FreeRefTable must build
    // it the same way. A list already read is answered from the table, its head being the first
    // node stored.
    uint32_t key = uint32_t(block) << 8 | entry;
    if (auto it = m_refTables.find(key); it != m_refTables.end()) {
        *list = it->second.empty() ? nullptr : it->second.front().get();
        return SDIC_OK;
    }
    const _EPMULTISEARCHITEM* item = nullptr;
    // The first item of kind 1 supplies the candidates; later ones are ignored.
    for (const auto& i : e.items)
        if (i.kind == 1) {
            item = &i;
            break;
        }
    if (!item || item->firstBlock == 0) return SDIC_ERR_STRUCTURE;
    std::vector<std::unique_ptr<_SDICMULTIREFLIST>> nodes;
    _SDICMULTIREFLIST* head = nullptr;
    uint32_t rc = Fp_MakeRefTable({item->firstBlock, 0}, 0, 0, nodes, &head);
    if (rc != SDIC_OK) return rc;  // the partial list goes with `nodes`
    // The table is touched only after a complete read, so a failed one is tried afresh next time.
    // Moving the vector leaves the nodes where they are on the heap, and the links between them
    // stay good.
    auto& kept = m_refTables[key];
    kept = std::move(nodes);
    *list = head;
    return SDIC_OK;
}

uint32_t CEpwing::Fp_MakeRefTable(const _SDICADDRESS& at, uint16_t level, int depth,
                                  std::vector<std::unique_ptr<_SDICMULTIREFLIST>>& nodes, _SDICMULTIREFLIST** head) {
    // Lists nest a level or two; a deeper chain loops back into itself.
    if (depth > 8) return SDIC_ERR_STRUCTURE;
    // One running byte position spares the reads from handling block edges. Block 10 with offset
    // 5000 is 25480, read as block 12, offset 904. It moves on only after a successful read.
    uint64_t p = uint64_t(at.dwBlock) * kBlockSize + at.dwOffset;
    auto read = [&](std::size_t n, uint8_t* out) {
        _SDICADDRESS a{uint32_t(p / kBlockSize), uint32_t(p % kBlockSize)};
        if (!Fp_ReadBook(a, long(n), out)) return false;
        p += n;
        return true;
    };
    _SDICMULTIREFLIST* previous = nullptr;
    uint16_t position = 0;
    for (;;) {
        // `nodes` is shared by all levels, so this limits the whole tree, and also ends a list
        // that never closes.
        if (nodes.size() > 4096) return SDIC_ERR_STRUCTURE;
        uint8_t u[2];
        do {
            if (!read(2, u)) return SDIC_ERR_READ;
        } while (unitAt(u, 0) == 0x1F02);
        if (unitAt(u, 0) != 0x1F43) return SDIC_ERR_STRUCTURE;
        auto node = std::make_unique<_SDICMULTIREFLIST>();
        node->level = level;
        // Positions count from 0 in each list, sub-lists included.
        node->position = position++;
        std::size_t n = 0;
        for (;;) {
            if (!read(2, u)) return SDIC_ERR_READ;
            if (unitAt(u, 0) == 0x1F63) break;
            // Keeps room for a closing NUL. Units that no longer fit are read but not stored, so
            // that the position still reaches the 0x1F63 that ends the label.
            if (n + 2 < sizeof node->label) {
                node->label[n++] = char(u[0]);
                node->label[n++] = char(u[1]);
            } else if (n > media::kMaxLabelBytes) {
                return SDIC_ERR_STRUCTURE;
            }
        }
        uint8_t address[8];
        if (!read(sizeof address, address)) return SDIC_ERR_READ;
        // The vector owns the node, while next and child are plain pointers. They survive the
        // vector growing because the nodes themselves do not move.
        _SDICMULTIREFLIST* raw = node.get();
        nodes.push_back(std::move(node));
        // For a sub-list *head is the parent's child pointer, so the first node hangs itself under
        // its parent.
        if (previous) previous->next = raw;
        else *head = raw;
        previous = raw;
        _SDICADDRESS sub{bcd(address, 4), bcd(address + 4, 2)};
        // An all-zero address marks a candidate without a sub-list. The recursion keeps its own
        // position, so this list continues right after the address. Only six of the eight address
        // bytes are used.
        if (sub.dwBlock || sub.dwOffset) {
            if (uint32_t rc = Fp_MakeRefTable(sub, uint16_t(level + 1), depth + 1, nodes, &raw->child)) return rc;
        }
        do {
            if (!read(2, u)) return SDIC_ERR_READ;
        } while (unitAt(u, 0) == 0x1F02);
        if (unitAt(u, 0) == 0x1F03) return SDIC_OK;
        p -= 2;  // the unit starts the next item
    }
}

// Frees the nodes too, so pointers handed out for this list become invalid; the next request reads
// it from the book again.
void CEpwing::Fp_FreeRefTable(uint16_t block, uint8_t entry) { m_refTables.erase(uint32_t(block) << 8 | entry); }

}  // namespace bookdict
