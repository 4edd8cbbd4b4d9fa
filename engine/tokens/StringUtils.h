// Small string functions shared by the engine's modules. Narrow strings are Shift-JIS: a byte
// of 0x80 or more is never white space and never a letter. Wide strings hold code points.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// Suffixes and comparison.
bool EndsWith(std::string_view s, std::string_view t);
bool EndsWith(std::wstring_view s, std::wstring_view t);
bool CaseInsensitiveEndsWith(std::string_view s, std::string_view t);
bool CaseInsensitiveEqual(std::string_view a, std::string_view b);
bool CaseInsensitiveEqual(const char* a, long lengthA, const char* b, long lengthB);
bool CaseInsensitiveEqual(const wchar_t* a, long countA, const wchar_t* b, long countB);

// Trimming and white space.
std::string TrimWhitespaceFromLeft(std::string_view s);
std::string TrimWhitespaceFromRight(std::string_view s);
std::wstring TrimWhitespaceFromLeft(std::wstring_view s);
std::wstring TrimWhitespaceFromRight(std::wstring_view s);
std::string NormalizeInternalWhitespace(std::string_view s);
std::wstring NormalizeInternalWhitespace(std::wstring_view s);
void HomegeniseLineEnds(char* buffer, unsigned long length);

// Substrings; positions and counts in characters of the string type.
std::string Left(std::string_view s, std::size_t n);
std::string Right(std::string_view s, std::size_t n);
std::string Mid(std::string_view s, std::size_t pos);
std::string Mid(std::string_view s, std::size_t pos, std::size_t n);
std::wstring Left(std::wstring_view s, std::size_t n);
std::wstring Right(std::wstring_view s, std::size_t n);
std::wstring Mid(std::wstring_view s, std::size_t pos);
std::wstring Mid(std::wstring_view s, std::size_t pos, std::size_t n);

// Case mapping in place from `start` on. The narrow forms change ASCII letters only and step
// over double-byte characters, whose trail bytes may look like letters.
void ToUpper(std::string* s, std::size_t start = 0);
void ToLower(std::string* s, std::size_t start = 0);
void ToUpper(std::wstring* s, std::size_t start = 0);
void ToLower(std::wstring* s, std::size_t start = 0);
void ToTopUpperOtherLower(std::wstring* s, std::size_t start = 0);

// Words and tokens in narrow strings.
std::string GetNextToken(const char*& cursor);
std::string GetNextTokenQ(const char*& cursor);
std::string GetLastWord(std::string& rest, std::string_view text);
std::string GetNthWordFromEnd(std::string_view text, unsigned n);

// An intrusive singly linked list; callers' elements begin with an olist_elem.
struct olist_elem {
    olist_elem* next = nullptr;
};
using OlistCompare = int (*)(olist_elem* node, olist_elem* other);
olist_elem* OlistCreate();
void OlistInit(olist_elem* head);
void OlistDestroy(olist_elem* head);
olist_elem* OlistNext(olist_elem* node);
olist_elem* OlistElem(olist_elem* node);
bool OlistEmpty(const olist_elem* head);
void OlistInsert(olist_elem* after, olist_elem* node);
olist_elem* OlistRemove(olist_elem* after);
olist_elem* OlistInsertPoint(olist_elem* head, olist_elem* node, OlistCompare compare, bool* found);

// Output strings of the generation code.
char* MakeOutString(char** s, uint16_t length);
void FillOutString(char** s, const char* text);
char* MemAppend(char* destination, const char* source, uint16_t length);

// An ordered set of wide strings from a constant table ending with a null pointer.
class StringSetWithNiceInitializer : public std::set<std::wstring> {
public:
    explicit StringSetWithNiceInitializer(const wchar_t* const* table);
};

// The settable logging callback; the engine itself never installs one.
using LogFunction = void (*)(uint16_t level, bool flag, const char* message, const char* text, const char* file,
                             int line);
void SetLogFunction(LogFunction callback);
void PWarning(const char* message, const char* text, const char* file, int line);
