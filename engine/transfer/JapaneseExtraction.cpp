/*
 * Builds the Japanese text of a translated tree and notes on every visited node which bytes of
 * that text it produced. ExtractTranslation sets up a JTranslationExtractor, whose ExtractJSubtree
 * walks the tree in preorder and appends each node's Japanese, with the English of capitalised
 * words added according to the options. All output goes through one converter, and fCurrentLength
 * must follow its length after each append, because extents, blanks and the trimming at the start
 * depend on it. AddRawString also inserts nodes for the English it writes, so extraction changes
 * the tree.
 */
#include "engine/transfer/JapaneseExtraction.h"

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/dbcsval.h"

#include <cctype>
#include <cstring>
#include <cwctype>

namespace {

constexpr std::uint32_t kCatRAWCAPSEQ = 37;

// The position must be the start of a character: the second byte of a Shift-JIS pair can lie in
// the ASCII range.
bool isBlankAt(const std::string& text, std::size_t at) {
    auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return std::isspace(c) != 0;
    return IsDBCSSpace(text.c_str() + at);
}

// The source text of the node's dictionary entry, empty without a sense. Compiled and user
// dictionaries keep no copy of the headword in the entry: it is read where the dictionary holds
// it, or copied out when it cannot be read in place.
std::string entryText(const PARSED_NODE* node) {
    if (node->entry.IsNull()) return std::string();
    const Entry_EX entry = node->entry->finePOS.GetOwningEntry();
    if (const char* text = entry.GetRep()->SrcTextInPlace()) return text;
    return entry.GetSrcText();
}

// Whether the Japanese holds a two-byte character other than the full-width digits and
// letters: a name written in kana or kanji rather than spelled out.
bool holdsJapaneseScript(const char* text) {
    for (const char* p = text; *p;) {
        auto b = static_cast<unsigned char>(*p);
        if (IsSJISLeadByte(b) && p[1]) {
            auto t = static_cast<unsigned char>(p[1]);
            // Shift-JIS keeps full-width digits and letters below 0x829F, where hiragana begin. So
            // 82 60 (full-width A) is passed over, while 82 A0 (あ) answers true.
            if (!(b == 0x82 && t >= 0x40 && t <= 0x9E)) return true;
            p += 2;
        } else {
            ++p;
        }
    }
    return false;
}

// The text without white space, full-width letters and digits folded to ASCII.
std::wstring comparable(const std::string& sjis) {
    // Case is kept, so "ＡＢ Ｃ" becomes "ABC" but does not match "abc".
    std::wstring wide = SJISToWide(sjis);
    ConvertToHalfWidthChars(&wide);
    std::wstring out;
    for (wchar_t c : wide)
        if (!std::iswspace(static_cast<wint_t>(c)) && c != L'\u3000') out += c;
    return out;
}

}  // namespace

// The option value becomes two switches. English only (11) allows the English and withholds the
// Japanese, Japanese only (12) does the reverse, and 13 turns both on.
JTranslationExtractor::JTranslationExtractor(const CapSequenceUserOption& capSequence,
                                             const std::vector<PreparsedWord>& words,
                                             const ShowArticlesUserOption& showArticles,
                                             const AuxiliaryVerbsUserOption_J& auxiliary)
    : fShowArticles(showArticles.Get()),
      fTranslateCapitalised(capSequence.Get() != CapSequenceUserOption::kJapaneseOnly),
      fKeepJapaneseOfCapitalised(capSequence.Get() != CapSequenceUserOption::kEnglishOnly),
      fNoBlanksAroundEnglish(auxiliary.FlagByte(30, 2)),
      fWords(words) {}

void JTranslationExtractor::Track() {
    // Extents are 16-bit and 0xFFFF means "not set": a longer text pins at the last position.
    std::size_t n = fConverter.Output().size();
    // Once the length is pinned, later nodes start and end at 0xFFFE. Their extents are empty, and
    // the dictionary-source list leaves them out.
    fCurrentLength = static_cast<std::uint16_t>(n < 0xFFFE ? n : 0xFFFE);
}

// Skips leading blanks while nothing has been written, so a translation never begins with one and
// callers may add a separating blank without checking. The result points into the given text.
const char* JTranslationExtractor::FilterW(const char* text) const {
    if (fCurrentLength != 0) return text;
    for (;;) {
        if (*text && static_cast<unsigned char>(*text) < 0x80 && std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        else if (IsDBCSSpace(text))
            text += 2;
        else
            return text;
    }
}

void JTranslationExtractor::AddKSCheck(const char* text) {
    fConverter.AddKanaString(FilterW(text));
    Track();
}

void JTranslationExtractor::ConvertKSCheck(const char* romaji) {
    fConverter.ConvertToKana(FilterW(romaji));
    Track();
}

bool JTranslationExtractor::KanaStringEndsWithWhitespace() const {
    const std::string& out = fConverter.Output();
    if (out.empty()) return false;
    // The last byte alone would mislead: ソ is 83 5C in Shift-JIS, and its 5C looks like a
    // single-byte character. Stepping back a whole character avoids that.
    return isBlankAt(out, PrevCharStart(out.c_str(), out.size()) - out.c_str());
}

bool JTranslationExtractor::KanaStringEndsWithASCII() const {
    const std::string& out = fConverter.Output();
    if (out.empty()) return false;
    return static_cast<unsigned char>(*PrevCharStart(out.c_str(), out.size())) < 0x80;
}

bool JTranslationExtractor::KanaStringEndsWithDoubleByte() const {
    const std::string& out = fConverter.Output();
    if (out.empty()) return false;
    const char* last = PrevCharStart(out.c_str(), out.size());
    return out.c_str() + out.size() - last == 2;
}

// Decides whether a single word is a capitalised noun that gets its English written. The capital
// is looked for in the dictionary headword, not in the sentence, so a common noun capitalised at
// the start of a sentence does not qualify.
bool JTranslationExtractor::IsCapitalisedNoun(const PARSED_NODE* node) const {
    if (node->spanMinusOne != 0 || !fTranslateCapitalised || node->entry.IsNull()) return false;
    const std::string text = entryText(node);
    if (text.empty() || !(text[0] >= 'A' && text[0] <= 'Z')) return false;
    std::uint16_t id = node->entry->finePOS.GetOwningEntry().GetDictionary().GetID();
    if (id >= kMinDynamicDictionaryID && id <= kMaxDynamicDictionaryID) return false;
    const char* name = POS_E_SourceName(node->entry->finePOS.GetFinePOS());
    if (!name || name[0] != 'N') return false;
    // A noun with no Japanese qualifies, as does one with real Japanese script. One whose Japanese
    // is merely spelled out in letters does not.
    return !node->japanese || !*node->japanese || holdsJapaneseScript(node->japanese);
}

// Returns the source spelling of a marked one-word leaf if it has at least two capitals and
// otherwise only letters, digits or hyphens: "PhD" passes, "A4" has one capital too few and "U.S"
// fails on the full stop. The pointer refers to the word list's own string.
const char* JTranslationExtractor::MarkedAbbreviation(const PARSED_NODE* node) const {
    if (!(node->analysisMarks & kAnalysisMarkAbbreviation) || node->child || node->spanMinusOne != 0 ||
        node->lastWord >= fWords.size())
        return nullptr;
    const std::string& text = fWords[node->lastWord].text;
    int capitals = 0;
    for (unsigned char c : text) {
        if (c >= 'A' && c <= 'Z') ++capitals;
        else if (!(std::isalnum(c) || c == '-')) return nullptr;
    }
    return capitals >= 2 ? text.c_str() : nullptr;
}

// Handles the node and its following siblings. In each, the node's own Japanese comes first, then
// its children, then any English, so a parent's extent encloses those of its children. The
// translate argument permits added English, and suppressed silences the whole subtree.
void JTranslationExtractor::ExtractJSubtree(PARSED_NODE* node, bool translate, bool suppressed) {
    for (PARSED_NODE* n = node; n; n = n->next) {
        n->targetExtent.start = fCurrentLength;
        bool capitalisedNoun = false;
        bool emitJapanese = false;
        if (!suppressed) {
            capitalisedNoun = IsCapitalisedNoun(n);
            // Under English only, flagged sequences and capitalised nouns lose their Japanese,
            // while all other nodes keep theirs.
            emitJapanese = fKeepJapaneseOfCapitalised || (!(n->flags & kNodeTopFlag20) && !capitalisedNoun);
            // A raw capitalised sequence with no dictionary word over the same words has no
            // Japanese of its own to give.
            if ((n->flags & kNodeTopFlag20) && !DominatesDictEntry(n, n->spanMinusOne, n->lastWord) &&
                DominatesRawCapSeq(n, n->spanMinusOne, n->lastWord))
                emitJapanese = false;
        }
        if (const char* abbreviation = emitJapanese ? MarkedAbbreviation(n) : nullptr) {
            AddKSCheck(abbreviation);
        } else if (emitJapanese && n->japanese && *n->japanese) {
            // The headword is compared too, so a "sono" that translates another word than "the"
            // stays.
            bool droppedArticle =
                !fShowArticles && std::strcmp(n->japanese, "sono") == 0 && entryText(n) == "the";
            if (!droppedArticle) {
                if (StartsWithSingleByteRomaji(n->japanese) && fCurrentLength != 0 &&
                    !KanaStringEndsWithWhitespace() && !(fNoBlanksAroundEnglish && KanaStringEndsWithDoubleByte())) {
                    AddKSCheck(" ");
                    // The separating blank belongs to no word, so the start moves past it. A blank
                    // added after the word below does fall within the extent.
                    n->targetExtent.start = fCurrentLength;
                }
                ConvertKSCheck(n->japanese);
                if (EndsWithSingleByteRomaji(n->japanese) && !fNoBlanksAroundEnglish) AddKSCheck(" ");
            }
        }
        // Withholding a node's Japanese withholds that of its descendants. Below a flagged
        // sequence translate is off, so its English is written once, by the topmost node.
        if (n->child)
            ExtractJSubtree(n->child, translate && !(n->flags & kNodeTopFlag20), suppressed || !emitJapanese);
        // A flagged sequence whose Japanese was withheld gets its English even under Japanese
        // only, otherwise nothing would appear for it. This follows the walk over the children, so
        // the node AddRawString appends is not visited in the same pass.
        if (translate && !suppressed &&
            (capitalisedNoun || ((n->flags & kNodeTopFlag20) && (!emitJapanese || fTranslateCapitalised))))
            AddRawString(n, emitJapanese);
        n->targetExtent.end = fCurrentLength;
    }
}

std::uint16_t JTranslationExtractor::AddRawString(PARSED_NODE* node, bool afterJapanese) {
    if (node->lastWord >= fWords.size() || node->spanMinusOne > node->lastWord) return fCurrentLength;
    const std::size_t first = node->lastWord - node->spanMinusOne;
    bool ascii = true;
    for (std::size_t w = first; w <= node->lastWord; ++w)
        for (unsigned char c : fWords[w].text)
            if (c >= 0x80) ascii = false;
    // When the Japanese is just the same letters, perhaps full-width, a copy in parentheses would
    // repeat it, so nothing is added. A separate converter gathers the Japanese, leaving the
    // running output untouched.
    if (afterJapanese) {
        std::string english;
        for (std::size_t w = first; w <= node->lastWord; ++w) english += fWords[w].text;
        KanaConverter japanese(false);
        SimpleGetTranslationStringHelper(node, &japanese);
        if (comparable(english) == comparable(japanese.Output())) return fCurrentLength;
    }

    // Linking the new node hands it to the tree. A first child's back link points to its parent, a
    // later one's to the sibling before it.
    auto* raw = new PARSED_NODE;
    raw->category = kCatRAWCAPSEQ;
    raw->spanMinusOne = node->spanMinusOne;
    raw->lastWord = node->lastWord;
    if (!node->child) {
        node->child = raw;
        raw->back = node;
    } else {
        PARSED_NODE* last = node->child;
        while (last->next) last = last->next;
        last->next = raw;
        raw->back = last;
    }
    // This extent takes in the blanks and parentheses: after Japanese, the words "New" and "York"
    // give " (New York) ".
    raw->targetExtent.start = fCurrentLength;
    if (ascii) AddKSCheck(" ");
    if (afterJapanese) AddKSCheck("(");
    for (std::size_t w = first; w <= node->lastWord; ++w) {
        if (w != first) AddKSCheck(" ");
        AddKSCheck(fWords[w].text.c_str());
    }
    if (afterJapanese) AddKSCheck(")");
    if (ascii) AddKSCheck(" ");
    raw->targetExtent.end = fCurrentLength;
    return fCurrentLength;
}

std::string ExtractTranslation(PARSED_NODE* root, const CapSequenceUserOption& capSequence,
                               const std::vector<PreparsedWord>& words, const ShowArticlesUserOption& showArticles,
                               const AuxiliaryVerbsUserOption_J& auxiliary) {
    JTranslationExtractor extractor(capSequence, words, showArticles, auxiliary);
    if (!root) return std::string();
    extractor.ExtractJSubtree(root, true, false);
    // The walk also covers the root's following siblings, so the root's end is moved to the end of
    // the whole text.
    root->targetExtent.end = extractor.CurrentLength();
    return extractor.Text();
}

bool IsRawCapStr(const PARSED_NODE* node) {
    if (!(node->flags & kNodeWord)) return false;
    return entryText(node) == kCapSeqString;
}

namespace {

// Descends only through nodes covering exactly the given words. A node with another span is
// skipped with its subtree, so a word over part of a phrase does not count for the phrase.
template <class Test>
bool dominates(const PARSED_NODE* nodes, std::uint16_t spanMinusOne, std::uint16_t lastWord, Test test) {
    for (const PARSED_NODE* n = nodes; n; n = n->next) {
        if (n->spanMinusOne != spanMinusOne || n->lastWord != lastWord) continue;
        if (test(n) || dominates(n->child, spanMinusOne, lastWord, test)) return true;
    }
    return false;
}

}  // namespace

bool DominatesDictEntry(const PARSED_NODE* nodes, std::uint16_t spanMinusOne, std::uint16_t lastWord) {
    return dominates(nodes, spanMinusOne, lastWord,
                     [](const PARSED_NODE* n) { return (n->flags & kNodeWord) && !IsRawCapStr(n); });
}

bool DominatesRawCapSeq(const PARSED_NODE* nodes, std::uint16_t spanMinusOne, std::uint16_t lastWord) {
    return dominates(nodes, spanMinusOne, lastWord, [](const PARSED_NODE* n) { return IsRawCapStr(n); });
}

// Collects the Japanese of a subtree in preorder without blanks, options or extents, which is
// enough for the comparison in AddRawString.
void SimpleGetTranslationStringHelper(const PARSED_NODE* node, KanaConverter* converter) {
    if (!node) return;
    if (node->japanese) converter->ConvertToKana(node->japanese);
    for (const PARSED_NODE* c = node->child; c; c = c->next) SimpleGetTranslationStringHelper(c, converter);
}
