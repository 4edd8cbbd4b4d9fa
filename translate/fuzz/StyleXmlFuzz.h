// The style-document fuzz target's work: bytes read as the style XML the server sends, in both
// editions.
#pragma once

#include "translate/client/TranslationStyleXml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stylexmlfuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    for (bool medical : {false, true}) {
        translate::StyleXmlContext context;
        context.medical = medical;
        context.accountWithoutDashes = "1234";
        (void)translate::readStyleDocument(xml, context);
    }
}

}  // namespace stylexmlfuzz
