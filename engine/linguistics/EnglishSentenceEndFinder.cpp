/*
 * Finds where English sentences end in a window of tokens. EndOfSentence judges one window
 * position by its token type and reports the last token of the sentence, which can lie before the
 * position asked about; periods go on to ProcessPeriod, the longest chain of tests. Both rest on
 * context tests that look at neighbouring tokens, reading ahead through EnsureSentenceTokens, and
 * on word lists taken from a composite of the dictionaries given to SetDictionaries. The lists are
 * shared between finders through a weak pointer and rebuilt after a set number of sentences. Until
 * lists are held, the dictionary tests answer with fixed defaults.
 */
#include "engine/linguistics/EnglishSentenceEndFinder.h"

#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"

#include <cwchar>
#include <cwctype>
#include <mutex>
#include <set>

namespace {

// A kColumnA word, its period and then a kColumnB word do not end a sentence, so "Inc. Chairman"
// stays together. The match is on the whole word and its exact case; see the end of the havePrev
// block in ProcessPeriod.
const std::set<std::wstring> kColumnA = {L"Co", L"Cos", L"Inc", L"Pty", L"Ltd", L"Corp"};
const std::set<std::wstring> kColumnB = {L"International", L"Vice", L"Chairman", L"Chief", L"President"};
// Compared with the whole text of a kDash token, so a token holding the bullet and something more
// does not match.
const wchar_t kWindowsBullet[] = {0x0095, 0};
const wchar_t kMiddleDot[] = {0x00B7, 0};

// Words that introduce a number, written without their closing period. They matter when the next
// word starts with a digit: "Fig. 3" goes on, while "Fig. The" is left to the other tests.
// PreNumNoEndSent ignores case when it compares them.
const wchar_t* const ppcNumberIntros[] = {
    L"no",  L"nos", L"fig", L"figs", L"a.d", L"b.c",   L"Op",   L"Dist", L"Rte", L"Vol", L"Sec",
    L"eq",  L"eqn", L"eqns", L"Jan", L"Feb", L"Mar",   L"Apr",  L"Jun",  L"Jul", L"Aug", L"Sep",
    L"Sept", L"Oct", L"Nov", L"Dec", L"Mon", L"M",     L"Tues", L"Tue",  L"Tu",  L"Wed", L"W",
    L"Thurs", L"Thur", L"Thu", L"Th", L"Fri", L"F",    L"Sat",  L"Sa",   L"Sun", L"Su"};

// Stricter than the dictionary's cannot-end list. After a cannot-end word and a single space, a
// common grammatical word with a capital can still open a sentence, but not when the word before
// the period is listed here.
const wchar_t* const kSuperCannotEndSentWordsList[] = {L"Mr", L"Mrs", L"Ms", L"Prof", L"Profs", L"P.S", L"vs", L"v", nullptr};

// Built on the first call and then reused; C++ guarantees that a local static is initialised once
// even when threads race to it.
const StringSetWithNiceInitializer& SuperCannotEndSentWords() {
    static const StringSetWithNiceInitializer set(kSuperCannotEndSentWordsList);
    return set;
}

bool IsUpper(wchar_t c) { return std::iswupper(static_cast<wint_t>(c)) != 0; }
bool IsLower(wchar_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }
// The ASCII tests do not depend on the C locale, unlike IsUpper and IsLower, whose answers for
// accented letters follow it.
bool IsAsciiUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return IsAsciiUpper(c) || (c >= L'a' && c <= L'z'); }

// A text starts lower when its first character is lower-case and the second is not upper-case
// ("apple", "a"; not "iPhone").
bool StartsLower(const std::wstring& t) { return !t.empty() && IsLower(t[0]) && (t.size() < 2 || !IsUpper(t[1])); }

// Marks that may follow a finished sentence although they are punctuation. Closing parentheses and
// brackets count as well as opening ones. kOpenBrace is not included; CanEndHere admits it
// separately.
bool IsOpenerOrBracket(TokenTypeID type) {
    return type == kOpenQuote || type == kOpenParen || type == kCloseParen || type == kOpenBracket ||
           type == kCloseBracket || type == kBullet;
}

// The dictionary interfaces take narrow strings. Callers pass the result's c_str() straight into
// the lookup, which works because the temporary lives until the end of the full expression.
std::string ToSJIS(const std::wstring& word) { return WideToSJIS(word); }

unsigned long CountLettersAndDigits(const std::wstring& t) {
    unsigned long n = 0;
    for (wchar_t c : t)
        if (IsLetterOrDigit(c)) ++n;
    return n;
}

}  // namespace

EnglishSentenceEndFinder::EnglishSentenceEndFinder() = default;
EnglishSentenceEndFinder::~EnglishSentenceEndFinder() = default;

// ---- dictionaries ----

// Every sentence of a translation runs a chain of its own: making the composite and finding its
// lists for each cost more than most sentences' own search, so a finder takes up the ones the
// finder before it left, over the same dictionaries, until they have read as many sentences as
// one finder would keep its own.
std::weak_ptr<EnglishSentenceEndFinder::Lists>& EnglishSentenceEndFinder::SharedLists() {
    // Being weak, the pointer does not keep the lists alive; they go when the last finder or
    // HoldSharedLists caller lets go, and lock() then gives null.
    static std::weak_ptr<Lists> shared;
    return shared;
}

// Gives the caller an opaque share in the current lists, so that they outlive the gap between one
// finder and the next. The result is null when no lists are alive.
std::shared_ptr<const void> EnglishSentenceEndFinder::HoldSharedLists() { return SharedLists().lock(); }

namespace {

// Compares representations by identity and in order, so the same dictionaries listed in another
// order count as different and lead to a new composite.
bool SameDictionaries(const std::vector<Dictionary_EX>& a, const std::vector<Dictionary_EX>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].GetRep() != b[k].GetRep()) return false;
    return true;
}

}  // namespace

void EnglishSentenceEndFinder::SetDictionaries(const std::vector<Dictionary_EX>& dictionaries) {
    fDictionaries = dictionaries;
    // Taking a strong reference first keeps the lists alive between the checks and their adoption.
    std::shared_ptr<Lists> shared = SharedLists().lock();
    // Lists that have already served kSentencesPerReset sentences are passed over here, so a new
    // finder does not start on a composite that is due for replacement.
    if (shared && shared->sentences < kSentencesPerReset && SameDictionaries(shared->dictionaries, fDictionaries))
        fLists = std::move(shared);
    else
        ResetDictionary();
}

// Builds a fresh composite from fDictionaries and publishes it for later finders. Other finders
// that still hold the old lists keep them until they reset or are destroyed, since the old object
// is released here and not changed.
void EnglishSentenceEndFinder::ResetDictionary() {
    auto lists = std::make_shared<Lists>();
    lists->dictionaries = fDictionaries;
    lists->composite = CanBeNull<Dictionary_EX>(mkRewritingCompositeDictionary(fDictionaries));
    // The interfaces belong to the composite's representation and live as long as it is held.
    const Dictionary_EX& composite = *lists->composite;
    lists->idioms = composite.GetAlmightyIdiomInterface();
    lists->cannotBegin = composite.GetCannotBeginSentInterface();
    lists->cannotEnd = composite.GetCannotEndSentInterface();
    lists->cannotBeginAndEnd = composite.GetCannotBeginAndEndSentInterface();
    lists->canUseUpPeriod = composite.GetCanUseUpPeriodInterface();
    lists->singleWordsWithPeriods = composite.GetSingleWordsWithPeriodsInterface();
    lists->lowerCaseWords = composite.GetLowerCaseWordsInterface();
    // Must come before the move below, which leaves the local pointer empty; publishing afterwards
    // would share nothing.
    SharedLists() = lists;
    fLists = std::move(lists);
    // This counter is used by FindNextSentence while no lists are held; once fLists is set, the
    // count inside the lists takes over.
    fSentencesSinceReset = 0;
}

// The word is expected with its period, as in "etc.". With no list the answer is true, which makes
// ProcessPeriod more reluctant to end a sentence after a word.
bool EnglishSentenceEndFinder::CanUseUpPeriod(const std::wstring& word) const {
    const Lists* l = Held();
    return l && l->canUseUpPeriod ? l->canUseUpPeriod->IsInInitialStringTable(ToSJIS(word).c_str()) : true;
}

// With no list, a word is allowed to start a sentence; the two cannot-end style lookups below
// likewise answer false when their list is absent, so a missing list forbids nothing.
bool EnglishSentenceEndFinder::CanStartSentence(const std::wstring& word) const {
    const Lists* l = Held();
    return l && l->cannotBegin ? !l->cannotBegin->IsInInitialStringTable(ToSJIS(word).c_str()) : true;
}

bool EnglishSentenceEndFinder::CannotEndSentDictEntry(const std::wstring& word) const {
    const Lists* l = Held();
    return l && l->cannotEnd ? l->cannotEnd->IsInInitialStringTable(ToSJIS(word).c_str()) : false;
}

// Takes the normalized text of a whole sentence and not a single word. The empty check keeps blank
// text out of the lookup.
bool EnglishSentenceEndFinder::CannotBeginAndEndSentDictEntry(const std::wstring& word) const {
    const Lists* l = Held();
    if (!l || !l->cannotBeginAndEnd || word.empty()) return false;
    return l->cannotBeginAndEnd->IsInInitialStringTable(ToSJIS(word).c_str());
}

bool EnglishSentenceEndFinder::WordWithPeriodHasSingleWordEntries(const std::wstring& word) const {
    const Lists* l = Held();
    return l && l->singleWordsWithPeriods ? l->singleWordsWithPeriods->IsInInitialStringTable(ToSJIS(word).c_str()) : false;
}

bool EnglishSentenceEndFinder::LowerCaseDictEntry(const std::wstring& word) const {
    const Lists* l = Held();
    return l && l->lowerCaseWords ? l->lowerCaseWords->IsWordThere(ToSJIS(word).c_str()) : false;
}

// ---- sentences ----

void EnglishSentenceEndFinder::FindNextSentence() {
    EnglishSentenceEnder::FindNextSentence();
    // The reference picks the count kept in the shared lists when there are any, so sentences read
    // by several finders over the same lists add up to one total.
    unsigned long& sentences = fLists ? fLists->sentences : fSentencesSinceReset;
    // ResetDictionary can free the lists that the reference points into, so the count must not be
    // touched after this call. Another finder on the old lists finds their count already at the
    // limit and resets after its own next sentence.
    if (++sentences >= kSentencesPerReset) ResetDictionary();
}

void EnglishSentenceEndFinder::ReleaseSentenceTokens(unsigned long n) {
    // Token n already marks the end, so adding another marker would give the output two in a row.
    if (Is(n, kEndOfSentence)) {
        EnglishSentenceEnder::ReleaseSentenceTokens(n);
        return;
    }
    // Read before the release, because index n may no longer name the same token afterwards. The
    // end of input gets no marker of its own.
    const bool eof = Is(n, kEOF);
    EnglishSentenceEnder::ReleaseSentenceTokens(n);
    if (!eof) fOutput.push_back(CreateEndSentToken());
}

void EnglishSentenceEndFinder::AtEndOfSentence(unsigned long* e) {
    EnglishSentenceEnder::AtEndOfSentence(e);
    // Draws the end forward over end markers that directly follow it, leaving one live marker.
    // With a period at 5 and markers at 6 and 7, the end moves to 6, then 6 is retyped as ignored
    // and the end moves to 7.
    while (Is(*e + 1, kEndOfSentence)) {
        if (Is(*e, kEndOfSentence)) RetypeWindowToken(*e, kIgnoredEndOfSentence);
        ++*e;
    }
}

// Looks at how a list of tokens closes: trailing end markers, skipped sentences and EOF are
// stepped over, then the last remaining token must be a newline, a sentence mark, or a closing
// mark with a sentence mark before it. An empty list, or one with nothing but such trailing
// tokens, is not complete.
bool EnglishSentenceEndFinder::LooksLikeCompleteSentence(const std::vector<Token>& tokens) {
    std::size_t n = tokens.size();
    while (n > 0) {
        const TokenTypeID type = TokenType(tokens[n - 1]);
        if (type != kEOF && type != kEndOfSentence && type != kSkippedSent) break;
        --n;
    }
    if (n == 0) return false;
    switch (TokenType(tokens[n - 1])) {
    case kNewline:
    case kQuestionMark:
    case kExclamationMark:
    case kPeriod:
        return true;
    case kCloseQuote:
    case kCloseParen:
    case kCloseBracket: {
        // "rest. \"": a space typed before the closing mark still leaves the sentence closed.
        std::size_t k = n - 1;
        while (k > 0 && (TokenType(tokens[k - 1]) == kSpace || TokenType(tokens[k - 1]) == kTab)) --k;
        if (k == 0) return false;
        // Looks through a single closing mark: a period followed by a quote passes, but a period,
        // a quote and then a parenthesis does not, because the token before the parenthesis is the
        // quote.
        const TokenTypeID before = TokenType(tokens[k - 1]);
        return before == kQuestionMark || before == kExclamationMark || before == kPeriod;
    }
    default:
        return false;
    }
}

// Returns true when a sentence ends at or before token i and puts its last token in *out. *out may
// also be written when the final continuation check returns false, so callers should read it on
// true alone. Some cases change the window by retyping or inserting tokens, even when the answer
// is false.
bool EnglishSentenceEndFinder::EndOfSentence(unsigned long i, unsigned long* out) {
    bool found = false;
    unsigned long e = i;
    switch (TypeAt(i)) {
    case kEndOfSentence:
        // A marker with no sentence before it, or one cancelled by a continue marker, is retyped
        // so that it does not produce an empty sentence or split a continued one.
        if (i == 0 || !HaveSentence(i - 1) || PreceededBy(i, kContinueSentence)) {
            RetypeWindowToken(i, kIgnoredEndOfSentence);
            return false;
        }
        found = true;
        break;
    case kSeparator:
        // The end stays at i, so when there is text before the separator the sentence closes on
        // the newline put in at that position.
        if (i > 0 && HaveSentence(i - 1)) InsertWindowToken(i, fTokenCreator->NewToken(kNewline));
        found = true;
        break;
    case kNewline: {
        if (!fNewlineCanEnd) return false;
        const bool continued = PreceededBy(i, kContinueSentence);
        unsigned long t = 0;
        // A blank line: i is the second newline and the sentence ends at i - 2, before both of
        // them. The test i > 1 also keeps the unsigned subtraction from wrapping.
        if (i > 1 && PreceededByNewline(i) && HaveSentence(i - 2) && !continued) {
            e = i - 2;
            found = true;
        } else if (PreceededBy(i, kSemicolon) && !continued) {
            // A semicolon at the end of a line closes the sentence just when its first word is
            // "whereas" in either case, as in the recitals of a resolution. Other lines ending in
            // a semicolon run on.
            unsigned long first = 0;
            if (!(FirstNonWhiteInSentence(&first) && IsWordAnyCase(first, L"whereas"))) return false;
            e = i - 1;
            found = true;
        } else if (ShortTitle(i, &t) && !continued) {
            e = t;
            found = true;
        } else if (MailHeader(i, &t) && !continued) {
            e = t;
            found = true;
        } else if (i > 0 && HaveSentence(i - 1) && OutlineItemStart(i + 1)) {
            e = i - 1;
            found = true;
        } else {
            return false;
        }
        break;
    }
    case kDash: {
        if (i == 0 || !HaveSentence(i - 1) || !CanEndHere(i)) return false;
        std::wstring text;
        // A bullet ends the text before it even in the middle of a line. Other dashes must open a
        // line and lie outside an idiom, since a dash inside a line usually joins two parts of one
        // sentence.
        if (Text(i, &text) && (text == kWindowsBullet || text == kMiddleDot)) {
            e = i - 1;
            found = true;
            break;
        }
        if (InAlmightyIdiom(i) || !PreceededByNewline(i)) return false;
        e = i - 1;
        found = true;
        break;
    }
    case kQuestionMark:
    case kExclamationMark:
        // CanEndHere refuses a lower-case word after the mark, so LowerCaseSentenceFollowsMark is
        // given a say here to let "Hi! are you" split. A mark inside a dictionary idiom does not
        // end a sentence either way.
        if ((!CanEndHere(i) && !LowerCaseSentenceFollowsMark(i)) || InAlmightyIdiom(i)) return false;
        // The closing mark belongs to the sentence, so the decision is put off until that token is
        // judged; otherwise the quote in "Stop!" would open the next sentence.
        if (FollowedBy(i, kCloseQuote) || FollowedBy(i, kCloseParen) || FollowedBy(i, kCloseBracket)) return false;
        found = true;
        break;
    case kCloseQuote:
    case kCloseParen:
    case kCloseBracket: {
        unsigned long f = 0;
        // Text that goes on along the same line keeps the sentence open: in "Stop!" he said, the
        // lower-case "he" refuses the end at the quote, and so does a comma. After a newline these
        // tests are skipped.
        if (!FollowedByNewline(i) && FollowingWord(i, &f)) {
            std::wstring next;
            if (Text(f, &next) && StartsLower(next)) return false;
            if (IsPunctuationAt(f) && !IsOpenerOrBracket(TypeAt(f))) return false;
        }
        if (InAlmightyIdiom(i)) return false;
        // In "(Inc.)" the period belongs to the abbreviation, so the closing parenthesis does not
        // end the sentence.
        if (ScopedTextIsAbbreviation(TypeAt(i), i)) return false;
        if (!PreceededBy(i, kPeriod) && !PreceededBy(i, kQuestionMark) && !PreceededBy(i, kExclamationMark))
            return false;
        found = true;
        break;
    }
    case kPeriod:
        if (!ProcessPeriod(i, &e)) return false;
        found = true;
        break;
    case kWord:
        return false;
    default:
        // The base class answers for other token types and writes *out itself; the continuation
        // check below does not apply to that result.
        return EnglishSentenceEnder::EndOfSentence(i, out);
    }
    if (!found) return false;
    *out = e;
    // A ContinueSentence marker before the next word keeps the sentence going.
    unsigned long g = 0;
    // With no following word, the scan for a continue marker runs to the end of the tokens read so
    // far. FollowingWord is called first because it may need to read more of them.
    if (!FollowingWord(e, &g)) g = Window().size();
    for (unsigned long k = e + 1; k < g; ++k)
        if (Is(k, kContinueSentence)) return false;
    return true;
}

// Decides whether the period at p ends a sentence; when it does, *out is p. The tests run in order
// and the first that decides wins, so the early acceptances must stay ahead of the refusals they
// are meant to override.
bool EnglishSentenceEndFinder::ProcessPeriod(unsigned long p, unsigned long* out) {
    unsigned long prev = 0, next = 0, next2 = 0;
    const bool havePrev = PreceedingWord(p, &prev);
    if (!FollowingWord(p, &next)) {
        *out = p;
        return true;
    }
    const bool haveNext2 = FollowingWord(next, &next2);
    const bool nl = FollowedByNewline(p);
    // Three periods with nothing between them: the first one is refused here so that an ellipsis
    // is not cut after its first dot.
    if (haveNext2 && Is(next, kPeriod) && Is(next2, kPeriod) && next == p + 1 && next2 == p + 2) return false;
    unsigned long first = 0;
    const bool haveFirst = FirstNonWhiteInSentence(&first);
    // A blank line after the period settles the matter before idioms, initials and abbreviations
    // are considered, so even "Inc." ends there.
    if (nl && FollowedByNewline(p + 1)) {
        *out = p;
        return true;
    }
    if (InAlmightyIdiom(p)) return false;
    // One space token holding two or more spaces is taken as a sign of a sentence break. It lifts
    // the tests on initials, on "U.S" and "U.N", and on the cannot-end words.
    const bool twoSpaces = SpacesAfter(p);
    // A period at the end of a line ends the sentence when the word before it, with its period, is
    // not listed as an abbreviation. When no list is held CanUseUpPeriodAt is true for a word with
    // text, and the later tests decide.
    if (havePrev && nl && !SpacesAfter(prev) && !CanUseUpPeriodAt(prev)) {
        *out = p;
        return true;
    }
    if (IsChapterHeading(p)) return false;
    const bool canEnd = CanEndHere(p);
    if (haveFirst && first == p) return false;
    if (havePrev && LowerCaseSentenceFollows(prev, p, next)) {
        *out = p;
        return true;
    }
    if (!canEnd) return false;
    // After initials, as in "J. Smith", the next word is probably a name. With less than two
    // spaces the period can end the sentence just when a common grammatical word follows that is
    // not itself a single capital letter.
    if (PreceedingInitialSequence(p) && !twoSpaces) {
        if (!CommonGrammaticalWordAt(next)) return false;
        if (IsSingleUppercaseLetter(next)) return false;
    }
    // "Early" after an initial is read as a surname, even when two spaces separate them.
    if (havePrev && IsWord(next, L"Early") && IsSingleUppercaseLetter(prev)) return false;
    std::wstring nextText;
    const bool nextHasText = Text(next, &nextText);
    const bool nextUpper = nextHasText && !nextText.empty() && IsUpper(nextText[0]);
    const bool nextDigit = nextHasText && !nextText.empty() && IsAsciiDigit(nextText[0]);
    if (havePrev) {
        // Three characters are compared, so "U.S.A" matches as well as "U.S". "U.S. Army" stays
        // together, while a grammatical word such as "The" lets the later tests decide.
        if ((IsWord(prev, L"U.S", 3) || IsWord(prev, L"U.N", 3)) && !twoSpaces && !CommonGrammaticalWordAt(next))
            return false;
        // A time of day runs on into a date word or a time zone. The range tests look at the
        // second and third characters, so "EST" and "PST" match "ST" and "EDT" matches "DT"; the
        // test on next2 covers "9 a.m. Eastern time".
        if (IsWord(prev, L"a.m", 3) || IsWord(prev, L"p.m", 3)) {
            if (IsUCDateWordAt(next) || IsWord(next, L"GMT") || IsWordRange(next, L"ST", 1, 2) ||
                IsWordRange(next, L"DT", 1, 2) || (haveNext2 && IsWord(next2, L"time")))
                return false;
        }
        if (PreNumNoEndSent(prev) && nextDigit) return false;
        if (IsWord(prev, L"Inc") && IsWord(next, L"All") && haveNext2 && IsWordAnyCase(next2, L"rights")) {
            *out = p;
            return true;
        }
        // After a cannot-end word and a single space, three things are needed to go on: the word
        // is not in the stricter list, the next word is a common grammatical one, and it starts
        // with a capital.
        if (CannotEndSentDictEntryAt(prev) && !twoSpaces) {
            if (SuperCannotEndSentDictEntry(prev)) return false;
            if (!CommonGrammaticalWordAt(next)) return false;
            if (!nextUpper) return false;
        }
        const bool usesUp = CanUseUpPeriodAt(prev);
        if (usesUp) {
            const TokenTypeID nextType = TypeAt(next);
            // An acronym in brackets after an abbreviation explains the name before it, so "Corp.
            // (ABC)" goes on. Capitals and digits count, and at least two characters are needed,
            // so "Corp. (A" is not held back by this test.
            if ((nextType == kOpenParen || nextType == kOpenBracket || nextType == kOpenBrace) && haveNext2) {
                std::wstring t2;
                if (Is(next2, kWord) && Text(next2, &t2) && t2.size() >= 2) {
                    bool acronym = true;
                    for (wchar_t c : t2)
                        if (!IsAsciiUpper(c) && !IsAsciiDigit(c)) acronym = false;
                    if (acronym) return false;
                }
            }
            // When the period may belong to the abbreviation itself, the next token has to look
            // like an opening: a capital, a digit, a quote, a parenthesis or a bracket.
            if (!nextUpper && !nextDigit && nextType != kOpenQuote && nextType != kOpenParen && nextType != kOpenBracket)
                return false;
        }
        std::wstring prevText;
        const bool prevHasText = Text(prev, &prevText);
        // Applies to words with a period inside, such as "Ph.D". If the next token has no text or
        // is found among the lower-case words, a capital on the word after it suggests a name that
        // is still going on, and the end is refused.
        if (Is(prev, kWord) && prevHasText && prevText.size() >= 2 && prevText.find(L'.') != std::wstring::npos &&
            (!nextHasText || LowerCaseDictEntry(nextText))) {
            if (!haveNext2) return false;
            std::wstring t2;
            if (Is(next2, kWord) && Text(next2, &t2) && !t2.empty() && IsAsciiUpper(t2[0])) return false;
        }
        if (prevHasText && nextHasText && kColumnA.count(prevText) && kColumnB.count(nextText)) return false;
    }
    // No space after the period. "done.Then we" can be split, but a lower-case or non-letter
    // start, a newline straight after the next word, or nothing following it refuses the split,
    // which protects file names and the like.
    if (next == p + 1) {
        if (!nextUpper) return false;
        if (FollowedByNewline(next)) return false;
        unsigned long after = 0;
        if (!FollowingWord(next, &after)) return false;
    }
    *out = p;
    return true;
}

// ---- context tests ----

bool EnglishSentenceEndFinder::Text(unsigned long i, std::wstring* text) {
    // On failure the caller's string is left unchanged, so a freshly declared one stays empty.
    const wchar_t* t = nullptr;
    if (!EnsureSentenceTokens(i) || !SentenceTokenToString(i, &t)) return false;
    text->assign(t);
    return true;
}

bool EnglishSentenceEndFinder::IsAllWhiteWord(unsigned long i) {
    if (!Is(i, kWord)) return false;
    std::wstring t;
    // The result is ignored on purpose of the loop below: a word token without text leaves t empty
    // and counts as white.
    Text(i, &t);
    for (wchar_t c : t)
        if (!std::iswspace(static_cast<wint_t>(c))) return false;
    return true;
}

// Gives the token's text for matching against idioms. A white token becomes one space whatever its
// length or kind, so an idiom written with single spaces matches text with wider gaps. False means
// the token has no text, and MatchIdiomText then skips it.
bool EnglishSentenceEndFinder::Piece(unsigned long i, std::wstring* piece) {
    if (!EnsureSentenceTokens(i)) return false;
    if (IsWhiteType(TypeAt(i)) || IsAllWhiteWord(i)) {
        *piece = L" ";
        return true;
    }
    return Text(i, piece);
}

bool EnglishSentenceEndFinder::IsPunctuationAt(unsigned long i) {
    if (!EnsureSentenceTokens(i)) return false;
    if (EnglishTokens::IsPunctuation(Window()[i], fTokenStringDatabase)) return true;
    std::wstring t;
    // A word token can begin with punctuation too; that is why CanEndHere makes an exception for
    // text starting with a dollar sign.
    return Is(i, kWord) && Text(i, &t) && !t.empty() && std::iswpunct(static_cast<wint_t>(t[0]));
}

bool EnglishSentenceEndFinder::SpacesAfter(unsigned long i) { return Is(i + 1, kSpace) && TextLength(i + 1) >= 2; }

bool EnglishSentenceEndFinder::IsSingleUppercaseLetter(unsigned long i) {
    std::wstring t;
    return Is(i, kWord) && Text(i, &t) && t.size() == 1 && IsAsciiUpper(t[0]);
}

// Asks whether what follows token i could begin a new sentence, and whether the text so far may
// stand as one. A blank line answers yes at once, and with no following word just the dictionary
// test on the sentence text remains.
bool EnglishSentenceEndFinder::CanEndHere(unsigned long i) {
    if (FollowedByNewline(i) && FollowedByNewline(i + 1)) return true;
    bool ok = true;
    unsigned long f = 0;
    if (FollowingWord(i, &f)) {
        std::wstring text;
        const bool hasText = Text(f, &text);
        const TokenTypeID type = TypeAt(f);
        if (hasText && StartsLower(text)) {
            ok = false;
        } else if (IsPunctuationAt(f)) {
            ok = IsOpenerOrBracket(type) || type == kOpenBrace ||
                 (type == kWord && hasText && !text.empty() && text[0] == L'$');
        }
        // Looks through an opening mark to the word inside: a parenthesis followed by "see" in
        // lower case is an aside in the same sentence, not the start of a new one.
        if (type == kOpenQuote || type == kOpenParen || type == kOpenBracket) {
            unsigned long g = 0;
            std::wstring gt;
            if (FollowingWord(f, &g) && Text(g, &gt) && StartsLower(gt)) ok = false;
        }
        if (!CanStartSentenceAt(f) || !ok) return false;
    }
    // The whole sentence from the start of the window through token i is looked up, to catch texts
    // listed as unable to stand alone.
    if (CannotBeginAndEndSentDictEntry(MakeNormalizedStringFromTokens(0, i + 1))) return false;
    return ok;
}

bool EnglishSentenceEndFinder::CanStartSentenceAt(unsigned long f) {
    std::wstring text;
    if (!Text(f, &text)) return true;
    if (!CanStartSentence(text)) return false;
    // Abbreviations may be listed with their period, so when one follows, the word must pass in
    // both forms.
    if (Is(f + 1, kPeriod)) return CanStartSentence(text + L".");
    return true;
}

bool EnglishSentenceEndFinder::SentenceStartsAtStartOfLine() {
    if (AtLineStart()) return true;
    // Walks forward to the first token that is clearly newline-like or clearly text; undecided
    // tokens are passed over. If the tokens run out first, the answer is no.
    for (unsigned long k = 0; EnsureSentenceTokens(k); ++k) {
        switch (fDetector->IsTokenNewlineLike(Window()[k], fTokenStringDatabase)) {
        case NewlineLikeTokenDetector::kNewlineLike:
            return true;
        case NewlineLikeTokenDetector::kText:
            return false;
        default:
            break;
        }
    }
    return false;
}

// Counts letters and digits, not bytes, on the line that token n belongs to. The reset follows the
// addition, so characters in a newline-like token are dropped as well.
unsigned long EnglishSentenceEndFinder::BytesSinceLastNewline(unsigned long n) {
    unsigned long count = 0;
    for (unsigned long k = 0; k <= n && EnsureSentenceTokens(k); ++k) {
        std::wstring t;
        if (Text(k, &t)) count += CountLettersAndDigits(t);
        if (fDetector->IsTokenNewlineLike(Window()[k], fTokenStringDatabase) == NewlineLikeTokenDetector::kNewlineLike)
            count = 0;
    }
    return count;
}

// Accepts a short line as a heading without a period. It must start at a line start, contain
// something before the newline at i, and hold fewer than 40 letters and digits: "Annual Report"
// counts 12. *out is set to the token before the newline.
bool EnglishSentenceEndFinder::ShortTitle(unsigned long i, unsigned long* out) {
    if (i == 0 || !SentenceStartsAtStartOfLine()) return false;
    unsigned long first = 0;
    if (!FirstNonWhiteInSentence(&first) || first >= i) return false;
    if (!CanEndHere(i) || BytesSinceLastNewline(i - 1) >= 40) return false;
    *out = i - 1;
    return true;
}

// Recognises a header line such as "Subject: lunch" that should end at its newline, i. *out is
// written before the tests are done, so it has meaning just when the result is true.
bool EnglishSentenceEndFinder::MailHeader(unsigned long i, unsigned long* out) {
    if (i == 0) return false;
    *out = i - 1;
    if (!SentenceStartsAtStartOfLine()) return false;
    auto textToken = [&](unsigned long k) { return EnglishTokens::IsTextToken(TypeAt(k)); };
    unsigned long k = 0;
    bool passedNewline = false;
    // Finds the first text token, passing at most one newline, and none when the finder already
    // stands at a line start. Reaching i first means the line is empty.
    for (;; ++k) {
        if (k >= i || !EnsureSentenceTokens(k)) return false;
        if (!textToken(k)) continue;
        if (Is(k, kNewline)) {
            if (passedNewline || AtLineStart()) return false;
            passedNewline = true;
            continue;
        }
        break;
    }
    const unsigned long h = k;
    if (Is(h, kSpace) || Is(h, kTab) || IsAllWhiteWord(h)) return false;
    bool colon = false;
    bool nameSeen = false;
    // The name before the colon must be one unbroken run, so "Dear Sir:" fails at its space and a
    // leading colon fails for want of a name. A line without a colon gets through this loop if it
    // holds no white.
    for (; k < i; ++k) {
        if (!textToken(k)) continue;
        if (Is(k, kColon)) {
            if (!nameSeen) return false;
            colon = true;
            break;
        }
        if (IsWhiteType(TypeAt(k)) || IsAllWhiteWord(k)) return false;
        nameSeen = true;
    }
    if (colon) {
        // A header may be folded over several lines. A later line before i has to start with white
        // to count as part of the same header.
        for (; k < i; ++k) {
            if (!Is(k, kNewline)) continue;
            unsigned long m = k + 1;
            while (m < i && !textToken(m)) ++m;
            if (m < i && !(IsWhiteType(TypeAt(m)) || IsAllWhiteWord(m))) return false;
        }
    }
    // Looks at the line after i: if it starts with white, the header is still going on and must
    // not end here. A newline, the end of input or other text closes it.
    for (unsigned long m = i + 1;; ++m) {
        if (!EnsureSentenceTokens(m) || Is(m, kEOF)) return true;
        if (!textToken(m)) continue;
        if (Is(m, kNewline)) return true;
        if (Is(m, kSpace) || Is(m, kTab) || IsAllWhiteWord(m)) return false;
        return true;
    }
}

// Matches a one- or two-digit number and a period, after optional spaces or tabs: "3." and "12."
// start an item, "100." does not. EndOfSentence uses it to end the line before a numbered item.
bool EnglishSentenceEndFinder::OutlineItemStart(unsigned long k) {
    while (Is(k, kSpace) || Is(k, kTab)) ++k;
    if (!Is(k, kWord) && !Is(k, kNumber)) return false;
    std::wstring t;
    Text(k, &t);
    if (t.size() > 2) return false;
    for (wchar_t c : t)
        if (!IsAsciiDigit(c)) return false;
    return Is(k + 1, kPeriod);
}

// Tells whether the text between the nearest opener of the same kind and the closing mark at i is
// an abbreviation with its own period. The search runs backwards to the start of the window, and
// without an opener the answer is no.
bool EnglishSentenceEndFinder::ScopedTextIsAbbreviation(TokenTypeID closing, unsigned long i) {
    TokenTypeID opener;
    switch (closing) {
    case kCloseQuote: opener = kOpenQuote; break;
    case kCloseParen: opener = kOpenParen; break;
    case kCloseBracket: opener = kOpenBracket; break;
    default: return false;
    }
    if (!PreceededBy(i, kPeriod)) return false;
    unsigned long j = i;
    bool found = false;
    while (j > 0) {
        --j;
        if (Is(j, opener)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    // The range leaves out both marks but keeps the period: "(Inc.)" gives "Inc.", the form that
    // CanUseUpPeriod expects.
    const std::wstring s = MakeNormalizedStringFromTokens(j + 1, i);
    return !s.empty() && CanUseUpPeriod(s);
}

// Joins the tokens from `from` up to but not including `to`. Tokens are joined without added
// spaces, so "Co" and "." give "Co."; white or unavailable tokens give a space, and runs of white
// are then normalized and the ends trimmed.
std::wstring EnglishSentenceEndFinder::MakeNormalizedStringFromTokens(unsigned long from, unsigned long to) {
    if (to == 0) return {};
    std::wstring s;
    for (unsigned long k = from; k < to; ++k) {
        if (!EnsureSentenceTokens(k) || IsWhiteType(TypeAt(k)) || IsAllWhiteWord(k)) {
            s += L' ';
            continue;
        }
        std::wstring t;
        if (Text(k, &t)) s += t;
    }
    return TrimWhitespaceFromLeft(TrimWhitespaceFromRight(NormalizeInternalWhitespace(s)));
}

// Replaces typographic and full-width marks with ASCII ones, because MatchIdiomText can match just
// the ASCII part of an idiom. One character becomes one character, so offsets into the text stay
// valid.
std::wstring EnglishSentenceEndFinder::FoldIdiomText(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        switch (c) {
        case 0x00B7: case 0xFF0D: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015:
        case 0x2022: case 0x2023:
            c = L'-';
            break;
        case 0x0060: case 0x02BC: case 0x2018: case 0x2019: case 0xFF07: case 0xFF40:
            c = L'\'';
            break;
        case 0x201C: case 0x201D: case 0xFF02:
            c = L'"';
            break;
        case 0xFF01: c = L'!'; break;
        case 0xFF09: c = L')'; break;
        case 0xFF0E: c = L'.'; break;
        case 0xFF1F: c = L'?'; break;
        case 0xFF3D: c = L']'; break;
        default: break;
        }
    }
    return out;
}

// Looks up idioms by the folded text of token i and tries the entries until one fits the
// surrounding tokens. Sentence marks inside such an idiom do not end a sentence.
bool EnglishSentenceEndFinder::InAlmightyIdiom(unsigned long i) {
    const Lists* held = Held();
    if (!held || !held->idioms) return false;
    std::wstring text;
    if (!Text(i, &text) || text.empty()) return false;
    const auto* list = held->idioms->GetIdiomList(FoldIdiomText(text).c_str());
    if (!list) return false;
    for (const AlmightyIdiomEntry& entry : *list)
        if (MatchIdiomText(entry.idiom, entry.position, i)) return true;
    return false;
}

// Matches the token at `position`, then rightwards to the end of the idiom, then leftwards to its
// start. For "Who? Me" with "?" at position 3, the right side takes the space and "Me" from
// offsets 4 to 7, and the left side takes "Who", bringing y from 3 to 0.
bool EnglishSentenceEndFinder::MatchIdiomText(const std::string& idiom, std::uint32_t position, unsigned long i) {
    // Idiom bytes are compared as signed values, so only their ASCII part can match a character.
    auto at = [&](std::size_t k) { return static_cast<wchar_t>(static_cast<signed char>(idiom[k])); };
    std::wstring t;
    if (!Text(i, &t)) return false;
    t = FoldIdiomText(t);
    // Starts at 1 because the first character is left to the list lookup that supplied the
    // position.
    for (std::size_t c = 1; c < t.size(); ++c)
        if (position + c >= idiom.size() || at(position + c) != t[c]) return false;
    std::size_t x = position + t.size();
    for (unsigned long k = i + 1; x < idiom.size(); ++k) {
        if (!EnsureSentenceTokens(k)) return false;
        std::wstring piece;
        if (!Piece(k, &piece)) continue;
        // Tokens must fit whole: one that runs past the end of the idiom is no match, so an idiom
        // ending in "Me" does not match the token "Men".
        if (x + piece.size() > idiom.size()) return false;
        for (std::size_t c = 0; c < piece.size(); ++c)
            if (at(x + c) != piece[c]) return false;
        x += piece.size();
    }
    std::size_t y = position;
    if (i == 0) return y == 0;
    if (y == 0) return true;
    for (unsigned long k = i; k > 0;) {
        --k;
        std::wstring piece;
        if (!Piece(k, &piece)) {
            if (k == 0) return false;
            continue;
        }
        if (piece.size() > y) return false;
        for (std::size_t c = 0; c < piece.size(); ++c)
            if (at(y - piece.size() + c) != piece[c]) return false;
        // At the start of the window nothing is left to match against, so the token must cover
        // exactly what remains of the idiom.
        if (k == 0) return piece.size() == y;
        y -= piece.size();
        if (y == 0) return true;
    }
    return false;
}

// Recognises initials directly before the period: letters at even offsets and periods at odd ones,
// as in "J" or "J.R". The length is therefore odd, and the final period is the separate token at
// p.
bool EnglishSentenceEndFinder::PreceedingInitialSequence(unsigned long p) {
    if (p == 0 || !Is(p - 1, kWord)) return false;
    std::wstring t;
    if (!Text(p - 1, &t) || t.empty() || t.size() % 2 == 0) return false;
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (k % 2 == 0 ? !IsAsciiLetter(t[k]) : t[k] != L'.') return false;
    }
    if (t.size() == 1) return true;
    // Longer sequences that the dictionary lists as single words with periods are not treated as a
    // person's initials.
    return !WordWithPeriodHasSingleWordEntries(t);
}

bool EnglishSentenceEndFinder::CommonGrammaticalWordAt(unsigned long i) {
    std::wstring t;
    if (!Text(i, &t)) return false;
    // A single capital with a period after it is read as an initial, so "A." does not count as the
    // article.
    if (t.size() == 1 && IsUpper(t[0]) && Is(i + 1, kPeriod)) return false;
    return CommonGrammaticalWord(t);
}

bool EnglishSentenceEndFinder::CannotEndSentDictEntryAt(unsigned long i) {
    std::wstring t;
    if (!Text(i, &t)) return false;
    bool r = CannotEndSentDictEntry(t);
    // The list may hold the word with or without its period, so both forms are tried.
    if (!r && Is(i + 1, kPeriod)) r = CannotEndSentDictEntry(t + L".");
    // A listed word typed in capitals may be an ordinary word. If "CO" is listed and not a
    // lower-case entry, "CO. The" clears the ban because "The" is not in capitals, while "CO. LTD"
    // keeps it. A single following letter clears it just for "A" and "I", so other initials still
    // hold the sentence together.
    if (r && !t.empty() && !LowerCaseDictEntry(t)) {
        bool capitals = true;
        for (wchar_t c : t)
            if (!IsAsciiUpper(c)) capitals = false;
        unsigned long f = 0, g = 0;
        std::wstring u;
        if (capitals && FollowingWord(i, &f) && Is(f, kPeriod) && FollowingWord(f, &g) && Text(g, &u)) {
            if (u.size() == 1) {
                if (u == L"A" || u == L"I") r = false;
            } else {
                bool allUpper = !u.empty();
                for (wchar_t c : u)
                    if (!IsAsciiUpper(c)) allUpper = false;
                if (!allUpper) r = false;
            }
        }
    }
    return r;
}

bool EnglishSentenceEndFinder::SuperCannotEndSentDictEntry(unsigned long i) {
    std::wstring t;
    return Text(i, &t) && SuperCannotEndSentWords().count(t) > 0;
}

bool EnglishSentenceEndFinder::PreNumNoEndSent(unsigned long i) {
    std::wstring t;
    if (!Text(i, &t)) return false;
    auto up = [](wchar_t c) { return std::towupper(static_cast<wint_t>(c & 0xFF)); };
    for (const wchar_t* intro : ppcNumberIntros) {
        std::size_t k = 0;
        for (; k < t.size() && intro[k]; ++k)
            if (up(t[k]) != up(intro[k])) break;
        // Both strings must finish together: "No" matches "no", but "Nov" does not, since the
        // intro ends after two characters while the word has three.
        if (k == t.size() && !intro[k]) return true;
    }
    return false;
}

bool EnglishSentenceEndFinder::IsUCDateWordAt(unsigned long i) {
    std::wstring t;
    return Text(i, &t) && EnglishTokens::IsUCDateWord(ToSJIS(t));
}

bool EnglishSentenceEndFinder::CanUseUpPeriodAt(unsigned long i) {
    std::wstring t;
    // The period is a token of its own, so it is added back before the lookup. A token without
    // text gives false.
    return Text(i, &t) && CanUseUpPeriod(t + L".");
}

namespace {

// Words that open a sentence: pronouns, question words, auxiliaries, the openers of replies and
// requests, determiners, sentence adverbs and the verbs of everyday commands.
const std::set<std::wstring> kLowerCaseSentenceOpeners = {
    L"i",      L"you",    L"he",      L"she",     L"it",      L"we",      L"they",    L"this",     L"that",
    L"these",  L"those",  L"there",   L"here",    L"what",    L"where",   L"when",    L"why",      L"how",
    L"who",    L"which",  L"do",      L"does",    L"did",     L"don",     L"doesn",   L"didn",     L"is",
    L"are",    L"was",    L"were",    L"isn",     L"aren",    L"wasn",    L"can",     L"could",    L"will",
    L"would",  L"shall",  L"should",  L"may",     L"might",   L"must",    L"let",     L"please",   L"my",
    L"your",   L"yes",    L"sorry",   L"thank",   L"thanks",  L"won",     L"couldn",  L"wouldn",   L"haven",
    L"hasn",   L"no",     L"not",     L"oh",      L"okay",    L"good",    L"but",     L"so",       L"and",
    L"come",   L"go",     L"take",    L"keep",    L"look",    L"turn",    L"see",     L"wait",     L"get",
    L"give",   L"tell",   L"stop",    L"sit",     L"be",      L"have",    L"hurry",   L"the",      L"a",
    L"an",     L"our",    L"his",     L"her",     L"their",   L"its",     L"some",    L"any",      L"all",
    L"every",  L"each",   L"both",    L"nothing", L"everything", L"something", L"everyone", L"everybody",
    L"someone", L"somebody", L"nobody", L"people", L"things",  L"now",     L"then",    L"maybe",    L"perhaps",
    L"still",  L"just",   L"also",    L"really",  L"well",    L"nor",     L"or",      L"if",       L"because",
    L"never",  L"always", L"sometimes", L"today", L"tomorrow", L"yesterday", L"tonight", L"again", L"hey",
    L"hi",     L"ah",     L"wow",     L"sure",    L"right",   L"cheers",  L"excuse",  L"pardon",   L"put",
    L"hand",   L"leave",  L"drive",   L"try",     L"call",    L"run",     L"wake",    L"catch",    L"show",
    L"bring",  L"open",   L"close",   L"make",    L"help",    L"listen",  L"watch",   L"eat",      L"drink",
    L"read",   L"write",  L"speak",   L"say",     L"think",   L"ask",     L"hold",    L"concentrate"};

// Shortenings written without a period of their own in the dictionary ("cf", "incl", "min"): a
// lower-case word after their period goes on with the sentence.
const std::set<std::wstring> kShorteningsBeforeLowerCase = {
    L"cf",  L"incl", L"esp", L"al",  L"ca",   L"resp", L"viz", L"pp",  L"ed",  L"eds", L"vol", L"ch",
    L"sec", L"secs", L"min", L"mins", L"max", L"hr",   L"hrs", L"approx", L"dept", L"est", L"ref", L"refs",
    L"fig", L"figs", L"eq",  L"op",  L"cit",  L"ibid", L"wk",  L"wks", L"yr",  L"yrs", L"mo",  L"mos",
    L"pt",  L"pts",  L"temp", L"lb", L"lbs",  L"oz",   L"kg",  L"mg",  L"ml",  L"cm",  L"mm",  L"km",
    L"ft",  L"inc",  L"ltd", L"co",  L"corp", L"st",   L"ave", L"rd",  L"jr",  L"sr",  L"gen", L"gov",
    L"rev", L"hon",  L"sgt", L"capt", L"lt",  L"col",  L"maj", L"univ", L"assn", L"dist", L"rte", L"vs",
    L"etc", L"dr",   L"mr",  L"mrs", L"ms",   L"prof", L"tel", L"abbr", L"aka", L"avg", L"div",
    L"inj", L"susp", L"soln", L"oint"};

bool IsLowerCaseSentenceOpener(const std::wstring& word) { return kLowerCaseSentenceOpeners.count(word) > 0; }

// The word before a period: letters, or the end of a contraction ("don't. what").
bool IsPlainWordBeforePeriod(const std::wstring& word) {
    // A single letter is more likely an initial than the last word of a sentence.
    if (word.size() < 2) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (!IsAsciiLetter(word[k]) && !(k == 0 && word[k] == L'\'')) return false;
    // Lower-cased first, so that "Dept" is caught by the entry "dept".
    std::wstring lower = word;
    ToLower(&lower);
    return !kShorteningsBeforeLowerCase.count(lower);
}

}  // namespace

// Text whose sentences were lower-cased after the first ("Excuse me. may I come in?") still ends
// one at a period after a plain word, never an abbreviation or a title, when a sentence opener
// follows a single space.
bool EnglishSentenceEndFinder::LowerCaseSentenceFollows(unsigned long prev, unsigned long p, unsigned long next) {
    // Requires the exact layout word, period, one space, word. Wider gaps, newlines and text typed
    // without a space are left to the other tests in ProcessPeriod.
    if (prev + 1 != p || next != p + 2 || !Is(p + 1, kSpace) || TextLength(p + 1) != 1) return false;
    if (!Is(prev, kWord) || !Is(next, kWord)) return false;
    std::wstring before, after;
    if (!Text(prev, &before) || !Text(next, &after) || !StartsLower(after)) return false;
    if (!IsPlainWordBeforePeriod(before) || !IsLowerCaseSentenceOpener(after)) return false;
    // The dictionaries can still veto the split when they know the word as an abbreviation or as
    // unable to end a sentence. With no lists held, CanUseUpPeriodAt is true for this word and the
    // split is refused.
    return !CanUseUpPeriodAt(prev) && !CannotEndSentDictEntryAt(prev) && !SuperCannotEndSentDictEntry(prev);
}

// The same text after a question or exclamation mark ("Hi! are you the new nurse?", "Really? it took an
// hour."): a lower-case word that opens a sentence or that the dictionary knows, a single space
// after the mark, begins the next sentence.
bool EnglishSentenceEndFinder::LowerCaseSentenceFollowsMark(unsigned long m) {
    // The same strict layout as for a period: a word touching the mark, exactly one space, then a
    // word. The check on m == 0 comes first so that m - 1 cannot wrap.
    if (m == 0 || !Is(m - 1, kWord) || !Is(m + 1, kSpace) || TextLength(m + 1) != 1 || !Is(m + 2, kWord)) return false;
    std::wstring after;
    if (!Text(m + 2, &after) || !StartsLower(after)) return false;
    for (wchar_t c : after)
        if (!IsAsciiLetter(c)) return false;
    return IsLowerCaseSentenceOpener(after) || LowerCaseDictEntry(after);
}

bool EnglishSentenceEndFinder::LowerCaseDictEntryAt(unsigned long i) {
    std::wstring t;
    // A token without text answers true, so a caller cannot take true as proof that a word was
    // found.
    return !Text(i, &t) || LowerCaseDictEntry(t);
}

bool EnglishSentenceEndFinder::IsWord(unsigned long i, const wchar_t* text, unsigned long n) {
    return CompareWord(i, text, n, false);
}

bool EnglishSentenceEndFinder::IsWordAnyCase(unsigned long i, const wchar_t* text, unsigned long n) {
    return CompareWord(i, text, n, true);
}

// Shared by IsWord and IsWordAnyCase. With n = 0 the whole strings must be equal; otherwise both
// are cut to n characters first, so "U.S.A" equals "U.S" for n = 3. A shorter word is not padded
// and does not match.
bool EnglishSentenceEndFinder::CompareWord(unsigned long i, const wchar_t* text, unsigned long n, bool anyCase) {
    std::wstring t;
    if (!Is(i, kWord) || !Text(i, &t)) return false;
    std::wstring given(text);
    if (n > 0) {
        if (t.size() > n) t.resize(n);
        if (given.size() > n) given.resize(n);
    }
    if (anyCase) {
        ToUpper(&t);
        ToUpper(&given);
    }
    return t == given;
}

// Compares the characters from offset a through b, both included: for 1 and 2, "EST" gives "ST".
// What follows b is ignored. The size test keeps substr from throwing when the word is shorter
// than a.
bool EnglishSentenceEndFinder::IsWordRange(unsigned long i, const wchar_t* text, unsigned long a, unsigned long b) {
    std::wstring t;
    if (!Is(i, kWord) || !Text(i, &t) || t.size() < a) return false;
    return t.substr(a, b - a + 1) == text;
}
