// makeuni SOURCE OUTPUT: builds a book's special-character table (".UNI") from its text form.
//
// Source lines ("#" starts a comment line):
//   version 1|2                    12-byte records (1, the default) or the "Ver2" head and 16-byte records
//   narrow|wide CODE UNICODE [ALT] one record; numbers in hexadecimal; a value above FFFF is
//                                  written as its packed surrogate pair
#include "framework/bookdict/Gai2Uni.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {
uint32_t packed(uint32_t v) {
    if (v <= 0xFFFF) return v;
    v -= 0x10000;
    return (0xD800 + v / 0x400) << 16 | (0xDC00 + v % 0x400);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: makeuni SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "makeuni: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::vector<bookdict::unitable::Record> narrow, wide;
    bool version2 = false;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "version") {
            int v = 1;
            words >> v;
            version2 = v == 2;
            continue;
        }
        uint32_t code = 0, uni = 0, alt = 0;
        if ((kind != "narrow" && kind != "wide") || !(words >> std::hex >> code >> uni)) {
            std::cerr << argv[1] << ":" << lineNo << ": bad line\n";
            return 1;
        }
        words >> std::hex >> alt;
        (kind == "wide" ? wide : narrow).push_back({uint16_t(code), packed(uni), packed(alt)});
    }
    try {
        bookdict::writeUniFile(argv[2], narrow, wide, version2);
    } catch (const std::exception& e) {
        std::cerr << "makeuni: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
