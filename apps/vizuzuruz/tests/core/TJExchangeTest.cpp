/*
 * Sends dictionary entries through the exchange path in both directions: an XML document becomes
 * rows in a temporary user dictionary, and those rows are written out again and compared with the
 * source text. The fixture opens the store and hands it to the controller, and import, export and
 * the direct column reads then all share it. One test replaces the XML side with an editor pane,
 * to check that pane and row agree on the same columns. The rest feed in unknown, overlong,
 * malformed or externally referencing input and check which rows remain.
 */
#include "apps/vizuzuruz/core/UDETJController.h"
#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace vizuzuruz;
using vizuzuruz::testing::strings;

namespace {

// One Entry per part of speech (the article feature is named by the label of "TJKANSHI", which
// is also the determiner's English category), in headword order, as the writer spells them: irregular
// forms, base words other than the last, and every value code that the reader restores.
const char* const kNineEntries =
    "<Entry><Language Name=\"Japanese\"><POS Name=\"Noun\"><Inflections><Base-Form>いし</Base-Form></Inflections>"
    "<Features><TJTOUROKU/><TJIMI/><TJDEMAE/><TJNIMAE/></Features></POS></Language>"
    "<Language Name=\"English\"><POS Name=\"noun\"><Inflections><Base-Form>blood pressure</Base-Form></Inflections>"
    "<Features><TJHATSUON>C</TJHATSUON><TJKATSUYOUGO>1</TJKATSUYOUGO><TJFUKUSUKEI>/blood pressures</TJFUKUSUKEI>"
    "<TJSHOYUKAKU>'s</TJSHOYUKAKU><限定詞>THE</限定詞></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"ProperNoun\"><Inflections><Base-Form>うえの</Base-Form></Inflections>"
    "<Features><TJTOUROKU/><TJIMI>人</TJIMI><TJDEMAE/><TJNIMAE/><TJSHURUI>姓</TJSHURUI><TJSEX/></Features></POS></Language>"
    "<Language Name=\"English\"><POS Name=\"noun\"><Inflections><Base-Form>Ueno</Base-Form></Inflections>"
    "<Features><TJHATSUON>V</TJHATSUON><TJKATSUYOUGO/><TJFUKUSUKEI>O</TJFUKUSUKEI><TJSHOYUKAKU/>"
    "<限定詞>無</限定詞></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"SahenNoun\"><Inflections><Base-Form>かんさつ</Base-Form></Inflections>"
    "<Features><TJTOUROKU/><TJIMI/><TJUKEMI/><TJKANOU/><TJISHISEI/><TJTEIRU/><TJDEMAE/><TJNIMAE/><TJNAGAINEN/></Features>"
    "</POS></Language><Language Name=\"English\"><POS Name=\"noun\"><Inflections><Base-Form>close observation</Base-Form>"
    "</Inflections><Features><TJHATSUON/><TJKATSUYOUGO/><TJFUKUSUKEI>U</TJFUKUSUKEI><TJSHOYUKAKU>'</TJSHOYUKAKU>"
    "<限定詞/></Features></POS><POS Name=\"verb\"><Inflections><Base-Form>observe closely</Base-Form></Inflections>"
    "<Features><TJHATSUON>V</TJHATSUON><TJKATSUYOUGO>1</TJKATSUYOUGO><TJSANTANGEN>/observes</TJSANTANGEN>"
    "<TJGENZAIBUN/><TJKAKABUN>/observed/observed</TJKAKABUN><TJFUKUSHIJI/><TJFUKUSHIHO/></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Verb\"><Inflections><Base-Form>きる</Base-Form></Inflections>"
    "<Features><TJTOUROKU/><TJSHURUI>五段</TJSHURUI><TJUKEMI/><TJKANOU/><TJISHISEI/><TJTEIRU/></Features></POS></Language>"
    "<Language Name=\"English\"><POS Name=\"verb\"><Inflections><Base-Form>wear</Base-Form></Inflections>"
    "<Features><TJHATSUON/><TJKATSUYOUGO/><TJSANTANGEN/><TJGENZAIBUN>/wearing</TJGENZAIBUN>"
    "<TJKAKABUN>/wore/worn</TJKAKABUN><TJFUKUSHIJI/><TJFUKUSHIHO/></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Nominal Adjective\"><Inflections><Base-Form>しずかだ</Base-Form>"
    "</Inflections><Features><TJTOUROKU/><TJSHURUI/></Features></POS></Language><Language Name=\"English\">"
    "<POS Name=\"adjective\"><Inflections><Base-Form>quiet</Base-Form></Inflections><Features><TJHATSUON>C</TJHATSUON>"
    "<TJKATSUYOUGO/><TJHIKAKU>ER</TJHIKAKU><TJSHUSHOKU>前置</TJSHUSHOKU></Features></POS><POS Name=\"adverb\">"
    "<Inflections><Base-Form>quietly</Base-Form></Inflections><Features><TJHATSUON/><TJKATSUYOUGO/>"
    "<TJHIKAKU>M</TJHIKAKU><TJSHUSHOKU/></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Adjective\"><Inflections><Base-Form>しろい</Base-Form></Inflections>"
    "<Features><TJTOUROKU/></Features></POS></Language><Language Name=\"English\"><POS Name=\"adjective\"><Inflections>"
    "<Base-Form>snow white</Base-Form></Inflections><Features><TJHATSUON/><TJKATSUYOUGO>1</TJKATSUYOUGO>"
    "<TJHIKAKU>/whiter/whitest</TJHIKAKU><TJSHUSHOKU>前置</TJSHUSHOKU></Features></POS><POS Name=\"adverb\"><Inflections>"
    "<Base-Form>whitely</Base-Form></Inflections><Features><TJHATSUON/><TJKATSUYOUGO/><TJHIKAKU>N</TJHIKAKU>"
    "<TJSHUSHOKU/></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Adverb\"><Inflections><Base-Form>すぐ</Base-Form></Inflections>"
    "<Features><TJTOUROKU/><TJSHURUI/></Features></POS></Language><Language Name=\"English\"><POS Name=\"adverb\">"
    "<Inflections><Base-Form>soon</Base-Form></Inflections><Features><TJHATSUON/><TJKATSUYOUGO/>"
    "<TJHIKAKU>/sooner/soonest</TJHIKAKU><TJSHUSHOKU/></Features></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Determiner\"><Inflections><Base-Form>その</Base-Form></Inflections>"
    "<Features><TJTOUROKU/></Features></POS></Language><Language Name=\"English\"><POS Name=\"det\"><Inflections>"
    "<Base-Form>that</Base-Form></Inflections><Features/></POS></Language></Entry>"

    "<Entry><Language Name=\"Japanese\"><POS Name=\"Counting Suffix\"><Inflections><Base-Form>ほん</Base-Form></Inflections>"
    "<Features><TJTOUROKU/></Features></POS></Language><Language Name=\"English\"><POS Name=\"quant\"><Inflections>"
    "<Base-Form>volume</Base-Form></Inflections><Features><TJFUKUSUKEI>/volumes</TJFUKUSUKEI></Features></POS>"
    "</Language></Entry>";

// Declaration, line breaks and root element match the writer's output exactly, so an import source
// built here can be compared with an export as whole text.
QByteArray document(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictEntryExportData version=\"2.0JE\">" + entries +
           "</DictEntryExportData>\n";
}

// The arguments are pasted in without escaping, so a caller must pass "&amp;" for an ampersand and
// can also pass an entity reference on purpose. The English side is a noun whatever pos says, and
// both feature lists are empty, so the reader has to fall back on its defaults.
QByteArray entry(const char* pos, const char* src, const char* trn)
{
    return QByteArray("<Entry><Language Name=\"Japanese\"><POS Name=\"") + pos + "\"><Inflections><Base-Form>" + src +
           "</Base-Form></Inflections><Features/></POS></Language><Language Name=\"English\"><POS Name=\"noun\">"
           "<Inflections><Base-Form>" + trn + "</Base-Form></Inflections><Features/></POS></Language></Entry>";
}

class TJExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto sql = std::make_unique<UserSql>();
        // The store is opened and checked while it is still held here, because the pointer is
        // empty after the move. A failed assertion in SetUp keeps the test body from running
        // against a controller without a store.
        ASSERT_TRUE(sql->initSQL(vizuzuruz::testing::makeDictionary(dir)));
        c.setUserSql(std::move(sql));
    }
    // The optional result lets a test look at the counters as well as the text. Each call writes
    // to the same path, so what comes back is the latest export.
    QByteArray exported(TJExportResult* result = nullptr)
    {
        const QString path = dir.filePath("export.xml");
        const TJExportResult r = c.procExport(path);
        // EXPECT is used because an ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(r.written);
        if (result)
            *result = r;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // The stored value of a column for a headword.
    std::string column(const char* pos, const char* src, int index)
    {
        // Part of speech and headword together are the key, so the same headword may be looked up
        // under several parts of speech.
        JERow key;
        key.column[JE_PARAM::kPos] = pos;
        key.column[JE_PARAM::kSrc] = src;
        JE_PARAM p = key.param();
        // A missing row gives "<no row>" and a null column gives an empty string, so a test can
        // tell the two apart. The value is copied into a std::string before clearGetItem ends the
        // read.
        std::string value = c.jeUserSql->getItem(p) ? (p.field[index] ? p.field[index] : "") : "<no row>";
        c.jeUserSql->clearGetItem();
        return value;
    }
    // Declared before the controller, so it is destroyed after it: the store is released before
    // its folder is deleted.
    QTemporaryDir dir;
    UDETJController c{strings()};
};

}  // namespace

// The column checks between import and export matter, because a reader and a writer with the same
// mistake could still reproduce the document.
TEST_F(TJExchangeTest, NinePartsOfSpeechSurviveImportAndExport)
{
    const QByteArray original = document(kNineEntries);
    const TJImportResult in = c.importDocument(original);
    EXPECT_EQ(in.added, 9);
    EXPECT_EQ(c.jeUserSql->count(), 9);
    // Rows hold base words, not positions, and the labels of the choices.
    EXPECT_EQ(column("名詞", "いし", JE_PARAM::str(7)), "blood");
    // A feature value that starts with a slash carries an irregular form: "/blood pressures" is
    // stored as the irregular label in one column and the bare form in the next.
    EXPECT_EQ(column("名詞", "いし", JE_PARAM::str(2)), "不規則変化");
    EXPECT_EQ(column("名詞", "いし", JE_PARAM::str(3)), "blood pressures");
    // Base word positions count from 1, and an empty position means the last word. "close
    // observation" has none and gives "observation"; "observe closely" has 1 and gives "observe".
    EXPECT_EQ(column("サ変名詞", "かんさつ", JE_PARAM::str(7)), "observation");
    EXPECT_EQ(column("サ変名詞", "かんさつ", JE_PARAM::str(17)), "observe");
    // "/observed/observed" holds two forms, the past and then the past participle; this column
    // receives the second.
    EXPECT_EQ(column("サ変名詞", "かんさつ", JE_PARAM::str(15)), "observed");
    EXPECT_EQ(column("固有名詞", "うえの", JE_PARAM::str(4)), "冠詞なし");
    // This column belongs to the adverb half. The document gives ER for the adjective and M for
    // the adverb, and M is what turns into "more / most".
    EXPECT_EQ(column("形容動詞", "しずかだ", JE_PARAM::str(7)), "more / most");
    // Again the adverb's code counts: N becomes the label for no change, although the adjective
    // half has the irregular pair whiter and whitest.
    EXPECT_EQ(column("形容詞", "しろい", JE_PARAM::str(7)), "変化しない");
    EXPECT_EQ(column("連体詞", "その", JE_PARAM::str(6)), "限定詞");
    EXPECT_EQ(column("助数詞", "ほん", JE_PARAM::kTrn), "volume");
    // The suffix has its own label for a changing plural, so "/volumes" does not become the
    // irregular label used for nouns.
    EXPECT_EQ(column("助数詞", "ほん", JE_PARAM::str(1)), "変化する");

    TJExportResult out;
    // The comparison covers the order of entries as well as their content, so the source must list
    // its headwords in the order in which the store returns them. Decoding both sides keeps a
    // failure message readable.
    EXPECT_EQ(QString::fromUtf8(exported(&out)), QString::fromUtf8(original));
    EXPECT_EQ(out.entries, 9);
    EXPECT_EQ(out.skipped, 0);

    // Each of the nine rows already exists under its part of speech and headword, so the store
    // refuses all of them and its count stays at 9.
    EXPECT_EQ(c.importDocument(original).refused, 9) << "a second read adds nothing the store already holds";
    EXPECT_EQ(c.jeUserSql->count(), 9);
}

TEST_F(TJExchangeTest, PaneToRowAndBackFollowTheColumnTable)
{
    auto& e = c.tjSahenNoun;
    // This also selects tag 3 in the part-of-speech pop-up, from which the row later gets its part
    // of speech.
    e.clearItem(3);
    e.tjMidashiField.text = "かんさつ";
    e.tjYakugoField.text = "close observation";
    // Without this call the list would still hold only "-", and selecting "close" on the next line
    // would find nothing.
    e.controlTextDidChange(&e.tjYakugoField);
    e.tjMotoTango.selectTitle("close");
    e.tjVerbYakugoField.text = "observe closely";
    e.controlTextDidChange(&e.tjVerbYakugoField);
    e.tjVerbKako.selectTitle(strings()("Fukisokuhenka"));
    e.tjVerbKakoKeiField.text = "saw";
    e.tjVerbKakoBunshiField.text = "seen";
    // The present participle pop-up keeps its first choice, so this text must not reach the row:
    // its column is expected to be empty.
    e.tjVerbGenzaiField.text = "kept only when irregular";
    // Tags of panes are the part-of-speech code plus 100, so 103 makes getParam read the sa-hen
    // noun pane.
    c.currentTag = 103;
    JERow row;
    c.getParam(row, nullptr);
    EXPECT_EQ(row.column[JE_PARAM::kPos], "サ変名詞");
    EXPECT_EQ(row.column[JE_PARAM::str(7)], "close");
    EXPECT_EQ(row.column[JE_PARAM::str(8)], "observe closely");
    EXPECT_EQ(row.column[JE_PARAM::str(12)], "");
    EXPECT_EQ(row.column[JE_PARAM::str(14)], "saw");
    EXPECT_EQ(row.column[JE_PARAM::str(15)], "seen");
    // No verb base word was chosen, so the preselected last word of "observe closely" is stored.
    EXPECT_EQ(row.column[JE_PARAM::str(17)], "closely");

    // Clearing first makes sure that what is seen afterwards comes from the row and not from the
    // earlier typing.
    e.clearItem(3);
    c.setRow(3, row.param());
    // setRow has to rebuild the word list before it selects the stored base word. "close" is not
    // the default, which would be "observation", so its selection shows that the stored value was
    // applied.
    EXPECT_EQ(e.tjMotoTango.titles(), (QStringList{"close", "observation"}));
    EXPECT_EQ(e.tjMotoTango.selectedTitle(), "close");
    EXPECT_EQ(e.tjVerbMotoTango.selectedTitle(), "closely");
    EXPECT_EQ(e.tjVerbKakoBunshiField.text, "seen");

    // The row still holds the sa-hen noun from above, so the empty part of speech shows that
    // getParam clears it even when it has nothing to fill in.
    c.currentTag = 108;  // no pane: nothing filled, nothing appended
    c.getParam(row, nullptr);
    EXPECT_TRUE(row.column[JE_PARAM::kPos].empty());
}

TEST_F(TJExchangeTest, ExportSkipsRowsOfUnknownPartsOfSpeechAndGoesOn)
{
    // The unknown part of speech stands between two known ones, so an export that stopped there
    // would lose the third row. The store itself accepts any part of speech.
    for (const char* pos : {"名詞", "Nomen", "名詞"}) {
        static int n = 0;
        JERow r;
        r.column[JE_PARAM::kPos] = pos;
        // Both nouns need different headwords, because the pair of part of speech and headword
        // must be unique.
        r.column[JE_PARAM::kSrc] = std::string("あ") + std::to_string(n++);
        r.column[JE_PARAM::kTrn] = "word";
        ASSERT_TRUE(c.jeUserSql->addItem(r.param()));
    }
    TJExportResult result;
    const QByteArray xml = exported(&result);
    EXPECT_EQ(result.entries, 2);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_TRUE(xml.contains("あ0") && xml.contains("あ2"));
    EXPECT_FALSE(xml.contains("あ1"));
}

TEST_F(TJExchangeTest, AnEmptyDictionaryIsARootWithoutEntries)
{
    // With no entries the root is written as a single closed tag, so the text differs from what
    // document() gives for empty content.
    EXPECT_EQ(exported(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictEntryExportData version=\"2.0JE\"/>\n");
    // Export does not create missing folders; it reports that nothing was written.
    EXPECT_FALSE(c.procExport(dir.filePath("no/such/folder/x.xml")).written);
}

TEST_F(TJExchangeTest, ReaderJoinsPiecesCutsLongValuesAndSkipsUnknownEntries)
{
    // Each character takes 3 bytes. The limit of 200 bytes falls inside the 67th, so 66
    // characters, or 198 bytes, are kept.
    const QByteArray long70 = QString(70, u'あ').toUtf8();  // 210 bytes
    // An XML parser may deliver text around "&amp;" in several pieces, and the reader has to join
    // them into one value instead of keeping only the last.
    const QByteArray xml = document(entry("Pronoun", "かれ", "he") + entry("Noun", "しお", "salt &amp; pepper") +
                                    entry("Noun", long70.constData(), "long"));
    const TJImportResult result = c.importDocument(xml);
    EXPECT_EQ(result.added, 2) << "an Entry of an unknown Japanese part of speech adds no row";
    EXPECT_EQ(c.jeUserSql->count(), 2);
    EXPECT_EQ(column("名詞", "しお", JE_PARAM::kTrn), "salt & pepper");
    // The row is looked up under the shortened headword, since the cut applies to the headword
    // that is stored.
    EXPECT_EQ(column("名詞", QString(66, u'あ').toUtf8().constData(), JE_PARAM::kTrn), "long")
        << "a value over 200 bytes is cut at a character boundary";
    EXPECT_EQ(column("名詞", "しお", JE_PARAM::str(7)), "pepper") << "no position: the last word";
}

TEST_F(TJExchangeTest, ReaderLoadsNothingFromOutside)
{
    const QString secret = dir.filePath("secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SECRET");
    // Closing writes the content to disk, so a reader that did follow the reference would find the
    // text there.
    file.close();
    // The document type declares x as an external entity pointing at the file, and only the middle
    // entry refers to it.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE DictEntryExportData [<!ENTITY x SYSTEM \"file://" +
                           secret.toUtf8() + "\">]><DictEntryExportData version=\"2.0JE\">" + entry("Noun", "まえ", "before") +
                           entry("Noun", "そと", "&x;") + entry("Noun", "あと", "after") + "</DictEntryExportData>";
    c.importDocument(xml);
    EXPECT_EQ(column("名詞", "まえ", JE_PARAM::kTrn), "before");
    // Either an empty value, other text or no row at all is acceptable here; only the file's
    // content is not.
    EXPECT_NE(column("名詞", "そと", JE_PARAM::kTrn), "SECRET");
    EXPECT_FALSE(exported().contains("SECRET"));
}

TEST_F(TJExchangeTest, AMalformedDocumentKeepsTheEntriesBeforeTheError)
{
    // The closing Language tag arrives while POS is still open, which ends parsing. Two entries
    // were complete by then and stay in the store, so an import is not undone as a whole; the
    // well-formed entry after the error is never reached.
    const QByteArray xml = document(entry("Noun", "いち", "one") + entry("Noun", "に", "two") +
                                    "<Entry><Language Name=\"Japanese\"><POS Name=\"Noun\"></Language>" +
                                    entry("Noun", "さん", "three"));
    c.importDocument(xml);
    EXPECT_EQ(c.jeUserSql->count(), 2);
    EXPECT_EQ(column("名詞", "さん", JE_PARAM::kTrn), "<no row>");
    // A file that cannot be opened counts as an import of zero entries.
    EXPECT_EQ(c.procImport(dir.filePath("missing.xml")).added, 0);
}
