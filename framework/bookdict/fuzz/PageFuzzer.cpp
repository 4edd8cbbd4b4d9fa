// libFuzzer entry aimed at the book's contents rather than its files: the input's first four
// bytes pick the book ID and three index kinds with their flags; the rest becomes, as it
// stands, the body, the menu, the three indexes and a multi-search table of one book.
#include "framework/bookdict/fuzz/ExerciseBook.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bookdict;
    if (size < 4) return 0;
    static const std::filesystem::path dir =
        std::filesystem::path(std::getenv("BOOKDICT_FUZZ_DIR") ? std::getenv("BOOKDICT_FUZZ_DIR") : "/tmp") /
        ("bookdict-pages-" + std::to_string(::getpid()));
    static const uint32_t ids[] = {7, 101, 102, 103, 300, 309, 0x135, 0x138, 0x92, 0x8B, 3003, 0x130};
    static const uint8_t kinds[] = {0x30, 0x40, 0x60, 0x70, 0x71, 0x72, 0x80, 0x81, 0x90, 0x91, 0x92, 0xA0, 0xA1, 0xB0};
    std::filesystem::remove_all(dir);
    writer::BookWriter w(dir);
    w.literalsOnly = true;
    w.bookID = ids[data[0] % std::size(ids)];
    std::vector<uint8_t> raw(data + 4, data + std::min<size_t>(size, 4 + 16384));
    w.addSection(0x0000, "HONMON", raw);
    w.addSection(0x0001, "MENU", raw);
    for (int i = 1; i <= 3; ++i)
        w.addSection(kinds[data[i] % std::size(kinds)], "IDX" + std::to_string(i), raw, uint8_t(data[i] & 0xF0),
                     uint8_t(data[i] << 4), uint8_t(data[i] & 0xC0));
    w.addSection(0x00FF, "MULTI", raw);
    w.finish();
    fuzz::exerciseBook(dir);
    return 0;
}
