// QKEDBrowserTool2: prepares the books that the look-up panel listed in "dl.plist" of the
// temporary QKED folder (or in the list given as the one argument). Exits 0 when every book was
// prepared, 1 with the reason on standard error otherwise.
#include "framework/services/FileAccess.h"
#include "outside/dictbrowser/BookPreparation.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: QKEDBrowserTool2 [LIST]\nCopies the books of LIST (dl.plist in the temporary "
                     "QKED folder) into that folder for the look-up panel.\n");
        return argc == 2 ? 0 : 1;
    }
    const std::string temporary = FileAccess::filePathTemporaryQKED().toStdString();
    const std::string list = argc == 2 ? argv[1] : temporary + "/dl.plist";
    try {
        for (const auto& book : dictbrowser::prepareBooks(list, temporary))
            std::printf("%s: %s\n", book.name.c_str(), book.copy.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QKEDBrowserTool2: %s\n", error.what());
        return 1;
    }
    return 0;
}
