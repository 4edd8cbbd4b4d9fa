/*
 * Searches text without regard to ASCII case and takes slash-separated paths apart. The path
 * functions return views into the caller's text, so that text must outlive the results.
 */
#include "translate/client/TextSearch.h"

#include <cctype>

namespace translate {

namespace {

// std::tolower is undefined for negative values, which a plain char holds for UTF-8 bytes above
// 127.
unsigned char fold(char c) { return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < needle.size()) return std::string_view::npos;
    // A start beyond the last possible position skips the loop and ends as npos.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && fold(text[i + k]) == fold(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // With equal sizes position 0 is the one place a match can start.
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // For "/" the loop above leaves the slash, and the part after it is empty.
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view pathExtension(std::string_view path) {
    std::string_view last = lastPathComponent(path);
    std::size_t dot = last.rfind('.');
    // A leading dot marks a hidden name, so ".profile" has no extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string_view deletingPathExtension(std::string_view component) {
    std::size_t slash = component.rfind('/');
    std::size_t dot = component.rfind('.');
    // A dot in a folder name does not count: "a.b/c" stays whole, and "x/user.dic" gives "x/user".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1))
        return component;
    return component.substr(0, dot);
}

}  // namespace translate
