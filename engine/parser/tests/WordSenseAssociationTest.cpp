// The word-sense association expert: word helpers, distances, the stored sentence and the
// scores of readings on the sample tables and dictionaries.
#include "engine/parser/WordSenseAssociation.h"

#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/SemanticExpert.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/SampleDictionaries.h"

#include <map>

namespace {

// Shift-JIS texts of the sample readings.
const std::string kKouza = "\x8c\xfb\x8d\xc0";                  // 口座, the bank account
const std::string kSetsumei = "\x90\xe0\x96\xbe";               // 説明, an account of events
const std::string kSeikyusho = "\x90\xbf\x8b\x81\x8f\x91";      // 請求書, a bill to pay
const std::string kShihei = "\x8e\x86\x95\xbc";                 // 紙幣, a bank note

Sentence& sentenceOf(Sentence& sentence, const std::string& text) {
    loadWords(sentence, makeWords(text));
    ZZZInitSentenceForWSAN(&sentence);
    return sentence;
}

// A dictionary view of the word at `last` read with the translation.
struct WordReading {
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    FinePOS_EX finePOS;
    EXPERT_VIEW view;

    WordReading(const std::string& headword, const std::string& translation, std::uint16_t last)
        : finePOS(addFinePOS(dictionary, headword, "N", translation)),
          view(finePOS, *finePOS.GetParaphraseIterator()) {
        view.flags = kViewDictionary;
        view.spanLast = last;
    }
};

}  // namespace

TEST(WordSenseAssociation, InflectionsAndTokens) {
    struct Case {
        const char* token;
        const char* word;
        bool match;
    } cases[] = {
        {"run", "running", true}, {"stop", "stopped", true}, {"city", "cities", true}, {"box", "boxes", true},
        {"man", "men", true},     {"run", "ran", false},     {"ATM", "atms", true},    {"balance", "balances", true},
        {"pay", "paid", false},   {"day", "days", true},     {"move", "moving", true}, {"cry", "cried", true},
        {"bill", "BILL", true},   {"bill", "bills", true},   {"bill", "billing", true},
        // The longest form, a first letter in the other case, a one-letter token; a word too
        // long or with another first letter.
        {"stop", "stopping", true}, {"Fireman", "firemen", true}, {"x", "xing", true},
        {"stop", "stoppings", false}, {"cat", "bats", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchIncludingInflections(c.token, c.word), c.match) << c.token << " " << c.word;

    using Tokens = std::vector<std::string>;
    EXPECT_EQ(TokenizeLikePreparser("bill's passage"), (Tokens{"bill", "'s", "passage"}));
    EXPECT_EQ(TokenizeLikePreparser(" zxjSWANSEM\tmonthname\n"), (Tokens{"zxjSWANSEM", "monthname"}));
    EXPECT_EQ(TokenizeLikePreparser("U.S. dollar, (cash)"), (Tokens{"U.S.", "dollar", ",", "(", "cash", ")"}));
    EXPECT_TRUE(SimpleIsVowel('y'));
    EXPECT_FALSE(SimpleIsVowel('A'));
}

TEST(WordSenseAssociation, AnAssociateNearbyRaisesItsReading) {
    Sentence sentence;
    sentenceOf(sentence, "The account at ATM");
    SemanticExpert expert;
    // One real word between them (distance 2): 4.0 x (0.5 + 8 x 0.1 x 0.5).
    WordReading bank("account", "{" + kKouza + "}", 1);
    EXPECT_FLOAT_EQ(expert.WSANExpert(bank.view, sentence), 3.6f);
    WordReading other("account", "{" + kSetsumei + "}", 1);
    EXPECT_EQ(expert.WSANExpert(other.view, sentence), 0.0f);
    // The weighted sum counts it at 0.1.
    ExpertContext experts(sentence);
    EXPECT_FLOAT_EQ(0.1f * experts.WSANExpert(&bank.view, nullptr, nullptr, 0), 0.36f);

    // A later inflected associate adds its share: "balances" at distance 3.
    Sentence longer;
    sentenceOf(longer, "The account at ATM balances");
    EXPECT_FLOAT_EQ(expert.WSANExpert(bank.view, longer), 3.6f + 4 * 0.85f);

    // Clitics and the engine's pseudo-words are no real words.
    Sentence clitic;
    sentenceOf(clitic, "The account 's zxjPRDor0 ATM");
    EXPECT_FLOAT_EQ(expert.WSANExpert(bank.view, clitic), 4 * 0.95f);
    // From ten words on, half the weight.
    Sentence far;
    sentenceOf(far, "The account is one two three four five six seven eight nine ten ATM");
    EXPECT_FLOAT_EQ(expert.WSANExpert(bank.view, far), 4 * 0.5f);
    // Before the word too: "ATM" ends one real word before "account".
    Sentence before;
    sentenceOf(before, "ATM and account");
    WordReading bankBefore("account", "{" + kKouza + "}", 2);
    EXPECT_FLOAT_EQ(expert.WSANExpert(bankBefore.view, before), 3.6f);
}

TEST(WordSenseAssociation, WhenTheExpertStaysOut) {
    Sentence sentence;
    sentenceOf(sentence, "The account at ATM");
    SemanticExpert expert;
    WordReading bank("account", "{" + kKouza + "}", 1);
    // Not a word view.
    EXPERT_VIEW rule = bank.view;
    rule.flags = 0;
    EXPECT_EQ(expert.WSANExpert(rule, sentence), 0.0f);
    // A word that does not end at the view's last word.
    WordReading shifted("account", "{" + kKouza + "}", 2);
    EXPECT_EQ(expert.WSANExpert(shifted.view, sentence), 0.0f);
    // Inside a multi-word dictionary entry.
    sentence.AllocateChart();
    sentence.Cell(0, 1).flags |= kCellDominated;
    EXPECT_EQ(expert.WSANExpert(bank.view, sentence), 0.0f);
    sentence.Cell(0, 1).flags &= ~kCellDominated;
    EXPECT_FLOAT_EQ(expert.WSANExpert(bank.view, sentence), 3.6f);
    // Switched off for the run.
    gbUsingSWAN = false;
    EXPECT_EQ(expert.WSANExpert(bank.view, sentence), 0.0f);
    gbUsingSWAN = true;
}

TEST(WordSenseAssociation, SemanticAssociatesAndSpans) {
    WSAN_SENTENCE_INFO record;
    record.words = {"in", "March", "and", "April"};
    record.wordCount = 4;
    record.spans.resize(10);
    record.spans[ChartCellIndex(0, 3)].push_back(Semantics_E_Source("N monthname").slots[0]);
    record.spans[ChartCellIndex(0, 1)].push_back(Semantics_E_Source("N monthname").slots[0]);
    // A restriction on nouns never counts as a noun of the class.
    SemanticSlot restriction = Semantics_E_Source("N monthname").slots[0];
    restriction.flags |= SemanticSlot::kSelRes;
    record.spans[ChartCellIndex(0, 0)].push_back(restriction);

    EXPECT_TRUE(SemanticExpert::WSANSemFeatureMatch(record, "monthname", 0, 3));
    EXPECT_TRUE(SemanticExpert::WSANSemFeatureMatch(record, "date", 0, 3));  // a month is a date
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(record, "monthname", 0, 2));
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(record, "monthname", 0, 0));
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(record, "monthname", 2, 1));  // e < k
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(record, "monthname", 0, 4));  // past the end
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(record, "no_such_atom", 0, 3));
    EXPECT_EQ(SemanticExpert::FindWSANDistance(record, 1, 3), 2);

    Sentence sentence;
    SemanticExpert expert;
    const WSANAssociate associate{0, 3.0f};
    float total = 0, maximum = 0;
    // "March" (word 1) finds "April" ahead, one real word away.
    expert.HandleWSANSemanticsAssociate(total, maximum, {"zxjSWANSEM", "monthname"}, associate, 1, 1, record, sentence);
    EXPECT_FLOAT_EQ(total, 3 * 0.9f);
    // "April" finds "March" behind it.
    total = maximum = 0;
    expert.HandleWSANSemanticsAssociate(total, maximum, {"zxjSWANSEM", "monthname"}, associate, 3, 3, record, sentence);
    EXPECT_FLOAT_EQ(total, 3 * 0.9f);
    EXPECT_FLOAT_EQ(maximum, 3 * 0.9f);
    // An unknown class finds nothing.
    total = maximum = 0;
    expert.HandleWSANSemanticsAssociate(total, maximum, {"zxjSWANSEM", "no_such_atom"}, associate, 1, 1, record,
                                        sentence);
    EXPECT_EQ(total, 0.0f);
}

TEST(WordSenseAssociation, TheStoreKeepsOnlyTheSentenceBeingParsed) {
    WSAN_Intersentence store;
    EXPECT_EQ(store.Current(), nullptr);
    Sentence first;
    first.fSWAN = &store;
    sentenceOf(first, "The ATM was closed");
    ASSERT_NE(store.Current(), nullptr);
    EXPECT_EQ(store.Current()->words[1], "ATM");

    Sentence second;
    second.fSWAN = &store;
    second.fSWANIntersentence = 1;
    sentenceOf(second, "He closed his account");
    EXPECT_EQ(store.StoredSentenceCount(), 1);
    EXPECT_EQ(store.Current()->wordCount, 4);
    EXPECT_EQ(store.Current()->words[3], "account");
    // The earlier sentence's "ATM" is not searched, even with the search across sentences on.
    SemanticExpert expert;
    WordReading bank("account", "{" + kKouza + "}", 3);
    EXPECT_EQ(expert.WSANExpert(bank.view, second), 0.0f);
}

TEST(WordSenseAssociation, StoredSpansHoldTheEnabledNounReadings) {
    Dictionary_EX_Temporary dictionary = makeDictionary(7);
    FinePOS_EX bank = addFinePOS(dictionary, "bank", "N", "{bank1}");
    Paraphrase_EX institution = *bank.GetParaphraseIterator();
    institution.SetSemantics(Dict_Semantics_E_Source(Semantics_E_Source("N institution")));
    Paraphrase_EX river = bank.CreateNewParaphrase();
    river.SetCookedTranslation("{bank2}");
    river.SetSemantics(Dict_Semantics_E_Source(Semantics_E_Source("N place")));
    FinePOS_EX verb = addFinePOS(dictionary, "bank", "VT01", "{bank3}");
    (*verb.GetParaphraseIterator()).SetSemantics(Dict_Semantics_E_Source(Semantics_E_Source("SUBJ human")));
    // The user switched the river bank off.
    dictionary.GetDictionaryLearningInterface(true)->SetLearningValue(bank, river, -1.0f);

    Sentence sentence;
    loadWords(sentence, makeWords("bank"));
    CBeforeParse(&sentence, nullptr, nullptr, false, dictionary);
    const WSAN_SENTENCE_INFO* record = WSANStoreOf(sentence).Current();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->wordCount, 1);
    // Only noun-like sets of readings in use: the verb's restriction and the disabled reading stay out.
    ASSERT_EQ(record->Span(0, 0)->size(), 1u);
    EXPECT_TRUE(SemanticExpert::WSANSemFeatureMatch(*record, "institution", 0, 0));
    EXPECT_FALSE(SemanticExpert::WSANSemFeatureMatch(*record, "place", 0, 0));
}

// "He paid the bill from his account at the ATM.": with "ATM" the bank reading of "account" wins
// the weighted sum over the sample dictionaries; without it the other reading does. "bill"
// keeps the reading of a bill to pay either way.
TEST(WordSenseAssociation, BankReadingsOnTheSampleDictionaries) {
    SampleDictionaries samples;

    // The WSAN score of every reading of the word at `position`, by translation, and the reading
    // that the parts of the weighted sum that differ between readings prefer.
    struct Readings {
        std::map<std::string, float> wsan;
        std::string best;
    };
    auto readingsOf = [&](const std::string& text, std::uint16_t position) {
        Sentence sentence(samples.options);
        loadWords(sentence, makeWords(text));
        CBeforeParse(&sentence, nullptr, nullptr, false, samples.lookup);
        // The chart builder stored the sentence with the semantics of its nouns.
        EXPECT_EQ(SemanticExpert::WSANSemFeatureMatch(*WSANStoreOf(sentence).Current(), "machine", 0, 9),
                  text.find("ATM") != std::string::npos);
        Readings readings;
        float bestScore = -1e30f;
        const PCHART_CELL& cell = sentence.Cell(0, position);
        SemanticExpert expert;
        for (std::uint16_t k = 0; k < cell.count; ++k) {
            const FinePOS_EX& finePOS = sentence.fFinePOSTable.at(cell.entries[k].finePOSIndex);
            for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
                EXPERT_VIEW view(finePOS, *it);
                view.flags = kViewDictionary;
                view.spanLast = position;
                const float wsan = expert.WSANExpert(view, sentence);
                std::string translation = (*it).GetCookedTranslation();
                translation = translation.substr(1, translation.size() - 2);  // "{...}"
                readings.wsan[translation] = wsan;
                const float score = 0.18f * static_cast<float>((*it).GetPValue()) / 2048 + 0.1f * wsan;
                if (score > bestScore) {
                    bestScore = score;
                    readings.best = translation;
                }
            }
        }
        return readings;
    };

    const Readings withATM = readingsOf("He paid the bill from his account at the ATM .", 6);
    EXPECT_FLOAT_EQ(withATM.wsan.at(kKouza), 4 * 0.85f);  // "ATM" two real words on
    EXPECT_EQ(withATM.wsan.at(kSetsumei), 0.0f);
    EXPECT_EQ(withATM.best, kKouza);
    const Readings withoutATM = readingsOf("He paid the bill from his account .", 6);
    EXPECT_EQ(withoutATM.wsan.at(kKouza), 0.0f);
    EXPECT_EQ(withoutATM.best, kSetsumei);

    // "paid" just before and "account" two words on stand for the bill to pay; "ATM" only adds to
    // the bank note, too little to matter.
    const Readings billWithATM = readingsOf("He paid the bill from his account at the ATM .", 3);
    EXPECT_FLOAT_EQ(billWithATM.wsan.at(kSeikyusho), 3 * 0.9f + 3 * 0.85f);
    EXPECT_FLOAT_EQ(billWithATM.wsan.at(kShihei), 2 * 0.7f);
    EXPECT_EQ(billWithATM.best, kSeikyusho);
    const Readings billWithoutATM = readingsOf("He paid the bill from his account .", 3);
    EXPECT_EQ(billWithoutATM.wsan.at(kShihei), 0.0f);
    EXPECT_EQ(billWithoutATM.best, kSeikyusho);
}

// The same sentence through the parser, the graph and parse selection: the reading of "account"
// the extracted tree carries.
TEST(WordSenseAssociation, ParseSelectionPicksTheBankReadingNearAnATM) {
    SampleDictionaries samples;
    auto japaneseOf = [&](const std::string& text, std::uint16_t position) {
        SentenceUserOptions options = samples.options;
        options.fMaxSavedParses = 3;
        Sentence sentence(options);
        EXPECT_EQ(parseWords(sentence, makeWords(text), samples.lookup), Parser::kParsed) << text;
        sentence.fChoicePlatform.CMakeChoicePlatform();
        PARSED_NODE* root = ParseTreeCreator(&sentence).ExtractForTrans();
        std::string japanese;
        std::vector<PARSED_NODE*> pending{root};
        while (!pending.empty()) {
            PARSED_NODE* node = pending.back();
            pending.pop_back();
            for (; node; node = node->next) {
                if ((node->flags & kNodeWord) && node->lastWord == position && node->japanese) japanese = node->japanese;
                if (node->child) pending.push_back(node->child);
            }
        }
        if (root) FreeSubtree(root);
        return japanese;
    };
    EXPECT_NE(japaneseOf("He paid the bill from his account at the ATM .", 6).find(kKouza), std::string::npos);
    EXPECT_NE(japaneseOf("He paid the bill from his account .", 6).find(kSetsumei), std::string::npos);
    EXPECT_NE(japaneseOf("He paid the bill from his account at the ATM .", 3).find(kSeikyusho), std::string::npos);
    // It is the association that decides: without the expert the ATM changes nothing.
    gbUsingSWAN = false;
    EXPECT_NE(japaneseOf("He paid the bill from his account at the ATM .", 6).find(kSetsumei), std::string::npos);
    gbUsingSWAN = true;
}
