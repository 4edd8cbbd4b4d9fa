// The learning-file fuzz target's work: bytes as the learning file beside a dictionary, opened,
// looked up and written out as the export does. The file is never saved.
#pragma once

#include "engine/dictfiles/LearningStatsFile.h"
#include "engine/tokens/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace learningfuzz {

inline void exercise(const std::uint8_t* data, std::size_t size, const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        dictfile::StatsFile stats(file.string());
        float value = 0;
        (void)stats.GetLearningValue({L"take", L"v", L"1"}, &value);
        (void)stats.Count();
        (void)stats.ExportAllEntries();
    } catch (const FileException&) {
    }
}

}  // namespace learningfuzz
