/*
 * Gets the source text of a job into a form the engine can read. The file extension decides
 * whether a file is read directly or first goes through an outside converter into a temporary text
 * file. openFile then runs the whole file through a SourceRewriter once and keeps the rewriter's
 * state at each block start, so that block can later read and rewrite any block by itself with the
 * same result. A text given as a string skips all this and stays in memory; a negative fd_ marks
 * that case throughout.
 */
#include "engine/driver/SourceText.h"

#include "engine/driver/DriverState.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace {

// What the converter's command line could hold; longer paths are refused, not cut.
constexpr std::size_t kMaxConverterCommand = 6143;
constexpr std::size_t kMaxTempFilePath = 2047;

std::string lowerExtension(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Shift-JIS Greek small letters that English medical texts use as unit and symbol letters.
char latinForGreek(unsigned char trail) {
    switch (trail) {
    case 0xCA: case 0xD2: return 'u';  // mu, upsilon
    case 0xD0: return 'o';             // sigma
    case 0xD1: return 't';             // tau
    case 0xD4: return 'x';             // chi
    case 0xD5: return ' ';             // psi
    // Zero means the pair is no letter to replace; rewrite tests the result as a condition.
    default: return 0;
    }
}

}  // namespace

SourceKind sourceKindOf(const std::string& path, SourceKind previous) {
    std::string ext = lowerExtension(path);
    if (ext.empty() || ext == "txt") return SourceKind::Direct;
    if (ext == "rtf" || ext == "rtfd") return SourceKind::Rtf;
    if (ext == "doc") return SourceKind::Word;
    if (ext == "pdf") return SourceKind::Pdf;
    return previous;
}

void SourceRewriter::rewrite(char* text, std::size_t length, int next) {
    using platform::macjapanese::isLeadByte;
    using platform::macjapanese::isTrailByte;
    std::size_t i = 0;
    // The previous piece ended on the first byte of a pair, so text[0] is its second byte and must
    // not be judged alone. With 0x83 at the end of one piece and 0xCA at the start of the next,
    // the 0x83 has already become a blank and the 0xCA becomes 'u' here; taken alone it would turn
    // into a blank. An empty piece leaves the pair waiting.
    if (pairPending_ && length > 0) {
        if (pairByte_) text[0] = pairByte_;
        previous_ = static_cast<unsigned char>(text[0]);
        pairPending_ = false;
        pairByte_ = 0;
        i = 1;
    }
    for (; i < length; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == 0x0A) {
            // A line feed at the very start has no byte before it: previous_ is 0 there.
            if (lineFeedTurned_) {
                // previous_ holds the byte as rewritten, so it cannot tell a return made here from
                // one in the source; lineFeedTurned_ does. CR LF therefore stays as it is, while
                // LF LF becomes CR CR.
                text[i] = 0x0D;
                lineFeedTurned_ = false;
            } else if (previous_ != 0x0D) {
                text[i] = 0x0D;
                lineFeedTurned_ = true;
            }
            previous_ = static_cast<unsigned char>(text[i]);
            continue;
        }
        lineFeedTurned_ = false;
        const bool inside = i + 1 < length;
        // The last byte of a piece can be judged as a pair only with the help of next; at the end
        // of the text a lone lead byte falls through to the single-byte rewrites.
        if (inside || next >= 0) {
            const auto following = static_cast<unsigned char>(inside ? text[i + 1] : next);
            char latin = b == 0x83 ? latinForGreek(following) : 0;
            // A lead byte and its trail byte are one character: a trail byte that looks like a
            // tab, a dash or a quote is part of a kanji and stays.
            if (latin || (isLeadByte(b) && isTrailByte(following))) {
                // The letter goes into the second byte and a blank into the first, which keeps the
                // length: 0x83 0xCA becomes " u".
                if (latin) text[i] = ' ';
                if (inside) {
                    if (latin) text[i + 1] = latin;
                    previous_ = static_cast<unsigned char>(text[++i]);
                } else {
                    // The second byte belongs to the next piece and is out of reach, so what it
                    // becomes is carried over.
                    pairPending_ = true;
                    pairByte_ = latin;
                }
                continue;
            }
        }
        // Only bytes outside a pair get here, so these values are read as Mac Roman characters.
        switch (b) {
        case 0x09: case 0xA0: case 0xCA: text[i] = ' '; break;
        case 0xD0: case 0xD1: text[i] = '-'; break;
        case 0xD2: case 0xD3: text[i] = '"'; break;
        case 0xD4: case 0xD5: text[i] = '\''; break;
        default: break;
        }
        previous_ = static_cast<unsigned char>(text[i]);
    }
}

void rewriteSourceBytes(std::string& text) { SourceRewriter().rewrite(text.data(), text.size(), -1); }

namespace {

// Reads up to `length` bytes at `offset`; answers how many, or -1 on an error.
long readAt(int fd, char* into, std::size_t length, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < length) {
        // pread leaves the file position alone, and a short read is continued until the file ends,
        // so a count below length means the end was reached.
        ssize_t n = ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

void blankNuls(char* bytes, std::size_t length) { std::replace(bytes, bytes + length, '\0', ' '); }

}  // namespace

SourceText::SourceText(std::string text) { *this = std::move(text); }

SourceText& SourceText::operator=(std::string text) {
    forget();
    whole_ = std::move(text);
    size_ = whole_.size();
    // The whole text serves as one current block starting at 0, so operator[] finds every valid
    // position without calling byteAt.
    current_ = whole_.data();
    currentLength_ = size_;
    return *this;
}

SourceText::SourceText(SourceText&& other) noexcept { *this = std::move(other); }

SourceText& SourceText::operator=(SourceText&& other) noexcept {
    // Without this test a self-move would close the file and clear the text.
    if (this == &other) return *this;
    forget();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    blockBytes_ = other.blockBytes_;
    blockStarts_ = std::move(other.blockStarts_);
    whole_ = std::move(other.whole_);
    // other.fd_ is already -1, so this does not close the descriptor just taken over. Cached
    // blocks are not moved; a file's blocks are read again when asked for.
    other.forget();
    // The moved strings may have moved their bytes: the current block is looked up again.
    if (fd_ < 0) {
        current_ = whole_.data();
        currentLength_ = size_;
    }
    return *this;
}

SourceText::~SourceText() { forget(); }

void SourceText::forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    blockStarts_.clear();
    whole_.clear();
    // A fresh Block has the index SIZE_MAX, which matches no real block, so bytes of the old text
    // cannot be found for the new one.
    for (Block& b : cache_) b = Block{};
    current_ = nullptr;
    currentStart_ = currentLength_ = 0;
}

bool SourceText::openFile(const std::string& path, std::size_t blockBytes) {
    forget();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Read through once: the length, and the rewriter's state where each block begins.
    blockBytes_ = std::max<std::size_t>(blockBytes, 1);
    // One byte more than a block shows the rewriter what follows and tells whether the file goes
    // on. With blocks of 4 and a file of 6 bytes, the first read gets 5 and continues, the second
    // gets 2 and is the last.
    std::string raw(blockBytes_ + 1, '\0');
    SourceRewriter rewriter;
    std::uint64_t offset = 0;
    for (;;) {
        const long n = readAt(fd, raw.data(), raw.size(), offset);
        if (n < 0) {
            ::close(fd);
            blockStarts_.clear();
            return false;
        }
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), blockBytes_);
        if (length == 0) break;
        // Saved before the rewrite, because readBlock needs the state as it was at the block's
        // start.
        blockStarts_.push_back(rewriter);
        const bool last = static_cast<std::size_t>(n) <= blockBytes_;
        rewriter.rewrite(raw.data(), length, last ? -1 : static_cast<unsigned char>(raw[length]));
        offset += length;
        if (last) break;
    }
    // The members take the descriptor only now; every failure above closes it and leaves an empty
    // text.
    fd_ = fd;
    size_ = static_cast<std::size_t>(offset);
    return true;
}

void SourceText::readBlock(std::size_t index, Block& into) const {
    const std::uint64_t start = static_cast<std::uint64_t>(index) * blockBytes_;
    const std::size_t length = std::min<std::size_t>(blockBytes_, size_ - start);
    const bool last = start + length >= size_;
    into.index = index;
    into.bytes.assign(length + 1, ' ');
    long n = readAt(fd_, into.bytes.data(), length + (last ? 0 : 1), start);
    // A file cut short since it was first read reads as blanks where it ended.
    if (n < 0) n = 0;
    const int next = last || static_cast<std::size_t>(n) <= length ? -1 : static_cast<unsigned char>(into.bytes[length]);
    into.bytes.resize(length);
    // A copy, so the stored state stays good for the next reading of this block.
    SourceRewriter rewriter = blockStarts_[index];
    rewriter.rewrite(into.bytes.data(), length, next);
    // NULs are blanked only after the rewrite, so the rewriter sees the same bytes as it did in
    // openFile.
    blankNuls(into.bytes.data(), length);
}

const SourceText::Block& SourceText::block(std::size_t index) const {
    // Looks for the block and, in the same pass, for the slot unused for longest, which is read
    // over when the block is not cached. The returned reference holds only until a later call
    // reuses its slot. Being const does not make this usable from several threads at once: it
    // changes the cache and the current block.
    Block* slot = nullptr;
    for (Block& b : cache_) {
        if (b.index == index) {
            slot = &b;
            break;
        }
        if (!slot || b.used < slot->used) slot = &b;
    }
    if (slot->index != index) readBlock(index, *slot);
    slot->used = ++uses_;
    // Set on every call, so current_ never keeps pointing into a slot that has just been read
    // over.
    current_ = slot->bytes.data();
    currentStart_ = index * blockBytes_;
    currentLength_ = slot->bytes.size();
    return *slot;
}

char SourceText::byteAt(std::size_t at) const {
    if (fd_ < 0) return whole_[at];
    // With blocks of 65536 bytes, position 70000 is byte 4464 of block 1.
    return block(at / blockBytes_).bytes[at % blockBytes_];
}

std::string SourceText::substr(std::size_t from, std::size_t count) const {
    if (from > size_) throw std::out_of_range("SourceText::substr");
    count = std::min(count, size_ - from);
    if (fd_ < 0) return whole_.substr(from, count);
    std::string out;
    out.reserve(count);
    for (std::size_t at = from, end = from + count; at < end;) {
        const Block& b = block(at / blockBytes_);
        const std::size_t offset = at % blockBytes_;
        // Takes at most the rest of this block: 10 bytes from 65530 come as 6 from block 0 and 4
        // from block 1.
        const std::size_t take = std::min(end - at, b.bytes.size() - offset);
        out.append(b.bytes, offset, take);
        at += take;
    }
    return out;
}

bool SourceText::writeTo(std::FILE* out) const {
    if (fd_ < 0) return std::fwrite(whole_.data(), 1, size_, out) == size_;
    for (std::size_t index = 0; index < blockStarts_.size(); ++index) {
        const Block& b = block(index);
        if (std::fwrite(b.bytes.data(), 1, b.bytes.size(), out) != b.bytes.size()) return false;
    }
    return true;
}


bool convertToTextFile(const std::string& converter, const std::string& source, std::string& tempFile) {
    std::string name = source.substr(source.rfind('/') == std::string::npos ? 0 : source.rfind('/') + 1);
    platform::TempFile temp;
    try {
        temp = platform::makeTempFile(name + ".", ".txt");
    } catch (const std::exception&) {
        return false;
    }
    ::close(temp.fd);
    // The file already exists under this name, so each failure from here on must remove it.
    tempFile = temp.path.string();
    if (tempFile.size() > kMaxTempFilePath || converter.size() + source.size() + tempFile.size() + 6 > kMaxConverterCommand) {
        ::unlink(tempFile.c_str());
        printLine("Source file path too long");
        return false;
    }
    // The converter gets its arguments as they are: no shell sees the file names.
    const char* argv[] = {converter.c_str(), source.c_str(), tempFile.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Our standard output belongs to the caller; the converter says nothing there.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, and pid is valid only when
    // that is 0.
    int rc = ::posix_spawn(&pid, converter.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A converter ended by a signal counts as failed too, and its partial output is removed.
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::unlink(tempFile.c_str());
        return false;
    }
    return true;
}
