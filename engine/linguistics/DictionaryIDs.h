// The id ranges that tell the kinds of dictionary apart: the id a dictionary carries says
// whether it is a system, technical or user dictionary.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kBadDictionaryID = 0;
inline constexpr std::uint16_t kMinSystemDictionaryID = 1;
inline constexpr std::uint16_t kMaxSystemDictionaryID = 99;
inline constexpr std::uint16_t kMinTechnicalDictionaryID = 100;
inline constexpr std::uint16_t kMaxTechnicalDictionaryID = 997;
inline constexpr std::uint16_t kMinUserDictionaryID = 10000;
inline constexpr std::uint16_t kMaxUserDictionaryID = 30000;
