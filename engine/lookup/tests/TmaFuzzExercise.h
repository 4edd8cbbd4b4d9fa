// What the fuzzer does with one input, shared with the test that replays its findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tmafuzz {

// Writes the bytes to a private copy, opens it as the engine does and as an editor does,
// and searches, adds and removes. Refusals of the file layer are expected; anything else
// (a crash, a sanitizer report, an endless loop) is a finding.
void ExerciseTmaBytes(const std::uint8_t* data, std::size_t size);

// A valid file with a small node area and a few entries: the fuzzer's starting point.
std::vector<std::uint8_t> CompactSeedFile();

// Hex text (two digits a byte, white space and '#' comments ignored) and back.

}  // namespace tmafuzz
