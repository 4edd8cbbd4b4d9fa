// libFuzzer target: arbitrary bytes as the files of a dictionary library.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVANTIDE_FUZZ=ON
//   cmake --build build-fuzz --target ejdict_fuzz
//   build-fuzz/framework/ejdict/ejdict_fuzz CORPUS
// A crashing input belongs in tests/data/fuzz/, where the regression test replays it. At start
// the corpus folder (the first argument that is no option) gets two seeds: the sample library,
// and the sample library with user dictionaries.
#include "../tests/FuzzHarness.h"

#include "platform/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::filesystem::path corpus = (*argv)[i];
        if ((*argv)[i][0] == '-' || !std::filesystem::is_directory(corpus)) continue;
        const std::filesystem::path library =
            platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Ostrel/");
        if (ejdict::fuzz::packLibraryInput(library).empty()) {
            std::fprintf(stderr, "ejdict_fuzz: no sample library in %s (built by the target ejdict_sample)\n",
                         library.c_str());
            std::exit(1);
        }
        const auto work = std::filesystem::temp_directory_path() / ("ejdict-seed-" + std::to_string(::getpid()));
        std::ofstream(corpus / "seed-sample", std::ios::binary) << ejdict::fuzz::packLibraryInput(library);
        std::ofstream(corpus / "seed-user-dictionaries", std::ios::binary)
            << ejdict::fuzz::packLibraryWithUserDictionaries(library, work);
        std::filesystem::remove_all(work);
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ejdict-fuzz-" + std::to_string(::getpid()));
    ejdict::fuzz::runLibraryInput(data, size, folder);
    return 0;
}
