/*
 * Converts bytes to hex text and back, and loads such text from single files or whole folders.
 * Both loaders end in the same parser, so comments and spacing follow the same rules everywhere.
 */
#include "platform/testing/support/HexText.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

std::vector<std::uint8_t> fromHexText(const std::string& text) {
    std::vector<std::uint8_t> out;
    // The first digit of a pair waits here, -1 meaning none. Separators and comments do not clear
    // it, so "4 1" gives the same byte as "41".
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (comment) {
            comment = c != '\n';
            continue;
        }
        if (c == '#') {
            comment = true;
            continue;
        }
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        // Other characters are skipped, not refused: "0x41" gives the byte 04 and leaves the 1
        // waiting.
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // A digit still waiting for its partner is dropped.
    return out;
}

std::string toHexText(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        // 33 bytes give a line of 32 and a line of one, both ended by a newline; no bytes give an
        // empty string.
        out += (i % 32 == 31 || i + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

std::vector<std::uint8_t> readHexFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    return fromHexText(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> readHexFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".hex") files.push_back(entry.path());
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (const auto& file : files) out.emplace_back(file.filename().string(), readHexFile(file));
    return out;
}

}  // namespace testsupport
