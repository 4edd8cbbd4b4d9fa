// Pinned to Debian's mecab-ipadic-utf8 2.7.0-20070801: the part-of-speech names and the
// segmentation of the sentences below are that dictionary's.
#include "translate/stylecheck/CQKCheckStyle.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

// Boils both passes down to values the tables can compare. GoogleTest builds a new fixture for
// each test, so each starts with its own checker and calls iniMecab before its body runs.
class StyleCheck : public ::testing::Test {
protected:
    void SetUp() override { checker_.iniMecab(kDefaultMecabDictionary); }

    // Findings of the checks pass as (number, start, length).
    std::vector<std::tuple<int, int, int>> Check(const std::wstring& text) {
        QKCheckedList findings;
        int n = checker_.AnalyzeStart(0, text, findings);
        EXPECT_EQ(n, static_cast<int>(findings.size()));
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& f : findings) out.emplace_back(f.number, f.start, f.length);
        return out;
    }
    std::wstring Rewrite(const std::wstring& text, int* total = nullptr) {
        QKCheckedList findings;
        std::wstring corrected;
        int t = checker_.AnalyzeStart(0, text, findings, corrected);
        if (total) *total = t;
        return corrected;
    }

    CQKCheckStyle checker_;
};

using Findings = std::vector<std::tuple<int, int, int>>;

}  // namespace

TEST(QKMecab, NodesAndFields) {
    QKMecabEngine engine(kDefaultMecabDictionary);
    auto nodes = engine.parseToNodeWithString("病気になります。");
    ASSERT_TRUE(nodes);
    // 病気, に, なり, ます and 。: the nodes that open and close the sentence are not among them.
    ASSERT_EQ(nodes->size(), 5u);
    EXPECT_EQ((*nodes)[0].surface(), "病気");
    EXPECT_EQ((*nodes)[2].originalForm(), "なる");
    EXPECT_EQ((*nodes)[2].inflection(), "五段・ラ行");
    EXPECT_EQ((*nodes)[0].partOfSpeech(), "名詞");

    auto empty = engine.parseToNodeWithString("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    QKMecabNode unknown;
    unknown.setFeature(std::string("名詞,一般,*"));
    EXPECT_EQ(unknown.partOfSpeechSubtype1(), "一般");
    // The record ends at index 2 and the reading is field 7, so the answer is nothing rather than
    // an empty string.
    EXPECT_EQ(unknown.reading(), std::nullopt);
    unknown.setFeature(std::nullopt);
    EXPECT_FALSE(unknown.features());
}

TEST(QKMecab, MissingDictionaryFailsAndIsTriedAgain) {
    auto dir = std::filesystem::temp_directory_path() / "no-mecab-dictionary";
    // An existing folder without dictionary files still makes mecab_new fail.
    std::filesystem::create_directories(dir);
    QKMecabEngine engine(dir.string());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.parseToNodeWithString("テスト"));
    EXPECT_FALSE(engine.parseToNodeWithString("テスト"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ME error in mecab_new2: "), std::string::npos);
    // The search resumes at the first line feed, so it finds only a second message.
    EXPECT_NE(log.find("ME error in mecab_new2: ", log.find('\n')), std::string::npos);  // tried twice
}

TEST_F(StyleCheck, EachCheckOnSentencesThatTriggerItAndOnesThatMustNot) {
    // Starts and lengths follow from the surfaces. In 病気になります。 the noun takes 0 and 1, so the
    // finding starts at 2 and spans に, なり and ます: 1 + 2 + 2 = 5. In the list row that has two
    // findings, を is at 15 in the text but at 12 in the surfaces, as three line feeds come before
    // it. The bracket span of 11 includes both brackets. The rows of 70 and 71 characters fix the
    // limit of check 4, whose finding covers the whole text.
    struct Case {
        std::wstring text;
        Findings findings;
    } cases[] = {
        {L"病気になります。", {{11, 2, 5}}},
        {L"静かになる。", {}},
        {L"気になる。", {}},
        {L"研究を行う。", {{13, 2, 4}}},
        {L"雨ですが、行きます。", {{7, 1, 3}}},
        {L"りんご、みかん", {{6, 3, 1}}},
        {L"食べ、みかん", {}},
        {L"今日は晴れ。", {}},
        {std::wstring(70, L'あ'), {}},
        {std::wstring(71, L'あ'), {{4, -1, -1}}},
        // 実行を行い is check 13's as well; positions count surfaces, so the line feeds drop out.
        {L"次の作業を、\n・準備\n・実行\nを行います。", {{1, -1, -1}, {13, 12, 5}}},
        {L"次の作業を、\n・準備\n・実施", {}},
        {L"次の作業です。\n・準備\n・実施\nを終えます。", {}},
        {L"本日\u3000晴れ", {{2, 2, 1}}},
        // A bracket with six morphemes and a verb inside; with five there is nothing.
        {L"これは（私が昨日書いた本の）例です。", {{5, 3, 11}}},
        {L"これは（私が書いた本）例です。", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.text), c.findings) << std::string(c.text.begin(), c.text.end()).size();
}

// Positions count 32-bit characters: one for a character beyond the 16-bit range, one for a
// value that is no character (the analyser sees U+FFFD in its place, and so do the surfaces).
TEST_F(StyleCheck, PositionsCountCharactersBeyondSixteenBitsAndNonCharactersOnce) {
    const std::wstring surrogate(1, wchar_t(0xD800)), outOfRange(1, wchar_t(0x110000));
    // In the second row 😀, の and the surrogate count one each, so the ideographic space is at 3
    // and です at 5; in UTF-16 units 😀 would take two and shift both by one.
    struct Case {
        std::wstring text;
        Findings findings;
        std::vector<std::wstring> surfaces;
    } cases[] = {
        {L"𠮷\u3000晴れ", {{2, 1, 1}}, {L"𠮷", L"\u3000", L"晴れ"}},
        {L"😀の" + surrogate + L"\u3000雨ですが、行く。",
         {{2, 3, 1}, {7, 5, 3}},
         {L"😀", L"の", L"\uFFFD", L"\u3000", L"雨", L"です", L"が", L"、", L"行く", L"。"}},
        {outOfRange + L"病気になります。", {{11, 3, 5}}, {L"\uFFFD", L"病気", L"に", L"なり", L"ます", L"。"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Check(c.text), c.findings) << c.surfaces.size();
        std::vector<std::wstring> forms1, forms2, readings, surfaces;
        const auto codes = checker_.feAnalyzeJapanese(c.text, forms1, forms2, readings, surfaces);
        EXPECT_EQ(surfaces, c.surfaces);
        EXPECT_EQ(codes.size(), surfaces.size());
        EXPECT_EQ(forms1, forms2);
        EXPECT_EQ(readings.size(), surfaces.size());
    }
}

TEST_F(StyleCheck, MessagesAreTheCheckersOwn) {
    QKCheckedList findings;
    checker_.AnalyzeStart(0, L"病気になります。", findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].message, L"口語表現の「～になります」表現を避けてください。");
    EXPECT_EQ(findings[0].replacement, L"");
}

TEST_F(StyleCheck, RewritingRulesApplyInOrder) {
    // Each proposal is the outcome of the whole pass, so a change to one rule can alter rows aimed
    // at another. In the list row を行います。 moves up to the lead-in as 以下を行います。 and the line feed
    // after the last item stays.
    struct Case {
        std::wstring text;
        std::wstring proposal;
    } cases[] = {
        {L"病気になります。", L"病気です。"},
        {L"研究を行う。", L"研究する。"},
        {L"研究を行い、結果を見る。", L"研究し、結果を見る。"},
        {L"雨ですが、行きます。", L"雨が、行きます。"},
        {L"りんご、みかん、バナナ。", L"りんご・みかん・バナナ。"},
        {L"次の作業を、\n・準備\n・実行\nを行います。", L"次の作業を、以下を行います。\n・準備\n・実行\n"},
        {L"一行目。\n二行目。", L"一行目。二行目。"},
        {L"本日\u3000晴れ。", L"本日晴れ。"},
        {L"静かな朝。", L"静かな朝。"},
        // Proposals keep the sentence's politeness and leave fixed expressions alone.
        {L"検査を行います。", L"検査します。"},
        {L"検査を行いました。", L"検査しました。"},
        {L"検査を行いません。", L"検査しません。"},
        {L"検査を行って、帰る。", L"検査して、帰る。"},
        {L"病気になる。", L"病気だ。"},
        {L"病気になりました。", L"病気でした。"},
        {L"気になります。", L"気になります。"},
    };
    for (const auto& c : cases) EXPECT_EQ(Rewrite(c.text), c.proposal);

    int total = 0;
    Rewrite(L"一行目。\n二行目。", &total);
    EXPECT_EQ(total, 1);  // the line feed rule 1 dropped
}

TEST_F(StyleCheck, LongTextsAreBrokenAfterCommas) {
    // Pieces: "私は、" (joined: は before the comma), then long pieces that are broken.
    std::wstring a = L"私は、" + std::wstring(30, L'あ') + L"、" + std::wstring(40, L'い') + L"。";
    std::wstring out = Rewrite(a);
    // The text has 3 + 30 + 1 + 40 + 1 = 75 characters. One break follows the second comma, at
    // index 34; the other comes later, and its exact place is not checked.
    EXPECT_EQ(std::count(out.begin(), out.end(), L'\n'), 2) << out.size();
    EXPECT_TRUE(out.starts_with(L"私は、" + std::wstring(30, L'あ') + L"、\n"));

    // A comma and no period: left as it is.
    std::wstring b = std::wstring(40, L'う') + L"、" + std::wstring(40, L'え');
    // At 81 characters this is longer than the text above, so length alone does not cause a break.
    EXPECT_EQ(Rewrite(b), b);
}

TEST_F(StyleCheck, ConcurrentChecksAreSafe) {
    std::vector<std::thread> threads;
    std::vector<int> counts(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // own never calls iniMecab: it relies on the analyser that SetUp made through
            // checker_, which outlives the threads because they are joined in this test.
            CQKCheckStyle own;
            for (int i = 0; i < 50; ++i) {
                QKCheckedList findings;
                counts[t] += own.AnalyzeStart(0, L"病気になります。研究を行う。", findings);
            }
        });
    for (auto& t : threads) t.join();
    // Two findings a pass, for になります and を行う, times 50 passes.
    for (int c : counts) EXPECT_EQ(c, 100);
}
