// The request property lists of the alternate and learning jobs, read into engine terms:
// texts as Mac Japanese bytes, UTF-16 positions as byte positions.
#pragma once

#include "engine/driver/VadoreInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct AlternateRequest {
    std::string source;  // Shift-JIS
    std::int16_t start = 0;
    std::int16_t end = 0;
    std::int16_t number = 5;
};

// Nothing when the file cannot be read or its "Source" is missing or folds to nothing (the
// characters Mac Japanese lacks are folded, and "Start" and "End" follow them).
std::optional<AlternateRequest> readAlternateRequest(const std::string& path);

struct LearningRequest {
    std::string source;      // "Src", Shift-JIS
    std::string target;      // "Rst", Shift-JIS
    PostIF record;           // byte positions into source and target
    std::string sourceWord;  // the word at the record's source position
    std::string targetWord;  // the word at its target position
    bool clear = false;      // "AltClear": forget what was learned for the source word
    std::int32_t index = 0;  // "AltIdx"
    std::vector<std::string> notes;  // what was left out of the request, to tell the caller
};

// The request, or the message that says why it cannot be carried out.
std::variant<LearningRequest, std::string> readLearningRequest(const std::string& path);
