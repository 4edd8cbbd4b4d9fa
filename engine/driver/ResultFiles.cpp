/*
 * Streams a job's results to a property list and, if asked, collects their text for a second file.
 * The constructor writes the keys that sort before the results array and leaves the array open;
 * append and appendLaidOut add elements, and finishPlist closes the array and writes the remaining
 * keys. Text gathers in memory, spills to a temporary file in blocks and is copied out by
 * finishText. Write errors are remembered in one flag per output, so one can fail while the other
 * goes on.
 */
#include "engine/driver/ResultFiles.h"

#include "engine/driver/SjisOffsets.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using platform::PlistValue;

namespace {

constexpr std::size_t kSpillSize = 64 * 1024;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop goes on with the rest. An interrupted
        // call is repeated, and a result of 0 counts as failure so the loop cannot run forever.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A file of our own in the temporary folder that nobody else can open: it is unlinked at
// once, and goes with the process however that ends.
int anonymousTempFile() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string name = (dir / "textengine-result.XXXXXX").string();
    // mkstemp replaces the X characters inside name itself, so the unlink below sees the name
    // actually created.
    int fd = ::mkstemp(name.data());
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace

ResultFiles::ResultFiles(const PlistValue& plist, std::string arrayKey, const std::optional<std::string>& plistPath,
                         bool withText)
    : arrayKey_(std::move(arrayKey)), withText_(withText) {
    if (plistPath) {
        try {
            plist_ = std::make_unique<platform::PlistStreamWriter>(*plistPath);
            plist_->beginDict();
            // The keys are written in the order the dictionary keeps them, so those before the
            // results go first.
            for (const auto& [key, value] : plist.dict()) {
                // A key equal to arrayKey_ also ends the loop, since the results take its place.
                // With keys A, M, Z and the array under M, A is written here and Z by finishPlist.
                if (!(key < arrayKey_)) break;
                plist_->key(key);
                plist_->value(value);
            }
            plist_->key(arrayKey_);
            plist_->beginArray();
        } catch (const std::exception&) {
            // The error does not leave the constructor: later elements skip the property list, and
            // finishPlist returns false.
            plist_.reset();
            plistFailed_ = true;
        }
    }
    // Without a spill file the text stays in memory, as it would have to anyway.
    if (withText_) spill_ = anonymousTempFile();
}

ResultFiles::~ResultFiles() {
    if (spill_ >= 0) ::close(spill_);
}

void ResultFiles::append(const PlistValue& element) {
    if (plist_) {
        try {
            plist_->value(element);
        } catch (const std::exception&) {
            plist_.reset();
            plistFailed_ = true;
        }
    }
    if (!withText_ || !element.isDict()) return;
    // The order of the keys is the order of the texts in the file. Nothing is put between them, so
    // any separator has to be part of the texts.
    for (const char* key : {"Hd", "Rst"}) {
        auto text = element.stringAt(key);
        if (!text) continue;
        if (auto bytes = stringToSjis(*text)) appendText(*bytes);
    }
}

void ResultFiles::appendLaidOut(std::string_view xml) {
    if (!plist_) return;
    try {
        plist_->laidOutValue(xml);
    } catch (const std::exception&) {
        plist_.reset();
        plistFailed_ = true;
    }
}

void ResultFiles::appendText(const std::string& bytes) {
    if (textFailed_) return;
    text_ += bytes;
    if (spill_ < 0 || text_.size() < kSpillSize) return;
    // After a failed spill further text is dropped, because the file would have a gap.
    if (!writeAll(spill_, text_)) textFailed_ = true;
    text_.clear();
}

bool ResultFiles::finishPlist(const PlistValue& plist) {
    // The writer is also null when no path was given or the list is already finished, so a second
    // call returns false.
    if (plistFailed_ || !plist_) return false;
    try {
        plist_->endArray();
        if (plist.isDict()) {
            // upper_bound skips arrayKey_ itself. Keys sorting before it were written by the
            // constructor, so changes made to them since then do not reach the file.
            for (auto it = plist.dict().upper_bound(arrayKey_); it != plist.dict().end(); ++it) {
                plist_->key(it->first);
                plist_->value(it->second);
            }
        }
        plist_->endDict();
        plist_->finish();
        plist_.reset();
        return true;
    } catch (const std::exception&) {
        plist_.reset();
        plistFailed_ = true;
        return false;
    }
}

bool ResultFiles::finishText(const std::string& path) {
    // This test comes before the open, so lost text leaves an existing file untouched instead of
    // truncating it.
    if (textFailed_) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
    if (fd < 0) return false;
    bool written = true;
    if (spill_ >= 0) {
        std::string chunk(kSpillSize, '\0');
        off_t at = 0;
        for (;;) {
            // pread reads from its own offset, so the copy starts at byte 0 although the spill
            // file's position stands at its end.
            ssize_t n = ::pread(spill_, chunk.data(), chunk.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) written = false;
            if (n <= 0) break;
            if (!writeAll(fd, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
                written = false;
                break;
            }
            at += n;
        }
    }
    // text_ holds what came after the last spill, so it must follow the copied blocks; without a
    // spill file it is the whole text.
    if (written) written = writeAll(fd, text_);
    // close can report a write error that came late, so its result counts too.
    if (::close(fd) != 0) written = false;
    return written;
}
