// Reading the source text of a job: plain text files directly, word-processor and PDF files
// through the outside document converter first.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How a source file is read, by its extension.
enum class SourceKind { Direct = 0, Rtf = 2, Word = 3, Pdf = 4 };

// The kind of `path`: no extension or "txt" reads directly; "rtf", "rtfd", "doc", "pdf" are
// converted; any other extension keeps the kind of the previous source on the command line.
SourceKind sourceKindOf(const std::string& path, SourceKind previous);

// The byte rewrites of a source text: line feeds to carriage returns, tabs and Mac Roman
// blanks, dashes and curly quotes to ASCII, Greek letters to Latin look-alikes. Every rewrite
// keeps the length, and the second byte of a double-byte character is never touched.
void rewriteSourceBytes(std::string& text);

// The same rewrites over a text that comes a piece at a time: what a piece's last byte turns
// into may depend on the first byte of the next, and a line feed on the byte before it, so the
// rewriter carries that much from one piece to the next. Pieces rewritten in turn read as the
// whole text rewritten at once.
class SourceRewriter {
public:
    // Rewrites `bytes` in place; `next` is the byte after them, or -1 at the end of the text.
    void rewrite(char* bytes, std::size_t length, int next);

    bool operator==(const SourceRewriter&) const = default;

private:
    unsigned char previous_ = 0;   // the byte before, as rewritten
    bool lineFeedTurned_ = false;  // the byte before was a line feed made a carriage return
    bool pairPending_ = false;     // the first byte is the second of a pair begun before it
    char pairByte_ = 0;            // what that second byte becomes; 0: it stays
};

// The source text of a job, rewritten, NUL bytes read as blanks (the text is handed on as C
// strings: a NUL would silently drop every sentence after it). A text given whole is held in
// memory; a file is read a block at a time as the job goes through it, so a long source costs a
// few blocks of memory, not its length. Reading a file again where it was read before gives the same bytes: the
// rewriter's state at each block start is kept from the first reading. The file stays open
// for the life of the object (a removed file can still be read).
class SourceText {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    SourceText() = default;
    explicit SourceText(std::string text);  // taken as it is, no rewrite
    SourceText& operator=(std::string text);
    SourceText(SourceText&& other) noexcept;
    SourceText& operator=(SourceText&& other) noexcept;
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;
    ~SourceText();

    // Opens the file and reads it through once, rewritten. False when it cannot be opened or
    // read, or is no regular file; the text is then empty. `blockBytes` is for tests.
    bool openFile(const std::string& path, std::size_t blockBytes = kBlockBytes);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The byte at `at` < size().
    char operator[](std::size_t at) const {
        const std::size_t offset = at - currentStart_;
        return offset < currentLength_ ? current_[offset] : byteAt(at);
    }
    // Like std::string::substr: `count` bytes from `from`, as far as the text goes.
    std::string substr(std::size_t from, std::size_t count = std::string::npos) const;
    // The whole text in one string.
    std::string str() const { return substr(0); }
    // Writes the text to `out` in pieces; false when a write failed.
    bool writeTo(std::FILE* out) const;

private:
    struct Block {
        std::size_t index = SIZE_MAX;
        std::string bytes;
        std::uint64_t used = 0;
    };
    static constexpr std::size_t kCachedBlocks = 4;

    char byteAt(std::size_t at) const;
    const Block& block(std::size_t index) const;
    void readBlock(std::size_t index, Block& into) const;
    void forget();

    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t blockBytes_ = kBlockBytes;
    std::vector<SourceRewriter> blockStarts_;  // the rewriter as each block begins
    std::string whole_;                        // a text held in memory
    mutable std::array<Block, kCachedBlocks> cache_;
    mutable std::uint64_t uses_ = 0;
    // The block last read, for the byte-by-byte readers.
    mutable const char* current_ = nullptr;
    mutable std::size_t currentStart_ = 0;
    mutable std::size_t currentLength_ = 0;
};

// Installation paths of the document converter.
inline constexpr const char* medicalNXV2Text = "/Applications/Hesperon.localized/Contents/Resources/NXV2text";
inline constexpr const char* zelkNXV2Text = "/Applications/ZelkoEiwa.localized/Contents/Resources/NXV2text";

// Runs the converter on `source`, writing into a new private temporary file whose path goes
// to `tempFile`. False (after printing why, the temporary file removed) when the converter
// could not run or failed.
bool convertToTextFile(const std::string& converter, const std::string& source, std::string& tempFile);
