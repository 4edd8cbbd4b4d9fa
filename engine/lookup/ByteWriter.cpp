/*
 * Appends integers to the buffer high byte first and returns the writer for chaining: U16(0x0102)
 * adds 01, then 02.
 */
#include "engine/lookup/ByteWriter.h"

#include "engine/tokens/FileUtils.h"

ByteWriter& ByteWriter::U16(std::uint16_t v) {
    unsigned char b[2];
    USHORTToBuf(b, v);
    out_.insert(out_.end(), b, b + 2);
    return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t v) {
    unsigned char b[4];
    ULONGToBuf(b, v);
    out_.insert(out_.end(), b, b + 4);
    return *this;
}
