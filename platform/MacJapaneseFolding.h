// Text on its way to an engine that reads Mac Japanese (textengine, the look-up and the
// Japanese-to-English engines): the one place where user text in Unicode becomes the bytes an
// engine is given.
//
// A character the bytes cannot hold is not turned into "?" (which an engine would read as a
// question mark, making a statement a question and cutting sentences): it is folded to its
// nearest equivalent that they hold. Dashes become "-" or "―", "≥" and "≤" become "≧" and
// "≦", "µ" becomes "μ", no-break and other wide spaces a space, ligatures their letters,
// accented letters their base letter, superscript digits digits ("m²" -> "m2", "10⁹" ->
// "10^9"), fractions "1/2"; zero-width characters, soft hyphens and byte-order marks vanish;
// emoji, bullets and other symbols with no equivalent vanish too, or become a space where they
// stood between two letters or digits. Characters whose Mac Japanese form an engine does not
// read (the single bytes of "©", "™" and the no-break space, the user-defined and IBM-extension
// pairs) are folded as if they had none, or given the NEC-selected pair of the same character.
//
// The folded text is what an engine sees, never what the user sees: callers show and save the
// original, and `origin` takes a position the engine reports back to the original.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::macjapanese {

struct EngineText {
    // Only characters with a form an engine reads; all of them in the basic plane, so a
    // position in characters is also one in UTF-16 units.
    std::u32string text;
    // origin[k]: where in the original the character text[k] came from (code points for UTF-32
    // input, UTF-16 units for UTF-16 input); one more entry, the original's length.
    std::vector<std::size_t> origin;

    // The Mac Japanese bytes of the text.
    std::string bytes() const;
    // Where each character's bytes start in bytes(); one more entry, the length of the bytes.
    std::vector<std::size_t> byteOffsets() const;
    // The first character of the text made from the original at or after `position`: a
    // position of the original taken to the text.
    std::size_t indexOfOriginal(std::size_t position) const;
    // The original range (start, length) of `length` characters of the text from `start`: a word
    // an engine reports, taken back to what the user wrote. A range that ends inside what one
    // original character became ends after that character.
    std::pair<std::size_t, std::size_t> originalRange(std::size_t start, std::size_t length) const;
};

EngineText foldForEngine(std::u32string_view text);
EngineText foldForEngine(std::u16string_view text);

// The bytes alone, for callers that take no position back.
std::string engineBytes(std::u16string_view text);
std::string engineBytesFromUtf8(std::string_view utf8);

// The bytes an engine reads for the character, when it has such a form.
std::optional<std::string> engineForm(char32_t c);

}  // namespace platform::macjapanese
