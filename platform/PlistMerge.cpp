/*
 * Detects whether a file has changed, merges two edited versions of a property list against their
 * common base, and serialises writers with a lock file. The merge recurses through dictionaries
 * and arrays, with a null pointer standing for a missing value on the way in and an empty optional
 * for a removed one on the way out. One conflict counter is shared by the whole recursion.
 */
#include "platform/PlistMerge.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileIdentity FileIdentity::of(const std::filesystem::path& path) {
    struct stat st {};
    // Any failure of stat, not just a missing file, gives the default identity, so two failed
    // looks compare equal.
    if (::stat(path.c_str(), &st) != 0) return {};
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

namespace {

// A value of one side, or none where that side has no such key or item.
using Side = const PlistValue*;

// Two missing values are the same; a missing one and a present one are not.
bool same(Side a, Side b) { return a == b || (a && b && *a == *b); }

std::optional<PlistValue> merge(Side base, Side ours, Side theirs, int& conflicts) {
    if (same(ours, theirs)) return ours ? std::optional(*ours) : std::nullopt;
    // If theirs removed a value ours left alone, the result is empty and the caller leaves the key
    // out.
    if (same(base, ours)) return theirs ? std::optional(*theirs) : std::nullopt;
    if (same(base, theirs)) return ours ? std::optional(*ours) : std::nullopt;
    // Both sides changed it, each in its own way: look inside where the shapes allow.
    if (ours && theirs && ours->isDict() && theirs->isDict()) {
        // When the base is no dictionary, each key counts as added, and only keys on which the two
        // sides differ can conflict.
        const PlistDict* b = base && base->isDict() ? &base->dict() : nullptr;
        std::set<std::string, std::less<>> keys;
        for (const PlistDict* d : {b, &ours->dict(), &theirs->dict()})
            if (d)
                for (const auto& [key, value] : *d) keys.insert(key);
        auto at = [](const PlistDict* d, const std::string& key) -> Side {
            if (!d) return nullptr;
            const auto it = d->find(key);
            return it == d->end() ? nullptr : &it->second;
        };
        PlistDict out;
        for (const std::string& key : keys)
            if (auto value = merge(at(b, key), at(&ours->dict(), key), at(&theirs->dict(), key), conflicts))
                out.emplace(key, std::move(*value));
        return PlistValue(std::move(out));
    }
    if (base && ours && theirs && base->isArray() && ours->isArray() && theirs->isArray()) {
        const PlistArray &b = base->array(), &o = ours->array(), &t = theirs->array();
        // The side that kept the length lets the other side's length stand.
        if (o.size() == b.size() || t.size() == b.size()) {
            // Takes the length of the side that changed it. Base [a, b], ours [x, b] and theirs
            // [a, b, c] give n = 3 and [x, b, c].
            const std::size_t n = o.size() == b.size() ? t.size() : o.size();
            auto at = [](const PlistArray& a, std::size_t i) -> Side { return i < a.size() ? &a[i] : nullptr; };
            PlistArray out;
            out.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                if (auto value = merge(at(b, i), at(o, i), at(t, i), conflicts)) out.push_back(std::move(*value));
            return PlistValue(std::move(out));
        }
    }
    // Ours wins even when it removed the value that theirs changed.
    ++conflicts;
    return ours ? std::optional(*ours) : std::nullopt;
}

}  // namespace

PlistValue mergePlists(const PlistValue& base, const PlistValue& ours, const PlistValue& theirs, int* conflicts) {
    int counted = 0;
    std::optional<PlistValue> merged = merge(&base, &ours, &theirs, counted);
    if (conflicts) *conflicts = counted;
    return merged ? std::move(*merged) : ours;
}

FileWriteLock::FileWriteLock(const std::filesystem::path& file) {
    // In the private runtime folder, named after the file, so that no lock files gather
    // beside the user's.
    std::filesystem::path lock;
    try {
        const std::filesystem::path folder = runtimeDirectory() / "locks";
        std::filesystem::create_directories(folder);
        // Made absolute and normalised so that different spellings of a path, such as "a/../b" and
        // "b", hash to one lock name.
        const std::string absolute = std::filesystem::absolute(file).lexically_normal().string();
        lock = folder / (std::to_string(std::hash<std::string>{}(absolute)) + ".lock");
    } catch (const std::exception&) {
        // fd_ stays -1, so held() is false and the caller carries on without a lock.
        return;
    }
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor and holding
    // the lock longer.
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Waits until the other holder lets go; a signal only restarts the wait.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileWriteLock::~FileWriteLock() {
    // Closing the descriptor releases the lock; the lock file itself stays for the next writer.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
