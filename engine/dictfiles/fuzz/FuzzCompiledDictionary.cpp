// Opens arbitrary bytes as a format-50 and a format-40 compiled dictionary and reads everything
// a translation would: look-ups, prefix walks, iteration, every attribute of every entry, the
// named interfaces. A refused or damaged file must end in CorruptDictionary, never in a crash.
#include "engine/dictfiles/tests/FuzzReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dictfile::testing::ReadEverything(data, size);
    return 0;
}
