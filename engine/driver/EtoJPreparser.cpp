/*
 * Turns the tokens of one English sentence into a list of words with byte positions, and notes
 * capitalised sequences and unspaced colons beside it. CreatePreparsedWords runs the passes in a
 * fixed order over one list, which each pass changes in place or reads. ConvertToZXJWords replaces
 * the texts of many marks with names that begin with zxj, so later passes recognise such marks by
 * token type or by that prefix. Capital handling also uses the two word interfaces that
 * SetDictionary fetches, and copes when either is absent.
 */
#include "engine/driver/EtoJPreparser.h"

#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/EnglishSentenceEndFinder.h"
#include "engine/linguistics/HyphenZXJRewriters.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <string_view>

namespace {

// The word made from a dot-dot run carries the period's serial with this type.
constexpr TokenTypeID kDotDotType = 32;
// Nesting levels of quotes and parentheses for the capital test.
constexpr int kLevels = 20;
// Counting starts in the middle of the range, so closing marks without an opening one can go ten
// levels down before the level stops at 0, and opening marks can go up to 19.
constexpr int kFirstLevel = 10;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool FollowedByWhite(const PreparsedWord& w) { return w.flags2 & PreparsedWord::kFollowedByWhite; }

// The white space is recorded twice, as a field and as a bit in flags2. Change it through here so
// that the two agree; the passes in this class read the bit.
void SetFollowedByWhite(PreparsedWord* w, bool white) {
    w->whiteSpaceFollows = white;
    if (white)
        w->flags2 |= PreparsedWord::kFollowedByWhite;
    else
        w->flags2 &= static_cast<std::uint16_t>(~PreparsedWord::kFollowedByWhite);
}

PreparsedWord MakeWord(Token t, std::string text, std::uint16_t start, std::uint16_t end) {
    PreparsedWord w;
    w.token = t;
    w.text = std::move(text);
    w.start = start;
    w.end = end;
    return w;
}

// A hyphen comes either as its own token type, whose text has been replaced by the time this is
// asked, or as an ordinary word "-".
bool IsHyphenWord(const PreparsedWord& w) {
    TokenTypeID type = TokenType(w.token);
    return type == kNonClosingHyphen || (type == kWord && w.text == "-");
}

}  // namespace

// The variants have no closing period, because that period is a separate token when SplitAMPM
// runs; AbsorbPeriods can attach it afterwards.
const EtoJPreparser::AMPMForm EtoJPreparser::CanonicalAMPM[8] = {
    {"am", "a.m"}, {"AM", "a.m"}, {"a.m", "a.m"}, {"A.M", "a.m"},
    {"pm", "p.m"}, {"PM", "p.m"}, {"p.m", "p.m"}, {"P.M", "p.m"},
};

void EtoJPreparser::SetDictionary(const Dictionary_EX& dictionary) {
    fDictionary.Set(dictionary);
    fGrammaticalForms = dictionary.GetGrammaticalFormWordsInterface();
    fLowerCaseWords = dictionary.GetLowerCaseWordsInterface();
}

std::wstring EtoJPreparser::TextOf(Token t) const {
    const wchar_t* text = nullptr;
    if (!fTokenStrings || !fTokenStrings->Find(t, &text) || !text) return {};
    return text;
}

// Tells a token without text from one whose text is empty; TextOf returns an empty string for
// both.
bool EtoJPreparser::HasText(Token t) const {
    const wchar_t* text = nullptr;
    return fTokenStrings && fTokenStrings->Find(t, &text) && text;
}

std::uint16_t EtoJPreparser::ByteLength(Token t) const {
    return static_cast<std::uint16_t>(WideToSJIS(TextOf(t)).size());
}

bool EtoJPreparser::IsWhiteType(TokenTypeID type) { return type == kNewline || type == kSpace || type == kTab; }

// A word with an empty text also counts as white, since no character in it fails the test.
bool EtoJPreparser::IsAllWhiteWord(Token t) const {
    if (TokenType(t) != kWord || !HasText(t)) return false;
    std::wstring text = TextOf(t);
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; });
}

// Headings are found by serial number, which stays the same when a token is remade with another
// type.
bool EtoJPreparser::InChapterHeading(Token t) const {
    return fChapterHeadings && fChapterHeadings->count(TokenSerial(t)) != 0;
}

// The small words that may stand inside a capitalised name, such as "of" in "Bank of England". The
// comparison is exact, so "The" or "Of" is not a connector.
bool EtoJPreparser::IsConnector(Token t) const {
    TokenTypeID type = TokenType(t);
    if (type == kNonClosingHyphen) return true;
    if (type != kWord || !HasText(t)) return false;
    std::wstring text = TextOf(t);
    return text == L"for" || text == L"of" || text == L"on" || text == L"the" || text == L"to" || text == L"-";
}

// The order matters. SplitAMPM has to see "10a.m" before AbsorbPeriods adds the last period, and
// titles are completed after periods have been absorbed. NormaliseTitles may raise a first letter,
// so it comes before the capital tests, and CapSequences reads the kTrueCapital flags that
// ComputeTrueCapStatus sets. The senses and extras hold indexes into the list, so they are made
// only after the last pass that adds or removes words.
void EtoJPreparser::CreatePreparsedWords(std::vector<PreparsedWord>* words, std::vector<PreparseSense>* senses,
                                         std::vector<ExtraChartWord>* extras, const TokenList& tokens) {
    fTokens = tokens;
    // The passes work on a list of their own; the caller's list may already hold words.
    std::vector<PreparsedWord> list;
    TokensToPreparseWords(&list, fTokens);
    AddCRWordIfNecessary(&list, fTokens);
    ConvertToZXJWords(&list);
    JoinSpacedOClock(&list);
    RemoveTrailingTabs(&list);
    SplitAMPM(&list);
    AbsorbPeriods(&list);
    RewriteQuotePunct(&list);
    NormaliseTitles(&list);
    ComputeTrueCapStatus(&list);
    // A single capital letter such as "I" or "A" says nothing about the writing style, so it is
    // not flagged.
    for (PreparsedWord& w : list)
        if (w.text.size() > 1 && EnglishTokens::AllUpper(w.text)) w.flags |= PreparsedWord::kAllCapitals;
    CapSequences(list, senses);
    TallyForHyphenSequences(&list, fTokens);
    // A colon with no white space on either side, as in "a:b", is noted at its own index. The
    // search starts at 1 because the test needs a word before the colon.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].text == ":" && !FollowedByWhite(list[i - 1]) && !FollowedByWhite(list[i]))
            extras->push_back({"zxjCOLON_NOSPACE", static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i)});
    words->insert(words->end(), list.begin(), list.end());
}

// `p` is the running offset in Shift-JIS bytes. White tokens make no word of their own here, apart
// from some tabs and line breaks, but still move `p`, so gaps stay visible in the positions: "Hi
// there" gives "Hi" at 0 to 2 and "there" at 3 to 8.
void EtoJPreparser::TokensToPreparseWords(std::vector<PreparsedWord>* words, const TokenList& tokens) const {
    const std::size_t n = tokens.size();
    // The next token after i that is a text token and not white; n when there is none.
    auto nextSignificant = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            TokenTypeID type = TokenType(tokens[j]);
            if (EnglishTokens::IsTextToken(type) && !IsWhiteType(type)) return j;
        }
        return n;
    };
    std::uint16_t p = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Token t = tokens[i];
        const TokenTypeID type = TokenType(t);
        if (type == kPeriod) {
            std::size_t next = nextSignificant(i);
            if (next < n && TokenType(tokens[next]) == kPeriod) {
                // Two or more periods, with or without white space between them, become one word
                // that covers the whole run. For ". . ." the three periods and two spaces make it
                // 5 bytes long, and the loop goes on behind the last period.
                std::size_t last = next;
                for (std::size_t k; (k = nextSignificant(last)) < n && TokenType(tokens[k]) == kPeriod;) last = k;
                std::uint16_t length = 0;
                for (std::size_t k = i; k <= last; ++k) length = static_cast<std::uint16_t>(length + ByteLength(tokens[k]));
                words->push_back(MakeWord(MakeToken(TokenSerial(t), kDotDotType), "zxjDOTDOT", p,
                                          static_cast<std::uint16_t>(p + length)));
                p = static_cast<std::uint16_t>(p + length);
                i = last;
                continue;
            }
        }
        const std::uint16_t length = ByteLength(t);
        if (IsWhiteType(type) || !EnglishTokens::IsTextToken(type)) {
            // A tab becomes a word only between other material on a line: not at the start or end
            // of the tokens, not after a line break, period, colon or comma, and not before a line
            // break.
            if (type == kTab && !words->empty() && i > 0 && i + 1 < n) {
                const Token before = tokens[i - 1];
                const TokenTypeID b = TokenType(before);
                const bool afterComma = b == kWord && TextOf(before) == L",";
                if (b != kNewline && b != kPeriod && b != kColon && !afterComma && TokenType(tokens[i + 1]) != kNewline)
                    words->push_back(MakeWord(t, "zxjTAB", p, static_cast<std::uint16_t>(p + length)));
            } else if (type == kNewline && i + 2 == n && !words->empty()) {
                // A line break after a closed question, exclamation or statement ends nothing new.
                bool closedSentence = false;
                if (i >= 2 && TokenType(tokens[i - 1]) == kCloseQuote) {
                    const TokenTypeID b = TokenType(tokens[i - 2]);
                    closedSentence = b == kQuestionMark || b == kExclamationMark || b == kPeriod;
                }
                // Only a line break directly before the last token gets here. Its word has no
                // width; the offset moves on below by the length of the token itself.
                if (!closedSentence) words->push_back(MakeWord(t, "zxjCR", p, p));
            }
            p = static_cast<std::uint16_t>(p + length);
            continue;
        }
        if (!HasText(t)) continue;
        PreparsedWord w = MakeWord(t, WideToSJIS(TextOf(t)), p, static_cast<std::uint16_t>(p + length));
        p = w.end;
        // White space may also come as a word token made up of white characters only, so both
        // forms are tested.
        if (i + 1 < n && (IsWhiteType(TokenType(tokens[i + 1])) || IsAllWhiteWord(tokens[i + 1])))
            SetFollowedByWhite(&w, true);
        words->push_back(std::move(w));
    }
}

// A sentence that does not look complete, such as a heading without a final mark, is closed with a
// line-break word. The word gets a new token, because none in the input stands for it, and no
// width, so the positions before it stay valid.
void EtoJPreparser::AddCRWordIfNecessary(std::vector<PreparsedWord>* words, const TokenList& tokens) {
    if (words->empty() || EnglishSentenceEndFinder::LooksLikeCompleteSentence(tokens)) return;
    const std::uint16_t end = words->back().end;
    words->push_back(MakeWord(fTokenCreator->NewToken(kNewline), "zxjCR", end, end));
}

// Only the texts change here, except that a line break also loses its width. The token types stay,
// which lets later passes still tell an opening quote from a closing one.
void EtoJPreparser::ConvertToZXJWords(std::vector<PreparsedWord>* words) const {
    for (PreparsedWord& w : *words) {
        switch (TokenType(w.token)) {
        case kNewline:
            w.text = "zxjCR";
            w.end = w.start;
            break;
        case kDash: w.text = "zxjDASH"; break;
        case kNonClosingHyphen: w.text = HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString; break;
        case kOpenQuote: w.text = "zxjOPENQ"; break;
        case kCloseQuote: w.text = "zxjCLOSEQ"; break;
        case kBullet: w.text = "zxjBULLET"; break;
        case kTab: w.text = "zxjTAB"; break;
        case kMinus: w.text = "zxjMINUS"; break;
        case kPlus: w.text = "zxjPLUS"; break;
        default: break;
        }
    }
    // Full-width and doubled forms of punctuation read as the plain character.
    for (PreparsedWord& w : *words) {
        // A text of one byte is the plain character already; a full-width mark takes two bytes in
        // Shift-JIS.
        if (w.text.size() <= 1) continue;
        const char* plain = nullptr;
        switch (TokenType(w.token)) {
        case kSemicolon: plain = ";"; break;
        case kQuestionMark: plain = "?"; break;
        case kExclamationMark: plain = "!"; break;
        case kOpenParen: plain = "("; break;
        case kCloseParen: plain = ")"; break;
        case kOpenBracket: plain = "["; break;
        case kCloseBracket: plain = "]"; break;
        case kOpenBrace: plain = "{"; break;
        case kCloseBrace: plain = "}"; break;
        case kPeriod: plain = "."; break;
        case kColon: plain = ":"; break;
        default: break;
        }
        if (plain) w.text = plain;
    }
}

// "six o 'clock", typed with a space before the apostrophe, is still the one word o'clock: read as
// a quotation it would open a 「 and carry "clock" off as a quoted word.
void EtoJPreparser::JoinSpacedOClock(std::vector<PreparsedWord>* words) const {
    std::vector<PreparsedWord>& w = *words;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
        const TokenTypeID q = TokenType(w[i + 1].token);
        if (lower(w[i].text) != "o" || !FollowedByWhite(w[i]) || (q != kOpenQuote && q != kCloseQuote)) continue;
        if (FollowedByWhite(w[i + 1]) || lower(w[i + 2].text) != "clock") continue;
        // The word's own text has become a zxj name by now, so the mark is read from the token.
        // Only a single quotation mark or apostrophe can belong to o'clock.
        const std::wstring mark = TextOf(w[i + 1].token);
        if (mark != L"'" && mark != L"\u2019") continue;
        w[i].text += "'" + w[i + 2].text;
        // The joined word covers the inner space as well: in "six o 'clock" the "o" at 4 to 5
        // grows to 4 to 12.
        w[i].end = w[i + 2].end;
        SetFollowedByWhite(&w[i], FollowedByWhite(w[i + 2]));
        w.erase(w.begin() + static_cast<long>(i) + 1, w.begin() + static_cast<long>(i) + 3);
    }
}

// Drops the tabs at the end of the sentence but keeps a final zxjCR behind them, so a word, two
// tabs and zxjCR become the word and zxjCR. The index is signed so that an empty list, or one of
// tabs only, ends the loop at -1.
void EtoJPreparser::RemoveTrailingTabs(std::vector<PreparsedWord>* words) const {
    long k = static_cast<long>(words->size()) - 1;
    if (k >= 0 && words->back().text == "zxjCR") --k;
    while (k >= 0 && (*words)[static_cast<std::size_t>(k)].text == "zxjTAB") {
        words->erase(words->begin() + k);
        --k;
    }
}

// Splits a time such as "10pm" into "10" and "pm" when a digit stands directly before the suffix.
// For "10:30pm" the remaining "10:30" is marked as minutes, and also as an hour because its
// leading digits, 10, are at most 24; "45pm" is marked as minutes only.
void EtoJPreparser::SplitAMPM(std::vector<PreparsedWord>* words) const {
    for (std::size_t i = 0; i < words->size(); ++i) {
        PreparsedWord& w = (*words)[i];
        for (const AMPMForm& form : CanonicalAMPM) {
            const std::string_view suffix = form.variant;
            if (w.text.size() <= suffix.size() || w.text.compare(w.text.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            if (!IsDigit(w.text[w.text.size() - suffix.size() - 1])) continue;
            w.text.erase(w.text.size() - suffix.size());
            w.flags2 |= PreparsedWord::kClockMinutes;
            // Read from the leading digits; a long run of digits is simply not an hour.
            std::size_t digits = 0;
            while (digits < w.text.size() && IsDigit(w.text[digits])) ++digits;
            if (digits > 0 && digits <= 9 && std::atol(w.text.substr(0, digits).c_str()) <= 24)
                w.flags2 |= PreparsedWord::kClockHour;
            // Built before the insertion, which can move the list's storage and leave `w` invalid.
            // The new word has no width, because the number keeps the whole range of the original.
            PreparsedWord ampm = MakeWord(w.token, std::string(suffix), w.end, w.end);
            words->insert(words->begin() + static_cast<long>(i) + 1, std::move(ampm));
            ++i;
            break;
        }
    }
}

// Joins a period to the word before it when it belongs to an abbreviation rather than to the end
// of the sentence. In "Mr. Brown", "Mr" at 0 to 2 and "." at 2 to 3 become "Mr." at 0 to 3, which
// takes over the white space that followed the period.
bool EtoJPreparser::CheckIfCanAbsorbPeriod(std::vector<PreparsedWord>* words, std::size_t i, bool notLast) const {
    std::vector<PreparsedWord>& w = *words;
    if (i == 0 || i >= w.size() || TokenType(w[i].token) != kPeriod || FollowedByWhite(w[i - 1])) return false;
    std::size_t next = i + 1;
    while (next < w.size() && IsWhiteType(TokenType(w[next].token))) ++next;
    // With nothing but white words after it, the period ends the sentence and must stay a word of
    // its own. Tabs and the zxjCR word count as white here.
    if (next == w.size() || TokenType(w[next].token) == kEndOfSentence) return false;
    if (InChapterHeading(w[i].token)) return false;
    const TokenTypeID nextType = TokenType(w[next].token);
    // This range test relies on the numeric order of the token types from kOpenQuote to
    // kCloseBracket.
    if (nextType >= kOpenQuote && nextType <= kCloseBracket) return false;
    if (notLast && i + 1 < w.size() && w[i + 1].text == "<") return false;
    if (w[i - 1].end != w[i].start && TokenType(w[i - 1].token) != kDotDotType) return false;
    if (StartsWith(w[i - 1].text, "zxj") && w[i - 1].text != "zxjDOTDOT") return false;
    w[i - 1].text += '.';
    w[i - 1].end = w[i].end;
    SetFollowedByWhite(&w[i - 1], FollowedByWhite(w[i]));
    // The used-up period is only marked here. AbsorbPeriods removes the marked words after its
    // loop, so indexes stay valid while it runs.
    w[i].token = MakeToken(TokenSerial(w[i].token), kBad);
    return true;
}

void EtoJPreparser::AbsorbPeriods(std::vector<PreparsedWord>* words) const {
    const std::size_t count = words->size();
    for (std::size_t i = 0; i < count; ++i) CheckIfCanAbsorbPeriod(words, i, i + 1 < count);
    std::erase_if(*words, [](const PreparsedWord& w) { return TokenType(w.token) == kBad; });
}

// Handles the two places where English puts a mark inside the closing quote. At the end of the
// sentence the mark becomes a variant that may vanish, and a second mark is added behind the
// quote: the end of He said "Yes." becomes zxjPRDor0, zxjCLOSEQ and ".".
void EtoJPreparser::RewriteQuotePunct(std::vector<PreparsedWord>* words) const {
    std::vector<PreparsedWord>& w = *words;
    if (w.size() >= 2 && TokenType(w.back().token) == kCloseQuote) {
        PreparsedWord& mark = w[w.size() - 2];
        const char* rewritten = nullptr;
        const char* after = nullptr;
        switch (TokenType(mark.token)) {
        case kQuestionMark: rewritten = "zxjQMARKor0"; after = "zxjQMARKorPRD"; break;
        case kExclamationMark: rewritten = "zxjEXMRKor0"; after = "zxjEXMRKorPRD"; break;
        case kPeriod: rewritten = "zxjPRDor0"; after = "."; break;
        default: break;
        }
        if (rewritten) {
            mark.flags2 = static_cast<std::uint16_t>((mark.flags2 & ~0x01FFu) | PreparsedWord::kQuotePunctuation);
            mark.whiteSpaceFollows = false;
            mark.text = rewritten;
            const std::uint16_t end = w.back().end;
            PreparsedWord extra = MakeWord(kNoToken, after, end, end);
            extra.flags2 = PreparsedWord::kQuotePunctuation;
            // Appending can move the list's storage, so `mark` must not be used after this line.
            w.push_back(std::move(extra));
        }
    }
    // Inside the sentence a period before a closing quote ends only the quotation ("'No.' he said."):
    // the quotation closes without 。 (「いいえ」と). A question or an exclamation keeps its mark.
    for (std::size_t k = 0; k + 2 < w.size(); ++k) {
        // A final period handled above is passed over here, because its text is no longer ".".
        if (TokenType(w[k + 1].token) != kCloseQuote || TokenType(w[k].token) != kPeriod || w[k].text != ".") continue;
        w[k].flags2 = static_cast<std::uint16_t>((w[k].flags2 & ~0x01FFu) | PreparsedWord::kQuotePunctuation);
        w[k].text = "zxjPRDor0";
    }
    // A comma before a closing quote goes after it; the places keep their positions.
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
        if (TokenType(w[k].token) != kWord || w[k].text != "," || TokenType(w[k + 1].token) != kCloseQuote) continue;
        std::swap(w[k], w[k + 1]);
        std::swap(w[k].start, w[k + 1].start);
        std::swap(w[k].end, w[k + 1].end);
        // The white-space flags stay with the places too. In "Yes," he said, the space follows the
        // quote; after the exchange the quote comes first without a space, and the comma behind it
        // has one.
        const bool first = FollowedByWhite(w[k]), second = FollowedByWhite(w[k + 1]);
        SetFollowedByWhite(&w[k], second);
        SetFollowedByWhite(&w[k + 1], first);
    }
}

// A capital means something only where lower-case words are written as well. A capitalised word
// that does not start its phrase is therefore flagged only if its nesting level also holds a
// lower-case word outside the grammatical forms. In "We met Brown", "met" can make "Brown" a true
// capital, while a heading with a capital on each word flags none. Levels are depths, so two
// quotations at the same depth share one answer.
void EtoJPreparser::ComputeTrueCapStatus(std::vector<PreparsedWord>* words) const {
    // Calls fn(word, level, candidate) for every word but an opening bracket or quote, with the
    // nesting level it stands on and whether it is capitalised and not the first of its phrase.
    auto walk = [words](auto&& fn) {
        int level = kFirstLevel;
        bool phraseStart = true;
        for (PreparsedWord& w : *words) {
            const TokenTypeID type = TokenType(w.token);
            if (type == kOpenQuote || type == kOpenParen) {
                if (level < kLevels - 1) ++level;
                phraseStart = true;
                continue;
            }
            fn(w, level, !w.text.empty() && IsUpper(w.text[0]) && !phraseStart);
            // The word after a colon starts a new phrase, so its capital proves nothing.
            phraseStart = type == kColon;
            if ((type == kCloseParen || type == kCloseQuote) && level > 0) --level;
        }
    };
    // Only a level with such a word needs to know whether it holds a lower-case word, and only
    // until the first one is found.
    bool asked[kLevels] = {};
    walk([&](const PreparsedWord&, int level, bool candidate) {
        if (candidate) asked[level] = true;
    });
    bool lowerCaseAt[kLevels] = {};
    int level = kFirstLevel;
    // The levels must be counted here just as in `walk`, or the answers would be stored under the
    // wrong depth.
    for (const PreparsedWord& w : *words) {
        const TokenTypeID type = TokenType(w.token);
        if ((type == kOpenParen || type == kOpenQuote) && level < kLevels - 1) ++level;
        if (asked[level] && !lowerCaseAt[level] && !w.text.empty() && IsLower(w.text[0]) && !StartsWith(w.text, "zxj") &&
            (!fGrammaticalForms || !fGrammaticalForms->IsWordThere(w.text.c_str())))
            lowerCaseAt[level] = true;
        if ((type == kCloseParen || type == kCloseQuote) && level > 0) --level;
    }
    walk([&](PreparsedWord& w, int at, bool candidate) {
        if (candidate && lowerCaseAt[at]) w.flags |= PreparsedWord::kTrueCapital;
    });
}

namespace {

// The titles said before a person's name, with or without their period. "Miss" is left out: it is
// a verb as often ("Miss a dose").
bool IsTitle(std::string_view text) {
    // Matching is case-sensitive, and one final period is ignored.
    static constexpr std::string_view kTitles[] = {"Mr", "Mrs", "Ms", "Dr", "Prof"};
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::find(std::begin(kTitles), std::end(kTitles), text) != std::end(kTitles);
}

// Words that follow a title without being the name ("Dr. and Mrs. Smith", "the Mr. Right of her
// dreams" aside, a determiner or pronoun after a title is the next phrase).
bool IsClosedWord(const std::string& text) {
    static const char* const kWords[] = {"a",   "an",  "and",  "the", "or",   "of",   "to",  "in",   "is",
                                         "was", "my",  "your", "his", "her",  "our",  "their", "its", "this",
                                         "that", "so", "such", "no",  "not",  "nobody", "you", "me",  "him",
                                         "it",  "us",  "them", "who", "what", "for",  "with", "at",  "on"};
    for (const char* word : kWords)
        if (text == word) return true;
    return false;
}

}  // namespace

void EtoJPreparser::NormaliseTitles(std::vector<PreparsedWord>* words) const {
    // A title before a name written without its period ("Mr Brown", "Dr Smith", as British
    // English writes them) is the title with it, and a name after a title written in lower case
    // ("Mr. brown", "Dr tanaka") is the name: both are looked up as "Mr. Brown" would be.
    std::vector<PreparsedWord>& w = *words;
    for (std::size_t k = 0; k + 1 < w.size(); ++k) {
        if (TokenType(w[k].token) != kWord || !IsTitle(w[k].text) || !FollowedByWhite(w[k])) continue;
        std::string& name = w[k + 1].text;
        // The next word must be at least two plain letters, so an initial, a number or a word with
        // a hyphen or period is left alone.
        if (TokenType(w[k + 1].token) != kWord || name.size() < 2 || IsClosedWord(name) ||
            !std::all_of(name.begin(), name.end(), [](char c) { return IsLower(c) || IsUpper(c); }))
            continue;
        if (w[k].text.back() != '.') w[k].text += '.';
        // A name that has a capital anywhere keeps its spelling; "tanaka" becomes "Tanaka".
        if (std::none_of(name.begin(), name.end(), [](char c) { return IsUpper(c); }))
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
}

// Closes the sequence of `*count` words that ends at index `last`. Connectors at its end are given
// back first: "Bank of England to" at 0 to 3 shrinks from four words to three and is recorded as 0
// to 2. A single remaining word is not recorded, and the count returns to 0 either way.
void EtoJPreparser::EndSequence(int* count, const std::vector<PreparsedWord>& words, long last,
                                std::vector<PreparseSense>* senses) const {
    while (*count > 0 && last >= 0 && IsConnector(words[static_cast<std::size_t>(last)].token)) {
        --*count;
        --last;
    }
    if (*count > 1) {
        PreparseSense sense;
        sense.kind = PreparseSense::kCapitalSequence;
        sense.first = static_cast<std::uint16_t>(last + 1 - *count);
        sense.last = static_cast<std::uint16_t>(last);
        senses->push_back(sense);
    }
    *count = 0;
}

// `count` is the length of the sequence that ends just before word k, so its first index never
// needs storing. In "The Bank of England fell", with "Bank" and "England" flagged as true capitals
// and "The" known as a lower-case word, the count goes from 0 to 3 and "fell" closes the sequence
// 1 to 3.
void EtoJPreparser::CapSequences(const std::vector<PreparsedWord>& words, std::vector<PreparseSense>* senses) const {
    int count = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const PreparsedWord& w = words[k];
        const long before = static_cast<long>(k) - 1;
        if (count == 0 && IsTitle(w.text)) {
            // A title stays a word of its own before the name it goes with (ブラウンさん, Spencer先生).
            continue;
        }
        if (!w.text.empty() && IsUpper(w.text[0])) {
            // A capitalised word that starts no sequence when the next word cannot go on with it
            // makes no sequence either way: it needs no look-up.
            auto alone = [&] {
                if (count > 0) return false;
                if (k + 1 == words.size()) return true;
                const PreparsedWord& next = words[k + 1];
                return !(!next.text.empty() && IsUpper(next.text[0])) && !IsConnector(next.token) && next.text != "&" &&
                       !(TokenType(next.token) == kPeriod && w.text.size() == 1);
            };
            // Date words do not join a sequence. Other words join when flagged as true capitals,
            // or when there is no list of lower-case words to ask; failing that, they join if they
            // are not alone and the list does not know them. The cheap test `alone` stands before
            // the look-up for that reason.
            if (!EnglishTokens::IsUCDateWord(w.text) &&
                ((w.flags & PreparsedWord::kTrueCapital) || !fLowerCaseWords ||
                 (!alone() && !fLowerCaseWords->IsWordThere(w.text.c_str()))))
                ++count;
            else
                EndSequence(&count, words, before, senses);
        } else if (count > 0) {
            if (!IsConnector(w.token)) {
                const bool initial = TokenType(w.token) == kPeriod && k > 0 && words[k - 1].text.size() == 1 &&
                                     IsUpper(words[k - 1].text[0]);
                if (w.text == "&" || initial)
                    ++count;
                else
                    EndSequence(&count, words, before, senses);
            } else if (IsConnector(words[k - 1].token)) {
                // Two connectors in a row end the sequence, and EndSequence then removes the first
                // of them: "Bank of the" leaves only "Bank", which is too short to record.
                EndSequence(&count, words, before, senses);
            } else {
                ++count;
            }
        }
    }
    // A sequence that reaches the last word has no later word to close it.
    EndSequence(&count, words, static_cast<long>(words.size()) - 1, senses);
}

// Marks the first and last word of a hyphenated run. In "an up-to-date list", "up" gets the start
// and "date" the end, while "to" stays unmarked because another hyphen and word follow it. A run
// can start only at a plain "-" word outside chapter headings, but any form of hyphen can continue
// it.
void EtoJPreparser::TallyForHyphenSequences(std::vector<PreparsedWord>* words, const TokenList& tokens) const {
    std::vector<PreparsedWord>& w = *words;
    const std::size_t n = w.size();
    auto wordOrNumber = [&](std::size_t i) {
        TokenTypeID type = TokenType(w[i].token);
        return type == kWord || type == kNumber;
    };
    // The hyphen must touch the word before it and the word after it.
    auto hyphenTouches = [&](Token hyphen) {
        // The neighbours are looked up among the tokens, because most white space is no longer in
        // the word list. The search begins at 1, since a hyphen that comes first has nothing
        // before it.
        std::size_t j = 1;
        while (j < tokens.size() && TokenSerial(tokens[j]) != TokenSerial(hyphen)) ++j;
        if (j >= tokens.size() || j + 1 >= tokens.size()) return false;
        const Token before = tokens[j - 1], after = tokens[j + 1];
        if (IsWhiteType(TokenType(before)) || IsAllWhiteWord(before)) return false;
        const TokenTypeID a = TokenType(after);
        // A line break after the hyphen is accepted, so a compound broken at the end of a line
        // still counts.
        return a != kSpace && a != kTab && !IsAllWhiteWord(after);
    };
    bool inSequence = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!inSequence) {
            if (i + 2 < n && wordOrNumber(i) && TokenType(w[i + 1].token) == kWord && w[i + 1].text == "-" &&
                !InChapterHeading(w[i + 1].token) && hyphenTouches(w[i + 1].token) && wordOrNumber(i + 2)) {
                ++w[i].hyphenSeqStart;
                inSequence = true;
            }
            continue;
        }
        // Hyphens and line-break words inside a run neither continue nor end it; the decision
        // falls at the next real word.
        if (IsHyphenWord(w[i]) || TokenType(w[i].token) == kNewline) continue;
        const bool goesOn = i + 3 < n && IsHyphenWord(w[i + 1]) &&
                            (TokenType(w[i + 2].token) == kWord || TokenType(w[i + 3].token) == kWord);
        if (!goesOn) {
            ++w[i].hyphenSeqEnd;
            inSequence = false;
        }
    }
}
