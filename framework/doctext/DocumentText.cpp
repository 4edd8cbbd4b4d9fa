#include "framework/doctext/DocumentText.h"

#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string toSjis(std::u32string_view text) { return platform::macjapanese::foldForEngine(text).bytes(); }

std::string utf8ToSjis(std::string_view utf8) { return platform::macjapanese::engineBytesFromUtf8(utf8); }

// Destinations whose text is not part of the document's body text.
const std::set<std::string, std::less<>> kSkippedDestinations = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
    "footer", "footerl", "footerr", "footerf", "fldinst", "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl",
    "generator", "filetbl", "revtbl", "object", "objdata", "pgdsctbl", "listtext", "pntext",
    "operator", "author", "title", "comment", "keywords", "subject", "company", "docvar",
};

// What belongs to a group is copied onto stack_ at '{' and comes back at '}'; the other fields run
// on through the whole document. The input is only viewed, so the caller's buffer must outlive the
// reader.
class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : in_(rtf) {}

    std::string text() {
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            switch (c) {
            // The inner group keeps the outer state, so {\title ...} within a skipped {\info ...}
            // is skipped as well.
            case '{': stack_.push_back(state_); state_.destinationStart = true; break;
            case '}':
                // A surplus closing brace is ignored; popping an empty stack would be undefined.
                if (!stack_.empty()) {
                    state_ = stack_.back();
                    stack_.pop_back();
                }
                break;
            case '\\': controlWord(); break;
            case '\r': case '\n': break;
            default: put(static_cast<unsigned char>(c)); break;
            }
        }
        flushBytes();
        return out_;
    }

private:
    struct State {
        bool skip = false;
        bool destinationStart = false;  // nothing but control words seen in this group yet
        int unicodeSkip = 1;            // characters after \uN that stand in for it
    };

    void put(unsigned char byte) {
        state_.destinationStart = false;
        if (state_.skip) return;
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        bytes_.push_back(static_cast<char>(byte));
    }

    void putChar(char32_t c) {
        state_.destinationStart = false;
        if (state_.skip) return;
        // Waiting bytes come earlier in the document, so they must reach out_ first.
        flushBytes();
        out_ += toSjis(std::u32string_view(&c, 1));
    }

    // Bytes from \'hh escapes and plain text are in the document's code page: Japanese
    // documents write Shift-JIS, which passes through; others are taken as Latin-1.
    void flushBytes() {
        if (bytes_.empty()) return;
        if (japanese_) {
            out_ += bytes_;
        } else {
            std::u32string text;
            for (unsigned char b : bytes_) text.push_back(b);
            out_ += toSjis(text);
        }
        bytes_.clear();
    }

    void controlWord() {
        if (pos_ >= in_.size()) return;
        char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '\'') {
                // Two hex digits; a damaged escape gives what digits it has, or nothing.
                unsigned value = 0, digits = 0;
                while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                    const char d = in_[pos_++];
                    // Setting bit 0x20 makes A-F lower case: \'E9 gives 14 * 16 + 9 = 233.
                    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (d | 0x20) - 'a' + 10);
                    ++digits;
                }
                if (digits) put(static_cast<unsigned char>(value));
            } else if (c == '*') {
                // Skips the group whatever word follows; the closing brace restores the outer
                // state and so ends the skipping.
                state_.skip = true;
            } else if (c == '~') {
                putChar(U' ');
            } else if (c == '_' || c == '-') {
                if (c == '_') putChar(U'-');
            } else if (c == '\r' || c == '\n') {
                putChar(U'\n');
            } else {
                put(static_cast<unsigned char>(c));  // \\ \{ \}
            }
            return;
        }
        std::size_t start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        std::string word(in_.substr(start, pos_ - start));
        bool hasParam = false;
        long param = 0;
        std::size_t numStart = pos_;
        if (pos_ < in_.size() && (in_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(in_[pos_])))) {
            ++pos_;
            while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) ++pos_;
            // A lone '-' or a number too big for long makes stol throw. The word then counts as
            // having no parameter, and its digits are already consumed, so they do not turn up as
            // text.
            try {
                param = std::stol(std::string(in_.substr(numStart, pos_ - numStart)));
                hasParam = true;
            } catch (const std::exception&) {
            }
        }
        // One space ends a control word and is not text: "\tab b" gives a tab and "b".
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

        // A listed word opens a destination only while the group has shown nothing but control
        // words; after text it has no effect.
        if (state_.destinationStart && kSkippedDestinations.count(word)) {
            state_.skip = true;
            return;
        }
        if (word == "ansicpg" && hasParam) japanese_ = param == 932 || param == 10001;
        else if (word == "uc" && hasParam) state_.unicodeSkip = static_cast<int>(param);
        else if (word == "u" && hasParam) {
            // The parameter is a signed 16-bit number, so codes above 32767 are written negative:
            // -31316 + 65536 = 34220, which is U+85AC.
            putChar(static_cast<char32_t>(param < 0 ? param + 65536 : param));
            pendingSkip_ = state_.unicodeSkip;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            putChar(U'\n');
        else if (word == "tab" || word == "cell")
            putChar(U'\t');
        else if (word == "lquote" || word == "rquote")
            putChar(U'\'');
        else if (word == "ldblquote" || word == "rdblquote")
            putChar(U'"');
        else if (word == "endash" || word == "emdash")
            putChar(U'-');
        else if (word == "bullet")
            putChar(U'*');
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    State state_;
    std::vector<State> stack_;
    int pendingSkip_ = 0;
    // Holds for the whole document, not for a group; without an \ansicpg word, bytes are read as
    // Latin-1.
    bool japanese_ = false;
    std::string bytes_;
    std::string out_;
};

}  // namespace

// Input shorter than a signature cannot match it, so empty input is PlainText. Any ZIP package
// counts as WordXml here; wordXmlToText refuses those that hold no document.
DocumentKind documentKind(std::string_view firstBytes) {
    if (firstBytes.starts_with("{\\rtf")) return DocumentKind::Rtf;
    if (firstBytes.starts_with("%PDF-")) return DocumentKind::Pdf;
    if (firstBytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return DocumentKind::Word;
    if (firstBytes.starts_with("PK\x03\x04")) return DocumentKind::WordXml;
    return DocumentKind::PlainText;
}

std::string rtfToText(std::string_view rtf) { return RtfReader(rtf).text(); }

std::string pdfToText(const std::string& path) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc || doc->is_locked()) throw std::runtime_error(path + ": not a readable PDF document");
    std::string utf8;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        auto bytes = page->text().to_utf8();
        utf8.append(bytes.begin(), bytes.end());
        utf8.push_back('\n');
    }
    return utf8ToSjis(utf8);
}

namespace {

// The UTF-8 a converter tool writes on standard output for the document at `path`, run without
// a shell. Throws std::runtime_error naming the file when the tool cannot run or ends in failure
// (`failure` says what the file then is not).
std::string toolOutput(const char* const* argv, const std::string& path, const char* failure) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string utf8;
    if (rc == 0) {
        char buffer[8192];
        // The output is read to its end before waitpid: a tool blocked on a full pipe would never
        // exit. End of file arrives only because the parent has closed its own write end above.
        for (;;) {
            ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            utf8.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    // posix_spawnp returns the error number instead of setting errno. No child exists in this
    // case, so there is nothing to wait for.
    if (rc != 0) throw std::runtime_error(path + ": cannot run " + argv[0] + ": " + std::strerror(rc));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too, and the output read so far is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(path + ": " + failure);
    return utf8;
}

}  // namespace

std::string wordToText(const std::string& path) {
    // The mapping file makes antiword write the UTF-8 that utf8ToSjis expects, and width 0 keeps
    // each paragraph on one line. The list must end in a null pointer for posix_spawnp.
    const char* argv[] = {"antiword", "-m", "UTF-8.txt", "-w", "0", path.c_str(), nullptr};
    return utf8ToSjis(toolOutput(argv, path, "not a readable Word document"));
}
