// packbook FOLDER OUTPUT: packs a book's files into one fuzzer input (seed corpus).
#include "framework/bookdict/fuzz/ExerciseBook.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: packbook FOLDER OUTPUT\n";
        return 2;
    }
    auto bytes = bookdict::fuzz::packBook(argv[1]);
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return 0;
}
