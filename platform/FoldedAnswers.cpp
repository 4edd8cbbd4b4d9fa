#include "platform/FoldedAnswers.h"

#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace platform::macjapanese {

namespace {

// The bytes each UTF-16 unit of an answer string took in what the engine read (the engine
// wrote the string from those bytes); one more entry, their sum.
std::vector<std::size_t> answerOffsets(const std::string& utf8) {
    std::vector<std::size_t> offsets{0};
    for (char32_t c : utf8ToUtf32(utf8)) {
        const std::optional<std::string> form = encodeChar(c);
        offsets.push_back(offsets.back() + (form ? form->size() : 1));
        if (c >= 0x10000) offsets.push_back(offsets.back());
    }
    return offsets;
}

}  // namespace

FoldedAnswers::FoldedAnswers(std::u16string original, EngineText folded)
    : original_(std::move(original)), folded_(std::move(folded)), offsets_(folded_.byteOffsets()), bytes_(folded_.bytes()) {}

std::size_t FoldedAnswers::pastHeadSpace(std::size_t at) const {
    // What the engine cuts off before a sentence: line breaks and blanks, tabs and the byte it
    // reads as a Mac Roman blank (both made blanks as it reads), full-width blanks.
    while (at < bytes_.size()) {
        const auto b = static_cast<unsigned char>(bytes_[at]);
        if (b == '\r' || b == '\n' || b == ' ' || b == '\t' || b == 0xCA) ++at;
        else if (b == 0x81 && at + 1 < bytes_.size() && static_cast<unsigned char>(bytes_[at + 1]) == 0x40) at += 2;
        else break;
    }
    return at;
}

std::pair<std::size_t, std::size_t> FoldedAnswers::original(std::size_t at, std::size_t length) const {
    const auto index = [&](std::size_t byte) {
        return std::size_t(std::lower_bound(offsets_.begin(), offsets_.end() - 1, byte) - offsets_.begin());
    };
    const std::size_t start = index(at);
    return folded_.originalRange(start, index(at + length) - start);
}

std::string FoldedAnswers::originalText(std::size_t from, std::size_t length) const {
    return utf16ToUtf8(std::u16string_view(original_).substr(std::min(from, original_.size()), length));
}

void FoldedAnswers::placeWords(PlistValue& sentence, std::size_t at, const std::vector<std::size_t>& src) const {
    PlistValue* words = sentence.find("PosInf");
    if (!words || !words->isArray()) return;
    const std::size_t sentenceStart = original(at, src.back()).first;
    for (PlistValue& word : words->array()) {
        if (!word.isDict()) continue;
        const std::int64_t position = word.integerAt("sPtr").value_or(-1), length = word.integerAt("sLen").value_or(-1);
        if (position < 0 || length < 0 || std::size_t(position + length) >= src.size()) continue;
        const std::size_t from = src[std::size_t(position)], to = src[std::size_t(position + length)];
        const auto [start, units] = original(at + from, to - from);
        word["sPtr"] = PlistValue(std::int64_t(start) - std::int64_t(sentenceStart));
        word["sLen"] = PlistValue(std::int64_t(units));
    }
}

void FoldedAnswers::restoreSentences(PlistArray& sentences) const {
    std::size_t at = 0;
    for (PlistValue& sentence : sentences) {
        if (!sentence.isString()) continue;
        at = pastHeadSpace(at);
        const std::size_t length = answerOffsets(sentence.string()).back();
        // An answer that does not fit the text was not made from it: the rest stays as it came.
        if (at + length > bytes_.size()) break;
        const auto [from, units] = original(at, length);
        sentence = PlistValue(originalText(from, units));
        at += length;
    }
}

void FoldedAnswers::restoreTranslations(PlistArray& sentences) const {
    std::size_t at = 0, end = 0;  // in the bytes, and where the last sentence ended in the user's text
    for (PlistValue& sentence : sentences) {
        if (!sentence.isDict()) continue;
        at += answerOffsets(sentence.stringAt("Hd").value_or("")).back();
        const std::vector<std::size_t> src = answerOffsets(sentence.stringAt("Src").value_or(""));
        if (at + src.back() > bytes_.size()) break;
        placeWords(sentence, at, src);
        const auto [from, units] = original(at, src.back());
        if (sentence.find("Hd")) sentence["Hd"] = PlistValue(originalText(end, from > end ? from - end : 0));
        sentence["Src"] = PlistValue(originalText(from, units));
        end = from + units;
        at += src.back();
    }
}

void FoldedAnswers::restoreAlternatives(PlistArray& alternatives) const {
    for (PlistValue& alternative : alternatives)
        if (alternative.isDict()) placeWords(alternative, 0, answerOffsets(alternative.stringAt("Src").value_or("")));
}

}  // namespace platform::macjapanese
