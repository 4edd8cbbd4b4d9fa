// Characters of book text (big-endian JIS X 0208 units) into Shift-JIS as the display shows
// them: two bytes in wide text; in narrow text the one-byte form, else the half-width katakana
// pair, else the two bytes. Shared by the headword and the entry body renderers so the two
// never disagree on what narrow text looks like.
#pragma once

#include <string>

namespace bookdict {

// Appends the character; answers the characters it shows (0 when the unit is no character).
int appendBookCharacter(unsigned jis, bool wide, std::string& sjis);

}  // namespace bookdict
