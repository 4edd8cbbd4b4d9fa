// The one way the suite's readers touch bytes they did not write themselves (dictionary files,
// translation memories, books, the English-Japanese library): a cursor over a byte span that
// checks every read against the span's end first. Reads go forward from the position (u16be)
// or to a fixed offset without moving (u16beAt); words come big- or little-endian as each
// format has them. A read that would leave the span raises FileDataError, which names the file
// the bytes came from; a reader with an error type of its own (derived from FileDataError)
// hands the cursor its raiser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class FileDataError : public std::runtime_error {
public:
    // The message is "<file>: <detail>", or the detail alone when the file has no name.
    FileDataError(std::string file, const std::string& detail);
    const std::string& file() const { return file_; }

protected:
    // For a reader whose messages are worded its own way; the message names the file itself.
    struct Worded {};
    FileDataError(Worded, std::string file, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)) {}

private:
    std::string file_;
};

// Readers that answer their callers with result codes (the books, the English-Japanese
// library) keep the last damage they met here, per thread as errno is: a caller that got a
// damage code reads which file it was and what was wrong with it.
void noteFileDataError(const FileDataError& error);
void noteFileDataError(const std::string& file, const std::string& detail);
// "<file>: <detail>" of the last damage noted on this thread, empty when none since the clear.
const std::string& lastFileDataError();
void clearFileDataError();

class ByteCursor {
public:
    // Throws the reader's error; must not return.
    using Raiser = void (*)(const std::string& file, const std::string& detail);

    ByteCursor() = default;
    explicit ByteCursor(std::span<const std::uint8_t> bytes, std::string file = {},
                        Raiser raiser = nullptr)
        : bytes_(bytes), file_(std::move(file)), raiser_(raiser) {}

    std::size_t size() const { return bytes_.size(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    const std::string& file() const { return file_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    bool fits(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    void require(std::size_t offset, std::size_t length) const {
        if (!fits(offset, length)) overrun(offset, length);
    }

    void seek(std::size_t position) {
        require(position, 0);
        pos_ = position;
    }
    void skip(std::size_t n) { pos_ = (require(pos_, n), pos_ + n); }

    // Forward reads.
    std::uint8_t u8() { return take(1)[0]; }
    std::uint16_t u16be() { return be16(take(2)); }
    std::uint32_t u32be() { return be32(take(4)); }
    std::uint16_t u16le() { return le16(take(2)); }
    std::uint32_t u32le() { return le32(take(4)); }
    std::span<const std::uint8_t> bytes(std::size_t n) { return {take(n), n}; }
    ByteCursor sub(std::size_t n) { return ByteCursor(bytes(n), file_, raiser_); }
    // A field of `width` bytes holding a text of at most `max` bytes up to its first NUL.
    std::string fixedString(std::size_t width, std::size_t max) {
        auto field = bytes(width);
        std::size_t n = 0;
        while (n < field.size() && n < max && field[n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(field.data()), n);
    }
    // A NUL-terminated text of at most `max` bytes before its NUL; the cursor moves past the NUL.
    std::string_view cstring(std::size_t max) {
        std::string_view s = cstringAt(pos_, max);
        pos_ += s.size() + 1;
        return s;
    }

    // Reads at a fixed offset; the position stays.
    std::uint8_t u8At(std::size_t offset) const { return at(offset, 1)[0]; }
    std::uint16_t u16beAt(std::size_t offset) const { return be16(at(offset, 2)); }
    std::uint32_t u32beAt(std::size_t offset) const { return be32(at(offset, 4)); }
    // The dictionaries' readers take these words by the million: they go inline.
    [[gnu::always_inline]] std::uint16_t u16leAt(std::size_t offset) const { return le16(at(offset, 2)); }
    [[gnu::always_inline]] std::uint32_t u32leAt(std::size_t offset) const { return le32(at(offset, 4)); }
    std::uint16_t peekU16be(std::size_t ahead = 0) const {
        if (ahead > remaining()) overrun(pos_ + ahead, 2);
        return u16beAt(pos_ + ahead);
    }
    std::span<const std::uint8_t> bytesAt(std::size_t offset, std::size_t n) const {
        return {at(offset, n), n};
    }
    ByteCursor subAt(std::size_t offset, std::size_t n) const {
        return ByteCursor({at(offset, n), n}, file_, raiser_);
    }
    // A NUL-terminated text of at most `max` bytes before its NUL.
    std::string_view cstringAt(std::size_t offset, std::size_t max) const;
    // The text at `offset` up to its NUL, or its first `max` bytes when it has none before;
    // a text that runs into the end of the span is damage.
    std::string_view textAt(std::size_t offset, std::size_t max) const;
    // Copies `length` bytes from `offset` into `out`, zero-filling what lies past the end; an
    // offset at or past the end is damage.
    void copyClippedAt(std::size_t offset, void* out, std::size_t length) const;

    // Raises the reader's error about these bytes.
    [[noreturn]] void fail(const std::string& detail) const;

private:
    const std::uint8_t* take(std::size_t n) {
        const std::uint8_t* p = at(pos_, n);
        pos_ += n;
        return p;
    }
    [[gnu::always_inline]] const std::uint8_t* at(std::size_t offset, std::size_t n) const {
        if (!fits(offset, n)) overrun(offset, n);
        return bytes_.data() + offset;
    }
    [[noreturn]] void overrun(std::size_t offset, std::size_t n) const;

    static std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
    static std::uint32_t be32(const std::uint8_t* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               p[3];
    }
    static std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
    static std::uint32_t le32(const std::uint8_t* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

    std::span<const std::uint8_t> bytes_;
    std::string file_;
    Raiser raiser_ = nullptr;
    std::size_t pos_ = 0;
};

}  // namespace platform
