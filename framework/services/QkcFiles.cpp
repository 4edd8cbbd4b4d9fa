/*
 * Turns path strings into the folder-and-name specifications and path references the suite works
 * with, and back into strings or C buffers. It also creates folders, builds classic colon paths,
 * and reads, writes and searches four-byte codes kept in extended attributes. Strings going in as
 * specifications or references are first made absolute and cleaned, then checked for existence, so
 * what comes out names an item that was there at that moment. System errors are mapped to the
 * suite's status codes in one place. The folder search alone keeps state between calls: a restart
 * takes a sorted snapshot of the names, and later calls walk on through it.
 */
#include "framework/services/QkcFiles.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTypeAttribute = "user.orvantide.type";
constexpr const char* kCreatorAttribute = "user.orvantide.creator";

fs::path toPath(const QString& s) { return fs::path(s.toStdString()); }

// The lstat call looks at a symbolic link itself, so a link whose target is gone still counts as
// existing.
bool itemExists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 || ::stat(p.c_str(), &st) == 0;
}

// Follows symbolic links: a link to a folder counts as a folder, a link to a missing target does
// not.
bool isDirectory(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute, lexically clean path: what a specification is made of.
fs::path cleanAbsolute(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    abs = abs.lexically_normal();
    // Normalizing keeps a trailing slash, which would leave specOf with an empty name.
    // "/a/b/../c/" becomes "/a/c/" and here "/a/c". The ".." is resolved in the text alone,
    // without looking at links.
    if (abs.has_filename() == false && abs != abs.root_path()) abs = abs.parent_path();
    return abs;
}

// "/a/b" splits into "/a" and "b". The root has no name of its own, so it is kept as folder "/"
// with an empty name.
QkcFileSpec specOf(const fs::path& abs) {
    if (abs == abs.root_path()) return {abs, {}};
    return {abs.parent_path(), abs.filename().string()};
}

std::string legacyBytes(std::string_view utf8) {
    return platform::macjapanese::fromUtf8(utf8, platform::macjapanese::OnError::Replace).bytes;
}

OSType readCode(const fs::path& p, const char* attribute) {
    unsigned char b[4];
    ssize_t n = ::getxattr(p.c_str(), attribute, b, sizeof b);
    // Any value that is not exactly four bytes reads as 0, as does a missing attribute; a longer
    // one makes getxattr fail because the buffer is too small. The bytes 'A', 'P', 'P', 'L' give
    // 0x4150504C.
    if (n != 4) return 0;
    return (OSType(b[0]) << 24) | (OSType(b[1]) << 16) | (OSType(b[2]) << 8) | OSType(b[3]);
}

int writeCode(const fs::path& p, const char* attribute, OSType code) {
    // Code 0 is stored as the absence of the attribute, which readCode gives back as 0. Removing
    // one that was never there is success.
    if (code == 0) {
        if (::removexattr(p.c_str(), attribute) != 0 && errno != ENODATA) return errno;
        return 0;
    }
    const unsigned char b[4] = {std::uint8_t(code >> 24), std::uint8_t(code >> 16), std::uint8_t(code >> 8),
                                std::uint8_t(code)};
    return ::setxattr(p.c_str(), attribute, b, sizeof b, 0) == 0 ? 0 : errno;
}

// The one search of qkcCreatorTypeFileSearchInFolder: the folder's items in the order the
// search examines them (batches of 30, each from its last item to its first) and how far it got.
struct TypeSearch {
    bool open = false;
    fs::path folder;
    std::vector<std::string> order;
    std::size_t next = 0;
};
TypeSearch gTypeSearch;

constexpr std::size_t kSearchBatch = 30;

}  // namespace

// The result has four characters whatever the code; 0 gives four NUL characters, not an empty
// string.
std::string qkcFourCCString(OSType code) {
    return {char(code >> 24), char((code >> 16) & 0xFF), char((code >> 8) & 0xFF), char(code & 0xFF)};
}

OSStatus qkcStatusFromErrno(int err) {
    switch (err) {
        case 0: return kQkcNoErr;
        case ENOENT: return kQkcFileNotFound;
        case EEXIST: return kQkcDuplicateName;
        case ENOTDIR: return kQkcDirNotFound;
        case EACCES:
        case EPERM: return kQkcAccessDenied;
        case EROFS: return kQkcWriteProtected;
        case ENOSPC:
        case EDQUOT: return kQkcDiskFull;
        case ENAMETOOLONG: return kQkcNameTooLong;
        case ENOMEM: return kQkcMemFull;
        case EINVAL: return kQkcParamErr;
        default: return kQkcIOErr;
    }
}

// On failure only the name is cleared and the folder part keeps its old value. The root folder
// succeeds with an empty name, so rely on the return value rather than on the name.
bool qkcCFStringToFSSpec(const QString& path, QkcFileSpec& spec) {
    if (path.isEmpty()) {
        spec.name.clear();
        return false;
    }
    fs::path abs = cleanAbsolute(toPath(path));
    if (!itemExists(abs)) {
        spec.name.clear();
        return false;
    }
    spec = specOf(abs);
    return true;
}

bool qkcCFStringToFSRef(const QString& path, QkcFileRef& ref) {
    if (path.isEmpty()) return false;
    fs::path abs = cleanAbsolute(toPath(path));
    if (!itemExists(abs)) return false;
    ref.path = abs;
    return true;
}

QString qkcFSSpecToCFString(const QkcFileSpec& spec) {
    if (spec.empty()) return {};
    return QString::fromStdString(spec.path().string());
}

OSStatus qkcFSSpecToUTF8Path(const QkcFileSpec& spec, char* buffer, std::size_t size) {
    if (spec.empty() || !buffer || size == 0) return kQkcParamErr;
    const std::string s = spec.path().string();
    // The NUL needs a byte too: a buffer of 10 takes a path of at most 9 bytes. A longer path is
    // refused before the buffer is touched, since a shortened one would name another item.
    if (s.size() + 1 > size) return kQkcParamErr;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return kQkcNoErr;
}

std::size_t qkcGetBytesFromCFString(const QString& string, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    const QByteArray utf8 = string.toUtf8();
    // The byte at n is the first one left out. If it is a continuation byte, the cut falls inside
    // a character: for the three bytes E3 81 82 and size 3, n goes from 2 to 0 and only the NUL is
    // written.
    std::size_t n = std::min<std::size_t>(utf8.size(), size - 1);
    // Never end on half a character: back up over continuation bytes.
    if (n < std::size_t(utf8.size()))
        while (n > 0 && (std::uint8_t(utf8[qsizetype(n)]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = '\0';
    return n;
}

// One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair four for its two units, so
// three per unit plus the NUL is enough.
char* CreateUTF8CStringFromCFString(const QString& string) {
    const QByteArray utf8 = string.toUtf8();
    // Room for the worst case first, as a caller would have to, then down to what it holds.
    char* block = static_cast<char*>(std::malloc(std::size_t(string.size()) * 3 + 1));
    if (!block) return nullptr;
    std::memcpy(block, utf8.constData(), std::size_t(utf8.size()));
    block[utf8.size()] = '\0';
    // If realloc fails, the first block is still valid and is returned at its full size.
    if (char* shrunk = static_cast<char*>(std::realloc(block, std::size_t(utf8.size()) + 1))) block = shrunk;
    return block;
}

OSStatus qkcCreateFolder(const QString& path) {
    const std::string p = path.toStdString();
    if (p.empty() || p.size() > 4095) return kQkcParamErr;
    if (itemExists(p)) return kQkcNoErr;
    OSStatus status = kQkcNoErr;
    // Tries each prefix that ends before a slash or at the end of the path: "/a/b/c" gives "/a",
    // "/a/b", "/a/b/c". Prefixes ending in a slash, from doubled or trailing slashes, are skipped.
    for (std::size_t i = 1; i <= p.size() && status == kQkcNoErr; ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string prefix = p.substr(0, i);
        if (prefix.back() == '/' || itemExists(prefix)) continue;
        const std::size_t slash = prefix.rfind('/');
        const std::size_t nameLength = slash == std::string::npos ? prefix.size() : prefix.size() - slash - 1;
        // The limit is in bytes, not characters. Folders made for earlier prefixes stay in place.
        if (nameLength > 254) return kQkcNameTooLong;
        // EEXIST is no failure here, as another process may create the folder between the test and
        // mkdir.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) status = qkcStatusFromErrno(errno);
    }
    if (isDirectory(p)) return kQkcNoErr;
    return status != kQkcNoErr ? status : kQkcIOErr;
}

OSStatus qkcMakeFolderInFolderX(const QkcFileRef& parent, std::string_view legacyName, QkcFileRef& created) {
    if (legacyName.empty() || legacyName.size() > 255) return kQkcParamErr;
    const std::string name = platform::macjapanese::toUtf8(legacyName);
    // The converted name is tested, because that is what reaches the file system. A slash or dot
    // name would lead out of the parent or deeper than one level, and a NUL would cut the name
    // short in mkdir.
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return kQkcParamErr;
    if (!isDirectory(parent.path)) return kQkcDirNotFound;
    const fs::path target = parent.path / name;
    // Unlike qkcCreateFolder, an item already there is an error: EEXIST becomes kQkcDuplicateName.
    if (::mkdir(target.c_str(), 0777) != 0) return qkcStatusFromErrno(errno);
    created.path = target;
    return kQkcNoErr;
}

QString qkcUserFolderCreateCopy() {
    return QString::fromStdString(platform::homeDirectory().string());
}

OSStatus qkcGetClassicFullPath(const QkcFileSpec& spec, long& length, std::optional<std::string>& bytes) {
    length = 0;
    bytes.reset();
    if (spec.empty()) return kQkcParamErr;
    const fs::path abs = cleanAbsolute(spec.path());
    // An item that is still to be made is named through its folder, which must exist.
    const bool present = itemExists(abs);
    if (!present && !isDirectory(abs.parent_path())) return kQkcFileNotFound;

    std::string out(kQkcRootVolumeName);
    out += ':';
    bool first = true;
    // The folder "/Users/a" becomes "Root:Users:a:" and the file "/tmp/x" becomes "Root:tmp:x".
    // The root has no parts, so it stays "Root:" and must not get a second colon below.
    for (const fs::path& part : abs.relative_path()) {
        if (!first) out += ':';
        out += legacyBytes(part.string());
        first = false;
    }
    if (!first && present && isDirectory(abs)) out += ':';
    length = long(out.size());
    bytes = std::move(out);
    return kQkcNoErr;
}

OSStatus qkcGetFileTypeCreator(const QString& path, OSType& type, OSType& creator) {
    const fs::path p = toPath(path);
    if (path.isEmpty() || !itemExists(p)) return kQkcFileNotFound;
    type = readCode(p, kTypeAttribute);
    creator = readCode(p, kCreatorAttribute);
    return kQkcNoErr;
}

OSStatus qkcSetFileTypeCreator(const QString& path, OSType type, OSType creator) {
    const fs::path p = toPath(path);
    if (path.isEmpty() || !itemExists(p)) return kQkcFileNotFound;
    // The type is written first, so if the creator then fails, the new type remains.
    if (int err = writeCode(p, kTypeAttribute, type)) return qkcStatusFromErrno(err);
    if (int err = writeCode(p, kCreatorAttribute, creator)) return qkcStatusFromErrno(err);
    return kQkcNoErr;
}

OSStatus qkcCreatorTypeFileSearchInFolder(const QkcFileSpec& folder, OSType /*creator*/, OSType type,
                                          QkcFileSpec& found, bool restart) {
    if (restart) {
        // The old search is dropped before the folder is opened; if opening fails, calls without
        // restart answer kQkcParamErr.
        gTypeSearch = {};
        const fs::path dir = folder.path();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) return qkcStatusFromErrno(ec.value());
        std::vector<std::string> names;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return qkcStatusFromErrno(ec.value());
            names.push_back(it->path().filename().string());
        }
        // Directory iteration has no defined order; sorting makes the search order repeatable.
        std::sort(names.begin(), names.end());
        // With 35 names, indexes 29 down to 0 come first, then 34 down to 30.
        for (std::size_t start = 0; start < names.size(); start += kSearchBatch) {
            const std::size_t end = std::min(names.size(), start + kSearchBatch);
            for (std::size_t i = end; i > start; --i) gTypeSearch.order.push_back(names[i - 1]);
        }
        gTypeSearch.folder = dir;
        gTypeSearch.open = true;
    }
    if (!gTypeSearch.open) return kQkcParamErr;
    while (gTypeSearch.next < gTypeSearch.order.size()) {
        // The position moves on before the test, so the next call continues behind a match instead
        // of finding it again.
        const std::string& name = gTypeSearch.order[gTypeSearch.next++];
        // Codes are read now, not when the names were listed. Asking for type 0 matches items that
        // carry no type.
        if (readCode(gTypeSearch.folder / name, kTypeAttribute) == type) {
            found = {gTypeSearch.folder, name};
            return kQkcNoErr;
        }
    }
    return kQkcNoMoreItems;
}
