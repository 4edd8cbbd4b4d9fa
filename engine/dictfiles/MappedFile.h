// Read-only shared mapping of a whole file, owned: the only place that calls mmap.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace dictfile {

class MappedFile {
public:
    MappedFile() = default;
    // Maps length bytes of fd from its start. Throws CorruptDictionary, naming `file`, when the
    // system refuses.
    MappedFile(int fd, std::size_t length, const std::string& file = {});
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const unsigned char> bytes() const { return {fBase, fLength}; }

private:
    const unsigned char* fBase = nullptr;
    std::size_t fLength = 0;
};

}  // namespace dictfile
