// libFuzzer target: arbitrary bytes as the files of a dictionary library.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVANTIDE_FUZZ=ON
//   cmake --build build-fuzz --target ejdict_fuzz
//   build-fuzz/framework/ejdict/ejdict_fuzz CORPUS
// A crashing input belongs in tests/data/fuzz/, where the regression test replays it.
#include "../tests/FuzzHarness.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ejdict-fuzz-" + std::to_string(::getpid()));
    ejdict::fuzz::runLibraryInput(data, size, folder);
    return 0;
}
