/*
 * Reads and edits profile text files by passing each line through classify, which decides whether
 * it is a header, a key or something to skip. Lookups open the file, walk it with ReadLine and
 * stop at the first match, so nothing is cached between calls. ECSetString instead loads the whole
 * file, builds the new text in memory and swaps it in through a temporary file. Section and key
 * names match without regard to case, and an empty section means the lines before the first
 * header.
 */
#include "framework/bookdict/Profile.h"

#include "framework/bookdict/JapaneseCode.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bookdict {
namespace {

bool empty(const char* s) { return !s || !*s; }

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// What a raw line means to the profile reader.
struct Line {
    enum Kind { Skip, Header, Key } kind = Skip;
    std::string text;  // trimmed
    std::string key;   // trimmed key of a key line
    std::string value;
};

// A header keeps its brackets in text, so it is compared as a whole with the result of bracketed.
// The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". A line with neither
// form stays Skip.
Line classify(std::string raw) {
    if (raw.size() > kProfileLineMax) raw.resize(kProfileLineMax);
    Trim(raw);
    Line l;
    l.text = raw;
    if (raw.empty() || raw[0] == '#') return l;
    if (raw[0] == '[') {
        l.kind = Line::Header;
        return l;
    }
    auto eq = raw.find('=');
    if (eq == std::string::npos) return l;
    l.kind = Line::Key;
    l.key = raw.substr(0, eq);
    l.value = raw.substr(eq + 1);
    Trim(l.key);
    Trim(l.value);
    return l;
}

std::string bracketed(const char* section) { return "[" + std::string(section) + "]"; }

// Cuts what does not fit and always terminates. outLength must be at least 1, or the subtraction
// would wrap around; the callers check this.
void copyOut(const std::string& s, char* out, std::size_t outLength) {
    std::size_t n = std::min(s.size(), outLength - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

}  // namespace

int ReadLine(char* out, std::size_t size, std::FILE* file) {
    if (!out || !size || !file) return EINVAL;
    for (;;) {
        std::string raw;
        int c;
        bool any = false;
        while ((c = std::fgetc(file)) != EOF) {
            any = true;
            if (c == '\n') break;
            // Characters past the limit are still consumed up to the newline, so the next call
            // starts on a real line.
            if (raw.size() < kProfileLineMax) raw.push_back(char(c));
        }
        if (std::ferror(file)) {
            out[0] = 0;
            return errno ? errno : EIO;
        }
        // Not a single character was read, so this is the end of the file; a last line without a
        // newline has set any and is still returned.
        if (!any) {
            out[0] = 0;
            return 0;
        }
        Line l = classify(raw);
        if (l.text.empty() || l.text[0] == '#') continue;
        copyOut(l.text, out, size);
        return 0;
    }
}

int ECGetString(const char* section, const char* key, const char* def, char* out, std::size_t outLength,
                const char* path) {
    if (empty(key) || empty(path) || !out || !outLength) return EINVAL;
    out[0] = 0;
    std::FILE* f = std::fopen(path, "r");
    if (!f) return errno;
    // Without a section name the search is active from the first line and ends at the first
    // header.
    bool inSection = empty(section);
    std::string header = empty(section) ? std::string() : bracketed(section);
    std::string wanted = key;
    char line[kProfileLineMax + 1];
    bool found = false;
    for (;;) {
        if (ReadLine(line, sizeof line, f) != 0 || !line[0]) break;
        Line l = classify(line);
        if (l.kind == Line::Header) {
            // The next header closes the wanted section, so a second section of the same name
            // further down is not searched.
            if (inSection) break;
            inSection = equalsNoCase(l.text, header);
        } else if (inSection && l.kind == Line::Key && equalsNoCase(l.key, wanted)) {
            copyOut(l.value, out, outLength);
            found = true;
            break;
        }
    }
    std::fclose(f);
    if (found) return 0;
    if (def) {
        copyOut(def, out, outLength);
        return 0;
    }
    return 1;
}

// The null default makes a missing key come back as nonzero, which selects def. A key that exists
// but holds no number gives 0, not def, and "12abc" gives 12.
long ECGetLong(const char* section, const char* key, long def, const char* path) {
    char value[kProfileLineMax + 1];
    if (ECGetString(section, key, nullptr, value, sizeof value, path) != 0) return def;
    return std::strtol(value, nullptr, 10);
}

// Replaces the first matching key line, or adds one, and copies the other lines byte for byte.
// Later duplicates of the key stay, which does no harm to lookups because ECGetString takes the
// first.
int ECSetString(const char* section, const char* key, const char* value, const char* path) {
    if (empty(key) || empty(path) || !value) return EINVAL;
    std::string content;
    mode_t mode = 0644;
    {
        std::FILE* f = std::fopen(path, "r");
        if (f) {
            struct stat st{};
            if (fstat(fileno(f), &st) == 0) mode = st.st_mode & 07777;
            char buf[8192];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
            bool bad = std::ferror(f);
            std::fclose(f);
            if (bad) return EIO;
        } else if (errno != ENOENT) {
            return errno;
        }
    }

    std::string keyLine = std::string(key) + "=" + value + "\n";
    std::string header = empty(section) ? std::string() : bracketed(section);
    bool inSection = empty(section);
    std::string result;
    bool done = false;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        std::size_t end = nl == std::string::npos ? content.size() : nl + 1;
        std::string raw = content.substr(pos, end - pos);
        Line l = classify(raw.substr(0, raw.size() - (raw.back() == '\n')));
        if (!done && l.kind == Line::Header) {
            // Setting k=v in section A of "[A]", "x=1", "[B]" gives "[A]", "x=1", "k=v", "[B]";
            // the header itself is then copied below.
            if (inSection) {
                result += keyLine;  // the section ends here: the new key goes before the next header
                done = true;
            } else {
                inSection = equalsNoCase(l.text, header);
            }
        } else if (!done && inSection && l.kind == Line::Key && equalsNoCase(l.key, key)) {
            result += keyLine;
            done = true;
            pos = end;
            continue;
        }
        result += raw;
        pos = end;
    }
    // The end was reached without placing the key. A missing final newline is added first so that
    // the new line does not join the old last one, and an unknown section gets its header.
    if (!done) {
        if (!result.empty() && result.back() != '\n') result += '\n';
        if (!inSection) result += "\n" + header + "\n";
        result += keyLine;
    }

    // Written beside the old file and renamed over it, so a failure never leaves half a profile.
    std::filesystem::path target(path);
    // The temporary file must share the target's directory, since rename cannot cross file
    // systems.
    std::filesystem::path dir = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    platform::TempFile tmp;
    try {
        tmp = platform::makeTempFileIn(dir, "." + target.filename().string() + ".");
    } catch (const std::system_error& e) {
        return e.code().value() ? e.code().value() : EIO;
    }
    const char* p = result.data();
    std::size_t left = result.size();
    while (left) {
        ssize_t w = ::write(tmp.fd, p, left);
        if (w < 0) {
            // Saved first because close and unlink may change errno.
            int err = errno;
            ::close(tmp.fd);
            ::unlink(tmp.path.c_str());
            return err;
        }
        p += w;
        left -= std::size_t(w);
    }
    ::fchmod(tmp.fd, mode);
    // The data is flushed before the rename, so the new name does not come to point at unwritten
    // content.
    int err = ::fsync(tmp.fd) == 0 ? 0 : errno;
    if (::close(tmp.fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.path.c_str(), path) != 0) err = errno;
    if (err) ::unlink(tmp.path.c_str());
    return err;
}

int ECSetLong(const char* section, const char* key, long value, const char* path) {
    return ECSetString(section, key, std::to_string(value).c_str(), path);
}

// Names are returned without brackets, ready to be passed to ECGetString. Both "[]" and a header
// without a closing bracket are left out. After a stream error the names found so far remain in
// the list.
int ECEnumSections(const char* path, std::vector<std::string>& list) {
    list.clear();
    if (empty(path)) return EINVAL;
    std::FILE* f = std::fopen(path, "r");
    if (!f) return errno;
    char line[kProfileLineMax + 1];
    int rc;
    while ((rc = ReadLine(line, sizeof line, f)) == 0 && line[0]) {
        if (line[0] != '[') continue;
        const char* close = std::strchr(line, ']');
        if (close && close > line + 1) list.emplace_back(static_cast<const char*>(line + 1), close);
    }
    std::fclose(f);
    return rc;
}

}  // namespace bookdict
