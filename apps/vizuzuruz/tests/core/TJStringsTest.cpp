// The labels below are stored in .jud2 rows and exchanged with the service: a change to any
// of them makes existing dictionaries and documents unreadable, so they are pinned here.
#include "apps/vizuzuruz/core/TJStatus.h"
#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

using vizuzuruz::testing::strings;

// A failure here means that stored rows or exchanged documents would no longer match. Changing the
// expected label is right only together with a conversion of the existing data.
TEST(TJStrings, LabelsThatAreStoredOrExchangedStayAsWritten)
{
    // Labels that equal their key are XML element names. The kana strings near the end are the
    // endings and stem characters for the headword rules; in the ichidan stem list, for example, べ
    // is present and か is not, so たべる passes and かる fails.
    const std::pair<const char*, const char*> pinned[] = {
        {"Noun", "名詞"}, {"ProperNoun", "固有名詞"}, {"SahenNoun", "サ変名詞"}, {"Verb", "動詞"},
        {"Adj", "形容詞"}, {"AdjVerb", "形容動詞"}, {"Adv", "副詞"}, {"Determiner", "連体詞"}, {"Suffix", "助数詞"},
        {"Kisokuhenka", "規則変化"}, {"Fukisokuhenka", "不規則変化"}, {"Tanfukudoukei", "単複同形"},
        {"Tsunenitansukei", "常に単数形"}, {"Tsunenifukusukei", "常に複数形"}, {"Henkasuru", "変化する"},
        {"Henkashinai", "変化しない"}, {"JidouSuitei", "自動推定"}, {"TsuneniThe", "常にthe"},
        {"Kanshinashi", "冠詞なし"}, {"Mu", "無"}, {"Shion", "子音"}, {"Boon", "母音"}, {"TJKANSHI", "限定詞"},
        {"Sei", "姓"}, {"Na", "名"}, {"Chimei", "地名"}, {"Kigyou", "企業名"}, {"Hito", "人"}, {"Basho", "場所"},
        {"Soshiki", "組織"}, {"Zenchi", "前置"}, {"Godan", "五段"}, {"Ichidan", "一段"}, {"Kahen", "カ変"},
        {"Sahen", "サ変"},
        {"TJTOUROKU", "TJTOUROKU"}, {"TJIMI", "TJIMI"}, {"TJDEMAE", "TJDEMAE"}, {"TJNIMAE", "TJNIMAE"},
        {"TJSHURUI", "TJSHURUI"}, {"TJSEX", "TJSEX"}, {"TJUKEMI", "TJUKEMI"}, {"TJKANOU", "TJKANOU"},
        {"TJISHISEI", "TJISHISEI"}, {"TJTEIRU", "TJTEIRU"}, {"TJNAGAINEN", "TJNAGAINEN"},
        {"TJHATSUON", "TJHATSUON"}, {"TJKATSUYOUGO", "TJKATSUYOUGO"}, {"TJFUKUSUKEI", "TJFUKUSUKEI"},
        {"TJSHOYUKAKU", "TJSHOYUKAKU"}, {"TJSANTANGEN", "TJSANTANGEN"}, {"TJGENZAIBUN", "TJGENZAIBUN"},
        {"TJKAKABUN", "TJKAKABUN"}, {"TJFUKUSHIJI", "TJFUKUSHIJI"}, {"TJFUKUSHIHO", "TJFUKUSHIHO"},
        {"TJHIKAKU", "TJHIKAKU"}, {"TJSHUSHOKU", "TJSHUSHOKU"},
        {"GodanVerb", "うくぐすずつぬぶむる"}, {"IchidanVerb", "る"},
        {"IchidanVerbGokan", "いきぎしじちぢにひびぴみりえけげせぜてでねへべぺめれ"}, {"KahenVerbKan", "来る"},
        {"KahenVerbHira", "くる"}, {"SahenVerb", "する"}, {"IAdjective", "い"}, {"NaAdjVerb", "な"},
        {"DaAdjVerb", "だ"},
    };
    // Both sides are UTF-8 at the comparison, and std::string against a C string compares content,
    // not addresses.
    for (const auto& [key, label] : pinned)
        EXPECT_EQ(strings()(QString::fromUtf8(key)).toStdString(), label) << key;
}

TEST(TJStrings, EveryStatusHasAMessageAndLabelsAreDistinctWhereTheyAreCompared)
{
    // Only a few keys are pinned by name; the loops below cover the whole range of numbers.
    struct Case { int status; const char* key; };
    const Case cases[] = {{1, "TJDuplicateEntryError"}, {2, "TJMidashiEmptyError"}, {6, "TJLongWordExistInEnglish"},
                          {13, "TJIlligalJapaneseNominalAdjGobi"}, {27, "TJAdjEnglishFieldIsTooLong"}};
    // EXPECT_STREQ is needed because EXPECT_EQ on two C strings would compare pointers.
    for (const Case& k : cases)
        EXPECT_STREQ(vizuzuruz::tjStatusMessageKey(k.status), k.key);
    // The numbers run from 1 to 27 without a gap, so a new status needs a message before this
    // bound is raised.
    for (int status = 1; status <= 27; ++status)
        EXPECT_FALSE(vizuzuruz::tjStatusMessage(strings(), status).isEmpty()) << status;
    // 0 means no problem, and 28 and -1 lie just outside the range; all three give an empty text.
    for (int status : {0, 28, -1})
        EXPECT_TRUE(vizuzuruz::tjStatusMessage(strings(), status).isEmpty()) << status;
    // Pop-up choices are told apart by their labels, so two choices of one pop-up never share one.
    QSet<QString> parts;
    for (const auto& pos : vizuzuruz::kTJPartsOfSpeech)
        parts.insert(strings()(QString::fromLatin1(pos.key)));
    // The set merges equal labels, so a size below 9 would mean that two parts of speech can't be
    // told apart in a pop-up or in a row.
    EXPECT_EQ(parts.size(), 9);
}
