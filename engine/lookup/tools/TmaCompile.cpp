// tma_compile SOURCE.txt OUTPUT.tma
//
// Writes a translation memory from a readable source: one entry per line, UTF-8, the English
// sentence and its formal, polite and informal Japanese separated by tabs (missing levels are
// empty); blank lines and lines starting with '#' are skipped.
#include "engine/lookup/TBEDictionary.h"
#include "platform/MacJapanese.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns at least four fields, so the caller can index 0 to 3 without checking: "Hi" and one
// translation give two filled and two empty fields. Further fields are kept here, but main ignores
// them.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    return fields;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tma_compile SOURCE.txt OUTPUT.tma\n");
        return 2;
    }
    const std::string source = argv[1], output = argv[2];
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
        return 1;
    }
    std::filesystem::path out(output);
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    // The memory is built beside the output and renamed at the end, so a failed run leaves an
    // existing output as it was.
    std::filesystem::path building = out;
    building += ".building";
    // Creates the file, or empties one left under that name, before Open is called on it.
    std::ofstream(building, std::ios::trunc).close();
    try {
        TBEDictionary memory;
        memory.Open(FFSSpec(building.string()), true, kRefuseOldFormat);
        std::string line;
        // The number advances for skipped lines too, so messages give the true line in the source.
        for (int number = 1; std::getline(in, line); ++number) {
            // Drops the carriage return of CRLF files, which would otherwise end up in the last
            // field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f = SplitTabs(line);
            std::string sjis[4];
            for (int i = 0; i < 4; ++i) {
                auto encoded = platform::macjapanese::fromUtf8(f[static_cast<std::size_t>(i)]);
                if (!encoded.complete) {
                    std::fprintf(stderr, "%s:%d: a character has no Shift-JIS form\n", source.c_str(), number);
                    return 1;
                }
                sjis[i] = encoded.bytes;
            }
            TBE_Entry entry(&memory, 0, 0, sjis[0].c_str(), sjis[1].c_str(), sjis[2].c_str(), sjis[3].c_str());
            if (!entry.Add()) {
                std::fprintf(stderr, "%s:%d: the entry has no English or no Japanese text\n", source.c_str(), number);
                return 1;
            }
        }
        // Closing comes before the rename and inside the try, so an error raised while closing is
        // reported and the output is not replaced.
        memory.Close();
    } catch (const TBE_File::TBEFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const FileException& e) {
        std::fprintf(stderr, "%s: %s (error %d)\n", output.c_str(), e.Name(), e.Code());
        return 1;
    }
    std::filesystem::rename(building, out);
    return 0;
}
