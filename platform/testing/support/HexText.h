// Committed test inputs that are bytes (fuzz findings, damaged files) are kept as readable hex
// text: pairs of hex digits separated by white space, 32 to a line, with "#" starting a comment
// that runs to the end of the line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> fromHexText(const std::string& text);
std::string toHexText(const std::vector<std::uint8_t>& bytes);
// The bytes of a hex text file.
std::vector<std::uint8_t> readHexFile(const std::filesystem::path& file);
// The ".hex" files of a folder in name order (none when the folder is missing), read.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> readHexFolder(const std::filesystem::path& folder);

}  // namespace testsupport
