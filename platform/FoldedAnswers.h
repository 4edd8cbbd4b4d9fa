// The answers of textengine for text it was given folded (see MacJapaneseFolding.h), taken back
// to the text the user wrote. The engine answers in the bytes it read: the sentences of a split,
// the source ("Src") and the leading white space ("Hd") of each translated sentence, and the
// places of its words ("sPtr", "sLen", in UTF-16 units of "Src"). Applications show and save the
// user's text, so each of these becomes the part of that text it stands for.
#pragma once

#include "platform/MacJapaneseFolding.h"
#include "platform/PropertyList.h"

#include <string>

namespace platform::macjapanese {

class FoldedAnswers {
public:
    // `original` in UTF-16 units, as `folded` was made from it.
    FoldedAnswers(std::u16string original, EngineText folded);

    // The sentence strings of a split (judge job): each becomes the user's text of it.
    void restoreSentences(PlistArray& sentences) const;
    // The sentences of a translation: "Hd" and "Src" become the user's text (the white space
    // before a sentence holds whatever the engine did not read there), and the words' places
    // count in it.
    void restoreTranslations(PlistArray& sentences) const;
    // The alternatives of one sentence (alternate job), each over the whole text: the words'
    // places count in the user's text.
    void restoreAlternatives(PlistArray& alternatives) const;

private:
    std::size_t pastHeadSpace(std::size_t at) const;
    std::pair<std::size_t, std::size_t> original(std::size_t at, std::size_t length) const;
    std::string originalText(std::size_t from, std::size_t length) const;
    void placeWords(PlistValue& sentence, std::size_t at, const std::vector<std::size_t>& src) const;

    std::u16string original_;
    EngineText folded_;
    std::vector<std::size_t> offsets_;
    std::string bytes_;
};

}  // namespace platform::macjapanese
