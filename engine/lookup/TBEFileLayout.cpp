/*
 * Converts the header, index nodes and sentence records of a translation memory between structs
 * and bytes. The order of the fields in each encoder is the file layout, so an encoder and its
 * decoder have to change together. Records carry four zero-terminated texts located by 16-bit
 * offsets; DecodeRecord checks these strictly, while DecodeOldRecord reads an older layout with
 * fewer checks. Both report damaged data as a RecordFault, whereas DecodeNode lets the reader's
 * exception pass.
 */
#include "engine/lookup/TBEFileLayout.h"

#include "engine/lookup/ByteWriter.h"
#include "platform/ByteCursor.h"

namespace tma {

std::vector<std::uint8_t> EncodeHeader(const Header& h) {
    ByteWriter w;
    w.Bytes(std::string_view(kMagic, sizeof kMagic))
        .U16(h.version)
        .U16(h.characterSet)
        .U16(h.updateFlag)
        .U16(0)
        .U32(h.firstNodeOffset)
        .U32(h.firstEntryOffset)
        .U32(h.patriciaHead)
        .U32(h.patriciaHeadRevIdx)
        .U32(h.binaryHead)
        .U32(h.firstFreeNode)
        .U32(h.firstFreeEntry)
        .U32(h.savedFileSize)
        .U32(h.savedEntryCount);
    return w.Data();
}

// Five 32-bit fields make 20 bytes, in the order DecodeNode reads them.
std::vector<std::uint8_t> EncodeNode(const TBEFile_Node& n) {
    ByteWriter w;
    w.U32(n.entryOffset).U32(n.parentOffset).U32(n.leftOffset).U32(n.rightOffset).U32(n.bitIndex);
    return w.Data();
}

TBEFile_Node DecodeNode(std::span<const std::uint8_t> bytes) {
    platform::ByteCursor c(bytes);
    TBEFile_Node n;
    n.entryOffset = c.u32be();
    n.parentOffset = c.u32be();
    n.leftOffset = c.u32be();
    n.rightOffset = c.u32be();
    n.bitIndex = c.u32be();
    return n;
}

unsigned long RecordSizeFor(const RecordTexts& t) {
    // The lengths leave out the terminators, so kRecMinSize has to cover these as well as the
    // fixed fields.
    return kRecMinSize + t.english.size() + t.formal.size() + t.polite.size() + t.informal.size();
}

std::vector<std::uint8_t> EncodeRecord(const RecordTexts& t, std::uint32_t node,
                                       std::uint32_t nodeRevIdx, std::uint16_t size) {
    // Each offset is the previous one plus that text and its terminator: texts of 5, 3, 0 and 4
    // bytes lie at kRecTextsAt plus 0, 6, 10 and 11.
    auto english = static_cast<std::uint16_t>(kRecTextsAt);
    auto formal = static_cast<std::uint16_t>(english + t.english.size() + 1);
    auto polite = static_cast<std::uint16_t>(formal + t.formal.size() + 1);
    auto informal = static_cast<std::uint16_t>(polite + t.polite.size() + 1);
    ByteWriter w;
    w.U16(size).U16(1).U32(node).U32(nodeRevIdx).U32(0);
    w.U16(english).U16(formal).U16(polite).U16(informal);
    w.CString(t.english).CString(t.formal).CString(t.polite).CString(t.informal);
    // A record may be given more room than its texts need; zeros fill it up to size, the length it
    // states.
    if (w.Size() < size) w.Zeros(size - w.Size());
    return w.Data();
}

namespace {

// Reads the text that lies `offset - englishOffset` bytes after the English text.
std::string TextAt(platform::ByteCursor& c, unsigned long textsAt, std::uint16_t englishOffset,
                   std::uint16_t offset) {
    if (offset < englishOffset) c.fail("text before the English text");
    c.seek(textsAt + (offset - englishOffset));
    // Both decoders hand over a cursor that ends with the record, so a text without a terminator
    // cannot run on into the next one.
    return std::string(c.cstring(c.remaining()));
}

// The four texts, located relative to the English text at textsAt.
void ReadTexts(platform::ByteCursor& c, unsigned long textsAt, const std::uint16_t (&offsets)[4], RecordTexts& t) {
    std::string* fields[] = {&t.english, &t.formal, &t.polite, &t.informal};
    for (int i = 0; i < 4; ++i) *fields[i] = TextAt(c, textsAt, offsets[0], offsets[i]);
}

}  // namespace

RecordFault DecodeRecord(std::span<const std::uint8_t> bytes, Record& out) {
    try {
        platform::ByteCursor c(bytes);
        out.size = c.u16be();
        out.inUse = c.u16be();
        // The size is checked before bytes.first(out.size) below, which is undefined beyond the
        // span.
        if (out.size < kRecMinSize || out.size > bytes.size()) return RecordFault::Inconsistent;
        if (out.inUse != 1) return RecordFault::NotInUse;
        out.nodeOffset = c.u32be();
        out.nodeOffsetRevIdx = c.u32be();
        c.skip(4);
        std::uint16_t english = c.u16be(), formal = c.u16be(), polite = c.u16be(), informal = c.u16be();
        if (english < kRecTextsAt) return RecordFault::Inconsistent;
        platform::ByteCursor texts(bytes.first(out.size));
        ReadTexts(texts, kRecTextsAt, {english, formal, polite, informal}, out.texts);
        const RecordTexts& t = out.texts;
        // Each gap must be the text length plus one, such as 6 for a 5-byte text, which also
        // exposes a stray terminator inside a text. A negative gap becomes a huge unsigned number
        // and fails too. The English text and at least one of the other three must not be empty.
        if (t.english.size() + 1 != static_cast<unsigned long>(formal - english) ||
            formal < english || polite < formal || informal < polite ||
            t.formal.size() + 1 != static_cast<unsigned long>(polite - formal) ||
            t.polite.size() + 1 != static_cast<unsigned long>(informal - polite) ||
            t.english.empty() || (t.formal.empty() && t.polite.empty() && t.informal.empty()))
            return RecordFault::Inconsistent;
        return RecordFault::None;
    } catch (const platform::FileDataError&) {
        return RecordFault::Inconsistent;
    }
}

RecordFault DecodeOldRecord(std::span<const std::uint8_t> bytes, Record& out) {
    try {
        platform::ByteCursor c(bytes);
        out.size = c.u16be();
        out.inUse = c.u16be();
        if (out.size < kOldRecMinSize || out.size > bytes.size()) return RecordFault::Inconsistent;
        out.nodeOffset = c.u32be();
        out.nodeOffsetRevIdx = 0;
        c.seek(kOldRecEnglishOffAt);
        // Braced initialisers run from left to right, so the four reads keep the file order.
        std::uint16_t offsets[4] = {c.u16be(), c.u16be(), c.u16be(), c.u16be()};
        platform::ByteCursor texts(bytes.first(out.size));
        ReadTexts(texts, kOldRecTextsAt, offsets, out.texts);
        return RecordFault::None;
    } catch (const platform::FileDataError&) {
        return RecordFault::Inconsistent;
    }
}

}  // namespace tma
