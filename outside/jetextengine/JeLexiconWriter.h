// The build side of the Japanese-to-English lexicon: the readable source that
// data/jelexicon/gen_je_lexicon.py makes, and the compiled file the engine maps.
#pragma once

#include "outside/jetextengine/JeLexicon.h"

#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace jetextengine {

// Headword -> senses in their order of preference.
using LexiconEntries = std::map<std::string, std::vector<LexSense>>;

// The readable source: one sense a line, "headword reading class english alternatives flags
// frame" tab-separated; "#" lines and blank lines are skipped. A line that does not read throws
// LexiconError with `name` and its line number.
LexiconEntries readLexiconSource(std::istream& in, const std::string& name);

// The compiled file's bytes, and the file itself (written whole, then renamed into place).
std::string compileLexicon(const LexiconEntries& entries);
void writeLexicon(const LexiconEntries& entries, const std::filesystem::path& file);

}  // namespace jetextengine
