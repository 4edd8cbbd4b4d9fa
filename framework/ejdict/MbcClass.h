// The Shift-JIS character classes of the Windows C run-time as the dictionary library uses
// them. A double-byte character is passed as lead byte * 256 + trail byte.
#pragma once

#include <cstdint>

namespace ejdict {

unsigned _ismbblead(unsigned b);
int _ismbclegal(unsigned c);
int _ismbchira(unsigned c);
int _ismbckata(unsigned c);
int _ismbcl1(unsigned c);
int _ismbcl2(unsigned c);
// Printable: single bytes 0x20-0x7E and 0xA1-0xDF, and every double-byte code that code page
// 932 assigns outside its user-defined area.
int _ismbcprint(unsigned c);
unsigned _mbctohira(unsigned c);
// The half-width (single-byte) equivalent of a full-width character, or c itself.
unsigned _mbctombb(unsigned c);
int _isalpha(unsigned b);
unsigned _isprint(unsigned b);
unsigned o_toupper(unsigned c);

inline unsigned HIBYTE(unsigned w) { return (w >> 8) & 0xFF; }
inline unsigned LOBYTE(unsigned w) { return w & 0xFF; }

}  // namespace ejdict
