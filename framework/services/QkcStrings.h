// Byte-string helpers on NUL-terminated strings: Shift-JIS byte classes, search and replace,
// case copies.
#pragma once

#include <cstddef>
#include <string>

// Class of the byte at `position`, read from the start of the string: 0 single byte, 1 lead
// byte, 2 trail byte, 3 empty string. Past the end, the class of the last byte.
int qkcSJISCode(const char* buffer, int position);
// True when any byte is a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
bool qkcIsJapanese(const char* string);

// Byte position of the first occurrence of the pattern, or -1 (also for an empty pattern).
int FindString(const char* text, const char* pattern);
int FindWString(const char* text, const char* pattern);

// Every occurrence replaced, each search starting again from the start of the text, when the
// replacement is shorter than the pattern. A replacement as long or longer could bring the
// pattern back without end (certainly one that contains it): then each search starts behind
// the replacement just made, as in ReplaceString2. An empty pattern replaces nothing.
std::string ReplaceString(const char* text, const char* pattern, const char* replacement);
// Same, into the caller's buffer of `size` bytes; false (with as much as fits, NUL-terminated)
// when the result does not fit.
bool ReplaceString3(const char* text, const char* pattern, const char* replacement, char* output, std::size_t size);
// Every occurrence replaced, each search starting behind the replacement just made.
std::string ReplaceString2(const char* text, const char* pattern, const char* replacement);
// ReplaceString on the bytes widened to wide characters.
std::wstring ReplaceWString(const char* text, const char* pattern, const char* replacement);

// With the flag, copies turning a-z into A-Z (ToLower: A-Z into a-z); without it, a plain
// copy. `destination` holds `size` bytes; the copy stops there (NUL-terminated).
char* ToUpper(bool flag, const char* source, char* destination, std::size_t size);
char* ToLower(bool flag, const char* source, char* destination, std::size_t size);
