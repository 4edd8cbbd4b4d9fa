// The English-to-Japanese panes: what they write into the records, which check fails first,
// how a record is shown again, and the candidate pop-ups.
#include "apps/vizuzuruz/core/UDEItemE.h"

#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vizuzuruz {
namespace {

using testing::strings;
namespace er = ejrecord;

QString repeat(const QString& piece, int n) { return piece.repeated(n); }

std::string field(const QByteArray& rec, er::Field f) {
    return std::string(er::fieldBytes(rec.constData(), f));
}

// One pane, its strings, and the status and key makeData answers.
struct StatusCase {
    const char* name;
    int code;
    QString original, translation, extra;  // extra: plural, or the verb's past tense
    int status;
    const char* key;
};

std::unique_ptr<UDEItemEBase> paneFor(int code) {
    switch (code) {
    case er::kNoun: return std::make_unique<UDEItemENoun>(strings());
    case er::kVerb: return std::make_unique<UDEItemEVerb>(strings());
    case er::kAdjective: return std::make_unique<UDEItemEAdjective>(strings());
    case er::kAdverb: return std::make_unique<UDEItemEAdverb>(strings());
    case er::kPreposition: return std::make_unique<UDEItemEPreposition>(strings());
    case er::kConjunctive: return std::make_unique<UDEItemEConjunctive>(strings());
    default: return std::make_unique<UDEItemEPrePhrase>(strings());
    }
}

TEST(EJRecords, StatusesFollowTheOrderOfTheChecksAndNameTheirAlertKeys) {
    const QString kanji = QString::fromUtf8("薬");  // two Shift-JIS bytes
    const QString at255 = repeat(kanji, 127) + "a", at256 = repeat(kanji, 128);
    const std::vector<StatusCase> cases = {
        {"noun empty headword wins over a long translation", 0, "", at256, "", -1, "EOriginalError"},
        {"noun long headword", 0, repeat("x", 256), "t", "", -2, "EOriginalLongError"},
        {"noun long plural reports the past tense's key", 0, "dose", "t", repeat("s", 256), -3, "EVerbPastLongError"},
        {"noun empty translation", 0, "dose", "", "", -4, "ETranslateError"},
        {"noun translation of 128 double-byte characters", 0, "dose", at256, "", -5, "ETranslateLongError"},
        {"noun translation of 127 double-byte characters and one byte", 0, "dose", at255, "", 0, ""},
        {"noun headword of 255 bytes", 0, repeat("x", 255), "t", "", 0, ""},
        {"verb long past tense", 1, "dose", "t", repeat("d", 300), -3, "EVerbPastLongError"},
        {"verb empty translation", 1, "dose", "", "", -7, "ETranslateError"},
        {"verb long translation", 1, "dose", at256, "", -8, "ETranslateLongError"},
        {"verb with empty forms", 1, "dose", QString::fromUtf8("投与する"), "", 0, ""},
        {"adjective empty translation", 2, "acute", "", "", -3, "ETranslateError"},
        {"prepositional phrase long headword", 6, repeat("y", 256), "t", "", -2, "EOriginalLongError"},
        {"adverb long translation", 3, "orally", at256, "", -4, "ETranslateLongError"},
        {"conjunctive empty headword", 5, "", "t", "", -1, "EOriginalError"},
        {"preposition empty translation", 4, "per", "", "", -3, "ETranslateError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = paneFor(c.code);
        pane->awakeFromNib();
        pane->originalString = c.original;
        pane->translateString = c.translation;
        if (auto* noun = dynamic_cast<UDEItemENoun*>(pane.get())) noun->inflectionString = c.extra;
        if (auto* verb = dynamic_cast<UDEItemEVerb*>(pane.get())) verb->pastString = c.extra;
        QByteArray rec(pane->recordSize(), '\x55');
        EXPECT_EQ(pane->makeData(rec.data()), c.status);
        EXPECT_EQ(pane->alertKey(c.status), QString::fromLatin1(c.key));
    }
    // Every key the panes report is in the string table.
    for (int code = 0; code <= 6; ++code) {
        for (int status = -1; status >= -9; --status) {
            const QString key = paneFor(code)->alertKey(status);
            if (!key.isEmpty()) {
                EXPECT_FALSE(strings()(key).isEmpty()) << key.toStdString();
            }
        }
    }
}

TEST(EJRecords, RecordsHoldExactBytesAndShowAgain) {
    // A noun: three fields, NUL-terminated, the rest of each field zero.
    UDEItemENoun noun(strings());
    noun.awakeFromNib();
    noun.originalString = "dose";
    noun.inflectionString = "doses";
    noun.translateString = QString::fromUtf8("用量");
    QByteArray rec(er::noun::kSize, '\x55');
    ASSERT_EQ(noun.makeData(rec.data()), 0);
    QByteArray expected(er::noun::kSize, '\0');
    expected.replace(0, 4, "dose");
    expected.replace(256, 5, "doses");
    expected.replace(512, 4, "\x97\x70\x97\xca");  // 用量 in Shift-JIS
    EXPECT_EQ(rec, expected);

    // A verb: the sentence pattern as a host int32, "JidouSuitei" stored as an empty past form,
    // the particle by its title; shown again it gives the same strings and posts its note.
    UDEItemEVerb verb(strings());
    verb.awakeFromNib();
    std::vector<std::pair<std::string, QString>> notes;
    verb.noteTranslation = [&](const char* name, const QString& text) { notes.emplace_back(name, text); };
    verb.originalString = "administer";
    verb.thirdPersonString = "administers";
    verb.translateString = QString::fromUtf8("投与する");
    verb.sentencePatternPopup.selectTag(2);
    verb.particlePopup.selectTitle(QString::fromUtf8("に"));
    verb.jPastPopup.addItem(strings()("JidouSuitei"));
    verb.jPastPopup.selectFirst();
    QByteArray vrec(er::verb::kSize, '\0');
    ASSERT_EQ(verb.makeData(vrec.data()), 0);
    EXPECT_EQ(er::readInt32(vrec.constData(), er::verb::e_jita), 2);
    EXPECT_EQ(field(vrec, er::verb::e_kakokei), "");
    EXPECT_EQ(field(vrec, er::verb::e_sannin), "administers");
    EXPECT_EQ(field(vrec, er::verb::j_yakugokakokei), "");
    EXPECT_EQ(field(vrec, er::verb::j_joshi), "\x82\xc9");  // に

    UDEItemEVerb shown(strings());
    shown.awakeFromNib();
    shown.noteTranslation = verb.noteTranslation;
    shown.particlePopup.selectTitle(QString::fromUtf8("が"));
    shown.showData(vrec.constData());
    EXPECT_EQ(shown.originalField.text, "administer");
    EXPECT_EQ(shown.thirdPersonString, "administers");
    EXPECT_EQ(shown.sentencePatternPopup.selectedTag(), 2);
    EXPECT_EQ(shown.particlePopup.selectedTitle(), QString::fromUtf8("に"));
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().first, kNoteVerbKakokei);
    EXPECT_EQ(notes.back().second, QString::fromUtf8("投与する"));

    // An empty particle leaves the pop-up's choice as it was.
    er::setFieldBytes(vrec.data(), er::verb::j_joshi, "");
    shown.particlePopup.selectTitle(QString::fromUtf8("で"));
    shown.showData(vrec.constData());
    EXPECT_EQ(shown.particlePopup.selectedTitle(), QString::fromUtf8("で"));

    // "FuseiGobi" refuses the verb.
    shown.jPastPopup.removeAll();
    shown.jPastPopup.addItem(strings()("FuseiGobi"));
    shown.jPastPopup.selectFirst();
    EXPECT_EQ(shown.makeData(vrec.data()), -9);

    // A conjunctive and an adverb make identical records.
    UDEItemEAdverb adverb(strings());
    UDEItemEConjunctive conjunctive(strings());
    QByteArray a(er::adv::kSize, '\0'), b(er::adv::kSize, '\1');
    for (auto* pane : std::initializer_list<UDEItemEBase*>{&adverb, &conjunctive}) {
        pane->awakeFromNib();
        pane->originalString = "however";
        pane->translateString = QString::fromUtf8("しかし");
    }
    ASSERT_EQ(adverb.makeData(a.data()), 0);
    ASSERT_EQ(conjunctive.makeData(b.data()), 0);
    EXPECT_EQ(a, b);

    // The preposition stores its usage's title and shows it again.
    UDEItemEPreposition prep(strings());
    prep.awakeFromNib();
    prep.originalString = "per";
    prep.translateString = QString::fromUtf8("につき");
    prep.usingPopup.selectTag(1);
    QByteArray p(er::prepos::kSize, '\0');
    ASSERT_EQ(prep.makeData(p.data()), 0);
    UDEItemEPreposition prepShown(strings());
    prepShown.awakeFromNib();
    prepShown.showData(p.constData());
    EXPECT_EQ(prepShown.usingPopup.selectedTag(), 1);
}

TEST(EJRecords, CandidatePopUpsTakeNSlotsAndTheStoredChoice) {
    QByteArray block(er::kCandidateBlock, '\0');
    auto put = [&](int slot, const char* text) { er::setFieldBytes(block.data(), {slot * 256, 256}, text); };
    put(0, "\x93\x8a\x97\x5e\x82\xb5\x82\xbd");  // 投与した
    put(1, "b");
    put(2, "c");
    put(3, "never shown");
    UDEItemEVerb verb(strings());
    verb.awakeFromNib();
    verb.setYakuKakokei(3, block.constData(), block.size());
    EXPECT_EQ(verb.jPastPopup.titles(), (QStringList{QString::fromUtf8("投与した"), "b", "c"}));
    EXPECT_EQ(verb.jPastPopup.selected, 0);

    // A shown entry's stored form is selected when it is among the candidates.
    QByteArray rec(er::verb::kSize, '\0');
    er::setFieldBytes(rec.data(), er::verb::j_yakugokakokei, "c");
    verb.showData(rec.constData());
    verb.setYakuKakokei(3, block.constData(), block.size());
    EXPECT_EQ(verb.jPastPopup.selectedTitle(), "c");

    // N = 0 empties the pop-up; N over 20 or past the block's end takes only the whole slots.
    UDEItemEAdjective adj(strings());
    adj.setYakuDoushi(0, block.constData(), block.size());
    EXPECT_TRUE(adj.jVerbPopup.items.isEmpty());
    EXPECT_EQ(adj.jVerbPopup.selected, -1);
    adj.setYakuDoushi(500, block.constData(), block.size());
    EXPECT_EQ(adj.jVerbPopup.items.size(), 20);
    adj.setYakuDoushi(5, block.constData(), 2 * 256 + 100);
    EXPECT_EQ(adj.jVerbPopup.items.size(), 2);
}

TEST(EJRecords, PaneModesAndTheScrollArithmetic) {
    UDEItemEVerb verb(strings());
    verb.awakeFromNib();
    EXPECT_FALSE(verb.originalField.editable);
    EXPECT_FALSE(verb.pastField.editable);
    EXPECT_FALSE(verb.partOfSpeech.enabled);
    verb.setEditMode(1);
    EXPECT_TRUE(verb.originalField.editable && verb.ingField.editable && verb.particlePopup.enabled &&
                verb.partOfSpeech.enabled);
    verb.setEditMode(2);
    EXPECT_FALSE(verb.originalField.editable);
    EXPECT_TRUE(verb.translationField.editable && verb.translationIsFirstResponder && verb.pastField.editable);
    verb.setEditMode(7);  // nothing
    EXPECT_TRUE(verb.translationField.editable);

    // The part-of-speech pop-up posts the chosen tag.
    int posted = -1;
    verb.notePartOfSpeech = [&](int tag) { posted = tag; };
    verb.partOfSpeech.selectTag(5);
    verb.selectPartOfSpeech();
    EXPECT_EQ(posted, 5);

    struct Scroll {
        double y, h, fy, fh;
        std::optional<double> origin;
    };
    for (const auto& s : std::vector<Scroll>{
             {0, 100, 10, 50, std::nullopt},   // wholly visible
             {50, 100, 20, 50, 20.0},          // above: its near edge to the top
             {0, 100, 80, 50, 30.0},           // below: its far edge to the bottom
             {30, 100, 0, 50, std::nullopt},   // the new origin would be 0
         }) {
        EXPECT_EQ(moveTopIteOrigin(s.y, s.h, s.fy, s.fh), s.origin) << s.y << " " << s.fy;
    }
}

}  // namespace
}  // namespace vizuzuruz
