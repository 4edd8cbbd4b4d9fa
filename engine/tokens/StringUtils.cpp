/*
 * Helpers for narrow and wide strings, with a small linked list, output buffers and a warning hook
 * beside them. Narrow case mapping and comparison read the text as Shift-JIS, stepping over
 * double-byte characters so that a trail byte is not taken for a letter; the wide forms work one
 * wchar_t at a time. Templates in the unnamed namespace hold the logic that both widths share. The
 * log callback is the only state kept between calls.
 */
#include "engine/tokens/StringUtils.h"

#include "engine/tokens/dbcsval.h"

#include <cctype>
#include <cstring>
#include <cwctype>

namespace {

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }
// Bytes from 0x80 up are never white, whatever the locale. Shift-JIS trail bytes start at 0x40,
// above the ASCII white space, so trimming can go backwards byte by byte.
inline bool isWhite(char c) { return U(c) < 0x80 && std::isspace(U(c)); }
inline bool isWhite(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); }
inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The letter test limits case folding to ASCII; other bytes must be identical.
inline bool equalNoCase(char a, char b) { return a == b || (isLetter(a) && isLetter(b) && upper(a) == upper(b)); }

// True when a match of length n at the end of s starts on a character boundary.
bool suffixStartsOnBoundary(std::string_view s, std::size_t n) {
    // Whether a byte is a trail byte can't be told from the byte itself, so the walk begins at the
    // front. For the bytes 83 41 and the suffix "A", start is 1 but the walk goes from 0 to 2, so
    // the match is refused.
    std::size_t start = s.size() - n, i = 0;
    while (i < start) i += (IsSJISLeadByte(U(s[i])) && i + 1 < s.size() && s[i + 1] != 0) ? 2 : 1;
    return i == start;
}

template <class View, class Compare>
bool endsWithNarrow(View s, View t, Compare eq) {
    std::size_t n = t.size() % 65536;
    if (n > s.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!eq(s[s.size() - n + i], t[i])) return false;
    // Only a one-byte suffix is put to the boundary walk; longer ones are decided by the
    // comparison above.
    return n != 1 || suffixStartsOnBoundary(s, n);
}

template <class Str>
Str trimLeft(std::basic_string_view<typename Str::value_type> s) {
    std::size_t i = 0;
    while (i < s.size() && isWhite(s[i])) ++i;
    return Str(s.substr(i));
}

template <class Str>
Str trimRight(std::basic_string_view<typename Str::value_type> s) {
    std::size_t n = s.size();
    while (n > 0 && isWhite(s[n - 1])) --n;
    return Str(s.substr(0, n));
}

template <class Str>
Str normalizeWhite(std::basic_string_view<typename Str::value_type> s) {
    // Each run of white space becomes a single space, also at the ends: "  a\t\tb " gives " a b ".
    Str out;
    out.reserve(s.size());
    bool inWhite = false;
    for (auto c : s) {
        if (isWhite(c)) {
            if (!inWhite) out.push_back(' ');
            inWhite = true;
        } else {
            out.push_back(c);
            inWhite = false;
        }
    }
    return out;
}

template <class Str, class View>
Str midOf(View s, std::size_t pos, std::size_t n) {
    // Mid stops at a zero character as well as at the end.
    std::size_t end = s.size();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == 0) {
            end = i;
            break;
        }
    if (pos >= end) return Str();
    // The count is cut to what is left, so npos means the whole rest; "abc" from 1 for 9 gives
    // "bc".
    return Str(s.substr(pos, std::min(n, end - pos)));
}

template <class Map>
void mapNarrowCase(std::string* s, std::size_t start, Map map) {
    // The walk begins at 0 even when start is larger, because only then is it in step with the
    // lead and trail bytes; characters before start are passed over unchanged.
    std::size_t i = 0;
    while (i < s->size()) {
        if (IsSJISLeadByte(U((*s)[i]))) {
            i += 2;
            continue;
        }
        if (i >= start) (*s)[i] = map((*s)[i]);
        ++i;
    }
}

LogFunction gLogFunction = nullptr;

}  // namespace

bool EndsWith(std::string_view s, std::string_view t) {
    return endsWithNarrow(s, t, [](char a, char b) { return a == b; });
}

bool EndsWith(std::wstring_view s, std::wstring_view t) { return s.ends_with(t); }

bool CaseInsensitiveEndsWith(std::string_view s, std::string_view t) { return endsWithNarrow(s, t, equalNoCase); }

bool CaseInsensitiveEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A double-byte character compares exactly: its trail byte may look like a letter.
        if (IsSJISLeadByte(U(a[i]))) {
            // The sizes are equal, so one range check covers both strings. A lead byte that ends
            // the string is compared alone.
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
            ++i;
            continue;
        }
        if (!equalNoCase(a[i], b[i])) return false;
    }
    return true;
}

// A negative lengthB means b is zero-terminated and gets measured here; lengthA must be the real
// length.
bool CaseInsensitiveEqual(const char* a, long lengthA, const char* b, long lengthB) {
    if (lengthB < 0) lengthB = static_cast<long>(std::strlen(b));
    if (lengthA != lengthB) return false;
    return CaseInsensitiveEqual(std::string_view(a, lengthA), std::string_view(b, lengthB));
}

bool CaseInsensitiveEqual(const wchar_t* a, long countA, const wchar_t* b, long countB) {
    if (countB < 0) countB = static_cast<long>(std::wcslen(b));
    if (countA != countB) return false;
    for (long i = 0; i < countA; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

std::string TrimWhitespaceFromLeft(std::string_view s) { return trimLeft<std::string>(s); }
std::string TrimWhitespaceFromRight(std::string_view s) { return trimRight<std::string>(s); }
std::wstring TrimWhitespaceFromLeft(std::wstring_view s) { return trimLeft<std::wstring>(s); }
std::wstring TrimWhitespaceFromRight(std::wstring_view s) { return trimRight<std::wstring>(s); }
std::string NormalizeInternalWhitespace(std::string_view s) { return normalizeWhite<std::string>(s); }
std::wstring NormalizeInternalWhitespace(std::wstring_view s) { return normalizeWhite<std::wstring>(s); }

// Only the carriage return of a pair is overwritten, with a space, so the length and all offsets
// stay the same. A lone carriage return is kept.
void HomegeniseLineEnds(char* buffer, unsigned long length) {
    for (unsigned long i = 0; i + 1 < length; ++i)
        if (buffer[i] == '\r' && buffer[i + 1] == '\n') buffer[i] = ' ';
}

std::string Left(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }
// Testing n against the size first keeps the subtraction from wrapping round.
std::string Right(std::string_view s, std::size_t n) { return std::string(n >= s.size() ? s : s.substr(s.size() - n)); }
std::string Mid(std::string_view s, std::size_t pos) { return midOf<std::string>(s, pos, std::string::npos); }
std::string Mid(std::string_view s, std::size_t pos, std::size_t n) { return midOf<std::string>(s, pos, n); }
std::wstring Left(std::wstring_view s, std::size_t n) { return std::wstring(s.substr(0, n)); }
std::wstring Right(std::wstring_view s, std::size_t n) { return std::wstring(n >= s.size() ? s : s.substr(s.size() - n)); }
std::wstring Mid(std::wstring_view s, std::size_t pos) { return midOf<std::wstring>(s, pos, std::wstring::npos); }
std::wstring Mid(std::wstring_view s, std::size_t pos, std::size_t n) { return midOf<std::wstring>(s, pos, n); }

void ToUpper(std::string* s, std::size_t start) { mapNarrowCase(s, start, upper); }
void ToLower(std::string* s, std::size_t start) { mapNarrowCase(s, start, lower); }

void ToUpper(std::wstring* s, std::size_t start) {
    for (std::size_t i = start; i < s->size(); ++i) (*s)[i] = static_cast<wchar_t>(std::towupper((*s)[i]));
}

void ToLower(std::wstring* s, std::size_t start) {
    for (std::size_t i = start; i < s->size(); ++i) (*s)[i] = static_cast<wchar_t>(std::towlower((*s)[i]));
}

// Only index 0 is raised, so with start above 0 everything from there on is lowered and no capital
// is made.
void ToTopUpperOtherLower(std::wstring* s, std::size_t start) {
    for (std::size_t i = start; i < s->size(); ++i)
        (*s)[i] = static_cast<wchar_t>(i == 0 ? std::towupper((*s)[i]) : std::towlower((*s)[i]));
}

// The cursor is left just behind the token, ready for the next call; an empty result means the
// text is used up.
std::string GetNextToken(const char*& cursor) {
    while (*cursor && isWhite(*cursor)) ++cursor;
    const char* start = cursor;
    while (*cursor && !isWhite(*cursor)) ++cursor;
    return std::string(start, cursor);
}

// A token opened by either quote runs to the same quote and may hold white space: 'a "b' c gives a
// "b, then c. Without a closing quote it takes the rest of the text. An empty quoted token also
// returns an empty string, so here that alone does not prove the end.
std::string GetNextTokenQ(const char*& cursor) {
    while (*cursor && isWhite(*cursor)) ++cursor;
    if (*cursor != '"' && *cursor != '\'') return GetNextToken(cursor);
    const char quote = *cursor++;
    const char* start = cursor;
    while (*cursor && *cursor != quote) ++cursor;
    std::string token(start, cursor);
    if (*cursor == quote) ++cursor;
    return token;
}

// White space before the word stays in rest: "one two " returns "two" and leaves "one ". The text
// must not be a view of rest, which is overwritten before the word is copied out.
std::string GetLastWord(std::string& rest, std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && !isWhite(text[begin - 1])) --begin;
    rest = std::string(text.substr(0, begin));
    return std::string(text.substr(begin, end - begin));
}

// Counts from 0, the last word; asking for more words than there are gives an empty string.
std::string GetNthWordFromEnd(std::string_view text, unsigned n) {
    std::string rest(text), word;
    for (unsigned i = 0; i <= n; ++i) {
        // A separate string receives the remainder because GetLastWord still reads from rest after
        // writing its output.
        std::string remaining;
        word = GetLastWord(remaining, rest);
        rest = std::move(remaining);
    }
    return word;
}

olist_elem* OlistCreate() { return new olist_elem{}; }
void OlistInit(olist_elem* head) { head->next = nullptr; }
// Frees this one node only; nodes still linked behind it are the caller's to free.
void OlistDestroy(olist_elem* head) { delete head; }
olist_elem* OlistNext(olist_elem* node) { return node->next; }
olist_elem* OlistElem(olist_elem* node) { return node->next; }
bool OlistEmpty(const olist_elem* head) { return head->next == nullptr; }

// A position in the list is given by the node before it, with the head as a node that carries no
// element, so inserting at the front needs no special case.
void OlistInsert(olist_elem* after, olist_elem* node) {
    node->next = after->next;
    after->next = node;
}

// There must be a node behind after. It is unlinked, not freed, and passes to the caller.
olist_elem* OlistRemove(olist_elem* after) {
    olist_elem* node = after->next;
    after->next = node->next;
    node->next = nullptr;
    return node;
}

// Expects ascending order under compare and returns the node to insert behind. In 10, 20, 30, the
// value 25 returns node 20 with found false; 20 returns node 10 with found true, so the equal
// element is the one after the result.
olist_elem* OlistInsertPoint(olist_elem* head, olist_elem* node, OlistCompare compare, bool* found) {
    olist_elem* p = head;
    *found = false;
    while (olist_elem* s = p->next) {
        int c = compare(node, s);
        if (c > 0) {
            p = s;
            continue;
        }
        *found = (c == 0);
        break;
    }
    return p;
}

// The old buffer is released first, so *s must be null or come from new[]. The extra place is for
// a terminator, which the caller writes.
char* MakeOutString(char** s, uint16_t length) {
    delete[] *s;
    *s = new char[static_cast<std::size_t>(length) + 1];
    return *s;
}

// The text must not lie in the old buffer, which is freed before the text is read. Any text
// containing the marker is stored as "==".
void FillOutString(char** s, const char* text) {
    delete[] *s;
    const char* stored = std::strstr(text, "K-dummy") ? "==" : text;
    std::size_t n = std::strlen(stored);
    *s = new char[n + 1];
    std::memcpy(*s, stored, n + 1);
}

// Length 0 means a zero-terminated source, copied with its terminator: "ab" moves the result on by
// 3. Any other length copies exactly that many bytes and adds no terminator. The caller provides
// the room.
char* MemAppend(char* destination, const char* source, uint16_t length) {
    if (length != 0) {
        std::memcpy(destination, source, length);
        return destination + length;
    }
    std::size_t n = std::strlen(source) + 1;
    std::memcpy(destination, source, n);
    return destination + n;
}

StringSetWithNiceInitializer::StringSetWithNiceInitializer(const wchar_t* const* table) {
    // The table ends at a null pointer; a null table gives an empty set.
    for (; table && *table; ++table) insert(*table);
}

void SetLogFunction(LogFunction callback) { gLogFunction = callback; }

void PWarning(const char* message, const char* text, const char* file, int line) {
    // Without a callback the warning is dropped. A null message is passed as an empty string,
    // while text and file go through unchanged, null included.
    if (gLogFunction) gLogFunction(0, false, message ? message : "", text, file, line);
}
