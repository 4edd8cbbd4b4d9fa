#include "framework/services/QkcStrings.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

template <typename String>
String widened(const char* s) {
    String out;
    for (; s && *s; ++s) out.push_back(static_cast<typename String::value_type>(static_cast<unsigned char>(*s)));
    return out;
}

// The replacement shared by the byte and wide forms. `fromStart` searches again from the
// start after each replacement, so that a replacement can take part in a later match (two
// spaces into one collapses any run). That is only sure to end while every replacement
// shortens the text: a replacement as long as the pattern or longer can bring it back for
// ever ("ab" into "bbaa" on "aab"), so such text is searched past instead.
template <typename String>
String replaceAll(String text, const String& pattern, const String& replacement, bool fromStart) {
    if (pattern.empty()) return text;
    if (replacement.size() >= pattern.size()) fromStart = false;
    typename String::size_type from = 0;
    for (;;) {
        const auto at = text.find(pattern, fromStart ? 0 : from);
        if (at == String::npos) return text;
        text.replace(at, pattern.size(), replacement);
        from = at + replacement.size();
    }
}

char* copyCase(bool flag, const char* source, char* destination, std::size_t size, char from, char to) {
    if (!destination || size == 0) return destination;
    std::size_t i = 0;
    for (; source && source[i] && i + 1 < size; ++i) {
        char c = source[i];
        if (flag && c >= from && c <= from + 25) c = char(c - from + to);
        destination[i] = c;
    }
    destination[i] = '\0';
    return destination;
}

}  // namespace

int qkcSJISCode(const char* buffer, int position) {
    if (!buffer || !*buffer) return 3;
    const int length = int(std::strlen(buffer));
    const int last = std::clamp(position, 0, length - 1);
    int cls = 0;
    for (int i = 0; i <= last; ++i) {
        const unsigned char b = static_cast<unsigned char>(buffer[i]);
        if (cls == 1 && b >= 0x40 && b <= 0xFC)
            cls = 2;
        else
            cls = platform::macjapanese::isLeadByte(b) ? 1 : 0;
    }
    return cls;
}

bool qkcIsJapanese(const char* string) {
    for (; string && *string; ++string)
        if (platform::macjapanese::isLeadByte(static_cast<unsigned char>(*string))) return true;
    return false;
}

int FindString(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return -1;
    const auto at = std::string_view(text).find(pattern);
    return at == std::string_view::npos ? -1 : int(at);
}

int FindWString(const char* text, const char* pattern) {
    const std::wstring p = widened<std::wstring>(pattern);
    if (p.empty()) return -1;
    const auto at = widened<std::wstring>(text).find(p);
    return at == std::wstring::npos ? -1 : int(at);
}

std::string ReplaceString(const char* text, const char* pattern, const char* replacement) {
    return replaceAll<std::string>(text ? text : "", pattern ? pattern : "", replacement ? replacement : "", true);
}

bool ReplaceString3(const char* text, const char* pattern, const char* replacement, char* output, std::size_t size) {
    if (!output || size == 0) return false;
    const std::string result = ReplaceString(text, pattern, replacement);
    const std::size_t n = std::min(result.size(), size - 1);
    std::memcpy(output, result.data(), n);
    output[n] = '\0';
    return n == result.size();
}

std::string ReplaceString2(const char* text, const char* pattern, const char* replacement) {
    return replaceAll<std::string>(text ? text : "", pattern ? pattern : "", replacement ? replacement : "", false);
}

std::wstring ReplaceWString(const char* text, const char* pattern, const char* replacement) {
    return replaceAll(widened<std::wstring>(text), widened<std::wstring>(pattern), widened<std::wstring>(replacement),
                      true);
}

char* ToUpper(bool flag, const char* source, char* destination, std::size_t size) {
    return copyCase(flag, source, destination, size, 'a', 'A');
}

char* ToLower(bool flag, const char* source, char* destination, std::size_t size) {
    return copyCase(flag, source, destination, size, 'A', 'a');
}
