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

void rewriteSourceBytes(std::string& text) {
    bool lineFeedTurned = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == 0x0A) {
            if (i == 0) {
                text[i] = 0x0D;
                lineFeedTurned = true;
            } else if (lineFeedTurned) {
                text[i] = 0x0D;
                lineFeedTurned = false;
            } else if (text[i - 1] != 0x0D) {
                text[i] = 0x0D;
                lineFeedTurned = true;
            }
            continue;
        }
        lineFeedTurned = false;
        if (b == 0x83 && i + 1 < text.size()) {
            if (char latin = latinForGreek(static_cast<unsigned char>(text[i + 1]))) {
                text[i] = ' ';
                text[i + 1] = latin;
                ++i;
                continue;
            }
        }
        // A lead byte and its trail byte are one character: a trail byte that looks like a tab,
        // a dash or a quote is part of a kanji and stays.
        if (platform::macjapanese::isLeadByte(b) && i + 1 < text.size() &&
            platform::macjapanese::isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
            continue;
        }
        switch (b) {
        case 0x09: case 0xA0: case 0xCA: text[i] = ' '; break;
        case 0xD0: case 0xD1: text[i] = '-'; break;
        case 0xD2: case 0xD3: text[i] = '"'; break;
        case 0xD4: case 0xD5: text[i] = '\''; break;
        default: break;
        }
    }
}

bool readTextFile(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string buffer(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer.resize(done);
    rewriteSourceBytes(buffer);
    // The text is handed on as a C string: a NUL byte inside it would silently drop every
    // sentence after it, so it reads as a blank.
    std::replace(buffer.begin(), buffer.end(), '\0', ' ');
    text = std::move(buffer);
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
    int rc = ::posix_spawn(&pid, converter.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::unlink(tempFile.c_str());
        return false;
    }
    return true;
}
