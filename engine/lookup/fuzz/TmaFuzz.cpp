// libFuzzer entry: arbitrary bytes opened as a translation memory.
#include "engine/lookup/tests/TmaFuzzExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tmafuzz::ExerciseTmaBytes(data, size);
    return 0;
}
