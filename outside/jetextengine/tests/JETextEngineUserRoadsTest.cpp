// Japanese to English as a user of the confirmation column, the quick panel or the server reads
// it: sentences of the kinds a translator checks, through the installation's lexicon, MeCab and
// the library, each said as English says it, with no Japanese left.
#include "outside/jetextengine/JeTextEngine.h"

#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <functional>

using namespace jetextengine;

namespace {

struct Installed : ::testing::Test {
    static void SetUpTestSuite() {
        const auto folder = dictionaryFolder(true);
        ASSERT_TRUE(folder);
        dictionary = new JapaneseDictionary(*folder);
        mecab = new QKMecabEngine(kDefaultMecabDictionary);
        const auto file = systemDictionaryJE(true);
        ASSERT_TRUE(file);
        lexicon = new JeLexicon(*file);
    }
    static void TearDownTestSuite() {
        delete dictionary;
        delete mecab;
        delete lexicon;
    }
    static std::string english(const std::string& japanese) {
        Translator engine(*dictionary, *mecab, nullptr, {}, lexicon, true);
        return engine.render(japanese).text;
    }
    static bool hasJapanese(const std::string& text) {
        for (char16_t c : platform::utf8ToUtf16(text))
            if ((c >= u'\u3040' && c <= u'\u30FF') || (c >= u'\u4E00' && c <= u'\u9FFF')) return true;
        return false;
    }

    static JapaneseDictionary* dictionary;
    static QKMecabEngine* mecab;
    static JeLexicon* lexicon;
};
JapaneseDictionary* Installed::dictionary = nullptr;
QKMecabEngine* Installed::mecab = nullptr;
JeLexicon* Installed::lexicon = nullptr;

struct Case {
    const char* japanese;
    const char* english;
};

void expectEnglish(std::initializer_list<Case> cases, const std::function<std::string(const std::string&)>& render,
                   const std::function<bool(const std::string&)>& japaneseIn) {
    for (const Case& c : cases) {
        const std::string got = render(c.japanese);
        EXPECT_EQ(got, c.english) << c.japanese;
        EXPECT_FALSE(japaneseIn(got)) << c.japanese << " -> " << got;
    }
}

}  // namespace

using JETextEngineUserRoads = Installed;

// The issue's own sentences, and the particles as the roles they mark: は the topic, が the
// subject (or what is liked, wanted, understood), を the object, に/へ/で/から/まで/と/の as
// English prepositions or the possessive; the English in subject-verb-object order.
TEST_F(JETextEngineUserRoads, ParticlesAreRolesInEnglishOrder) {
    expectEnglish(
        {
            {"患者は頭が痛い。", "The patient's head hurts."},
            {"私は学生です。", "I am a student."},
            {"医師に相談してください。", "Please consult a doctor."},
            {"先生は私たちに英語を教えた。", "The teacher taught English to us."},
            {"彼女は友達と東京から大阪まで電車で行った。", "She went with the friend from Tokyo to Osaka by the train."},
            {"彼らは公園で遊んでいます。", "They are playing in the park."},
            {"子供は犬が好きです。", "The child likes a dog."},
            {"私の兄は医者です。", "My brother is a doctor."},
            {"私の一番の友人は医者です。", "My best friend is a doctor."},
            {"これらの薬は効きます。", "These medicines take effect."},
            {"私は彼と映画を見た。", "I saw a film with him."},
            {"喫煙は母親の健康に影響する。", "The smoking affects the mother's health."},
            {"彼はフランス語は知らない。", "He does not know French."},
            {"主な症状は頭痛、発熱と吐き気です。", "The main symptom is a headache, fever, and nausea."},
            {"結局、検査と手術が必要だった。", "The test and surgery were necessary after all."},
            {"この部屋には窓が二つあります。", "There are two windows in this room."},
            {"彼女は毎朝６時に起きる。", "She gets up every morning at 6 o'clock."},
            {"これらの中から１つ選びなさい。", "Choose one from among these."},
            {"高血圧の患者は薬を飲まなければなりません。", "The patient with high blood pressure must take medicine."},
        },
        english, hasJapanese);
}

// Inflections as tense, negation, politeness, voice and mood: た, ない/ません, れる/られる,
// たい, ている, てください, ことがある, ことができる, べき, なければならない, かもしれない.
TEST_F(JETextEngineUserRoads, InflectionsAreTenseNegationVoiceAndMood) {
    expectEnglish(
        {
            {"彼は学校へ行かなかった。", "He did not go to school."},
            {"手紙は彼に書かれた。", "The letter was written by him."},
            {"そのケーキは母に食べられた。", "The cake was eaten by my mother."},
            {"この文書は英語に翻訳された。", "This document was translated into English."},
            {"薬が処方箋に加えられた。", "Medicine was added to the prescription."},
            {"私は本を読みたい。", "I want to read a book."},
            {"彼女は泣いている。", "She is crying."},
            {"彼は疲れている。", "He is tired."},
            {"部屋が静かになった。", "The room became quiet."},
            {"彼女は妊娠している。", "She is pregnant."},
            {"窓を開けてください。", "Please open a window."},
            {"このことを誰にも言わないでください。", "Please do not say this thing to anyone."},
            {"彼は三回ロンドンに行った事がある。", "He has gone three times to London."},
            {"私は泳ぐことができる。", "I can swim."},
            {"私は泳げない。", "I cannot swim."},
            {"毎日運動するべきです。", "Should exercise every day."},
            {"雨が降るかもしれない。", "It may rain."},
            {"明日は雨が降るでしょう。", "It will probably rain tomorrow."},
            {"ここでたばこを吸ってはいけません。", "Must not smoke here."},
            {"食べすぎないようにしてください。", "Please make sure not to overeat."},
            {"あなたはどこに住んでいますか。", "Where do you live?"},
            {"これは何ですか。", "What is this?"},
        },
        english, hasJapanese);
}

// Clauses that lead into others: because, when, and, the clause as a noun, what is thought.
TEST_F(JETextEngineUserRoads, ClausesLeadIntoTheMainClause) {
    expectEnglish(
        {
            {"彼は疲れていたので、早く寝た。", "Because he was tired, he slept early."},
            {"熱があるときは、この薬を飲んでください。", "When there is fever, please take this medicine."},
            {"この薬は食後に飲んでください。", "Please take this medicine after meals."},
            {"私たちはボストンに行き、そこに一週間滞在した。", "We went to Boston and stayed one week there."},
            {"この本を読むのはいい考えです。", "Reading this book is a good idea."},
            {"私は彼が来ると思う。", "I think that he will come."},
            {"来てくださってありがとうございます。", "Thank you for coming."},
            {"私は彼が好きだが、彼は私が嫌いだ。", "I like him, but he dislikes me."},
            {"彼は医者だ、または彼は看護師だ。", "He is a doctor, or he is a nurse."},
            {"加えて、私たちは分析を行いました。", "In addition, we performed an analysis."},
            {"妊娠する前に健康だった女性でも合併症を経験することがある。",
             "Even the woman who was healthy before becoming pregnant can experience a complication."},
            {"食事をする前に薬を飲んだ場合は、医師に相談してください。",
             "If took medicine before dining, please consult a doctor."},
        },
        english, hasJapanese);
}

// A heading has no end mark, no article and no capital of its own (the style gives it its
// capitals); a word no dictionary knows is kept as it stands.
TEST_F(JETextEngineUserRoads, HeadingsAndUnknownWords) {
    EXPECT_EQ(english("頭、足"), "head, foot");
    EXPECT_EQ(english("心房細動"), "atrial fibrillation");
    EXPECT_EQ(english("ゾルバニンと心房細動"), "ゾルバニン and atrial fibrillation");
    EXPECT_EQ(english(""), "");
    EXPECT_EQ(english("。"), "");
}
