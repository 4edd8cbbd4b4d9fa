/*
 * Works as a stage in a token stream: it pulls the tokens of one sentence from the upstream
 * producer, tries to turn them into Japanese word tokens, and hands tokens on one by one through a
 * queue. Produce refills the queue when it runs dry; the refill reads a sentence, asks the example
 * memory first and then runs preparsing, parsing and synthesis, with retries at other speed levels
 * when a limit is hit. A sentence that gets no translation passes through with its own tokens. Two
 * units of measure meet here: synthesis reports Shift-JIS byte offsets, while output tokens are
 * cut by characters, so records are converted in between. Side results such as missing words,
 * failed sentences and dictionary sources are filed under token serials, and the domains last
 * activated and the intersentence state are static, shared by all translators.
 */
#include "engine/driver/EtoJTranslator.h"

#include "engine/driver/EtoJPreparser.h"
#include "engine/driver/AnalysisServices.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_SentenceLookup.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ParsedNode.h"
#include "engine/parser/SpanLookupCache.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <stdexcept>

// While this is true, the domains a sentence activates are not copied into
// fDomainsActivatedInPreviousSentences.
bool gbSuppressDomains = false;
// Replaced as a whole, not added to, after a sentence that activated domains; other sentences
// leave it as it was.
DomainIDSet EtoJTranslator::fDomainsActivatedInPreviousSentences;
WSAN_Intersentence EtoJTranslator::fSWAN;

namespace {

// Characters of the first `bytes` bytes of a Shift-JIS text (a lead byte starts a pair).
// For every byte offset of the text, the characters that begin before it (a character cut by the
// offset counts whole). Made once per text: a sentence's records ask for hundreds of offsets.
std::vector<std::size_t> CharactersBefore(const std::string& text) {
    // One entry more than there are bytes, so that the offset just past the end is valid too. For
    // a one-byte, a two-byte and a one-byte character the table is 0, 1, 2, 2, 3: offset 2 cuts
    // the pair and counts it whole.
    std::vector<std::size_t> before(text.size() + 1, 0);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A lead byte that is the last byte of the text has no partner and counts as one
        // character; a step of 2 there would write past the table.
        const std::size_t step = IsSJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        ++chars;
        for (std::size_t p = i + 1; p <= i + step; ++p) before[p] = chars;
        i += step;
    }
    return before;
}

AuxiliaryVerbsUserOption_J AuxiliariesOf(const Sentence& sentence) {
    return AuxiliaryVerbsUserOption_J(sentence.fOptionBlock);
}

// A mark that is neither a letter nor a digit of any script: ASCII punctuation and the blocks of
// general punctuation, arrows, mathematical and technical signs, box drawing, shapes and dingbats.
bool IsSymbolCharacter(wchar_t c) {
    // Below 0x80 iswpunct decides, so white space and control characters are not marks.
    if (c < 0x80) return std::iswpunct(static_cast<wint_t>(c)) != 0;
    // The code points left out of the Latin-1 range are the ordinal indicators, the superscript
    // digits, the micro sign and the fractions, which stand for letters or numbers. A line holding
    // just "½" therefore does not count as a line of marks.
    return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 && c != 0xBA &&
            c != 0xBC && c != 0xBD && c != 0xBE) ||
           c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2BFF);
}

}  // namespace

// Record offsets from Shift-JIS bytes of the English and Japanese texts to characters.
void DictSourcesToCharacters(std::vector<DICT_SOURCE>* records, const std::string& english, const std::string& japanese) {
    // The tables are built from both whole texts, so a call without records skips that work.
    if (records->empty()) return;
    const std::vector<std::size_t> englishBefore = CharactersBefore(english);
    const std::vector<std::size_t> japaneseBefore = CharactersBefore(japanese);
    // An offset past the end is clamped to the last entry and gives the character count of the
    // whole text. An empty text has the single entry 0, so the lookup stays in range there too.
    auto in = [](const std::vector<std::size_t>& before, std::size_t bytes) {
        return before[std::min(bytes, before.size() - 1)];
    };
    for (DICT_SOURCE& r : *records) {
        // All four ends are looked up before any field is overwritten, because each end needs the
        // start and length still in bytes. With Japanese made of two-byte characters, start 4 and
        // length 6 give 2 and 5, stored as start 2 and length 3.
        const std::size_t sourceStart = in(englishBefore, r.sourceStart);
        const std::size_t sourceEnd = in(englishBefore, std::size_t(r.sourceStart) + r.sourceLength);
        const std::size_t targetStart = in(japaneseBefore, r.targetStart);
        const std::size_t targetEnd = in(japaneseBefore, std::size_t(r.targetStart) + r.targetLength);
        r.sourceStart = static_cast<std::uint16_t>(sourceStart);
        r.sourceLength = static_cast<std::uint16_t>(sourceEnd - sourceStart);
        r.targetStart = static_cast<std::uint16_t>(targetStart);
        r.targetLength = static_cast<std::uint16_t>(targetEnd - targetStart);
    }
}

// The matcher is the global one, borrowed and not owned, so its archives and its last match type
// are shared with other users of it.
EtoJTranslator::EtoJTranslator() : fMatcher(&gTBE_Matcher) {}

EtoJTranslator::~EtoJTranslator() = default;

// Hands on one token per call. A refill puts at least the token that ended the sentence into the
// queue, so the exception guards that rule and is no normal end of input; the end of the stream
// arrives as a kEOF token.
Token EtoJTranslator::Produce() {
    if (fQueue.empty()) EnsureQueueNotEmpty();
    if (fQueue.empty()) throw std::logic_error("the translator has nothing to hand on");
    Token t = fQueue.front();
    fQueue.pop_front();
    return t;
}

// ---- tokens ------------------------------------------------------------------------------

bool EtoJTranslator::IsWhiteToken(Token t) const {
    const TokenTypeID type = TokenType(t);
    // These types are white whatever their text is, so they need no lookup; a word has to be
    // looked up, and one whose text is not found counts as not white.
    if (type == kNewline || type == kSpace || type == kTab) return true;
    const wchar_t* text = nullptr;
    if (type != kWord || !fTokenStringDatabase || !fTokenStringDatabase->Find(t, &text) || !text) return false;
    for (; *text; ++text)
        if (!std::iswspace(static_cast<wint_t>(*text))) return false;
    // Also reached by a word with empty text, which therefore counts as white.
    return true;
}

// The translation is built without the white space before the sentence, so that is copied over
// from the source here. It stops at the first token that is not white.
void EtoJTranslator::ProduceLeadingWhiteTokens(const TokenList& tokens) {
    for (Token t : tokens) {
        if (!IsWhiteToken(t)) break;
        fQueue.push_back(t);
    }
}

void EtoJTranslator::ProduceTokens(const TokenList& tokens) { fQueue.insert(fQueue.end(), tokens.begin(), tokens.end()); }

// The sources are filed under the serial of the token that ends the sentence, not under the output
// words; each source lists its own output tokens.
void EtoJTranslator::SetDictionarySources(Token t, const TokenDictSourceList& sources) {
    if (fDictSources) fDictSources->Insert(TokenSerial(t), sources);
}

// Callback for CBeforeParse. Its user data is declared as int*, but BeforeParse passes the address
// of fMissingWordInfo through it, so the cast here and the one there must name the same vector
// type.
void EtoJTranslator::StaticMissingWord(const char* word, std::uint16_t offset, int* userData) {
    if (userData) reinterpret_cast<std::vector<MissingWordInfo>*>(userData)->push_back({word ? word : "", offset});
}

// Finds the token that begins exactly at the word's offset, counted in Shift-JIS bytes over the
// texts of the sentence. In "the", " ", "zorb" offset 4 names the third token. If no token begins
// there, kUnlocatedSerial is filed, so the set still shows that a word was missing.
void EtoJTranslator::SetMissingWordTokens(const TokenList& tokens, const MissingWordInfo& word,
                                          std::set<std::uint32_t>* set) const {
    std::uint32_t serial = kUnlocatedSerial;
    std::size_t position = 0;
    for (Token t : tokens) {
        const wchar_t* text = nullptr;
        if (!fTokenStringDatabase || !fTokenStringDatabase->Find(t, &text) || !text) continue;
        if (position == word.offset) {
            serial = TokenSerial(t);
            break;
        }
        position += WideToSJIS(text).size();
    }
    set->insert(serial);
}

void EtoJTranslator::FileMissingWords(const TokenList& tokens) {
    if (fMissingWords)
        for (const MissingWordInfo& word : fMissingWordInfo) SetMissingWordTokens(tokens, word, fMissingWords);
    // Without a set to file them in they are of no use to anyone: the next sentence starts afresh.
    fMissingWordInfo.clear();
}

// The last token identifies the sentence. The result is a set, so noting the same sentence twice
// changes nothing.
void EtoJTranslator::NoteFailedSentence(const TokenList& tokens) {
    if (fFailedSentences && !tokens.empty()) fFailedSentences->insert(TokenSerial(tokens.back()));
}

Token EtoJTranslator::CreateWordToken(const std::wstring& text, std::uint16_t start, std::uint16_t length) {
    // Start and length are both cut to the text, so a record that reaches too far gives a shorter
    // or empty token instead of reading beyond the string.
    const std::size_t from = std::min<std::size_t>(start, text.size());
    const std::size_t count = std::min<std::size_t>(length, text.size() - from);
    Token t = fTokenCreator->NewToken(kWord);
    fTokenStringDatabase->Insert(t, text.data() + from, count);
    return t;
}

// Collects the source tokens of one record. Positions are sums of stored text lengths, and tokens
// without text take no room. With "the", " ", "cat", offset 4 and length 3, the first two are
// passed at 0 and 3, and "cat" is taken at 4.
void EtoJTranslator::AddSourceTokens(TokenList* out, const TokenList& tokens, std::uint16_t offset,
                                     std::uint16_t length) const {
    const std::uint32_t end = std::uint32_t(offset) + length;
    std::uint32_t position = 0;
    bool taking = false;
    for (Token t : tokens) {
        unsigned long size = 0;
        if (!fTokenStringDatabase || !fTokenStringDatabase->FindLength(t, &size)) continue;
        if (!taking) {
            if (position >= offset) {
                taking = true;
                // The first token at or after the offset is taken without a look at the end, so a
                // record of length 0 still gets a source token if there is one.
                out->push_back(t);
            }
        } else if (position < end) {
            out->push_back(t);
        } else {
            break;
        }
        position += static_cast<std::uint32_t>(size);
    }
}

bool DictSorceCompareJOffsets(const DICT_SOURCE& a, const DICT_SOURCE& b) { return a.targetStart < b.targetStart; }

// Cuts the Japanese text into word tokens along the records and leaves no character out: text
// between records and after the last one becomes tokens without a source. With five characters and
// records at 0 and 3, each of length 2, the tokens cover 0 to 2, 2 to 3 and 3 to 5.
void EtoJTranslator::TranslationToTokens(TokenList* out, TokenDictSourceList* sources, const std::wstring& text,
                                         const std::vector<DICT_SOURCE>& records, const TokenList& tokens) {
    out->clear();
    sources->clear();
    sources->reserve(records.size());
    std::vector<DICT_SOURCE> sorted = records;
    // The cutting below moves through the text once, so the records must come in order of target
    // start. The stable sort keeps records with the same start in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(), DictSorceCompareJOffsets);
    std::size_t b = 0;
    for (const DICT_SOURCE& r : sorted) {
        Token produced = kNoToken;
        // A record without Japanese text makes no token, but it is still listed as a source below,
        // with no output token.
        if (r.targetLength != 0) {
            if (b < r.targetStart) {
                out->push_back(CreateWordToken(text, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(r.targetStart - b)));
                b = r.targetStart;
            }
            produced = CreateWordToken(text, static_cast<std::uint16_t>(b), r.targetLength);
            out->push_back(produced);
        }
        // The source list is filled only if there is somewhere to file it; the tokens come out the
        // same either way.
        if (fDictSources) {
            TokenDictSource source;
            source.fDictID = r.dictionaryId;
            source.fJPOSID = r.jposAndMarks;
            source.fDictWordLength = r.japaneseDictLength;
            source.fEPOSN = static_cast<std::int32_t>(r.englishPos);
            source.fExtra = r.sourceKind;
            if (r.targetLength != 0) source.fOutputTokens.push_back(produced);
            AddSourceTokens(&source.fSourceTokens, tokens, r.sourceStart, r.sourceLength);
            sources->push_back(std::move(source));
        }
        b += r.targetLength;
    }
    if (b < text.size())
        out->push_back(CreateWordToken(text, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(text.size() - b)));
}

// ---- pulling a sentence --------------------------------------------------------------------

void EtoJTranslator::ConsumeSentenceTokens(TokenList* tokens, bool* translatable, bool* quick) {
    // Reads up to and including a kEOF, kEndOfSentence or kSkippedSent token, so the list is never
    // empty on return. A problem on the way only clears the translatable flag: reading goes on,
    // because the tokens must still be handed through complete.
    tokens->clear();
    *translatable = true;
    *quick = false;
    fPOSSettings.clear();
    std::uint32_t offset = 0;
    // A stack of the part-of-speech brackets opened so far. Brackets can be nested, and an end
    // closes the innermost one.
    std::vector<POS_SETTING> open;
    for (;;) {
        const Token t = GetUpstreamProducer()->Produce();
        const TokenTypeID type = TokenType(t);
        bool dropped = false;
        // A token that HandleSpecialToken takes skips this whole branch, but the test further down
        // still decides by its type whether it joins the sentence.
        if (!HandleSpecialToken(t, offset)) {
            if (type == kSeparator) {
                NotParseableWarning(4);
                *translatable = false;
            } else if (POSTokens::IsStartPOSTokenType(type)) {
                open.push_back({POSTokens::POSTokenTypeToPOSValue(type), static_cast<std::uint16_t>(offset), 0});
            } else if (POSTokens::IsEndPOSTokenType(type)) {
                // An end bracket without its start brackets nothing.
                if (!open.empty()) {
                    POS_SETTING setting = open.back();
                    open.pop_back();
                    setting.end = static_cast<std::uint16_t>(offset);
                    // A literal mark and a part of speech on exactly the same span are merged into
                    // one setting with both codes. Nested brackets close one after the other, so
                    // looking at the last setting is enough to find the pair.
                    POS_SETTING* last = fPOSSettings.empty() ? nullptr : &fPOSSettings.back();
                    if (last && last->start == setting.start && last->end == setting.end &&
                        (last->code == POSTokens::kLiteralPOS || setting.code == POSTokens::kLiteralPOS))
                        last->code = static_cast<std::uint16_t>(last->code | setting.code);
                    else
                        fPOSSettings.push_back(setting);
                }
            } else if (type == kContinueSentence || type == kIgnoredEndOfSentence) {
                // These two signal that the sentence goes on, so they neither end it nor join its
                // tokens.
                dropped = true;
            } else {
                unsigned long length = 0;
                const bool hasText = fTokenStringDatabase && fTokenStringDatabase->FindLength(t, &length);
                if (hasText && EnglishTokens::IsTextToken(type) && type != kNewline && type != kSpace && type != kTab &&
                    length > kMaxWordCharacters) {
                    NotParseableWarning(3);
                    *translatable = false;
                }
                if (hasText) offset += static_cast<std::uint32_t>(length);
            }
        }
        if (!dropped && (EnglishTokens::IsTextToken(type) || type == kEOF || type == kEndOfSentence ||
                         type == kIgnoredEndOfSentence || type == kUserCancel || type == kNoTranslate ||
                         type == kSkippedSent))
            tokens->push_back(t);
        if (!tokens->empty()) {
            const TokenTypeID last = TokenType(tokens->back());
            if (last == kEOF || last == kEndOfSentence || last == kSkippedSent) break;
        }
    }
    // The token that ends the sentence is always in the list, so fewer than two means there is
    // nothing else to translate.
    if (tokens->size() < 2) *translatable = false;
}

bool EtoJTranslator::OnlySymbols(const TokenList& tokens) const {
    if (!fTokenStringDatabase) return false;
    bool any = false;
    for (Token t : tokens) {
        // Tokens that are not text, such as the one that ends the sentence, must not decide the
        // answer.
        if (!EnglishTokens::IsTextToken(TokenType(t)) || IsWhiteToken(t)) continue;
        const wchar_t* text = nullptr;
        if (!fTokenStringDatabase->Find(t, &text) || !text) continue;
        for (; *text; ++text) {
            if (std::iswspace(static_cast<wint_t>(*text))) continue;
            if (!IsSymbolCharacter(*text)) return false;
            any = true;
        }
    }
    // White space alone gives false: at least one mark has to be seen.
    return any;
}

// Handles exactly one sentence per refill. If it was translated, the queue gets the leading white
// space, the new tokens and the original end token; otherwise it gets the source tokens, whose
// last one is that same end token. Later stages thus see the sentence end in either case.
void EtoJTranslator::EnsureQueueNotEmpty() {
    if (!fQueue.empty()) return;
    TokenList tokens;
    bool translatable = false, quick = false;
    ConsumeSentenceTokens(&tokens, &translatable, &quick);
    // A line of marks alone ("* * *", "---", "~ ~ ~") is a divider, not a sentence: it comes out as
    // it was written, every mark and space kept.
    if (translatable && OnlySymbols(tokens)) translatable = false;
    TokenList out;
    TokenDictSourceList sources;
    const bool translated = translatable && Translate(&out, &sources, quick, tokens);
    // Done whether or not the translation succeeded, so that words found missing are filed and
    // none are carried over to the next sentence.
    FileMissingWords(tokens);
    const Token end = tokens.back();
    if (translated) {
        SetDictionarySources(end, sources);
        ProduceLeadingWhiteTokens(tokens);
        ProduceTokens(out);
        fQueue.push_back(end);
    } else {
        if (!fAnalysisOnly) SetDictionarySources(end, {});
        ProduceTokens(tokens);
    }
}

// ---- translating ---------------------------------------------------------------------------

std::uint16_t EtoJTranslator::NextSpeedLevel(std::uint16_t level) {
    switch (level) {
    case 0: case 10: case 20: return 50;
    case 30: case 40: case 50: return 80;
    case 60: case 70: case 80: case 90: return 100;
    default: return 0;
    }
}

// Makes up to three attempts, and only a HitLimitException leads to another. Starting at level 0
// they run at 0, 50 and 100; at 30 they run at 30, 80 and 100; at 60 they run at 60 and 100; at
// 100 there is just one. Other exceptions note the sentence as failed and end the attempts. False
// makes the caller pass the source tokens through.
bool EtoJTranslator::Translate(TokenList* out, TokenDictSourceList* sources, bool quick, const TokenList& tokens) {
    if (TranslateByExample(out, sources, tokens)) return true;
    const std::uint16_t firstLevel = fOptions.fSpeedLevel;
    // Each Sentence is built from fOptions, so a retry has to change the level there. The
    // destructor puts the first level back on every way out, or one hard sentence would change the
    // level for all that follow.
    struct LevelBack {
        std::uint16_t& level;
        std::uint16_t value;
        ~LevelBack() { level = value; }
    } levelBack{fOptions.fSpeedLevel, firstLevel};

    bool notTranslated = false;
    try {
        return CreateSentenceAndTranslate(out, sources, quick, tokens, &notTranslated);
    } catch (const HitLimitException&) {
    } catch (...) {
        NoteFailedSentence(tokens);
        return false;
    }
    const std::uint16_t next = NextSpeedLevel(firstLevel);
    if (next == 0) {
        NoteFailedSentence(tokens);
        return false;
    }
    // The retries pass the sentence through untranslated, marked as failed, whatever they meet:
    // one sentence that cannot be analysed must not end the whole run.
    fOptions.fSpeedLevel = next;
    try {
        return CreateSentenceAndTranslate(out, sources, quick, tokens, &notTranslated);
    } catch (const HitLimitException&) {
        // The level just tried was already the last one, so a third attempt would only repeat it.
        if (next == 100) {
            NoteFailedSentence(tokens);
            return false;
        }
    } catch (...) {
        NoteFailedSentence(tokens);
        return false;
    }
    fOptions.fSpeedLevel = 100;
    try {
        return CreateSentenceAndTranslate(out, sources, quick, tokens, &notTranslated);
    } catch (...) {
        NoteFailedSentence(tokens);
        return false;
    }
}

// Builds the key for the example lookup: leading white space is measured but left out, white space
// inside becomes one blank, and trailing white space is dropped. Two blanks, "Hello", three
// blanks, "world" and a blank give "Hello world" with a leading count of 2. Returns false if no
// sentence is stored under the end token.
bool EtoJTranslator::GetNormalizedSentenceText(Token end, std::wstring* text, std::uint32_t* leading) const {
    TokenList tokens;
    if (!fSentences || !fSentences->Find(end, &tokens)) return false;
    text->clear();
    *leading = 0;
    std::size_t i = 0;
    for (; i < tokens.size() && IsWhiteToken(tokens[i]); ++i) {
        unsigned long length = 0;
        if (fTokenStringDatabase->FindLength(tokens[i], &length)) *leading += static_cast<std::uint32_t>(length);
    }
    bool blankPending = false;
    for (; i < tokens.size(); ++i) {
        if (IsWhiteToken(tokens[i])) {
            blankPending = true;
            continue;
        }
        const wchar_t* piece = nullptr;
        if (!fTokenStringDatabase->Find(tokens[i], &piece) || !piece || !*piece) continue;
        // The blank is added only when another piece of text follows, which keeps trailing white
        // space out of the key.
        if (blankPending) *text += L' ';
        blankPending = false;
        *text += piece;
    }
    return true;
}

bool EtoJTranslator::GetTranslationFromTBEEntry(std::string* out, const TBE_Entry& entry) const {
    // The leading "::" picks the free function; without it the member of the same name would hide
    // it.
    return ::GetTranslationFromTBEEntry(*out, entry, fOptions.fPoliteness.GetPolitenessLevel(),
                                        fMatcher && fMatcher->anyPoliteness);
}

// Looks for the whole sentence in the example memory. Sentences with part-of-speech settings are
// left to the analysis, since the lookup gets just text and politeness and could not respect them.
// A sentence that ends in anything but kEndOfSentence is not looked up either.
bool EtoJTranslator::TranslateByExample(TokenList* out, TokenDictSourceList* sources, const TokenList& tokens) {
    if (!fMatcher || fMatcher->CountArchives() == 0 || !fPOSSettings.empty() || tokens.empty() ||
        TokenType(tokens.back()) != kEndOfSentence)
        return false;
    std::wstring key;
    std::uint32_t leading = 0;
    if (!GetNormalizedSentenceText(tokens.back(), &key, &leading)) return false;
    TBE_SentenceHit hit;
    try {
        if (!::TranslateByExample(WideToSJIS(key), fOptions.fPoliteness.GetPolitenessLevel(), hit)) return false;
    } catch (...) {
        // A memory that cannot be read answers nothing; the sentence is analysed instead.
        fMatcher->matchType = TBE_Matcher::MatchNone;
        return false;
    }
    const std::wstring japanese = SJISToWide(hit.japanese);

    // The hit stands for the whole sentence: from its first character to the end of its last
    // word, counted in characters like every record TranslationToTokens reads.
    std::uint32_t position = 0, sentenceEnd = leading;
    // Trailing white space moves the position but not sentenceEnd. Two blanks, "Hello.", and one
    // blank end at position 9 with sentenceEnd 8, so the record starts at 2 and has length 6.
    for (Token t : tokens) {
        unsigned long length = 0;
        if (!fTokenStringDatabase->FindLength(t, &length)) continue;
        position += static_cast<std::uint32_t>(length);
        if (!IsWhiteToken(t)) sentenceEnd = position;
    }
    DICT_SOURCE record;
    record.targetStart = 0;
    record.targetLength = static_cast<std::uint16_t>(japanese.size());
    record.sourceStart = static_cast<std::uint16_t>(leading);
    record.sourceLength = static_cast<std::uint16_t>(sentenceEnd > leading ? sentenceEnd - leading : 0);
    record.dictionaryId = hit.dictionaryID;
    record.jposAndMarks = 0;
    record.japaneseDictLength = record.targetLength;
    record.englishPos = static_cast<std::uint32_t>(hit.score);
    record.sourceKind = 0;
    // Filed under the end token, like the dictionary sources, so both can be found from the same
    // serial.
    if (fMatchTypes) (*fMatchTypes)[TokenSerial(tokens.back())] = hit.matchKind;
    TranslationToTokens(out, sources, japanese, {record}, tokens);
    return true;
}

// Makes one complete attempt with a fresh Sentence, so nothing in the chart of an attempt that hit
// a limit reaches the next one. HitLimitException passes through to Translate, which chooses the
// next level.
bool EtoJTranslator::CreateSentenceAndTranslate(TokenList* out, TokenDictSourceList* sources, bool quick,
                                                const TokenList& tokens, bool* notTranslated) {
    const Dictionary_EX dictionary = mkRewritingCompositeDictionary(fDictionaries);
    auto sentence = std::make_unique<Sentence>(fOptions);
    sentence->fUserDictPreferred = fUserDictionaryPreferred;
    sentence->fTranslationPOS = fTranslationPOS;
    sentence->fDocument = fDocument;
    sentence->fActiveDomains.ActivateDomainsExplicitly(dictionary.GetDomainIDSet());
    // Cleared after the explicit activation above, so that a nonzero value at the end comes from
    // the work on this sentence.
    sentence->fDomainsActivated = 0;
    sentence->fSWAN = &fSWAN;
    if (fSpanLookups) {
        // The cache belongs to the translator and outlives the sentence, so it is prepared for the
        // current dictionaries before it is lent out.
        fSpanLookups->Prepare(fDictionaries);
        sentence->fSpanLookups = fSpanLookups.get();
    }
    if (!TokensToSentence(*sentence, tokens, quick, dictionary)) {
        *notTranslated = true;
        return false;
    }
    // Analysis alone stops before parsing and reports success with no output tokens.
    if (fAnalysisOnly) {
        *notTranslated = true;
        return true;
    }
    const bool result = TranslateSentence(out, sources, *sentence, tokens, quick);
    *notTranslated = false;
    if (sentence->fDomainsActivated && !gbSuppressDomains)
        fDomainsActivatedInPreviousSentences = sentence->fActiveDomains.GetActiveDomains();
    return result;
}

// Fills a sentence of the caller without parsing it. The tokens it reads are not queued, so
// Produce will not hand them on. All exceptions become false here, including HitLimitException,
// since this road has no retries.
bool EtoJTranslator::CreateSentence(Sentence& sentence, const Dictionary_EX& dictionary) {
    TokenList tokens;
    bool translatable = false, quick = false;
    ConsumeSentenceTokens(&tokens, &translatable, &quick);
    if (!translatable) return false;
    try {
        return TokensToSentence(sentence, tokens, quick, dictionary);
    } catch (...) {
        return false;
    }
}

// Runs the preparser over the tokens and loads the result into the sentence, then does the lookups
// through BeforeParse. The preparser gets its dictionary, string database and heading set before
// the words are made.
bool EtoJTranslator::TokensToSentence(Sentence& sentence, const TokenList& tokens, bool quick,
                                      const Dictionary_EX& dictionary) {
    EtoJPreparser preparser(fTokenCreator);
    preparser.SetChapterHeadingSet(fChapterHeadings);
    preparser.SetDictionary(dictionary);
    preparser.SetTokenStringDatabase(fTokenStringDatabase);
    if (!tokens.empty() && TokenType(tokens.back()) == kEndOfSentence) {
        sentence.fTokenStrings = fTokenStringDatabase;
        sentence.fSourceTokens = tokens;
    }
    std::vector<PreparsedWord> words;
    std::vector<PreparseSense> senses;
    std::vector<ExtraChartWord> extras;
    preparser.CreatePreparsedWords(&words, &senses, &extras, tokens);
    sentence.SetPreparsedWords(words, senses, extras, quick ? 1 : 0);
    for (POS_SETTING& setting : fPOSSettings) CSetPOS(&sentence, &setting, setting);
    // With no words there is nothing to look up, so BeforeParse is skipped.
    if (PGetNumPWords(sentence) == 0) return quick;
    return BeforeParse(sentence, dictionary);
}

// The answer is true whatever code comes back; a failure that must stop the sentence arrives as an
// exception.
bool EtoJTranslator::BeforeParse(Sentence& sentence, const Dictionary_EX& dictionary) {
    // CBeforeParse answers 56 when some word needed generic missing-word entries: the chart is
    // still whole, so the sentence goes on to the parser.
    CBeforeParse(&sentence, &StaticMissingWord, reinterpret_cast<int*>(&fMissingWordInfo), false, dictionary);
    return true;
}

bool EtoJTranslator::ParseSentence(Sentence& sentence) {
    Parser parser(&sentence);
    const std::uint16_t code = parser.CParse();
    // Any other code makes TranslateSentence return false without an exception, so it leads to no
    // retry.
    return code == 0 || code == 62;
}

// A HitLimitException is thrown on so that Translate can retry, and it skips the commit below.
// Other exceptions are noted here and become false, which ends the attempts for this sentence.
bool EtoJTranslator::TranslateSentence(TokenList* out, TokenDictSourceList* sources, Sentence& sentence,
                                       const TokenList& tokens, bool) {
    bool result = false;
    try {
        if (ParseSentence(sentence)) {
            DoTranslateGraph(out, sources, sentence, tokens);
            result = true;
        }
    } catch (const HitLimitException&) {
        throw;
    } catch (...) {
        NoteFailedSentence(tokens);
        result = false;
    }
    if (!(sentence.fParseFlags & Sentence::kBestOnly)) {
        try {
            // The result is already settled at this point, so a failure while committing the
            // choices must not undo a finished translation.
            CCommitChoices(&sentence);
        } catch (...) {
        }
    }
    return result;
}

void EtoJTranslator::DoTranslateGraph(TokenList* out, TokenDictSourceList* sources, Sentence& sentence,
                                      const TokenList& tokens) {
    // The platform has to be made after parsing and before the synthesis that DoTranslate starts.
    sentence.fChoicePlatform.CMakeChoicePlatform();
    DoTranslate(out, sources, sentence, tokens);
}

void EtoJTranslator::DoTranslate(TokenList* out, TokenDictSourceList* sources, Sentence& sentence,
                                 const TokenList& tokens) {
    // Rebuilds the English in Shift-JIS from all tokens, leading white space included, because the
    // source offsets of the records are turned into characters with this text.
    std::string english;
    for (Token t : tokens) {
        const wchar_t* text = nullptr;
        if (fTokenStringDatabase->Find(t, &text) && text) english += WideToSJIS(text);
    }
    char* raw = nullptr;
    std::vector<DICT_SOURCE> records;
    CTranslate(&raw, &records, sentence);
    // CTranslate hands over an array made with new[]; taking it at once frees it even if a later
    // step throws.
    std::unique_ptr<char[]> owned(raw);
    const std::string japanese = raw ? raw : "";
    // Must come before the cutting: TranslationToTokens indexes the wide text by characters, and
    // byte offsets would cut two-byte text at twice the right place.
    DictSourcesToCharacters(&records, english, japanese);
    TranslationToTokens(out, sources, SJISToWide(japanese), records, tokens);
}

// ---- the analysis road ---------------------------------------------------------------------

void ExtractAndTrans(Sentence& sentence) {
    ParseTreeCreator creator(&sentence);
    PARSED_NODE* tree = creator.ExtractForTrans();
    // The old tree is freed unless the creator returned the very same one, which would otherwise
    // be stored after being freed.
    if (sentence.fParseTree && sentence.fParseTree != tree) FreeSubtree(sentence.fParseTree);
    sentence.fParseTree = tree;
    const TranslationOfYouUserOption you{sentence.fYouOption};
    const AuxiliaryVerbsUserOption_J auxiliaries = AuxiliariesOf(sentence);
    const bool barMark = sentence.fSynthesisSwitch != 0;
    // A quick translation needs only these two steps and must not run through the full road as
    // well.
    if (sentence.fParseFlags & Sentence::kQuickTranslationDone) {
        QuickSynthesis(tree, barMark);
        AnalyzeCodes(tree, sentence.fPoliteness, you, auxiliaries, barMark, true);
        return;
    }
    RemoveTempCats(tree);
    InsertVirtCats(tree);
    ReconstructTraces(tree, sentence.fTraceSwitch != 0);
    UseGenericCCodes(tree, &sentence);
    UseJapaneseCCodes(tree, &sentence);
    PerformJSynthesis(tree, sentence.fPoliteness, you, auxiliaries, barMark);
}

// The caller owns the returned text and must release it with delete[]. A tree already stored in
// the sentence is used again; otherwise one is built first.
void CTranslate(char** japanese, std::vector<DICT_SOURCE>* records, Sentence& sentence) {
    *japanese = nullptr;
    if (!sentence.fParseTree) ExtractAndTrans(sentence);
    const std::string text =
        ExtractTranslation(sentence.fParseTree, CapSequenceUserOption{sentence.fStyleCode}, sentence.fWords,
                           ShowArticlesUserOption{sentence.fTheOption}, AuxiliariesOf(sentence));
    *records = CreateDictSourceList(sentence.fParseTree, &sentence);
    // The search is made until it succeeds once; after that the stored extent is kept.
    if (sentence.fSeekTargetExtent && !sentence.fTargetExtentFound) {
        EXTENT target;
        if (SeekJForE(&target, sentence.fParseTree, sentence, sentence.fSourceExtent)) {
            sentence.fTargetExtentFound = 1;
            sentence.fTargetExtent = target;
        }
    }
    // Text, records and target extent are all read from the tree, so it can be freed only after
    // them. The pointer is cleared so that another call builds a new tree instead of using freed
    // memory.
    if ((sentence.fParseFlags & Sentence::kBestOnly) && sentence.fParseTree) {
        FreeSubtree(sentence.fParseTree);
        sentence.fParseTree = nullptr;
    }
    auto copy = std::make_unique<char[]>(text.size() + 1);
    // The extra byte copies the closing zero, which the caller needs because no length is
    // returned.
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    *japanese = copy.release();
}

// Goes along the siblings in a loop and down into children by recursion. A node is tested before
// its children, so if parent and child cover the same source extent, the parent's target is taken.
// fFound ends the loops on every level. A node without top cannot match, but its children are
// still searched.
void TargetExtentFromSourceExtentSeeker::RecursiveSeek(const PARSED_NODE* node) {
    for (; node && !fFound; node = node->next) {
        if (node->top) {
            EXTENT extent;
            TopToExtent(node->top, &extent, fSentence);
            if (extent == fSource) {
                fTarget = node->targetExtent;
                fFound = true;
                return;
            }
        }
        if (node->child) RecursiveSeek(node->child);
    }
}

// The target is written even when nothing matched, so callers must check the result before using
// it, as CTranslate does.
bool SeekJForE(EXTENT* target, const PARSED_NODE* tree, const Sentence& sentence, EXTENT source) {
    TargetExtentFromSourceExtentSeeker seeker(sentence, source);
    seeker.RecursiveSeek(tree);
    *target = seeker.Target();
    return seeker.Found();
}
