#include "engine/driver/DictionaryServices.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// No reader of the dictionary and memory formats is linked into the engine yet: every file
// is refused with a message that names it, and the engine translates without it.

DictionaryHandle OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& path) {
    ::close(fd);
    throw DictionaryOpenError(path + ": no reader for compiled dictionaries is available");
}

DictionaryHandle OpenUserDictionary(std::FILE* file, bool, const std::string& path) {
    std::fclose(file);
    throw DictionaryOpenError(path + ": no reader for user dictionaries is available");
}

struct TBE_Archive::Memory {};

TBE_Archive::TBE_Archive(const std::string& path, std::uint16_t id, bool)
    : path_(path), id_(id) {
    if (::access(path.c_str(), R_OK) != 0)
        throw DictionaryOpenError(path + ": " + std::strerror(errno));
    throw DictionaryOpenError(path + ": no reader for translation memories is available");
}
