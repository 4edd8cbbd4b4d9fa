// Opens arbitrary bytes as a user dictionary, read-only and writable, reads everything and
// edits groups. A refused or damaged file must end in a clear error or a repaired dictionary.
#include "engine/dictfiles/tests/UserDictFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    udtest::ExerciseUserDictionary(data, size);
    return 0;
}
