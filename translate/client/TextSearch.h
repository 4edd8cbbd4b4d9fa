// Plain-text searches that the client's reply handling needs beside std::string::find.
#pragma once

#include <string>
#include <string_view>

namespace translate {

// First position of `needle` in `text` at or after `from`, ASCII letters compared without
// regard to case; npos when absent.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
inline bool containsNoCase(std::string_view text, std::string_view needle) {
    return findNoCase(text, needle) != std::string_view::npos;
}
bool equalsNoCase(std::string_view a, std::string_view b);

// The last component of a slash-separated path or URL ("" for none), its extension (without
// the dot; "" for none) and the component without its extension.
std::string_view lastPathComponent(std::string_view path);
std::string_view pathExtension(std::string_view path);
std::string_view deletingPathExtension(std::string_view component);

}  // namespace translate
