#include "platform/ByteCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using platform::ByteCursor;
using platform::FileDataError;

namespace {

// What a caught error said, for the checks on the message.
template <class F>
std::string failureOf(F&& read) {
    try {
        read();
    } catch (const FileDataError& e) {
        return e.what();
    }
    return "no failure";
}

struct ReaderError : FileDataError {
    using FileDataError::FileDataError;
};
[[noreturn]] void raiseReaderError(const std::string& file, const std::string& detail) {
    throw ReaderError(file, detail);
}

}  // namespace

TEST(ByteCursor, ReadsBigEndianAndStopsAtTheEnd) {
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x01, 'h', 'i', 0, 'x'};
    ByteCursor c(bytes);
    EXPECT_EQ(c.u32be(), 0x12345678u);
    EXPECT_EQ(c.u16be(), 0xFF01);
    EXPECT_EQ(c.cstring(10), "hi");
    EXPECT_THROW(c.cstring(10), FileDataError);  // no terminator before the end
    EXPECT_THROW(c.u16be(), FileDataError);
    ByteCursor d(bytes);
    d.seek(6);
    EXPECT_THROW(d.cstring(1), FileDataError);  // longer than allowed
}

TEST(ByteCursor, LittleEndianFixedOffsetsAndSubSpans) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 'a', 'b', 0, 'c', 'd', 'e'};
    ByteCursor c(bytes, "sample.dic");
    EXPECT_EQ(c.u16le(), 0x0201);
    EXPECT_EQ(c.u16leAt(2), 0x0403);
    EXPECT_EQ(c.u32leAt(0), 0x04030201u);
    EXPECT_EQ(c.u32beAt(0), 0x01020304u);
    EXPECT_EQ(c.peekU16be(), 0x0304);
    EXPECT_EQ(c.position(), 2u);  // reads at an offset leave the position
    EXPECT_EQ(c.cstringAt(4, 2), "ab");
    EXPECT_EQ(c.textAt(7, 2), "cd");              // no NUL within the limit: the limit's worth
    EXPECT_THROW(c.textAt(7, 5), FileDataError);  // runs into the end
    EXPECT_EQ(c.fixedString(4, 1), std::string("\x03"));

    ByteCursor part = c.subAt(7, 3);
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.file(), "sample.dic");
    part.skip(2);
    EXPECT_EQ(part.u8(), 'e');
    EXPECT_TRUE(part.atEnd());
    EXPECT_THROW(part.u8(),
                 FileDataError);  // the sub-span ends where it was cut, not where the data does

    std::uint8_t out[4] = {9, 9, 9, 9};
    c.copyClippedAt(8, out, sizeof out);
    EXPECT_EQ(out[0], 'd');
    EXPECT_EQ(out[2], 0);  // past the end: zeros
    EXPECT_THROW(c.copyClippedAt(10, out, 1), FileDataError);
}

// Every way out of the span fails, whatever the size asked for (no wrap-around), and the message
// names the file.
TEST(ByteCursor, OverrunsNameTheFile) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    const ByteCursor c(bytes, "/data/Medical.dic");
    const struct {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"u32 at the last byte", [&] { c.u32leAt(3); }},
        {"offset past the end", [&] { c.u8At(4); }},
        {"huge length", [&] { c.bytesAt(1, SIZE_MAX); }},
        {"sub-span too long", [&] { c.subAt(2, 3); }},
        {"text without its end", [&] { c.cstringAt(0, 100); }},
        {"peek past the end", [&] { ByteCursor(c).peekU16be(3); }},
        {"seek past the end", [&] { ByteCursor(c).seek(5); }},
    };
    for (const auto& k : cases) {
        const std::string message = failureOf(k.read);
        EXPECT_EQ(message.rfind("/data/Medical.dic: ", 0), 0u) << k.what << ": " << message;
    }
    EXPECT_EQ(FileDataError("", "short").what(), std::string("short"));
}

TEST(ByteCursor, AReaderRaisesItsOwnError) {
    const std::uint8_t bytes[] = {1, 2};
    ByteCursor c(bytes, "book/HONMON", &raiseReaderError);
    EXPECT_THROW(c.sub(1).u16be(), ReaderError);  // sub-spans keep the raiser
    try {
        c.fail("bad record");
        FAIL();
    } catch (const ReaderError& e) {
        EXPECT_EQ(e.file(), "book/HONMON");
        EXPECT_STREQ(e.what(), "book/HONMON: bad record");
    }
}
