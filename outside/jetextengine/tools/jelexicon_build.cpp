// jelexicon_build SOURCE.tsv OUTPUT...: compiles the readable lexicon source into each OUTPUT.
#include "outside/jetextengine/JeLexiconWriter.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: jelexicon_build SOURCE.tsv OUTPUT...\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw jetextengine::LexiconError(std::string(argv[1]) + ": cannot be opened");
        const auto entries = jetextengine::readLexiconSource(in, argv[1]);
        for (int i = 2; i < argc; ++i) {
            std::filesystem::create_directories(std::filesystem::path(argv[i]).parent_path());
            jetextengine::writeLexicon(entries, argv[i]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jelexicon_build: %s\n", e.what());
        return 1;
    }
    return 0;
}
