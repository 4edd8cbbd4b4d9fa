/*
 * Cuts Shift-JIS text into sentences in one forward scan and offers the first of them as its own
 * translation. The scan moves by whole characters, which keeps the two-byte tests aligned on lead
 * bytes. TranslateAll uses up the source's unread text, so another run on the same source finds no
 * sentence until text is specified again.
 */
#include "engine/driver/PassThroughChains.h"

#include "platform/MacJapanese.h"

namespace {

bool isSpace(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }
bool isLineBreak(unsigned char b) { return b == '\r' || b == '\n'; }
bool isCloser(unsigned char b) { return b == '"' || b == '\'' || b == ')' || b == ']'; }

// Full-width sentence ends: ideographic full stop, full-width full stop, question and
// exclamation marks.
bool isWideSentenceEnd(unsigned char lead, unsigned char trail) {
    return lead == 0x81 && (trail == 0x42 || trail == 0x44 || trail == 0x48 || trail == 0x49);
}

// A lead byte with no valid trail byte behind it, as in text cut off mid-character, counts as one
// byte, so the scan still advances and stays inside the text.
std::size_t charLength(std::string_view t, std::size_t i) {
    auto b = static_cast<unsigned char>(t[i]);
    if (platform::macjapanese::isLeadByte(b) && i + 1 < t.size() &&
        platform::macjapanese::isTrailByte(static_cast<unsigned char>(t[i + 1])))
        return 2;
    return 1;
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> findSentenceSpans(std::string_view text) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    std::size_t start = 0;
    std::size_t contentEnd = 0;  // behind the last non-white character since `start`
    bool content = false;
    // Starting the next span at this end makes the spans abut; clearing content keeps white space
    // alone from forming one.
    auto close = [&](std::size_t end) {
        spans.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
        start = end;
        content = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = charLength(text, i);
        if (n == 2) {
            // The ideographic space, 0x81 0x40, neither starts a sentence nor extends one.
            bool wideSpace = b == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40;
            if (!wideSpace) {
                content = true;
                contentEnd = i + 2;
                if (isWideSentenceEnd(b, static_cast<unsigned char>(text[i + 1]))) {
                    i += 2;
                    close(i);
                    continue;
                }
            }
            i += 2;
            continue;
        }
        if (isLineBreak(b)) {
            // A blank line ends the paragraph, and with it the sentence.
            std::size_t j = i + 1;
            // CR LF counts as one break, otherwise every such line end would look like a blank
            // line. "Hello\r\n\r\nBye" gives [0,5) and [5,12).
            if (b == '\r' && j < text.size() && text[j] == '\n') ++j;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            if (content && j < text.size() && isLineBreak(static_cast<unsigned char>(text[j]))) close(contentEnd);
            ++i;
            continue;
        }
        if (isSpace(b)) {
            ++i;
            continue;
        }
        content = true;
        contentEnd = ++i;
        if (b == '.' || b == '!' || b == '?') {
            while (i < text.size() && isCloser(static_cast<unsigned char>(text[i]))) ++i;
            contentEnd = i;
            // A one-byte stop ends the sentence only before white space or at the end of the text,
            // so "3.5" stays whole; the wide stops above close at once.
            if (i == text.size() || isSpace(static_cast<unsigned char>(text[i]))) close(i);
        }
    }
    // Text that stops without end punctuation still yields its last sentence.
    if (content) close(contentEnd);
    return spans;
}

QKAltTranslator::QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink*, SimpleTranslationProgress*,
                                 const BasicTranslationOptions&, std::int16_t, std::int16_t, std::uint16_t number,
                                 AltTransInfo* info)
    : source_(source), info_(info), number_(number) {}

void QKAltTranslator::TranslateAll() {
    // Checked once, before reading, so a cancelled run leaves the source's text unread.
    if (gStop || terminated_) throw UserCanceledException{};
    std::string text;
    source_->ReadCharacters(&text);
    auto spans = findSentenceSpans(text);
    if (spans.empty() || number_ == 0) return;
    auto sentence = std::make_unique<AltTransSentence>();
    // The first span starts at 0, so white space leading the text is kept in both strings.
    sentence->source = text.substr(spans.front().first, spans.front().second - spans.front().first);
    sentence->translation = sentence->source;
    info_->sentences.push_back(std::move(sentence));
}

void ZEAlternateLearning::DoLearning(PostIF, const std::string&, const std::string&, std::int32_t) {
    (void)options_;
}
