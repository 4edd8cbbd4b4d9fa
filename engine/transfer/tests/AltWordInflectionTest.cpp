#include "engine/transfer/AltWordInflection.h"
#include "engine/transfer/tests/AltWordTestLexicon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

using namespace altword_test;

namespace {

DICT_SOURCE Occurrence(const char* jposName, std::uint16_t dictLength, std::uint16_t contextBits = 0) {
    DICT_SOURCE source = SourceOf(jposName, dictLength, "VT01");
    source.jposAndMarks |= contextBits;
    return source;
}

struct Recognised {
    std::int16_t pattern;
    std::string base;  // UTF-8
    std::string tail;
};

Recognised Recognise(const char* japanese, const DICT_SOURCE& source, short grossClass) {
    std::string base, tail;
    std::int16_t pattern = FindInflectPattern(&base, &tail, Sjis(japanese), source, grossClass);
    return {pattern, Utf8(base), tail};
}

std::string Inflect(const char* japanese, const DICT_SOURCE& source, const AW_SET* set,
                    const CanBeNull<POSAndParaphrase>& choice, DICT_SOURCE* outSource = nullptr) {
    char* out = nullptr;
    DICT_SOURCE record;
    CInflectAltword(&out, &record, Sjis(japanese).c_str(), &source, set, choice);
    if (outSource) *outSource = record;
    std::unique_ptr<char[]> owned(out);
    return out ? Utf8(out) : "(null)";
}

}  // namespace

TEST(AltWordInflection, RecognisesTheFormTheSentenceUsed) {
    struct Case {
        const char* japanese;
        const char* jposName;
        std::uint16_t dictLength;  // romanised stem: kanji bytes and the stem's letters
        short grossClass;
        std::int16_t pattern;
        const char* base;
        const char* tail;
    } cases[] = {
        {"書いた", "VCk", 3, 2, 1, "書く", ""},                // godan k, past
        {"書かなかった", "VCk", 3, 2, 6, "書く", "kaQta"},      // negative, and what follows it
        {"走った", "VCr", 3, 2, 1, "走る", ""},
        {"買う", "VCw", 3, 2, 0, "買う", ""},                  // w-row in its dictionary form
        {"買います", "VCw", 3, 2, 12, "買う", "su"},
        {"食べた", "VV", 4, 2, 1, "食べる", ""},
        {"高かった", "ADJ", 2, 3, 4, "高い", ""},
        {"静かではない", "NAna", 4, 3, 17, "静かな", "i"},      // Negha, prefix of the rest
        {"本", "N", 2, 1, -1, "本", ""},                       // a noun has no inflection set
        {"走った", "VCr", 0xFFFF, 2, -1, "走った", ""},        // no dictionary length
        {"走", "VCr", 5, 2, -1, "走", ""},                     // shorter than its stem
        {"走った", "N", 3, 2, -1, "走った", ""},               // no row for the number
    };
    for (const Case& c : cases) {
        Recognised r = Recognise(c.japanese, Occurrence(c.jposName, c.dictLength), c.grossClass);
        EXPECT_EQ(r.pattern, c.pattern) << c.japanese;
        EXPECT_EQ(r.base, c.base) << c.japanese;
        EXPECT_EQ(r.tail, c.tail) << c.japanese;
    }
}

TEST(AltWordInflection, FormContextFlagsChooseAmongEqualEndings) {
    // Past, Past-IP and Perfect of a true adjective all end in kaQta; Past-IP and Perfect need
    // their context bit in the Japanese POS word, and then win over Past.
    EXPECT_EQ(Recognise("高かった", Occurrence("ADJ", 2), 3).pattern, 4);
    EXPECT_EQ(Recognise("高かった", Occurrence("ADJ", 2, 0x8000), 3).pattern, 5);
    EXPECT_EQ(Recognise("高かった", Occurrence("ADJ", 2, 0x0800), 3).pattern, 7);
}

TEST(AltWordInflection, TestEndingKeepsTheBestMatch) {
    struct State {
        int length = -1, stemLength = -1;
        bool context = false, priority = false;
    };
    auto test = [](const ALTWORD_INFLECT_ATOM& cell, const char* text, std::size_t stemEnd, State* s,
                   std::uint16_t jposWord = 0) {
        return TestEnding(&cell, jposWord, text + stemEnd, text, &s->length, &s->stemLength, &s->context, &s->priority);
    };
    const char* text = "kakimasu";  // stem "kak"
    {
        State s;
        EXPECT_FALSE(test({"k", "", 1}, text, 3, &s));              // no suffix
        EXPECT_FALSE(test({"k", "ima", 0x0401}, text, 3, &s));      // its context bit is missing
        EXPECT_TRUE(test({"k", "ima", 0x0401}, text, 3, &s, 0x0400));
        EXPECT_FALSE(test({"k", "imasu", 0}, "kakimas", 3, &s));    // without 0x0001 the rest must equal it
        EXPECT_FALSE(test({"k", "i", 1}, text, 3, &s));             // shorter
    }
    {
        State s;
        EXPECT_TRUE(test({"", "ima", 1}, text, 3, &s));
        EXPECT_TRUE(test({"k", "ima", 1}, text, 3, &s));     // the longer stem ending wins a tie
        EXPECT_FALSE(test({"k", "ima", 1}, text, 3, &s));    // a complete tie keeps the first
        EXPECT_TRUE(test({"k", "ima", 0x0401}, text, 3, &s, 0x0400));  // context bits win a tie
        EXPECT_FALSE(test({"k", "ima", 1}, text, 3, &s));    // and then nothing without them does
        EXPECT_TRUE(test({"", "imasu", 1}, text, 3, &s));    // a longer suffix wins
    }
    {
        State s;
        EXPECT_TRUE(test({"", "imasu", 1}, text, 3, &s));
        EXPECT_FALSE(test({"x", "i", 3}, text, 3, &s));      // priority needs its stem ending there
        EXPECT_TRUE(test({"k", "i", 3}, text, 3, &s));       // a priority cell beats the longer suffix
        EXPECT_FALSE(test({"", "imasu", 1}, text, 3, &s));   // and cells without priority lose now
        EXPECT_TRUE(test({"k", "ima", 3}, text, 3, &s));     // among priority cells the longer suffix
    }
}

TEST(AltWordInflection, EndingsAreComparedByWholeCharacters) {
    EXPECT_TRUE(KEndsWith(Sjis("書k").c_str(), "k"));
    EXPECT_TRUE(KEndsWith(Sjis("走Q").c_str(), "Q"));
    EXPECT_TRUE(KEndsWith("abc", ""));
    EXPECT_FALSE(KEndsWith("k", "kk"));
    // 経 is 0x8C 0x6F: its trail byte is an "o", but the word does not end with one.
    EXPECT_FALSE(KEndsWith(Sjis("経").c_str(), "o"));
    EXPECT_TRUE(KEndsWith(Sjis("経o").c_str(), "o"));
    // Long texts too.
    std::string longText(300, 'a');
    EXPECT_TRUE(KEndsWith((longText + "ru").c_str(), "aru"));
}

TEST(AltWordInflection, AnAlternativeTakesTheFormOfTheOccurrence) {
    Lexicon lexicon(10001);
    FinePOS_EX write = lexicon.Word("write", "VT01", "B0M");
    Lexicon::Tr(write, "{書}k-", "VCk");
    Paraphrase_EX shirusu = Lexicon::Tr(write, "{記}s-", "VCs");
    Paraphrase_EX kakitomeru = Lexicon::Tr(write, "{書き留}me-", "VV");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    auto choice = [&](const Paraphrase_EX& p) { return CanBeNull<POSAndParaphrase>(POSAndParaphrase{write, p}); };

    const DICT_SOURCE occurrence = Occurrence("VCk", 3);
    Built past = Build(dictionaries, "write", "書いた", occurrence);
    DICT_SOURCE record;
    EXPECT_EQ(Inflect("書いた", occurrence, past.set, choice(shirusu), &record), "記した");
    EXPECT_EQ(record.dictionaryId, 10001);
    EXPECT_EQ(record.jposAndMarks, 38);  // VCs
    EXPECT_EQ(record.japaneseDictLength, 3);  // 記 and s
    EXPECT_EQ(record.englishPos, occurrence.englishPos);
    EXPECT_EQ(Inflect("書いた", occurrence, past.set, choice(kakitomeru)), "書き留めた");

    // The tail after a recognised ending comes along.
    Built negative = Build(dictionaries, "write", "書かなかった", occurrence);
    EXPECT_EQ(Inflect("書かなかった", occurrence, negative.set, choice(shirusu)), "記さなかった");
    EXPECT_EQ(Inflect("書かなかった", occurrence, negative.set, choice(kakitomeru)), "書き留めなかった");
    // An occurrence the set does not know takes the form of the last one it recorded.
    EXPECT_EQ(Inflect("書く", occurrence, negative.set, choice(kakitomeru)), "書き留めなかった");
}

TEST(AltWordInflection, WithoutAFormOrAChoice) {
    Lexicon lexicon;
    FinePOS_EX write = lexicon.Word("write", "VT01", "B0M");
    Lexicon::Tr(write, "{書}k-", "VCk");
    Paraphrase_EX note = Lexicon::Tr(write, "{記入}", "N");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    const DICT_SOURCE occurrence = Occurrence("VCk", 3, 0x0400);
    Built past = Build(dictionaries, "write", "書いた", occurrence);

    // A noun has no row: its raw translation.
    EXPECT_EQ(Inflect("書いた", occurrence, past.set, CanBeNull<POSAndParaphrase>(POSAndParaphrase{write, note})),
              "記入");
    // No choice: no text, and a record that says so.
    DICT_SOURCE record;
    EXPECT_EQ(Inflect("書いた", occurrence, past.set, CanBeNull<POSAndParaphrase>(), &record), "(null)");
    EXPECT_EQ(record.japaneseDictLength, 0xFFFF);
    EXPECT_EQ(record.dictionaryId, 30001);
    EXPECT_EQ(record.jposAndMarks, occurrence.jposAndMarks & 0xFF);
}

TEST(AltWordInflection, VariantCellsLandOnTheirRowsAndAreRecognised) {
    ASSERT_GT(kAltWordVariantSourceCount, 0);
    for (int i = 0; i < kAltWordVariantSourceCount; ++i) {
        const AltWordVariantSource& v = kAltWordVariantSources[i];
        const ePOSForAWSet which = v.set == 0 ? kAWSetVerbs : kAWSetAdjectives;
        const AWSet& set = GetAWSet(which);
        const JPOSN number = JPOSStrToN(FindPOS_J_Target(v.rowName));
        int row = -1, form = -1;
        for (int r = 0; r < set.rowCount && row < 0; ++r)
            if (set.rowJPOSN[r] == number) row = r;
        for (int f = 0; f < set.formCount; ++f)
            if (std::strcmp(set.formNames[f], v.formName) == 0) form = f;
        ASSERT_GE(row, 0) << v.rowName;
        ASSERT_GE(form, 0) << v.formName;
        const ALTWORD_INFLECT_ATOM* cell = AltWordVariantCell(which, row, form);
        ASSERT_NE(cell, nullptr) << v.rowName << " " << v.formName;
        EXPECT_EQ(cell->stemReplacement, set.cells[row][form].stemReplacement) << v.rowName << " " << v.formName;
        EXPECT_NE(cell->ending, set.cells[row][form].ending) << v.rowName << " " << v.formName;
        EXPECT_EQ(cell->formFlags, set.cells[row][form].formFlags) << v.rowName << " " << v.formName;
    }
    // Read kana by kana, しょ is "sio": the variant of Cohort-P still knows the form.
    Recognised r = Recognise("書きましおう", Occurrence("VCk", 3), 2);
    EXPECT_EQ(r.pattern, 11);
    EXPECT_EQ(r.base, "書く");
}

TEST(AltWordInflection, EnglishFormsOfAChoiceOnePerClass) {
    Lexicon lexicon;
    FinePOS_EX run = lexicon.Word("run", "VT01", "B0M");
    Paraphrase_EX hashiru = Lexicon::Tr(run, "{走}r-", "VCr");
    lexicon.Form("runs", run, "R3S");
    lexicon.Form("ran", run, "P0M");
    lexicon.Form("runned", run, "P0M");  // a second past: only one of the two is listed
    lexicon.Form("running", run, "G0M");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    Built built = Build(dictionaries, "run", "走る", Occurrence("VCr", 3));
    std::vector<InflectionAndUDPOSID> forms;
    GetInflectionsFromAltWordID(*built.set, &forms, CanBeNull<POSAndParaphrase>(POSAndParaphrase{run, hashiru}));
    ASSERT_EQ(forms.size(), 4u);
    std::map<std::int32_t, std::string> byForm;
    for (const InflectionAndUDPOSID& f : forms) byForm[f.udpos.form] = f.inflection;
    EXPECT_EQ(byForm[0], "run");
    EXPECT_TRUE(byForm[1] == "ran" || byForm[1] == "runned") << byForm[1];
    EXPECT_EQ(byForm[3], "runs");
    EXPECT_EQ(byForm[4], "running");
}

TEST(AltWordInflection, GrossClassOfADictionarySource) {
    struct Case {
        const char* category;
        std::int32_t gross;
    } cases[] = {{"N", 3}, {"VT01", 4}, {"ADJ", 1}, {"ADV", 2}, {"PREP", 6}, {"ART", 0}};
    for (const Case& c : cases) EXPECT_EQ(GetGrossPOSFromDictSource(SourceOf("N", 0, c.category)), c.gross) << c.category;
    EXPECT_EQ(GetGrossPOSFromDictSource(DICT_SOURCE{}), 0);
}
