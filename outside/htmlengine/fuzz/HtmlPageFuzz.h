// The page fuzz target's work: bytes read as a web page and translated with a stand-in
// translator that marks what it was given, so that the page reader and writer run whole.
#pragma once

#include "outside/htmlengine/HtmlTranslation.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace htmlpagefuzz {

inline void exercise(const std::uint8_t* data, std::size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    try {
        (void)htmlengine::translatePage(html, [](const std::string& text) { return "[" + text + "]"; }, [](double) {},
                            {"<FONT COLOR=\"#0000FF\">"});
    } catch (const htmlengine::EngineError&) {
    }
}

}  // namespace htmlpagefuzz
