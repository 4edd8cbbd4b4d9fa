// compile_dictionary [--format 50|40] [--sort-list FILE] SOURCE OUTPUT
// compile_dictionary --summarize COMPILED...
// Compiles a dictionary source text into a compiled dictionary file and writes the file's
// summary beside it; the second form writes the summaries of compiled files, e.g. of copies.
#include "engine/dictfiles/DictionaryCompiler.h"
#include "engine/dictfiles/DictionarySourceText.h"
#include "engine/dictfiles/DictionarySummary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Shared by both formats, whose compilers take the same calls. The sort list has to be set before
// Compile, and an unreadable list throws instead of compiling in another order than the one asked
// for.
template <class Compiler>
void Run(const dictfile::SourceDictionary& source, const std::string& sortList, int fd) {
    Compiler compiler;
    if (!sortList.empty()) {
        std::ifstream in(sortList);
        if (!in) throw std::runtime_error(sortList + ": cannot be read");
        compiler.SetSortEntriesByList(in);
    }
    compiler.Compile(source, fd);
}

}  // namespace

// Stops at the first file that fails and returns 1; summaries already written for earlier files
// stay.
int Summarize(int count, char** files) {
    for (int i = 0; i < count; ++i) {
        try {
            dictfile::WriteDictionarySummary(files[i]);
        } catch (const CorruptDictionary&) {
            std::cerr << files[i] << ": not a compiled dictionary of format 50 or 40\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    // At least one file must follow. A bare "--summarize" falls through, is taken for SOURCE,
    // leaves OUTPUT empty and so ends in the usage message.
    if (argc >= 3 && std::string(argv[1]) == "--summarize") return Summarize(argc - 2, argv + 2);
    std::string format = "50", sortList, source, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option counts only when a value follows it. A third plain argument empties source and
        // ends the loop, so the check below prints the usage.
        if (arg == "--format" && i + 1 < argc) format = argv[++i];
        else if (arg == "--sort-list" && i + 1 < argc) sortList = argv[++i];
        else if (source.empty()) source = arg;
        else if (output.empty()) output = arg;
        else source.clear(), i = argc;
    }
    if (source.empty() || output.empty() || (format != "50" && format != "40")) {
        std::cerr << "usage: compile_dictionary [--format 50|40] [--sort-list FILE] SOURCE OUTPUT\n"
                     "       compile_dictionary --summarize COMPILED...\n";
        return 2;
    }
    // Compiled under a second name in the output's own folder, so the rename stays within one file
    // system and replaces the old file in one step. Until then an earlier output is untouched.
    std::string temporary = output + ".part";
    try {
        // The source is read before the temporary file is opened, so a source that fails to load
        // costs no output.
        dictfile::SourceDictionary dictionary = dictfile::LoadDictionarySource(source);
        int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error(temporary + ": " + std::strerror(errno));
        if (format == "50") Run<dictfile::Dictionary_EX_50Compiler>(dictionary, sortList, fd);
        else Run<dictfile::Dictionary_EX_40Compiler>(dictionary, sortList, fd);
        if (::rename(temporary.c_str(), output.c_str()) != 0) throw std::runtime_error(output + ": " + std::strerror(errno));
        // Runs after the rename because the summary belongs beside the final name. If it throws,
        // the exit code is 1 although the new dictionary is already in place.
        dictfile::WriteDictionarySummary(output);
    } catch (const CorruptDictionary&) {
        ::unlink(temporary.c_str());
        std::cerr << source << ": the dictionary does not fit compiled format " << format << "\n";
        return 1;
    } catch (const FileException& e) {
        ::unlink(temporary.c_str());
        std::cerr << output << ": cannot be written (" << std::strerror(e.Code()) << ")\n";
        return 1;
    } catch (const std::exception& e) {
        ::unlink(temporary.c_str());
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
