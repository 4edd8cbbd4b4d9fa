// The sample library as the build installs it: set-up, headword and meaning searches.
#include "LibraryFixture.h"

using namespace ejdict;
using namespace ejdict::test;

TEST(SampleLibrary, SetsUpOnTheInstalledFolder) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    // The folder without its "/" runs the file names into the folder's own name.
    std::string noSlash = sampleFolder();
    noSlash.pop_back();
    EXPECT_EQ(InitAPI(noSlash.c_str(), nullptr, nullptr), kAlreadyOpen);
    EXPECT_EQ(midasiE("apple").status, kOk);  // the first set-up is still usable
}

TEST(SampleLibrary, RefusesAFolderWithoutItsSlash) {
    std::string noSlash = sampleFolder();
    noSlash.pop_back();
    EXPECT_EQ(InitAPI(noSlash.c_str(), nullptr, nullptr), kBasicFilesMissing);
    EXPECT_EQ(InitAPI(nullptr, nullptr, nullptr), kBadArgument);
    EXPECT_EQ(EndAPI(), kNotOpen);
}

TEST(SampleLibrary, EnglishHeadwordsInTheirOrder) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    auto r = midasiE("app");
    ASSERT_EQ(r.status, kOk);
    EXPECT_EQ(r.utf8(), (std::vector<std::string>{
                            "***ap･ple [りんご, リンゴの木]",
                            "apple-pie [アップルパイ]",
                            "ap･ple･sauce [りんごソース]",
                            "ap･ply [適用する; 塗る]",
                            "ap･proach [接近, 取り組み方]",
                        }));
    std::size_t total = 0;
    for (const auto& i : r.items) total += 2 + i.size() + 1;
    EXPECT_EQ(r.size, total);

    // Two letters find only the word itself; four find the words that begin with them.
    EXPECT_EQ(midasiE("ab").utf8(), std::vector<std::string>{"ab [腹筋]"});
    EXPECT_EQ(midasiE("abc").utf8().size(), 1u);
    EXPECT_EQ(midasiE("appl").items.size(), 4u);
    EXPECT_EQ(midasiE("Rock & Roll").utf8(), std::vector<std::string>{"rock & roll [ロックンロール]"});
    EXPECT_EQ(midasiE("bass").items.size(), 2u);
    EXPECT_EQ(midasiE("zzz").status, kOk);
    EXPECT_TRUE(midasiE("zzz").items.empty());
    EXPECT_EQ(midasiE("ap1").status, kBadArgument);
}

TEST(SampleLibrary, ImportanceModes) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    EXPECT_EQ(midasiE("ap", 0).items.size(), 0u);
    auto top = midasiE("app", 1);
    EXPECT_EQ(top.utf8(), std::vector<std::string>{"***ap･ple [りんご, リンゴの木]"});
    EXPECT_EQ(midasiE("car", 2).utf8(), std::vector<std::string>{"**care･ful [注意深い, 慎重な]"});
    EXPECT_EQ(midasiE("app", 3).status, kBadArgument);
    EXPECT_EQ(midasiE("app", 0, 2).status, kUserEnglishMissing);
    EXPECT_EQ(midasiE("app", 0, 3).items.size(), 5u);  // no user dictionary: the basic one alone
}

TEST(SampleLibrary, JapaneseHeadwords) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    // Katakana are searched as their hiragana, and the caller's buffer says so afterwards.
    std::string key = sj("カキ");
    unsigned long size = 0;
    Handle h = nullptr;
    ASSERT_EQ(SerchMidasiJ(key.data(), &size, &h, 1), kOk);
    EXPECT_EQ(u8(key), "かき");
    auto r = take(kOk, size, h, true);
    EXPECT_EQ(r.utf8(), (std::vector<std::string>{"かき [柿]", "かき [牡蠣]", "かき [夏期]", "かきごおり [かき氷]", "かきね [垣根]"}));

    // A kanji among kana goes to the notation index, which shows the notation first.
    EXPECT_EQ(midasiJ("かき氷").utf8(), std::vector<std::string>{"かき氷 [かきごおり]"});
    EXPECT_EQ(midasiJ("柿").utf8(), std::vector<std::string>{"柿 [かき]"});
    EXPECT_EQ(midasiJ("風邪").utf8(), std::vector<std::string>{"風邪 [かぜ]"});
    EXPECT_EQ(midasiJ("りんご").utf8(), std::vector<std::string>{"りんご [林檎]"});
    // The notation index labels such a record by its reading alone.
    EXPECT_EQ(midasiJ("林檎").utf8(), std::vector<std::string>{"りんご"});
    EXPECT_EQ(midasiJ("ヴァイオリン").utf8(), std::vector<std::string>{"ヴァイオリン"});
    EXPECT_EQ(midasiJ("abc").status, kBadArgument);
    EXPECT_EQ(midasiJ("か", 2).status, kUserJapaneseMissing);
}

TEST(SampleLibrary, MeaningsWithFieldFilters) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    auto all = imiE("apple");
    ASSERT_EQ(all.status, kOk);
    ASSERT_EQ(all.items.size(), 1u);
    std::size_t total = 0;
    for (const auto& i : all.items) total += 4 + i.size();
    EXPECT_EQ(all.size, total);

    auto meanings = imiE("apple", nullptr, 3);
    ASSERT_EQ(meanings.items.size(), 1u);
    EXPECT_EQ(meanings.items[0], "\xF5\xD3" + sj("-[名] [Ｃ]\n") + "\xF5\xD4" + sj("りんご, リンゴの木\n"));
    auto phrases = imiE("apple", nullptr, 4);
    EXPECT_EQ(phrases.items[0], "\xF5\xD6\xF5\xB1" + sj("the apple of one's eye") + "\xF5\xC1\n\xF5\xE4" +
                                    sj("目に入れても痛くないもの\n"));
    auto examples = imiE("apple", nullptr, 5);
    EXPECT_EQ(examples.items[0], "\xF5\xD5" + sj("She ate an apple.") + "\xF5\xD8" + sj(" 彼女はりんごを食べた。\n"));
    // A record from which the filter keeps nothing is left out.
    EXPECT_TRUE(imiE("apple-pie", nullptr, 5).items.empty());
    EXPECT_EQ(imiE("apple", nullptr, 2).status, kBadArgument);

    // The note behind "《★" is no translation.
    auto anesthesia = imiE("anesthesia", nullptr, 3);
    ASSERT_EQ(anesthesia.items.size(), 1u);
    EXPECT_EQ(anesthesia.items[0].find(sj("全身")), std::string::npos);
}

TEST(SampleLibrary, ChosenLabelPicksOneHomograph) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    auto labels = midasiE("bass");
    ASSERT_EQ(labels.items.size(), 2u);
    auto both = imiE("bass");
    EXPECT_EQ(both.items.size(), 2u);
    auto one = imiE("bass", labels.items[1].c_str());
    ASSERT_EQ(one.items.size(), 1u);
    EXPECT_NE(one.items[0].find(sj("低音")), std::string::npos);
    EXPECT_TRUE(imiE("bass", "bass [nothing]").items.empty());
}

TEST(SampleLibrary, DerivationsAndSpellingCrossReferences) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    // A derived form without an entry of its own answers with the word it derives from.
    auto happily = imiE("happily");
    ASSERT_EQ(happily.items.size(), 1u);
    EXPECT_NE(happily.items[0].find(sj("幸せな")), std::string::npos);
    EXPECT_EQ(imiE("carefulness").items.size(), 1u);

    // "《英》 = color" brings the records of color after the record of colour.
    auto colour = imiE("colour");
    ASSERT_EQ(colour.items.size(), 2u);
    EXPECT_NE(colour.items[0].find(sj("《英》 = color")), std::string::npos);
    EXPECT_NE(colour.items[1].find(sj("色彩")), std::string::npos);
    auto analyze = imiE("analyze", nullptr, 3);
    ASSERT_EQ(analyze.items.size(), 2u);
    EXPECT_NE(analyze.items[1].find(sj("分析する")), std::string::npos);
    // A note without "=" is no cross-reference.
    EXPECT_EQ(imiE("center").items.size(), 1u);
}

TEST(SampleLibrary, JapaneseMeanings) {
    OpenLibrary lib(sampleFolder());
    ASSERT_EQ(lib.status, kOk);
    auto kaki = imiJ("カキ");
    ASSERT_EQ(kaki.status, kOk);
    EXPECT_EQ(kaki.items.size(), 3u);
    std::string oyster = "かき [牡蠣]";
    auto one = imiJ("かき", &oyster);
    ASSERT_EQ(one.items.size(), 1u);
    EXPECT_NE(one.items[0].find("oyster"), std::string::npos);
    // By notation: the label of the notation index.
    std::string byNotation = "牡蠣 [かき]";
    EXPECT_EQ(imiJ("牡蠣", &byNotation).items.size(), 1u);

    auto phrases = imiJ("いしゃ", nullptr, 4);
    ASSERT_EQ(phrases.items.size(), 1u);
    EXPECT_EQ(phrases.items[0], "\xF5\xD5" + sj("¶医者にかかる") + "\xF5\xD8" + sj(" see a doctor\n"));
    auto sentences = imiJ("いしゃ", nullptr, 5);
    ASSERT_EQ(sentences.items.size(), 1u);
    EXPECT_EQ(sentences.items[0], "\xF5\xD6" + sj("[文例]") + "\x1B" + sj("医者を呼んでください。") + "\xF5\xD8" +
                                      sj(" Please call a doctor.\n") + "\xF5\xD6" + sj("/彼は医者になった。") +
                                      "\xF5\xD8" + sj(" He became a doctor.\n"));
    EXPECT_TRUE(imiJ("みみ", nullptr, 5).items.empty());
}
