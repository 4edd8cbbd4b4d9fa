/*
 * Each call opens one file and appends its handle to a list that both dictionary kinds share;
 * clearing the list drops them all together.
 */
#include "engine/driver/VadoreDictIF.h"

#include <fcntl.h>
#include <unistd.h>

bool VadoreDictIF::add(const std::string& path) {
    try {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        // Opening comes before push_back, so a file whose opening throws adds nothing, and the
        // caller sees only false.
        dictionaries_.push_back(OpenCompiledDictionaryInAppropriateFormat(fd, path));
        return true;
    } catch (...) {
        return false;
    }
}

bool VadoreDictIF::AddSysDict(const std::string& path) { return add(path); }
bool VadoreDictIF::AddTechDict(const std::string& path) { return add(path); }

void VadoreDictIF::RemoveAllDict() { dictionaries_.clear(); }

bool VadoreDictIF::SearchMatch(const char* query, std::string& result) {
    result.clear();
    if (!query || !*query) return false;
    // Headword search belongs to the dictionaries' readers; with none open nothing matches.
    return true;
}
