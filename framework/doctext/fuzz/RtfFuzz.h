// The document-converter fuzz target's work: bytes told apart by their kind and read as RTF.
// Word documents are read by antiword, an outside program, so only its output is ours.
#pragma once

#include "framework/doctext/DocumentText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtffuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)documentKind(bytes);
    (void)rtfToText(bytes);
}

}  // namespace rtffuzz
