/*
 * Gathers tokens, pulled through a quote closer, in fWindow, finds how far the next sentence
 * reaches, and hands it out through fOutput. FindNextSentence scans from window position 0 and
 * finishes with AtEndOfSentence, which pairs the quotes, and then ReleaseSentenceTokens, which
 * moves the tokens out; what was pulled beyond the cut stays for the next scan. Positions are
 * window indexes, so an insertion or a release shifts them, and the text cache and the remembered
 * following word must be kept in step. The upstream producer and the token creator must be set
 * before the first Produce.
 */
#include "engine/tokens/EnglishSentenceEnder.h"

#include "engine/tokens/MarkupTags.h"

#include <cwchar>
#include <cwctype>

namespace {

// Two addresses that no token text can have.
const wchar_t kNotLookedUpMark[1] = {0};
const wchar_t kNoTextMark[1] = {0};
// The text cache holds these in place of a text: the first means that nobody has asked yet, the
// second that the lookup found nothing and need not be repeated. They are compared by address, so
// they must stay two separate arrays.
const wchar_t* const kNotLookedUp = kNotLookedUpMark;
const wchar_t* const kNoText = kNoTextMark;

const char* const kChapterWords[] = {"act",  "book", "bk",      "chapter", "chapt", "chap", "part",
                                     "pt",   "section", "sect", "sec",     "volume", "vol"};

}  // namespace

// ---- the detector ----

int EnglishSentenceEnder::NewlineLikeTokenDetector::IsTokenNewlineLike(Token t, const TokenStringDatabase* db) const {
    const TokenTypeID type = TokenType(t);
    if (fTags && dynamic_cast<SGMLMarkupTags*>(fTags) && type == kMarkupEndTag && fTags->IsThisTag(t, L"PRE"))
        return kNewlineLike;
    if (type == kNewline) return kNewlineLike;
    if (type == kSpace || type == kTab) return kNeutral;
    if (type == kWord && db) {
        const wchar_t* text = nullptr;
        // A word made up of white space alone is neutral, like a space, so it does not hide a line
        // end that came before it. A word with an empty text fails this test and counts as text.
        if (db->Find(t, &text) && *text) {
            bool allWhite = true;
            for (const wchar_t* c = text; *c; ++c)
                if (!std::iswspace(static_cast<wint_t>(*c))) allWhite = false;
            if (allWhite) return kNeutral;
        }
    }
    return kText;
}

// ---- wiring ----

EnglishSentenceEnder::EnglishSentenceEnder() : fTextCache(kInitialTextCache, kNotLookedUp) {
    // Hands the closer whatever is wired so far. Later setter calls pass their value on to the
    // closer in use, so closer and ender keep the same upstream, creator, strings and tags in
    // whatever order they are set.
    SetQuoteCloser(&fEmbeddedQuoteCloser);
    fEmbeddedDetector.SetMarkupTags(fMarkupTags);
    fDetector = &fEmbeddedDetector;
}

Producer* EnglishSentenceEnder::SetUpstreamProducer(Producer* upstream) {
    Consumer::SetUpstreamProducer(upstream);
    if (fQuoteCloser) fQuoteCloser->SetUpstreamProducer(upstream);
    return upstream;
}

void EnglishSentenceEnder::SetDictionaries(const std::vector<Dictionary_EX>& /*dictionaries*/) {}

TokenCreator* EnglishSentenceEnder::SetTokenCreator(TokenCreator* creator) {
    Producer::SetTokenCreator(creator);
    if (fQuoteCloser) fQuoteCloser->SetTokenCreator(creator);
    return creator;
}

TokenStringDatabase* EnglishSentenceEnder::SetTokenStringDatabase(TokenStringDatabase* db) {
    Producer::SetTokenStringDatabase(db);
    if (fQuoteCloser) fQuoteCloser->SetTokenStringDatabase(db);
    return db;
}

void EnglishSentenceEnder::SetNewlineCanEndSentence(bool /*canEnd*/) {}

void EnglishSentenceEnder::SetQuoteCloser(EnglishQuoteCloser* closer) {
    fQuoteCloser = closer;
    // Without a closer, GetNextToken pulls straight from upstream and no quotes are paired.
    if (!closer) return;
    closer->SetUpstreamProducer(fUpstream);
    closer->SetTokenCreator(fTokenCreator);
    closer->SetTokenStringDatabase(fTokenStringDatabase);
    closer->SetMarkupTags(fMarkupTags);
}

void EnglishSentenceEnder::SetNewlineLikeTokenDetector(NewlineLikeTokenDetector* detector) {
    // Null brings back the embedded detector, since ReleaseSentenceTokens uses fDetector without a
    // null check.
    fDetector = detector ? detector : &fEmbeddedDetector;
}

void EnglishSentenceEnder::SetMarkupTags(MarkupTags* tags) {
    fMarkupTags = tags;
    if (fQuoteCloser) fQuoteCloser->SetMarkupTags(tags);
    fEmbeddedDetector.SetMarkupTags(tags);
}

Token EnglishSentenceEnder::CreateEndSentToken() { return fTokenCreator->NewToken(kEndOfSentence); }

void EnglishSentenceEnder::AddEndSentBeforeEOF() { fOutput.push_back(CreateEndSentToken()); }

Token EnglishSentenceEnder::Produce() {
    while (fOutput.empty()) FindNextSentence();
    Token t = fOutput.front();
    fOutput.pop_front();
    return t;
}

Token EnglishSentenceEnder::GetNextToken() {
    Token t = fQuoteCloser ? fQuoteCloser->Produce() : GetUpstreamProducer()->Produce();
    if (fMarkupTags && dynamic_cast<SGMLMarkupTags*>(fMarkupTags)) {
        const TokenTypeID type = TokenType(t);
        if (type == kMarkupStartTag || type == kMarkupEndTag) {
            // Line ends inside preformatted text, scripts and styles do not end sentences.
            for (const wchar_t* name : {L"PRE", L"SCRIPT", L"STYLE"}) {
                if (!fMarkupTags->IsThisTag(t, name)) continue;
                if (type == kMarkupStartTag) {
                    SetNewlineCanEndSentence(false);
                } else {
                    SetNewlineCanEndSentence(true);
                    fAtLineStart = true;
                }
                break;
            }
        }
    }
    return t;
}

// ---- the window ----

bool EnglishSentenceEnder::EnsureSentenceTokens(unsigned long i) {
    // Pulls tokens until position i exists; false means that the text ends before it. With EOF
    // last in the window nothing more is pulled: for a window of one word and EOF, position 1
    // gives true and position 2 false. The call can grow fWindow, so do not hold a reference into
    // it across this.
    while (fWindow.size() <= i) {
        if (!fWindow.empty() && TokenType(fWindow.back()) == kEOF) return false;
        Token t = GetNextToken();
        // A second EOF adds nothing: the window ends with at most one.
        if (TokenType(t) == kEOF && !fWindow.empty() && TokenType(fWindow.back()) == kEOF) return false;
        fWindow.push_back(t);
    }
    return true;
}

// Tokens from i on move up by one, so the cached texts must move with them, or a later lookup
// would return a neighbour's text. Beyond the end of the cache there is nothing to move, as it
// grows with unasked entries.
void EnglishSentenceEnder::InsertWindowToken(unsigned long i, Token t) {
    ForgetFollowingWord();
    fWindow.insert(fWindow.begin() + static_cast<long>(i), t);
    if (i < fTextCache.size()) fTextCache.insert(fTextCache.begin() + static_cast<long>(i), kNotLookedUp);
}

void EnglishSentenceEnder::RetypeWindowToken(unsigned long i, TokenTypeID type) {
    ForgetFollowingWord();
    // Only the low eight bits, the type, are replaced; the other bits of the token stay as they
    // were.
    fWindow[i] = (fWindow[i] & ~Token(0xFF)) | type;
}

bool EnglishSentenceEnder::Is(unsigned long i, TokenTypeID type) {
    return EnsureSentenceTokens(i) && TokenType(fWindow[i]) == type;
}

bool EnglishSentenceEnder::IsWhite(unsigned long i) {
    // A position past EOF counts as white, but EOF itself does not.
    return !EnsureSentenceTokens(i) || IsWhiteType(TokenType(fWindow[i]));
}

bool EnglishSentenceEnder::OnlyWhiteFollows(unsigned long i) {
    // May pull tokens well beyond i, up to the first that is not white; they stay in the window.
    for (unsigned long k = i + 1; EnsureSentenceTokens(k); ++k) {
        const TokenTypeID type = TokenType(fWindow[k]);
        if (type == kEOF) return true;
        if (!IsWhiteType(type)) return false;
    }
    return true;
}

bool EnglishSentenceEnder::HaveSentence(unsigned long n) {
    for (unsigned long k = 0; k <= n; ++k) {
        if (!EnsureSentenceTokens(k)) return false;
        // Whatever is not white makes a sentence here, markers and EOF included.
        if (!IsWhiteType(TokenType(fWindow[k]))) return true;
    }
    return false;
}

// Finds the nearest token before i that is not white. Unlike FollowingWord it does not skip
// markers, so the "word" may also be punctuation or a marker.
bool EnglishSentenceEnder::PreceedingWord(unsigned long i, unsigned long* out) {
    EnsureSentenceTokens(i);
    unsigned long k = i < fWindow.size() ? i : fWindow.size();
    while (k > 0) {
        --k;
        if (!IsWhiteType(TokenType(fWindow[k]))) {
            *out = k;
            return true;
        }
    }
    return false;
}

bool EnglishSentenceEnder::PreceededBy(unsigned long i, TokenTypeID type) {
    unsigned long k = 0;
    return PreceedingWord(i, &k) && TokenType(fWindow[k]) == type;
}

bool EnglishSentenceEnder::PreceededByNewline(unsigned long i) {
    EnsureSentenceTokens(i);
    unsigned long k = i < fWindow.size() ? i : fWindow.size();
    while (k > 0) {
        --k;
        const TokenTypeID type = TokenType(fWindow[k]);
        if (type == kNewline) return true;
        if (type != kSpace && type != kTab) return false;
    }
    return false;
}

bool EnglishSentenceEnder::FollowingWord(unsigned long i, unsigned long* out) {
    // The last search answers for the whole stretch it crossed: if the search from 3 stopped at 6,
    // then 4 and 5 have the same answer, but 6 needs a new search. Tokens appended to the window
    // do not change that, while an insertion, a retyping or a release does, so those must call
    // ForgetFollowingWord.
    if (fFollowValid && i >= fFollowFrom && i < fFollowStop) {
        if (fFollowFound) *out = fFollowStop;
        return fFollowFound;
    }
    unsigned long k = i + 1;
    bool found = false;
    for (; EnsureSentenceTokens(k); ++k) {
        const TokenTypeID type = TokenType(fWindow[k]);
        // The search does not cross an end marker, so a word of the next sentence is not reported.
        if (type == kEndOfSentence) break;
        if (!EnglishTokens::IsTextToken(type) || IsWhiteType(type)) continue;
        found = true;
        break;
    }
    fFollowValid = true;
    fFollowFrom = i;
    fFollowStop = k;
    fFollowFound = found;
    if (found) *out = k;
    return found;
}

bool EnglishSentenceEnder::FollowedBy(unsigned long i, TokenTypeID type) {
    unsigned long k = 0;
    return FollowingWord(i, &k) && TokenType(fWindow[k]) == type;
}

bool EnglishSentenceEnder::FollowedByNewline(unsigned long i) {
    for (unsigned long k = i + 1; EnsureSentenceTokens(k); ++k) {
        const TokenTypeID type = TokenType(fWindow[k]);
        if (type == kNewline) return true;
        if (type != kSpace && type != kTab) return false;
    }
    return false;
}

bool EnglishSentenceEnder::FirstNonWhiteInSentence(unsigned long* out) {
    if (!EnsureSentenceTokens(0)) return false;
    if (!IsWhiteType(TokenType(fWindow[0]))) {
        *out = 0;
        return true;
    }
    return FollowingWord(0, out);
}

bool EnglishSentenceEnder::SentenceTokenToString(unsigned long i, const wchar_t** text) {
    *text = nullptr;
    // Answers only for tokens already in the window and pulls none. The text is the pointer that
    // the database gave, not a copy.
    if (i >= fWindow.size()) return false;
    if (fTextCache.size() < i + 1) fTextCache.resize(i + 1, kNotLookedUp);
    const wchar_t*& entry = fTextCache[i];
    if (entry == kNotLookedUp) {
        const wchar_t* found = nullptr;
        entry = fTokenStringDatabase && fTokenStringDatabase->Find(fWindow[i], &found) ? found : kNoText;
    }
    if (entry == kNoText) return false;
    *text = entry;
    return true;
}

void EnglishSentenceEnder::ClearSentenceTokenStrings() {
    for (auto& entry : fTextCache) entry = kNotLookedUp;
}

bool EnglishSentenceEnder::IsChapterWordText(const wchar_t* text) {
    for (const char* word : kChapterWords) {
        std::size_t k = 0;
        for (; word[k] && text[k]; ++k) {
            const wchar_t c = text[k];
            // Characters beyond ASCII are refused before the case folding, because some, such as
            // the long s, can have an ASCII letter as their upper case.
            if (c > 0x7F || std::towupper(static_cast<wint_t>(c)) != std::towupper(static_cast<wint_t>(word[k])))
                break;
        }
        // Both must end together: "Sect" matches "sect" but not "section", where the text runs out
        // first.
        if (!word[k] && !text[k]) return true;
    }
    return false;
}

bool EnglishSentenceEnder::ChapterWord(unsigned long i) {
    const wchar_t* text = nullptr;
    return Is(i, kWord) && SentenceTokenToString(i, &text) && IsChapterWordText(text);
}

bool EnglishSentenceEnder::HasDigit(unsigned long i) {
    const wchar_t* text = nullptr;
    if (!SentenceTokenToString(i, &text)) return false;
    for (; *text; ++text)
        if (*text >= L'0' && *text <= L'9') return true;
    return false;
}

unsigned long EnglishSentenceEnder::TextLength(unsigned long i) {
    const wchar_t* text = nullptr;
    return SentenceTokenToString(i, &text) ? std::wcslen(text) : 0;
}

bool EnglishSentenceEnder::DigitOrLessThan3(unsigned long i) {
    const wchar_t* text = nullptr;
    if (!EnsureSentenceTokens(i) || !SentenceTokenToString(i, &text)) return false;
    // Lets "IV" and "12b" through, but not "III".
    return std::wcslen(text) <= 2 || HasDigit(i);
}

bool EnglishSentenceEnder::IsChapterHeading(unsigned long p) {
    unsigned long w1 = 0, w2 = 0, w3 = 0, first = 0;
    // Looks back from the period at p over up to three words. Each pattern must begin at the first
    // word of the sentence and have no line end right after the period. A match puts the serial of
    // the period into fChapterHeadings, if a set was given.
    if (!PreceedingWord(p, &w1)) return false;
    const bool haveW2 = PreceedingWord(w1, &w2);
    const bool haveW3 = haveW2 && PreceedingWord(w2, &w3);
    const bool haveFirst = FirstNonWhiteInSentence(&first);
    const bool nl = FollowedByNewline(p);
    auto record = [&](unsigned long k) {
        if (fChapterHeadings) fChapterHeadings->insert(TokenSerial(fWindow[k]));
    };
    auto isFirst = [&](unsigned long k) { return haveFirst && first == k; };
    const bool w1Number = TypeAt(w1) == kNumber;

    // "1. Introduction", "IV2. Results"
    if ((w1Number || HasDigit(w1)) && isFirst(w1) && !nl) {
        record(p);
        return true;
    }
    // "Chapter 3. Introduction"
    if (w1Number && haveW2 && ChapterWord(w2) && isFirst(w2) && !nl) {
        record(p);
        return true;
    }
    // "Chapter. Introduction"
    if (ChapterWord(w1) && isFirst(w1) && !nl) {
        record(p);
        return true;
    }
    // "Sec. 4. Results"
    if (w1Number && haveW2 && TypeAt(w2) == kPeriod && haveW3 && ChapterWord(w3) && isFirst(w3) && !nl) {
        // The period after "Sec" is not recorded here: the "Chapter." case took it when the scan
        // reached that period.
        record(p);
        return true;
    }
    // "2-1. Methods"
    const wchar_t* text = nullptr;
    if (SentenceTokenToString(w1, &text) && DigitOrLessThan3(w1) && haveW2) {
        const TokenTypeID w2Type = TypeAt(w2);
        const wchar_t* hyphen = nullptr;
        if ((w2Type == kWord || w2Type == kNonClosingHyphen) && SentenceTokenToString(w2, &hyphen) &&
            std::wcscmp(hyphen, L"-") == 0 && haveW3 && DigitOrLessThan3(w3) && isFirst(w3) && !nl) {
            // With "2", "-", "1" and "." at positions 0 to 3, w1 is 2, w2 is 1 and w3 is 0; the
            // hyphen is recorded along with the period.
            record(w2);
            record(p);
            return true;
        }
    }
    return false;
}

// ---- finding and releasing sentences ----

void EnglishSentenceEnder::FindNextSentence() {
    // Each position is tested in turn: first the word limit, then, once the sentence has
    // kRelaxedWords words, punctuation followed by a space, and otherwise semicolons and the real
    // ends. e is the last position that belongs to the sentence.
    unsigned long words = 0, semicolon = 0, e = 0;
    long depth = 0;
    for (unsigned long i = 0; i < kMaxTokens; ++i) {
        EnsureSentenceTokens(i);
        bool found = false;
        if (words >= kMaxWords) {
            e = i;
            found = true;
        } else if (words >= kRelaxedWords && EndOfSentenceRelaxed(i, &e)) {
            e = i;
            found = true;
        } else {
            const TokenTypeID type = i < fWindow.size() ? TokenType(fWindow[i]) : TokenTypeID(kBad);
            const bool word = i < fWindow.size() && EnglishTokens::IsTextToken(type) && !IsWhiteType(type);
            long newDepth = depth + (type == kOpenParen ? 1 : 0);
            // A stray closing parenthesis cannot take the depth below zero, which would keep later
            // semicolons from counting.
            if (type == kCloseParen && newDepth > 0) --newDepth;
            // A semicolon or colon counts only outside parentheses. The first one in a sentence
            // that is still short is just remembered; once the state is kLong, the next one ends
            // the sentence.
            if (FoundSemi(i, &e) && newDepth == 0) {
                if (fSemicolonState == kIdle) {
                    fSemicolonState = kPending;
                    semicolon = i;
                } else if (fSemicolonState == kLong) {
                    e = i;
                    found = true;
                }
            }
            if (!found) {
                if (word) ++words;
                if (words >= kSemicolonWords) {
                    // The sentence has become long. With no semicolon so far, the next one will
                    // end it; with one remembered, the cut goes back to it, unless the text must
                    // stay one sentence and more than white follows it.
                    if (fSemicolonState == kIdle) {
                        fSemicolonState = kLong;
                    } else if (fSemicolonState == kPending && fTextIsOneSentence && !OnlyWhiteFollows(semicolon)) {
                        fSemicolonState = kLong;
                    } else if (fSemicolonState == kPending) {
                        // A semicolon early in a long sentence ends it there.
                        e = semicolon;
                        AtEndOfSentence(&e);
                        fSemicolonState = kIdle;
                        // The tokens between the semicolon and i stay in the window, and the next
                        // call scans them again from position 0 with fresh counts.
                        ReleaseSentenceTokens(e);
                        return;
                    }
                }
                depth = newDepth;
                found = EndOfSentence(i, &e);
            }
        }
        if (found && fTextIsOneSentence && !OnlyWhiteFollows(e)) {
            // An end marker written in the text is kept from ending the sentence downstream too.
            if (Is(e, kEndOfSentence)) RetypeWindowToken(e, kIgnoredEndOfSentence);
            found = false;
        }
        if (found) {
            AtEndOfSentence(&e);
            fSemicolonState = kIdle;
            ReleaseSentenceTokens(e);
            return;
        }
    }
    fSemicolonState = kIdle;
    // No end turned up within kMaxTokens positions, so the window is released anyway, which bounds
    // its growth.
    ReleaseSentenceTokens(kMaxTokens);
}

bool EnglishSentenceEnder::FoundSemi(unsigned long i, unsigned long* out) {
    const TokenTypeID type = TypeAt(i);
    if (type != kSemicolon && type != kColon) return false;
    if (!IsWhite(i + 1)) return false;
    *out = i;
    return true;
}

bool EnglishSentenceEnder::EndOfSentenceRelaxed(unsigned long i, unsigned long* out) {
    if (!EnsureSentenceTokens(i) || !EnglishTokens::IsPunctuation(fWindow[i], fTokenStringDatabase)) return false;
    if (!Is(i + 1, kSpace)) return false;
    *out = i;
    return true;
}

bool EnglishSentenceEnder::EndOfSentence(unsigned long i, unsigned long* out) {
    switch (TypeAt(i)) {
    case kPeriod:
        // Recorded for the preparser; whether the period ends anything is the finder's call.
        IsChapterHeading(i);
        return false;
    case kEOF: {
        // EOF alone is released as it is, with no line end put before it.
        if (i == 0) {
            *out = 0;
            return true;
        }
        unsigned long k = i;
        // Steps back over spaces and tabs to see whether the last line is already ended. For a
        // word, a space and EOF it is not: the new newline goes in at 2, EOF moves to 3, and 3 is
        // returned.
        while (k > 0) {
            const TokenTypeID type = TokenType(fWindow[k - 1]);
            if (type == kNewline) {
                *out = i;
                return true;
            }
            if (type != kSpace && type != kTab) break;
            --k;
        }
        // A sentence that ends with the text ends with a line end.
        InsertWindowToken(i, fTokenCreator->NewToken(kNewline));
        *out = i + 1;
        return true;
    }
    case kSkippedSent:
        *out = i;
        return true;
    case kEndOfSentence: {
        unsigned long before = 0;
        // An end marker with only white before it would close an empty sentence, and one behind a
        // kContinueSentence token is overruled. Of two markers in a row, the first ends its
        // sentence and is released, so the second is found at position 0 and retyped.
        if (i == 0 || !HaveSentence(i - 1) || (PreceedingWord(i, &before) && TypeAt(before) == kContinueSentence)) {
            RetypeWindowToken(i, kIgnoredEndOfSentence);
            return false;
        }
        *out = i;
        return true;
    }
    default:
        return false;
    }
}

void EnglishSentenceEnder::AtEndOfSentence(unsigned long* e) {
    // Pairing gets the window itself and may change its tokens, so the remembered word is dropped
    // first.
    ForgetFollowingWord();
    if (fQuoteCloser) fQuoteCloser->MatchQuotesWithinSentence(&fWindow, *e);
}

void EnglishSentenceEnder::ReleaseSentenceTokens(unsigned long n) {
    bool lineStart = false;
    bool addedEnd = false;
    unsigned long released = 0;
    // Moves positions 0 to n to fOutput, or fewer if the text ends sooner. lineStart follows the
    // last token that was not neutral, so a newline and two spaces still leave the next sentence
    // at a line start.
    for (unsigned long k = 0; k <= n && EnsureSentenceTokens(k); ++k) {
        const Token t = fWindow[k];
        switch (fDetector->IsTokenNewlineLike(t, fTokenStringDatabase)) {
        case NewlineLikeTokenDetector::kNewlineLike:
            lineStart = true;
            break;
        case NewlineLikeTokenDetector::kText:
            lineStart = false;
            break;
        default:
            break;
        }
        if (TokenType(t) == kEOF && k > 0 && !addedEnd && HaveSentence(k - 1)) {
            // The end token must come before EOF. For a word, a newline and EOF, the output is the
            // word, the newline, the end token and EOF. If only white precedes EOF, none is added.
            AddEndSentBeforeEOF();
            addedEnd = true;
        }
        fOutput.push_back(t);
        released = k + 1;
    }
    fWindow.erase(fWindow.begin(), fWindow.begin() + static_cast<long>(released));
    ForgetFollowingWord();
    ClearSentenceTokenStrings();
    fAtLineStart = lineStart;
    // Must come after the erase, so that the closer works out its open quotes from the tokens
    // still waiting and not from those just released.
    if (fQuoteCloser) fQuoteCloser->Reset(fWindow);
}
