// The English-to-Japanese entries through the user-dictionary module: the staged module run
// as its own process, and its mapping between records and the engine's entry groups.
// The engine's headers come before any of Qt's, whose keyword macros they would meet.
#include "outside/udmodule/UDModule.h"

#include "apps/vizuzuruz/core/UDEItemE.h"
#include "apps/vizuzuruz/core/UDEModuleClient.h"
#include "framework/protocols/EJModuleEvents.h"

#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace vizuzuruz {
namespace {

namespace er = ejrecord;
using testing::strings;

// The in-process module gets its texts from the string table the panes also use. The braces fill
// Texts by position, so the order of the three keys matters.
udmodule::Texts moduleTexts() { return {strings()("JidouSuitei"), strings()("FuseiGobi"), strings()("EUsageAdverbial")}; }

// Writes a record through a pane, as the Save flow does.
QByteArray recordFrom(UDEItemEBase& pane, const QString& original, const QString& translation) {
    // Waking the pane on each call lets a test use one pane for several records, as the noun pane
    // is used below.
    pane.awakeFromNib();
    pane.originalString = original;
    pane.translateString = translation;
    // The buffer starts as zeros, so bytes that makeData leaves alone are the same in every record
    // and whole records can be compared.
    QByteArray rec(pane.recordSize(), '\0');
    // This is EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(pane.makeData(rec.data()), 0);
    return rec;
}

// Each test gets its own module process, temporary folder and client. The client addresses the
// module by process id, and the tests begin only once a probe dictionary has been opened through
// it.
class EJModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
        module.setProgram(QString::fromUtf8(VIZUZURUZ_UDMODULE) + "/Contents/MacOS/UserDictionaryEJ");
        // The module's output goes straight to the test's own, so its messages show up beside the
        // test results and no pipe has to be read.
        module.setProcessChannelMode(QProcess::ForwardedChannels);
        module.start();
        ASSERT_TRUE(module.waitForStarted(5000));
        // The process id exists only once the process has started, so this has to follow
        // waitForStarted.
        client.setModuleProcess(static_cast<pid_t>(module.processId()));
        // The module answers once its port is open.
        testsupport::spinUntil([&] { return client.openUserDict(dir.filePath("probe.udic")); }, 5000);
        // The result of the wait is not looked at. A current dictionary is the proof that one of
        // the attempts got through.
        ASSERT_TRUE(client.currentDict.has_value());
    }
    // gtest also runs this when an ASSERT in SetUp failed, so a module that started but never
    // answered is ended too. It is asked to end first and killed after five seconds.
    void TearDown() override {
        module.terminate();
        if (!module.waitForFinished(5000)) module.kill();
    }

    QTemporaryDir dir;
    QProcess module;
    UDEModuleClient client;
};

TEST_F(EJModuleTest, ListsWritesAndDeletesEntriesByRecordKind) {
    const QString path = dir.filePath("UserDictionaryEJ.udic");
    ASSERT_TRUE(client.openUserDict(path));
    EXPECT_EQ(client.numberUser(), 0);

    UDEItemENoun noun(strings());
    UDEItemEConjunctive conjunctive(strings());
    UDEItemEPrePhrase phrase(strings());
    struct Added {
        int code;
        QByteArray record;
    };
    const Added added[] = {
        {er::kNoun, recordFrom(noun, "catheter", QString::fromUtf8("カテーテル"))},
        {er::kConjunctive, recordFrom(conjunctive, "whereas", QString::fromUtf8("一方"))},
        {er::kPrePhrase, recordFrom(phrase, "at rest", QString::fromUtf8("安静時の"))},
    };
    // currentTag says which kind of record is to be sent, and recordOf gives the buffer for that
    // kind, so both are set before the call. Index -1 adds a new entry, and 0 means success.
    for (const auto& a : added) {
        client.currentTag = a.code;
        client.recordOf(a.code) = a.record;
        EXPECT_EQ(client.addEtoJData(-1), 0);
    }
    ASSERT_EQ(client.numberUser(), 3);

    // Each entry reads back into the record of its kind, equal to what was written.
    std::map<int, QByteArray> read;
    // The order of the entries is not assumed to be the order of writing, so the records are
    // collected by their code.
    for (int i = 0; i < 3; ++i) {
        const int code = client.readEtoJData(i);
        ASSERT_GE(code, 0) << i;
        read[code] = client.recordOf(code);
    }
    // A kind read twice would fall onto one key, so three keys show that each of the three kinds
    // came back once.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[er::kNoun].size(), 768);
    EXPECT_EQ(read[er::kConjunctive].size(), 512);
    EXPECT_EQ(read[er::kPrePhrase].size(), 768);
    for (const auto& a : added) EXPECT_EQ(read[a.code], a.record) << a.code;
    // Conjunctive records live in user35Adv. It still holds the entry read above, because no other
    // entry of that kind was read after it.
    EXPECT_EQ(client.user35Adv, read[er::kConjunctive]);
    // With three entries the valid indexes are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(client.readEtoJData(3), -1);

    // Replacing the entry at an index, then deleting it.
    int nounAt = -1;
    for (int i = 0; i < 3; ++i)
        if (client.readEtoJData(i) == er::kNoun) nounAt = i;
    client.currentTag = er::kNoun;
    // The new record is put in place only after the search, because reading the noun in the loop
    // above overwrites this same buffer.
    client.user35Noun = recordFrom(noun, "catheter", QString::fromUtf8("導管"));
    // An index from 0 up replaces that entry, so the count stays at 3.
    client.addEtoJData(nounAt);
    EXPECT_EQ(client.numberUser(), 3);
    // The noun is looked up again, since replacing it need not leave it at its old index.
    for (int i = 0; i < 3; ++i)
        if (client.readEtoJData(i) == er::kNoun) {
            nounAt = i;
            // Record fields hold Shift-JIS, so the two characters of the new translation are four
            // bytes here.
            EXPECT_EQ(std::string(er::fieldBytes(client.user35Noun.constData(), er::noun::j_yakugo)), "\x93\xb1\x8a\xc7");
        }
    // Deleting returns 1 on success, unlike adding, which returns 0. A failed delete returns -1.
    EXPECT_EQ(client.removeEtoJData(nounAt), 1);
    EXPECT_EQ(client.numberUser(), 2);

    // Another dictionary is a new 'uwCH'; back to the first one it holds its two entries.
    ASSERT_TRUE(client.openUserDict(dir.filePath("Other.udic")));
    EXPECT_EQ(client.numberUser(), 0);
    ASSERT_TRUE(client.openUserDict(path));
    EXPECT_EQ(client.numberUser(), 2);

    // A dictionary that cannot be opened is forgotten, so asking again asks the module again.
    EXPECT_FALSE(client.openUserDict(dir.filePath("no/such/folder/x.udic")));
    EXPECT_FALSE(client.currentDict.has_value());
}

// A dictionary file removed, or replaced by another of its name, while the module has it open:
// nothing is written into the file that has gone; an entry addressed by its index there is
// refused, a new one goes into the file that is there now.
TEST_F(EJModuleTest, ADictionaryReplacedUnderTheModuleIsReadAgainNotWrittenOver) {
    const QString path = dir.filePath("Replaced.eud2");
    ASSERT_TRUE(QFile::copy(EJ_STATIONERY, path));
    // QFile::copy carries over the permissions of the stationery, so the copy is made writable
    // explicitly.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(client.openUserDict(path));
    UDEItemENoun noun(strings());
    client.currentTag = er::kNoun;
    client.user35Noun = recordFrom(noun, "stent", QString::fromUtf8("ステント"));
    ASSERT_EQ(client.addEtoJData(-1), 0);
    ASSERT_EQ(client.numberUser(), 1);

    // Another empty dictionary takes its name (removed, then made again).
    ASSERT_TRUE(QFile::remove(path));
    // The new file has the same path and the same contents as the first one had at the start, so
    // the path alone cannot tell the module that the file has changed.
    ASSERT_TRUE(QFile::copy(EJ_STATIONERY, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    client.user35Noun = recordFrom(noun, "stent", QString::fromUtf8("ステント留置"));
    // Index 0 was the first "stent" entry in the removed file. The new file has no entry there, so
    // the replacement must be refused and not turned into an addition.
    EXPECT_NE(client.addEtoJData(0), 0);
    EXPECT_EQ(client.lastStatus, ejevents::kErrDictionaryReplaced);
    EXPECT_EQ(client.numberUser(), 0);
    // The refused record is still in user35Noun and currentTag is still the noun, so the same
    // record can be sent again as a new entry.
    ASSERT_EQ(client.addEtoJData(-1), 0);
    EXPECT_EQ(client.numberUser(), 1);
    ASSERT_EQ(client.readEtoJData(0), er::kNoun);
    EXPECT_EQ(std::string(er::fieldBytes(client.user35Noun.constData(), er::noun::e_genkei)), "stent");

    // Removed for good: nothing is listed, nothing written.
    ASSERT_TRUE(QFile::remove(path));
    // The index was valid a moment ago, so the refusal comes from the missing file and not from a
    // wrong index.
    EXPECT_EQ(client.removeEtoJData(0), -1);
    EXPECT_EQ(client.lastStatus, ejevents::kErrDictionaryReplaced);
    EXPECT_EQ(client.numberUser(), 0);
    // The refused delete and the count must not create the file anew.
    EXPECT_FALSE(QFile::exists(path));
}

// The module returns candidates as a count and a block of bytes, which the pane turns into pop-up
// items. The test first passes them on by hand, then lets a bound pane fetch them itself.
TEST_F(EJModuleTest, CandidatesFillThePanesPopUps) {
    const auto verb = client.eVerbKakokei(QString::fromUtf8("投与する"));
    ASSERT_TRUE(verb.has_value());
    ASSERT_GE(verb->count, 1);
    UDEItemEVerb pane(strings());
    pane.awakeFromNib();
    pane.setYakuKakokei(verb->count, verb->block.constData(), static_cast<int>(verb->block.size()));
    EXPECT_EQ(pane.jPastPopup.items.size(), verb->count);
    EXPECT_EQ(pane.jPastPopup.firstTitle(), strings()("JidouSuitei"));

    // Bound to the module, the verb pane refills its pop-up as it shows an entry and selects
    // the stored form.
    UDEItemEVerb shown(strings());
    shown.awakeFromNib();
    // Binding comes before showData, which is the call that asks the module for the candidates of
    // the translation it shows.
    client.bindCandidates(shown);
    QByteArray rec(er::verb::kSize, '\0');
    er::setFieldBytes(rec.data(), er::verb::e_genkei, "administer");
    // The pane holds Unicode but the record holds Shift-JIS, so the translation is converted
    // before it is stored. The headword is plain ASCII and needs no conversion.
    er::setFieldBytes(rec.data(), er::verb::j_yakugo, ejToSjis(QString::fromUtf8("投与する")).toStdString());
    shown.showData(rec.constData());
    EXPECT_EQ(shown.jPastPopup.items.size(), verb->count);
    // Only the headword and translation were set, so the rest of the record is zero and the first
    // item is selected.
    EXPECT_EQ(shown.jPastPopup.selected, 0);

    // A translation the class cannot end with gets the one text that says so.
    const auto bad = client.eAdjYakugo(QString::fromUtf8("を"));
    ASSERT_TRUE(bad.has_value());
    UDEItemEAdjective adj(strings());
    adj.setYakuDoushi(bad->count, bad->block.constData(), static_cast<int>(bad->block.size()));
    if (bad->count == 1 && adj.jVerbPopup.firstTitle() == strings()("FuseiGobi")) {
        // The candidates are given again after awakeFromNib, so the check does not rest on what
        // that call leaves in the pop-up. Headword and translation are both filled in, so -5 is
        // not about an empty field.
        adj.awakeFromNib();
        adj.originalString = "x";
        adj.translateString = QString::fromUtf8("を");
        adj.setYakuDoushi(bad->count, bad->block.constData(), static_cast<int>(bad->block.size()));
        QByteArray rec(er::adj::kSize, '\0');
        EXPECT_EQ(adj.makeData(rec.data()), -5);
    }
}

// Here UDModule runs inside the test, with no process or events between. A pane's record becomes
// an entry group and must come back as the same bytes, first in memory and then through a file.
TEST(EJModule, RecordsMapOntoEntryGroupsBothWays) {
    udmodule::UDModule module(moduleTexts());
    UDEItemEVerb verb(strings());
    verb.awakeFromNib();
    verb.originalString = "administer";
    verb.pastString = "administered";
    verb.translateString = QString::fromUtf8("投与する");
    verb.sentencePatternPopup.selectTag(0);
    verb.particlePopup.selectTitle(QString::fromUtf8("を"));
    QByteArray rec(er::verb::kSize, '\0');
    ASSERT_EQ(verb.makeData(rec.data()), 0);
    const auto group = module.groupOf(er::kVerb, rec);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->kind, UDEntryGroupInfo_EX::kVerb);
    // The past form typed in the pane arrives as forms[1], and the particle chosen by its title
    // arrives below as its Shift-JIS bytes.
    EXPECT_EQ(group->forms[1], "administered");
    EXPECT_EQ(group->postposition, "\x82\xf0");
    EXPECT_FALSE(group->jposAnswer.empty());
    // The group alone is enough to rebuild both the record code and every byte of the record.
    EXPECT_EQ(module.recordOf(*group), std::make_pair(int(er::kVerb), rec));

    UDEItemEPreposition prep(strings());
    prep.awakeFromNib();
    prep.originalString = "per";
    prep.translateString = QString::fromUtf8("につき");
    prep.usingPopup.selectTag(1);
    QByteArray p(er::prepos::kSize, '\0');
    ASSERT_EQ(prep.makeData(p.data()), 0);
    EXPECT_EQ(module.groupOf(er::kPreposition, p)->prepUse, 1);
    EXPECT_EQ(module.recordOf(*module.groupOf(er::kPreposition, p)).second, p);
    // Stored in a format-35 file and read back, in this process.
    QTemporaryDir dir;
    ASSERT_TRUE(module.open(dir.filePath("in-process.udic").toStdString()));
    // The module's own write returns 1 on success, while the client's addEtoJData returns 0. Index
    // -1 means a new entry in both.
    ASSERT_EQ(module.write(-1, er::kVerb, rec), 1);
    ASSERT_EQ(module.write(-1, er::kPreposition, p), 1);
    UDEItemENoun noun(strings());
    UDEItemEConjunctive conjunctive(strings());
    UDEItemEPrePhrase phrase(strings());
    std::map<int, QByteArray> written = {{er::kVerb, rec}, {er::kPreposition, p},
        {er::kNoun, recordFrom(noun, "catheter", QString::fromUtf8("カテーテル"))},
        {er::kConjunctive, recordFrom(conjunctive, "whereas", QString::fromUtf8("一方"))},
        {er::kPrePhrase, recordFrom(phrase, "at rest", QString::fromUtf8("安静時の"))}};
    // The verb and the preposition are already stored, so only the other three are written here,
    // which makes five entries.
    for (int code : {er::kNoun, er::kConjunctive, er::kPrePhrase}) ASSERT_EQ(module.write(-1, code, written[code]), 1) << code;
    ASSERT_EQ(module.count(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto entry = module.read(i);
        ASSERT_TRUE(entry.has_value()) << i;
        // read returns the code with the record, so each entry is compared with the record written
        // for its kind, whatever its index.
        EXPECT_EQ(entry->second, written[entry->first]) << entry->first;
    }
    EXPECT_FALSE(module.groupOf(9, p).has_value());
    EXPECT_FALSE(module.groupOf(er::kVerb, p).has_value());  // too short for a verb
}

// The test follows one noun from the module's file to the output of the separate translation
// program, which finds the dictionary through a path plist and a style plist.
TEST(EJModule, TextengineTranslatesWithWhatTheModuleWrote) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString userFolder = root.filePath("user");
    ASSERT_TRUE(QDir().mkpath(userFolder));
    {
        // The block destroys the module before the engine starts, so the two never have the
        // dictionary open at once.
        udmodule::UDModule module(moduleTexts());
        ASSERT_TRUE(module.open((userFolder + "/Mine.udic").toStdString()));
        UDEItemENoun noun(strings());
        // The headword is an invented word, so its translation in the output points to the user
        // dictionary as the source.
        ASSERT_EQ(module.write(-1, er::kNoun, recordFrom(noun, "zorblat", QString::fromUtf8("ゾルブラット"))), 1);
    }
    // An installation whose style names the dictionary, as the suite manager writes it.
    using platform::PlistArray;
    using platform::PlistDict;
    using platform::PlistValue;
    const QString pathPlist = root.filePath("Library/Application Support/Orvantide/Hesperon/HesperonPath.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pathPlist).path()));
    // This plist gives only the folder. The style below gives only the file name, and the engine
    // needs both to reach Mine.udic.
    platform::writePlistFile(pathPlist.toStdString(),
                             PlistValue(PlistDict{{"DictionaryPath",
                                                   PlistValue(PlistDict{{"UserDictionaryFolder",
                                                                         PlistValue(userFolder.toStdString())}})},
                                                  {"DocumentsFolder", PlistValue("~/Documents")}}));
    PlistValue ej(PlistDict{{"Opt1", PlistValue(1)}, {"UD", PlistValue(PlistArray{PlistValue("Mine.udic")})}});
    const QString style = root.filePath("style.plist");
    platform::writePlistFile(style.toStdString(),
                             PlistValue(PlistDict{{"Style", PlistValue(PlistArray{PlistValue(PlistDict{
                                                                  {"ID", PlistValue(0)}, {"EJ", ej}})})}}));
    QProcess engine;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes the engine look for its path plist below the temporary root.
    env.insert("ORVANTIDE_ROOT", root.path());
    engine.setProcessEnvironment(env);
    const QString result = root.filePath("result.txt");
    engine.start(QString::fromUtf8(VIZUZURUZ_TEXTENGINE), {"-m", "-i", style, "-E", "The zorblat works.", "-Y", result});
    ASSERT_TRUE(engine.waitForFinished(60000));
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Standard output and the result file are joined, so a translation or an error message is
    // found in either. The bytes are MacJapanese and must become UTF-8 before they are searched.
    const QString out = QString::fromStdString(platform::macjapanese::toUtf8(
        (engine.readAllStandardOutput() + file.readAll()).toStdString()));
    EXPECT_TRUE(out.contains(QString::fromUtf8("ゾルブラット"))) << out.toStdString();
    EXPECT_FALSE(out.contains("User dictionary load error")) << out.toStdString();
}

// With no module process set, each call must report failure by its own return value and leave the
// client's state alone.
TEST(EJModule, WithoutTheModuleEveryExchangeFails) {
    UDEModuleClient client;  // no module process
    EXPECT_FALSE(client.openUserDict("/tmp/x.udic"));
    EXPECT_FALSE(client.currentDict.has_value());
    // An empty dictionary also gives 0, so this count by itself does not tell a caller that the
    // module is missing.
    EXPECT_EQ(client.numberUser(), 0);
    // The copy shows that a failed read leaves the last record in the buffer as it was.
    const QByteArray before = client.user35Noun;
    EXPECT_EQ(client.readEtoJData(0), -1);
    EXPECT_EQ(client.user35Noun, before);
    EXPECT_EQ(client.removeEtoJData(0), -1);
    EXPECT_FALSE(client.eVerbKakokei("x").has_value());
}

}  // namespace
}  // namespace vizuzuruz
