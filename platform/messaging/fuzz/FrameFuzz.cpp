// libFuzzer entry: arbitrary bytes as a peer's socket delivers them.
#include "platform/messaging/fuzz/FrameFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    framefuzz::exercise(data, size);
    return 0;
}
