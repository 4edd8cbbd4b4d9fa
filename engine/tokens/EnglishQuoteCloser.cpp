/*
 * Decides token by token whether a quote mark opens, closes or is an apostrophe, and settles the
 * type of dashes, pluses, bullets and periods from their neighbours. Produce drives
 * EnsureQueueNotEmpty, which sends each upstream token to the handler for its type; a handler may
 * peek one token ahead and ends in ReleaseToken. That holds the newest token back, so that the
 * next decision can look at it through Previous. MatchQuotesWithinSentence is a separate pass over
 * a window of tokens, and Reset reloads the running state from such a window.
 */
#include "engine/tokens/EnglishQuoteCloser.h"

#include "engine/tokens/MarkupTags.h"
#include "engine/tokens/StringUtils.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// The low eight bits hold the type; the rest of the token is kept.
Token Retyped(Token t, TokenTypeID type) { return (t & ~Token(0xFF)) | type; }

bool IsAsciiAlnum(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

bool IsLetter(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

bool IsQuoteChar(wchar_t c) { return c == L'\'' || c == L'`'; }

// The positions whose flag is still set.
std::vector<std::size_t> Kept(const std::vector<std::size_t>& positions, const std::vector<bool>& keep) {
    std::vector<std::size_t> left;
    for (std::size_t q = 0; q < positions.size(); ++q)
        if (keep[q]) left.push_back(positions[q]);
    return left;
}

// Endings as they stand after the apostrophe, in lower case; IsAllowableContraction lowers the
// word before it compares, so "S" matches too.
const wchar_t* const kContractions[] = {L"d", L"ll", L"m", L"re", L"s", L"t", L"ve"};

}  // namespace

EnglishQuoteCloser::EnglishQuoteCloser(TokenStringDatabase* strings, TokenCreator* creator, Producer* upstream,
                                       MarkupTags* tags)
    : fTags(tags) {
    SetTokenStringDatabase(strings);
    SetTokenCreator(creator);
    SetUpstreamProducer(upstream);
}

// ---- token tests ----

const wchar_t* EnglishQuoteCloser::TextOf(Token t) const {
    // Null when there is no database or it does not find the token, so callers test the result
    // before reading characters.
    const wchar_t* text = nullptr;
    if (!fTokenStringDatabase || !fTokenStringDatabase->Find(t, &text)) return nullptr;
    return text;
}

// A kWord token with empty text passes as well, since the loop meets no character that fails.
bool EnglishQuoteCloser::IsAllWhiteWord(Token t) const {
    if (TokenType(t) != kWord) return false;
    const wchar_t* text = TextOf(t);
    if (!text) return false;
    for (; *text; ++text)
        if (!std::iswspace(static_cast<wint_t>(*text))) return false;
    return true;
}

bool EnglishQuoteCloser::IsWhiteOrAllWhite(Token t) const { return IsWhiteType(TokenType(t)) || IsAllWhiteWord(t); }

bool EnglishQuoteCloser::IsReal(Token t) const {
    return t != kNoToken && TokenType(t) != kBad && !IsWhiteOrAllWhite(t);
}

bool EnglishQuoteCloser::IsCommaWord(Token t) const {
    if (TokenType(t) != kWord) return false;
    const wchar_t* text = TextOf(t);
    return text && std::wcscmp(text, L",") == 0;
}

// A closing quote counts as a clause end so that marks ending together all close: a double mark
// right after the closing single mark of 'no' closes too.
bool EnglishQuoteCloser::EndsClause(Token t) const {
    switch (TokenType(t)) {
    case kQuestionMark:
    case kExclamationMark:
    case kPeriod:
    case kCloseQuote:
        return true;
    default:
        return IsCommaWord(t);
    }
}

bool EnglishQuoteCloser::IsDoubleKind(Token t) const {
    const wchar_t* text = TextOf(t);
    if (!text || !*text) return false;
    if (text[0] == 0x22 || text[0] == 0x201C || text[0] == 0x201D) return true;
    // Two single marks in a row, such as '' or ``, stand for one double mark. Reading text[1]
    // stays in bounds because text[0] has just been found not to be the terminator.
    return IsQuoteChar(text[0]) && IsQuoteChar(text[1]);
}

bool EnglishQuoteCloser::IsAllowableContraction(const std::wstring& word) {
    std::wstring lowered = word;
    ToLower(&lowered);
    for (const wchar_t* c : kContractions)
        if (lowered == c) return true;
    return false;
}

// ---- the one-token delay ----

Token EnglishQuoteCloser::Peek() {
    // Reads upstream only when nothing is waiting, so repeated peeks give the same token. It has
    // not been through a handler yet and still has the type upstream gave it.
    if (fLookahead.empty()) fLookahead.push_back(GetUpstreamProducer()->Produce());
    return fLookahead.front();
}

// Call this only after Peek, which makes sure there is an entry. The token taken skips the switch
// in EnsureQueueNotEmpty, so the caller must fold it into another token or its text is lost.
Token EnglishQuoteCloser::TakePeeked() {
    Token t = fLookahead.front();
    fLookahead.pop_front();
    return t;
}

Token EnglishQuoteCloser::Produce() {
    EnsureQueueNotEmpty();
    Token t = fOutput.front();
    fOutput.pop_front();
    return t;
}

void EnglishQuoteCloser::EnsureQueueNotEmpty() {
    // One round may add nothing to fOutput: the first token is only held back and comes out when
    // the second is released. kEOF is held back in the same way, so upstream must still produce a
    // token after the end before kEOF can leave.
    while (fOutput.empty()) {
        Token t;
        // A peeked token stands before whatever is still upstream, so it is used first to keep the
        // order.
        if (!fLookahead.empty()) {
            t = fLookahead.front();
            fLookahead.pop_front();
        } else {
            t = GetUpstreamProducer()->Produce();
        }
        switch (TokenType(t)) {
        case kOpenQuote:
        case kCloseQuote:
            HandleDoubleQuote(t);
            break;
        case kSingleOpenQuote:
        case kSingleCloseQuote:
            HandleSingleQuote(t);
            break;
        case kPlus:
            HandlePlus(t);
            break;
        case kPeriod:
            HandlePeriod(t);
            break;
        case kDash:
            HandleDash(t);
            break;
        case kBullet:
            HandleBullet(t);
            break;
        case kEOF:
            // The end of a text leaves the closer as it was made, ready for another.
            fDoubleOpen = fSingleOpen = false;
            ReleaseToken(t, true, false);
            break;
        default:
            ReleaseToken(t, IsWhiteOrAllWhite(t), false);
            break;
        }
    }
}

// Hands out what was held and holds t instead. The flags white and period describe t for the
// decision about the token after it.
void EnglishQuoteCloser::ReleaseToken(Token t, bool white, bool period) {
    if (fTags && fTags->TokenCanBeMarkup(t)) {
        // Markup passes through without becoming the token the next decision looks at.
        const wchar_t* text = TextOf(t);
        if (text && fTags->GetKey(text, nullptr, nullptr)) {
            // Markup behind a held token waits with it, which keeps the order of the text; with
            // nothing held it can go straight out.
            if (fPending.empty())
                fOutput.push_back(t);
            else
                fPending.push_back(t);
            return;
        }
    }
    // One at a time: a range put into an empty deque goes in at its front, and takes a fresh
    // block there for every token.
    for (Token p : fPending) fOutput.push_back(p);
    fPending.assign(1, t);
    fAfterWhite = white;
    fAfterPeriod = period;
}

// ---- decisions ----

void EnglishQuoteCloser::HandleDoubleQuote(Token t) {
    bool open;
    if (fAfterWhite) {
        // The end of the text reads as a line end would: a quote there closes an open one.
        // So does one before the sentence's own mark: "get out! ''." closes what it opened.
        Token n = Peek();
        const TokenTypeID nType = TokenType(n);
        const bool closingMark = nType == kPeriod || nType == kQuestionMark || nType == kExclamationMark ||
                                 nType == kCloseParen || IsCommaWord(n);
        // After white space, a mark before ordinary text opens even if another is already open.
        // Before white space, the end or a closing mark, the state decides: it closes an open
        // quote and otherwise opens one.
        open = IsWhiteOrAllWhite(n) || nType == kEOF || closingMark ? !fDoubleOpen : true;
    } else if (EndsClause(Previous())) {
        open = false;
    } else {
        const wchar_t* next = TextOf(Peek());
        // Directly after other text the mark closes unless a letter or digit follows and no double
        // quote is open. The second mark of "hi" followed by a blank therefore closes.
        open = next && IsAsciiAlnum(next[0]) && !fDoubleOpen;
    }
    fDoubleOpen = open;
    ReleaseToken(Retyped(t, open ? kOpenQuote : kCloseQuote), false, false);
}

void EnglishQuoteCloser::HandleSingleQuote(Token t) {
    Token result;
    const Token p = Previous();
    const TokenTypeID pType = TokenType(p);
    if (!HavePrevious() || pType == kBad) {
        ReleaseToken(Retyped(t, kOpenQuote), false, false);
        return;
    }
    // This branch takes a mark after white space, punctuation or another token that is not text;
    // the other one takes a mark directly after a word, where it may be an apostrophe.
    if (!EnglishTokens::IsTextToken(pType) || IsWhiteType(pType) ||
        EnglishTokens::IsPunctuation(p, fTokenStringDatabase)) {
        const Token n = Peek();
        const wchar_t* next = TextOf(n);
        if (next && IsLetterOrDigit(next[0])) {
            const bool afterSentenceMark = pType == kQuestionMark || pType == kExclamationMark || pType == kPeriod;
            if (afterSentenceMark && IsAllowableContraction(next)) {
                // "U.S.'s": the period ends the abbreviation, not the quote.
                result = CreateApostropheWord(t, TakePeeked());
            } else {
                result = Retyped(t, EndsClause(p) ? kCloseQuote : kOpenQuote);
            }
        } else {
            // With no letter or digit behind it, the mark opens only if no single quote is open
            // and the token before does not end a clause.
            result = Retyped(t, !fSingleOpen && !EndsClause(p) ? kOpenQuote : kCloseQuote);
        }
    } else {
        const Token n = Peek();
        const wchar_t* next = TextOf(n);
        unsigned long nextLength = next ? std::wcslen(next) : 0;
        // A letter, or a number of one or two characters, right behind the mark makes it an
        // apostrophe. Before a number of three or more characters it closes a quote instead.
        if ((next && IsLetter(next[0])) || (TokenType(n) == kNumber && next && nextLength < 3)) {
            const wchar_t* quote = TextOf(t);
            const std::size_t quoteLength = quote ? std::wcslen(quote) : 0;
            // After a typographic mark the peeked token stays in the lookahead and is handled in
            // its own turn. A plain mark absorbs it, so "don", "'" and "t" come out as "don" and
            // "'t".
            const bool typographic = quoteLength && (quote[0] == 0x2018 || quote[quoteLength - 1] == 0x2019);
            if (typographic)
                result = CreateApostropheWord(t, kNoToken);
            else
                result = CreateApostropheWord(t, TakePeeked());  // "don't"
        } else {
            result = Retyped(t, kCloseQuote);
        }
    }
    // An apostrophe word has type kWord and so leaves fSingleOpen as it was.
    if (TokenType(result) == kOpenQuote) fSingleOpen = true;
    if (TokenType(result) == kCloseQuote) fSingleOpen = false;
    ReleaseToken(result, false, false);
}

Token EnglishQuoteCloser::CreateApostropheWord(Token /*quote*/, Token next) {
    // The word starts with a plain apostrophe whatever mark was typed, and is stored under a new
    // token.
    std::wstring text = L"'";
    if (TokenType(next) != kBad && !IsWhiteOrAllWhite(next))
        if (const wchar_t* nextText = TextOf(next)) text += nextText;
    Token word = fTokenCreator->NewToken(kWord);
    fTokenStringDatabase->Insert(word, text.data(), text.size());
    return word;
}

void EnglishQuoteCloser::HandleDash(Token t) {
    const wchar_t* text = TextOf(t);
    // Only a single plain hyphen is judged by its neighbours; a dash with other text goes through
    // with its type unchanged.
    if (text && std::wcscmp(text, L"-") == 0) {
        const Token n = Peek();
        const TokenTypeID nType = TokenType(n);
        // The newline test comes before the one for white space, so a hyphen at the end of a line
        // becomes a kWord and not a kNonClosingHyphen.
        if (IsReal(Previous())) {
            if (nType == kNewline)
                t = Retyped(t, kWord);
            else if (IsWhiteOrAllWhite(n))
                t = Retyped(t, kNonClosingHyphen);  // "pre- and post-war"
            else
                t = Retyped(t, kWord);  // a hyphen inside a word
        } else {
            // With no real token before it, the hyphen is a sign in front of a number or period,
            // as in "-5" or "-.5", and a kWord in front of other text.
            if (IsWhiteOrAllWhite(n))
                ;  // a free-standing dash stays one
            else if (nType == kPeriod || nType == kNumber)
                t = Retyped(t, kMinus);
            else
                t = Retyped(t, kWord);
        }
    }
    ReleaseToken(t, false, false);
}

void EnglishQuoteCloser::HandlePlus(Token t) {
    if (IsReal(Previous())) {
        t = Retyped(t, kWord);
    } else {
        TokenTypeID nType = TokenType(Peek());
        // A plus stays a sign only at the start of something numeric, as in "+5" or "+.5";
        // straight after a real token, as in "C+", it has already become a kWord.
        if (nType != kNumber && nType != kPeriod) t = Retyped(t, kWord);
    }
    ReleaseToken(t, false, false);
}

void EnglishQuoteCloser::HandleBullet(Token t) {
    // A bullet keeps its type only where no real token stands directly before it, such as after
    // white space.
    if (IsReal(Previous())) t = Retyped(t, kWord);
    ReleaseToken(t, false, false);
}

void EnglishQuoteCloser::HandlePeriod(Token t) {
    const Token n = Peek();
    const wchar_t* next = TextOf(n);
    // A period after another period is not joined to the word: in "..txt" the first is followed by
    // a period and the second is stopped by fAfterPeriod.
    if (TokenType(n) == kWord && !fAfterPeriod && next && IsAsciiAlnum(next[0])) {
        // ".txt", ".NET": the period belongs to the word after it.
        TakePeeked();
        std::wstring merged;
        if (const wchar_t* own = TextOf(t)) merged = own;
        merged += next;
        fTokenStringDatabase->Insert(t, merged.data(), merged.size());
        t = Retyped(t, kWord);
    }
    ReleaseToken(t, false, true);
}

// ---- state between sentences ----

void EnglishQuoteCloser::Reset(const std::vector<Token>& window) {
    fDoubleOpen = fSingleOpen = false;
    for (Token t : window) {
        const TokenTypeID type = TokenType(t);
        if (type != kOpenQuote && type != kCloseQuote) continue;
        const wchar_t* text = TextOf(t);
        if (!text) continue;
        bool& open = std::wcscmp(text, L"\"") == 0 ? fDoubleOpen : fSingleOpen;
        open = type == kOpenQuote;
    }
    // The last token of the window stands in for the one before the next decision. An empty window
    // leaves both flags as they were.
    if (!window.empty()) {
        fAfterWhite = IsWhiteOrAllWhite(window.back());
        fAfterPeriod = TokenType(window.back()) == kPeriod;
    }
}

// The index e is that of the last token of the sentence and is itself included. Each step below
// works on the marks the earlier ones left unsettled; tokens are changed in place and the window
// keeps its length, so the positions in quotes stay valid.
void EnglishQuoteCloser::MatchQuotesWithinSentence(std::vector<Token>* window, unsigned long e) {
    std::vector<Token>& w = *window;
    auto type = [&](std::size_t k) { return TokenType(w[k]); };
    auto setType = [&](std::size_t k, TokenTypeID t) { w[k] = Retyped(w[k], t); };

    std::vector<std::size_t> quotes;
    for (std::size_t k = 0; k <= e && k < w.size(); ++k)
        if (type(k) == kOpenQuote || type(k) == kCloseQuote) quotes.push_back(k);
    if (quotes.empty()) return;

    // Marks that already open and close each other, each kind on its own; nested pairs first.
    {
        std::vector<bool> keep(quotes.size(), true);
        // Used as stacks, so a closing mark takes the nearest open one of its kind. A closing mark
        // that finds its stack empty stays in quotes for the later steps.
        std::vector<std::size_t> openDoubleAt, openSingleAt;  // indexes into quotes
        for (std::size_t q = 0; q < quotes.size(); ++q) {
            std::size_t k = quotes[q];
            auto& opens = IsDoubleKind(w[k]) ? openDoubleAt : openSingleAt;
            if (type(k) == kOpenQuote) {
                opens.push_back(q);
            } else if (!opens.empty()) {
                keep[opens.back()] = false;
                keep[q] = false;
                opens.pop_back();
            }
        }
        quotes = Kept(quotes, keep);
    }

    // Marks that are not quotes at all: inches, years, possessives.
    {
        std::vector<std::size_t> left;
        for (std::size_t k : quotes) {
            if (IsDoubleKind(w[k])) {
                // A double mark after a number, as in 6", leaves the pairing with its type
                // unchanged.
                if (!(k > 0 && type(k - 1) == kNumber)) left.push_back(k);
                continue;
            }
            // The neighbour may lie beyond e, as long as it is still in the window.
            const wchar_t* after = k + 1 < w.size() && type(k + 1) == kNumber ? TextOf(w[k + 1]) : nullptr;
            if (after && std::wcslen(after) == 2) continue;  // '99
            // A single mark after a number, as in 6', becomes a kWord, so it no longer counts as a
            // quote.
            if (k > 0 && type(k - 1) == kNumber) {
                setType(k, kWord);
                continue;
            }
            const wchar_t* before = k > 0 ? TextOf(w[k - 1]) : nullptr;
            bool possessive = false;
            if (before) {
                std::size_t n = std::wcslen(before);
                // Text of one or two letters or digits counts as a possessive whatever it ends in;
                // longer text must end in s, x or z in either case. The test on n comes first, so
                // empty text is not indexed at n - 1.
                bool shortAlnum = (n == 1 || n == 2) && IsLetterOrDigit(before[0]) && IsLetterOrDigit(before[n - 1]);
                wchar_t last = n ? before[n - 1] : 0;
                possessive = shortAlnum || last == L'S' || last == L'X' || last == L'Z' || last == L's' ||
                             last == L'x' || last == L'z';
            }
            if (possessive) {
                // "the boss' office": the mark is an apostrophe of its own.
                Token word = fTokenCreator->NewToken(kWord);
                // A new token gets the plain apostrophe, so the text stored for the old mark is
                // not touched.
                fTokenStringDatabase->Insert(word, L"'", 1);
                w[k] = word;
                continue;
            }
            left.push_back(k);
        }
        quotes.swap(left);
    }

    // What is left pairs up in order, each kind on its own, whatever the marks were typed.
    {
        // SIZE_MAX means that no mark of that kind is waiting; other values are indexes into
        // quotes, not into the window.
        std::size_t pendingDouble = SIZE_MAX, pendingSingle = SIZE_MAX;
        std::vector<bool> keep(quotes.size(), true);
        for (std::size_t q = 0; q < quotes.size(); ++q) {
            std::size_t& pending = IsDoubleKind(w[quotes[q]]) ? pendingDouble : pendingSingle;
            if (pending == SIZE_MAX) {
                pending = q;
                continue;
            }
            // Types are overwritten here: two closing marks left over from the first step become
            // an opening and a closing one. Afterwards at most one double and one single mark
            // remain.
            setType(quotes[pending], kOpenQuote);
            setType(quotes[q], kCloseQuote);
            keep[pending] = keep[q] = false;
            pending = SIZE_MAX;
        }
        quotes = Kept(quotes, keep);
    }

    // Marks of different kinds that already open and close each other.
    {
        // With at most two marks left, this settles the case where the first opens and the second
        // closes, such as a double mark answered by a single one.
        std::vector<std::size_t> opens;
        std::vector<bool> keep(quotes.size(), true);
        for (std::size_t q = 0; q < quotes.size(); ++q) {
            if (type(quotes[q]) == kOpenQuote) {
                opens.push_back(q);
            } else if (!opens.empty()) {
                keep[opens.back()] = keep[q] = false;
                opens.pop_back();
            }
        }
        quotes = Kept(quotes, keep);
    }

    // Any two left make a pair.
    for (std::size_t q = 0; q + 1 < quotes.size(); q += 2) {
        setType(quotes[q], kOpenQuote);
        setType(quotes[q + 1], kCloseQuote);
    }
}

// ---- queries ----

TokenTypeID EnglishQuoteCloser::GetPendingTokenType() const { return HavePrevious() ? TokenType(Previous()) : TokenTypeID(kBad); }

// This is the token held back by ReleaseToken, which Produce has not handed out yet.
Token EnglishQuoteCloser::GetPendingToken() const { return Previous(); }

// Looks at the first character for a left typographic single mark; ForceSpaceAfter looks at the
// last character for a right one.
bool EnglishQuoteCloser::ForceSpaceBefore(Token t) const {
    const wchar_t* text = TextOf(t);
    return text && text[0] == 0x2018;
}

bool EnglishQuoteCloser::ForceSpaceAfter(Token t) const {
    const wchar_t* text = TextOf(t);
    if (!text || !*text) return false;
    return text[std::wcslen(text) - 1] == 0x2019;
}

// Not const, because Peek may have to read from upstream. The end of the text counts as white.
bool EnglishQuoteCloser::FollowedByWhite() {
    Token n = Peek();
    return TokenType(n) == kEOF || IsWhiteOrAllWhite(n);
}

bool EnglishQuoteCloser::FollowedByPeriod() { return TokenType(Peek()) == kPeriod; }

bool EnglishQuoteCloser::IsDoubleQuote(Token t) const { return IsDoubleKind(t); }
