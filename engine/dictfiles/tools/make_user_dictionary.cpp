// make_user_dictionary OUTPUT
// Writes an empty user dictionary (format 35): the file the suite copies when a user makes a
// new English-to-Japanese user dictionary. An existing file is refused, never overwritten.
#include "engine/dictfiles/UserDictionary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_user_dictionary OUTPUT\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code error;
    if (std::filesystem::exists(out, error)) {
        std::fprintf(stderr, "%s: already exists\n", argv[1]);
        return 1;
    }
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), error);
    try {
        // Opening a missing file writable creates it with the empty skeleton; closing writes it.
        Dictionary_EX dictionary = OpenUserDictionaryFile(out.string(), true);
    } catch (const FileException& e) {
        std::fprintf(stderr, "%s: %s (error %d)\n", argv[1], e.Name(), e.Code());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    if (!std::filesystem::exists(out, error) || std::filesystem::file_size(out, error) == 0) {
        std::fprintf(stderr, "%s: no dictionary was written\n", argv[1]);
        return 1;
    }
    return 0;
}
