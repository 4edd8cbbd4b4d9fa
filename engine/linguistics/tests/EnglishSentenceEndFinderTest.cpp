/*
 * Runs the English sentence-end finder on short texts and checks where it cuts them. A
 * SentenceChain supplies the tokens, a recording subclass notes what each release adds to the
 * output, and Sentences turns these pieces back into trimmed text that the case tables can
 * compare. Dictionaries have to be set before tokens are pulled, since the word lists behind the
 * decisions about periods come from them. The last tests cover how long those lists are kept,
 * counted in sentences, and how one finder takes them over from another.
 */
#include "engine/linguistics/AlmightyIdioms.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/EnglishSentenceEndFinder.h"
#include "engine/linguistics/WordLists.h"
#include "engine/tokens/tests/SentenceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A dictionary that answers the sentence-boundary lists from fixed tables.
class WordListRep : public DictionaryRep_EX_Temporary {
public:
    // Keyed by interface name. Fill it before the first request for a name, because the list is
    // copied then and later changes are not seen.
    std::map<std::string, std::vector<std::string>> tables;
    int made = 0;

    // Builds the list on the first request and returns the same object afterwards. It sorts a
    // copy, so the table as the test wrote it stays unchanged. The caller gets a plain pointer
    // that is valid as long as this representation lives. A name without a table gives null, which
    // means the dictionary has no such list.
    DictionaryInterface_* GetNamedInterface(const std::string& name) override {
        auto found = tables.find(name);
        if (found == tables.end()) return nullptr;
        // A reference to the slot in the map, so assigning to it stores the new list; a null slot
        // means it has not been built yet.
        auto& held = fHeld[name];
        if (!held) {
            std::vector<std::string> table = found->second;
            SortInitialStringTable(table);
            ++made;
            if (name == CannotEndSentInterface_::kInterfaceName) held = std::make_unique<CannotEndSentInterface_StringTable>(table);
            else if (name == CanUseUpPeriodInterface_::kInterfaceName) held = std::make_unique<CanUseUpPeriodInterface_StringTable>(table);
            else if (name == CannotBeginSentInterface_::kInterfaceName) held = std::make_unique<CannotBeginSentInterface_StringTable>(table);
            else return nullptr;
        }
        return held.get();
    }

private:
    std::map<std::string, std::unique_ptr<DictionaryInterface_>> fHeld;
};

// A dictionary whose entries make the sentence-boundary lists: words that cannot end a sentence
// and abbreviations that use up their period (headwords with a period).
Dictionary_EX WordListDictionary(const std::vector<std::string>& cannotEnd, const std::vector<std::string>& useUpPeriod = {}) {
    Dictionary_EX_Temporary dictionary;
    // The flag belongs to a fine POS, not to the entry, so each word needs one to carry it. The
    // abbreviations on the next line need no flag: the period in their headword is what marks
    // them.
    for (const std::string& word : cannotEnd) dictionary.CreateNewEntry(word).CreateNewFinePOS().SetCannotEndSentenceFlag(true);
    for (const std::string& word : useUpPeriod) dictionary.CreateNewEntry(word).CreateNewFinePOS();
    return dictionary;
}

class RecordingFinder : public EnglishSentenceEndFinder {
public:
    std::vector<std::vector<Token>> sentences;
    // Relies on the base method appending to the output: whatever lies beyond the size noted
    // before the call is the sentence just released.
    void ReleaseSentenceTokens(unsigned long n) override {
        std::size_t before = fOutput.size();
        EnglishSentenceEndFinder::ReleaseSentenceTokens(n);
        sentences.emplace_back(fOutput.begin() + static_cast<long>(before), fOutput.end());
    }
};

// The sentences of a text, each as its tokens' texts with white space trimmed; empty ones (a
// last piece of white space) are left out.
std::vector<std::wstring> Sentences(const std::wstring& text, const std::vector<Dictionary_EX>& dictionaries = {},
                                    ChapterHeadingSet* headings = nullptr, TokenStringDatabase** db = nullptr) {
    // Static so that the chain outlives the call, because the db handed back points into it. The
    // next call replaces the chain and makes that pointer invalid.
    static std::unique_ptr<SentenceChain<RecordingFinder>> chain;
    chain = std::make_unique<SentenceChain<RecordingFinder>>(text);
    chain->ender.SetDictionaries(dictionaries);
    chain->PullToEOF();
    if (headings) *headings = chain->headings;
    if (db) *db = &chain->strings;
    std::vector<std::wstring> out;
    for (const auto& s : chain->ender.sentences) {
        std::wstring spelled;
        for (Token t : s) spelled += chain->strings.Text(t);
        // White space is trimmed at the ends only; a line break inside a sentence stays in the
        // text and has to appear in the expected value.
        const auto first = spelled.find_first_not_of(L" \n\t");
        if (first == std::wstring::npos) continue;
        spelled = spelled.substr(first, spelled.find_last_not_of(L" \n\t") - first + 1);
        out.push_back(spelled);
    }
    return out;
}

using Texts = std::vector<std::wstring>;

}  // namespace

TEST(EnglishSentenceEndFinder, PeriodDecisions) {
    // "Mr" and "Dr" are listed twice in different roles: without the period as words that cannot
    // end a sentence, with it as abbreviations that own their period. "approx." and "etc." have
    // the second role only.
    const std::vector<Dictionary_EX> mr = {WordListDictionary({"Mr", "Dr"}, {"Mr.", "Dr.", "approx.", "etc."})};
    struct Case {
        const wchar_t* text;
        Texts sentences;
        bool withDictionary;
    };
    // A small letter after a period does not settle the matter. "He left. the others stayed." is
    // cut and "He left. others stayed." is not, so the following word counts; "Ask Dr. you know
    // who." stays whole although "you" starts a sentence elsewhere, so the word before counts too.
    // The same goes for exclamation marks: "Hi!" ends a sentence, "Yahoo!" followed by "mail" does
    // not.
    const Case cases[] = {
        {L"He left. She stayed.", {L"He left.", L"She stayed."}, false},
        {L"Mr. Smith left. She stayed.", {L"Mr. Smith left.", L"She stayed."}, true},
        {L"See fig. 3 for details.", {L"See fig. 3 for details."}, false},
        {L"Wait... what?", {L"Wait... what?"}, false},
        {L"ABC Inc. All rights reserved.", {L"ABC Inc.", L"All rights reserved."}, false},
        {L"XYZ Co. International grew.", {L"XYZ Co. International grew."}, false},
        {L"It is 5 p.m. EST now.", {L"It is 5 p.m. EST now."}, false},
        {L"Buy eggs, milk, etc. and bread.", {L"Buy eggs, milk, etc. and bread."}, true},
        {L"Take 5 ml (approx.) daily. Rest.", {L"Take 5 ml (approx.) daily.", L"Rest."}, true},
        {L"J. R. Smith came.", {L"J. R. Smith came."}, false},
        {L"He asked \"Why?\" She left.", {L"He asked \"Why?\"", L"She left."}, false},
        {L"Stop! (See below.) Go on.", {L"Stop!", L"(See below.)", L"Go on."}, true},
        {L"Excuse me. may I come in?", {L"Excuse me.", L"may I come in?"}, true},
        {L"No. it is not. you are wrong.", {L"No.", L"it is not.", L"you are wrong."}, true},
        {L"Mix it, etc. you know how.", {L"Mix it, etc. you know how."}, true},
        {L"Ask Dr. you know who.", {L"Ask Dr. you know who."}, true},
        {L"He left. the others stayed.", {L"He left.", L"the others stayed."}, true},
        {L"No, I can't. where's my red umbrella?", {L"No, I can't.", L"where's my red umbrella?"}, true},
        {L"He left. others stayed.", {L"He left. others stayed."}, true},
        {L"Stir for 5 min. then rest it.", {L"Stir for 5 min. then rest it."}, true},
        {L"As shown, cf. the table below.", {L"As shown, cf. the table below."}, true},
        {L"Hi! are you the new nurse?", {L"Hi!", L"are you the new nurse?"}, true},
        {L"Really? it took an hour.", {L"Really?", L"it took an hour."}, true},
        {L"He reads Yahoo! mail daily.", {L"He reads Yahoo! mail daily."}, true},
    };
    for (const Case& c : cases) {
        // Cases without a dictionary get an empty list, which also tests the fallback answers. The
        // texts are plain ASCII, so narrowing them for the failure message loses nothing.
        EXPECT_EQ(Sentences(c.text, c.withDictionary ? mr : std::vector<Dictionary_EX>{}), c.sentences)
            << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

TEST(EnglishSentenceEndFinder, LineDecisions) {
    struct Case {
        const wchar_t* text;
        Texts sentences;
    };
    // A blank line ends a sentence, and so can a single line break after a heading, a header field
    // or before a numbered item. A semicolon at the end of a line is not enough by itself: in the
    // long clause that goes on with a small letter the text stays one sentence, line break
    // included.
    const Case cases[] = {
        {L"One line\n\nAnother line", {L"One line", L"Another line"}},
        {L"Introduction\nThe study began.", {L"Introduction", L"The study began."}},
        {L"From: someone\nTo: another\n\nBody here.", {L"From: someone", L"To: another", L"Body here."}},
        {L"Whereas the parties agree;\nNow they sign.", {L"Whereas the parties agree;", L"Now they sign."}},
        {L"We know the parties agree and more words go here;\nnow they sign.",
         {L"We know the parties agree and more words go here;\nnow they sign."}},
        {L"Steps we take today are many\n12. Collect them.", {L"Steps we take today are many", L"12. Collect them."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sentences(c.text), c.sentences) << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

TEST(EnglishSentenceEndFinder, ChapterHeadingPeriodIsRecordedAndDoesNotEnd) {
    ChapterHeadingSet headings;
    TokenStringDatabase* db = nullptr;
    // The period after the number neither ends the sentence nor goes unnoticed: it leaves one
    // entry in the heading set.
    EXPECT_EQ(Sentences(L"Chapter 3. Results", {}, &headings, &db), Texts{L"Chapter 3. Results"});
    ASSERT_EQ(headings.size(), 1u);
}

TEST(EnglishSentenceEndFinder, EverySentenceIsClosedByExactlyOneEndMarker) {
    // The two spaces at the end must not produce a third, empty sentence with a marker of its own.
    SentenceChain<RecordingFinder> chain(L"He left. She stayed.  ");
    chain.ender.SetDictionaries({});
    const std::vector<Token> all = chain.PullToEOF();
    int ends = 0;
    for (Token t : all) ends += TokenType(t) == kEndOfSentence;
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(TokenType(all.back()), kEOF);
}

TEST(EnglishSentenceEndFinder, RebuildsItsCompositeEveryHundredSentences) {
    std::wstring text;
    // More sentences than the 101 read below, so the count is never affected by reaching the end
    // of the text.
    for (int k = 0; k < 150; ++k) text += L"Go. ";
    auto* rep = new WordListRep;
    rep->tables[CannotEndSentInterface_::kInterfaceName] = {"Mr"};
    const std::vector<Dictionary_EX> dictionaries = {Dictionary_EX(rep)};
    SentenceChain<RecordingFinder> chain(text);
    chain.ender.SetDictionaries(dictionaries);
    EXPECT_EQ(chain.ender.SentencesSinceReset(), 0u);
    for (int k = 0; k < 100; ++k) chain.ender.FindNextSentence();
    // The hundredth sentence brings the count back to 0, and the next one starts it again at 1.
    EXPECT_EQ(chain.ender.SentencesSinceReset(), 0u);
    chain.ender.FindNextSentence();
    EXPECT_EQ(chain.ender.SentencesSinceReset(), 1u);
}

// Without lists the finder is lenient about what is allowed, so a period may be used up and a word
// may start a sentence, and it denies whatever would need an entry in a dictionary, the empty word
// included.
TEST(EnglishSentenceEndFinder, WithoutWordListsTheQuestionsFallBack) {
    EnglishSentenceEndFinder finder;
    finder.SetDictionaries({});
    EXPECT_TRUE(finder.CanUseUpPeriod(L"etc."));
    EXPECT_TRUE(finder.CanStartSentence(L"However"));
    EXPECT_FALSE(finder.CannotEndSentDictEntry(L"Mr"));
    EXPECT_FALSE(finder.CannotBeginAndEndSentDictEntry(L""));
    EXPECT_FALSE(finder.WordWithPeriodHasSingleWordEntries(L"U.S"));
    EXPECT_FALSE(finder.LowerCaseDictEntry(L"apple"));
}

TEST(EnglishSentenceEndFinder, IdiomTextIsFolded) {
    // A curly apostrophe, a curly double quote, a long dash and a full-width period become their
    // ASCII forms, so that idioms match however the text was typed.
    EXPECT_EQ(EnglishSentenceEndFinder::FoldIdiomText(L"\u2019\u201C\u2014\uFF0E"), L"'\"-.");
}

TEST(EnglishSentenceEndFinder, LooksLikeCompleteSentence) {
    TokenCreator creator;
    // The tokens are made from types alone, without text, as the decision is made from the
    // sequence of types.
    auto tokens = [&](std::initializer_list<TokenTypeID> types) {
        std::vector<Token> out;
        for (TokenTypeID type : types) out.push_back(creator.NewToken(type));
        return out;
    };
    // End markers and a closing quote after the final punctuation do not count against the
    // sentence, but a word followed by a closing quote lacks that punctuation, and markers alone
    // are no sentence.
    EXPECT_TRUE(EnglishSentenceEndFinder::LooksLikeCompleteSentence(tokens({kWord, kPeriod, kEndOfSentence, kEOF})));
    EXPECT_TRUE(EnglishSentenceEndFinder::LooksLikeCompleteSentence(tokens({kWord, kQuestionMark, kCloseQuote})));
    EXPECT_FALSE(EnglishSentenceEndFinder::LooksLikeCompleteSentence(tokens({kWord, kCloseQuote})));
    EXPECT_FALSE(EnglishSentenceEndFinder::LooksLikeCompleteSentence(tokens({kEndOfSentence, kEOF})));
}

TEST(EnglishSentenceEndFinder, FindersOneAfterAnotherTakeUpTheListsWhileTheyAreHeld) {
    // Each sentence of a translation has a chain of its own; the lists of the one before are
    // taken up, with the count of sentences they have read, while an engine holds them.
    const std::vector<Dictionary_EX> dictionaries = {WordListDictionary({"Mr"})};
    // The type is erased because the test never looks inside; holding the pointer is what keeps
    // the lists alive between two finders.
    std::shared_ptr<const void> held;
    // The count the finder starts from; it reads three sentences, and the lists are held after.
    auto readThree = [&](const std::vector<Dictionary_EX>& over) {
        SentenceChain<RecordingFinder> chain(L"Go. Mr. Smith came. Stop. Wait. ");
        chain.ender.SetDictionaries(over);
        const unsigned long before = chain.ender.SentencesSinceReset();
        // Three of the four sentences are read. "Mr. Smith came." counts as one, which requires
        // the list to be in use.
        for (int k = 0; k < 3; ++k) chain.ender.FindNextSentence();
        EXPECT_TRUE(chain.ender.CannotEndSentDictEntry(L"Mr"));
        EXPECT_FALSE(chain.ender.CannotEndSentDictEntry(L"Go"));
        // Has to happen while the chain still exists, since its finder is what keeps the lists
        // alive until then.
        held = EnglishSentenceEndFinder::HoldSharedLists();
        return before;
    };
    EXPECT_EQ(readThree(dictionaries), 0u);
    EXPECT_EQ(readThree(dictionaries), 3u);
    EXPECT_EQ(readThree(dictionaries), 6u);

    // Other dictionaries have lists of their own; the ones before are not taken up again.
    const std::vector<Dictionary_EX> others = {WordListDictionary({"Mr"}), WordListDictionary({"Dr"})};
    EXPECT_EQ(readThree(others), 0u);
    // Holding the lists of the other dictionaries replaced the earlier pointer, so the first lists
    // were gone and the count starts at 0 again.
    EXPECT_EQ(readThree(dictionaries), 0u);

    // Let go of, they are made anew; and after as many sentences as one finder keeps its own.
    held.reset();
    EXPECT_EQ(readThree(dictionaries), 0u);
    // The call before left the count at 3. The loop expects 3, 6 and so on up to 96, and its last
    // call leaves 99.
    for (unsigned long read = 3; read + 3 < EnglishSentenceEndFinder::kSentencesPerReset; read += 3)
        EXPECT_EQ(readThree(dictionaries), read);
    EXPECT_EQ(readThree(dictionaries), 99u) << "the hundredth sentence renews them";
    // The call before began at 99: its first sentence was the hundredth and set the count to 0,
    // and the two after it make 2.
    EXPECT_EQ(readThree(dictionaries), 2u);
}
