#include "engine/dictfiles/MappedFile.h"

#include "engine/dictfiles/CompiledDictFormat.h"

#include <sys/mman.h>

namespace dictfile {

MappedFile::MappedFile(int fd, std::size_t length, const std::string& file) : fLength(length) {
    if (length == 0) return;  // nothing to map; the header check refuses such a file anyway
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) throw CorruptDictionary(file);
    fBase = static_cast<const unsigned char*>(p);
}

MappedFile::~MappedFile() {
    if (fBase) ::munmap(const_cast<unsigned char*>(fBase), fLength);
}

}  // namespace dictfile
