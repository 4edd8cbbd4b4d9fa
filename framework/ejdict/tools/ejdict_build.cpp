// ejdict_build FOLDER SOURCE... : compiles readable dictionary sources into the basic files of
// a dictionary library in FOLDER.
#include "framework/ejdict/SourceCompiler.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: ejdict_build FOLDER SOURCE...\n";
        // A wrong command line exits with 2, a failed read or build with 1.
        return 2;
    }
    try {
        ejdict::SourceLibrary lib;
        for (int i = 2; i < argc; ++i) {
            // Binary mode hands the compiler the bytes unchanged, with no newline translation.
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::cerr << argv[i] << ": cannot be read\n";
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            // Sources are merged in command-line order. Writing waits until the last one has
            // compiled, so an unreadable or faulty source ends the run before the library is
            // written.
            ejdict::appendSource(lib, ejdict::compileSource(text.str(), argv[i]));
        }
        ejdict::writeBasicLibrary(lib, argv[1]);
        std::cout << argv[1] << ": " << lib.english.size() << " English and " << lib.japanese.size()
                  << " Japanese records\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
