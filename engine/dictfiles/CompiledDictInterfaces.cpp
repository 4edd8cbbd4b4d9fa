/*
 * Reads each almighty-idiom list from the file on first request, under a lock, and answers later
 * requests from memory.
 */
#include "engine/dictfiles/CompiledDictInterfaces.h"

#include <cstring>

namespace dictfile {

template <class Format>
const std::vector<AlmightyIdiomEntry>* CompiledAlmightyIdiomInterface<Format>::GetIdiomList(AlmightyIdiomListTag tag) const {
    if (tag < 0 || tag > 7) return &fEmpty;
    std::lock_guard lock(fLock);
    if (!fLoaded[tag]) {
        fLists[tag] = fFile.AlmightyIdiomList(tag);
        // Set only after the read, so one that throws is tried again.
        fLoaded[tag] = true;
    }
    return &fLists[tag];
}

template class CompiledAlmightyIdiomInterface<Format50>;
template class CompiledAlmightyIdiomInterface<Format40>;

}  // namespace dictfile
