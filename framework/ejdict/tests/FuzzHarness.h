// Opens arbitrary bytes as the files of a dictionary library and runs every search over them.
// The libFuzzer target and the regression test of its findings share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ejdict::fuzz {

// The input is a run of sections, one per file in this order: the 13 basic files, the 3 user
// English files, the 5 user Japanese files. A section is a u32 little-endian length and that
// many bytes (cut at the end of the input). A user dictionary takes part when all its sections
// are present.
void runLibraryInput(const std::uint8_t* data, std::size_t size, const std::filesystem::path& folder);

// The sections of the library files in `folder` (user files at `folder`/"u"), as a seed.
std::string packLibraryInput(const std::filesystem::path& folder);

// The basic library of `library` with an English and a Japanese user dictionary of a few
// entries made beside it in `work`, as a seed that reaches the user-dictionary code.
std::string packLibraryWithUserDictionaries(const std::filesystem::path& library, const std::filesystem::path& work);

}  // namespace ejdict::fuzz
