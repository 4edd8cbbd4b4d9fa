/*
 * Checks the storage of translation styles from first load to synchronisation, looking at what
 * reaches the user's plist, the defaults and the service object the fixture supplies. Most tests
 * prepare files first, then make a storage and call loadUserInfor, because later calls work on the
 * styles held in memory. Uploads also need setAwakeFlag(false), and waitForService has to come
 * before a look at what was sent. Two free functions are tested directly as well:
 * insertPublisherDictionary on a style list, and mirrorUserDictionaries on a folder. The service's
 * name relation is reached through a global accessor, so it is state outside any one storage
 * object.
 */
#include "apps/manager/core/DictController.h"
#include "apps/manager/core/StyleOptions.h"

#include "apps/manager/tests/StyleTestSupport.h"

#include "framework/services/QkcFiles.h"
#include "platform/messaging/AppleEvent.h"

#include <QFileInfo>

using namespace manager;
using mgtest::readAll;
using mgtest::writeAll;
using platform::PlistArray;
using platform::PlistValue;

namespace {

PlistArray strings(std::initializer_list<const char*> items) {
    PlistArray a;
    for (const char* i : items) a.emplace_back(i);
    return a;
}

// A missing key or a value that is not an array gives an empty list, so a wrong structure shows up
// as a failed comparison and not as a null dereference.
QStringList namesOf(const PlistValue* list) {
    QStringList names;
    if (list && list->isArray())
        for (const PlistValue& v : list->array()) names << QString::fromStdString(v.string());
    return names;
}

class StyleStorageTest : public mgtest::StyleFixture {};

TEST_F(StyleStorageTest, AFirstStartWritesTheSeedAtOnceWithoutUploading) {
    // The site is up on purpose: with it down, an empty upload list would not show that the first
    // start holds back. The zero connection checks go further, since the load does not even ask
    // whether the site answers.
    service->reachable = true;
    auto storage = makeStorage();
    EXPECT_EQ(storage->loadUserInfor(), StyleStorage::LoadResult::FromSeed);
    ASSERT_TRUE(QFileInfo::exists(files.userPlist));
    EXPECT_TRUE(service->uploads.empty());
    EXPECT_EQ(service->connectionChecks, 0);
    EXPECT_FALSE(defaults.value(kLastUpdate));

    // The seed as it was, with everything it holds, the service list included.
    const PlistValue written = userFile();
    const PlistValue seed = StyleStorageTest::seed();
    EXPECT_EQ(*written.find("Style"), *seed.find("Style"));
    EXPECT_EQ(*written.find("Selection"), *seed.find("Selection"));
    EXPECT_EQ(*written.find("Version"), *seed.find("Version"));
    // The key has to be present as an array, even though it is empty; the null check keeps a
    // missing key from being dereferenced.
    EXPECT_TRUE(written.arrayAt("Server") && written.arrayAt("Server")->empty());

    // The second start reads the user's file and writes nothing.
    const auto before = QFileInfo(files.userPlist).lastModified();
    auto again = makeStorage();
    EXPECT_EQ(again->loadUserInfor(), StyleStorage::LoadResult::FromUser);
    EXPECT_EQ(QFileInfo(files.userPlist).lastModified(), before);
}

TEST_F(StyleStorageTest, TheSeedHoldsWhatTheSuiteReads) {
    const PlistValue seed = StyleStorageTest::seed();
    const PlistArray& styles = *seed.arrayAt("Style");
    ASSERT_LE(styles.size(), 30u);  // the registry reads at most 30
    EXPECT_EQ(styles[0].stringAt("Name"), mgtest::resources().text("NomalStyle").toStdString());
    int separators = 0;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const PlistValue& s = styles[i];
        // A style's ID equals its position, so styles[3] carries ID 3. Inserting a style into the
        // middle of the seed means renumbering those after it.
        EXPECT_EQ(s.integerAt("ID"), std::int64_t(i));
        // The comparison adds 0 or 1, so the total is the number of separator styles; exactly one
        // is expected after the loop.
        separators += s.stringAt("Name") == mgtest::resources().text("keyNameSeparator").toStdString();
        for (const char* key : {"Opt1", "Opt2", "Opt3", "TD", "UD", "UserTMA"}) EXPECT_TRUE(s.find("EJ")->find(key)) << key;
        const PlistValue& je = *s.find("JE");
        for (const char* key : {"Opt1", "Opt2", "Opt3", "TOpt1", "TOpt2", "TOpt3", "TOpt4", "TOpt5", "TD", "UD", "UserTMA"})
            EXPECT_TRUE(je.find(key)) << key;
        EXPECT_TRUE(je.booleanAt("Opt4"));
        // Ties the seed to the option table: a default changed in only one of the two fails here,
        // and the row's key is printed.
        for (const JeOptionRow& row : jeOptionRows())
            EXPECT_EQ(je.stringAt(row.key), std::string(row.defaultValue)) << row.key;
    }
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(seed.dictAt("Selection")->size(), 11u);
    EXPECT_TRUE(seed.find("Version")->stringAt("Name"));
}

TEST_F(StyleStorageTest, AnOldUserFileIsBroughtUpToDateInMemoryAndReachesTheFileWithTheNextWrite) {
    PlistValue plist = seed();
    // A reference into plist, so the edits below change the tree that writeUserFile stores. They
    // have to come before that call.
    PlistValue& je = plist["Style"].array()[1]["JE"];
    je.dict().erase("HandleInputEMailPrefixes");
    je["UD"] = PlistValue(strings({"Mine.jud2", "CommonJE.ud", "Old.lpuje"}));
    plist["Server"] = PlistValue(PlistArray{makeRelationEntry("Mine.jud2", "M_0000.jud2")});
    writeUserFile(plist);

    auto storage = makeStorage();
    EXPECT_EQ(storage->loadUserInfor(), StyleStorage::LoadResult::FromUser);
    const PlistValue& loaded = *storage->getStyleAtIndex(1)->find("JE");
    EXPECT_EQ(loaded.stringAt("HandleInputEMailPrefixes"), "1");
    // The former common dictionary becomes the new one, other old entries go.
    EXPECT_EQ(namesOf(loaded.find("UD")), (QStringList{"Mine.jud2", "Common.jud2"}));
    // Loading fills the global relation from the file's "Server" list, here the single Mine.jud2
    // entry.
    ASSERT_EQ(gServerUDNameRelation().size(), 1u);
    // Nothing of this is written by loading alone.
    EXPECT_FALSE(userFile()["Style"].array()[1]["JE"].find("HandleInputEMailPrefixes"));

    // Only the selection is changed, yet the write stores the whole plist held in memory. That is
    // how the option added while loading reaches the file.
    EXPECT_TRUE(storage->setSelection("TE", 1));
    const PlistValue written = userFile();
    EXPECT_EQ(written.find("Style")->array()[1].find("JE")->stringAt("HandleInputEMailPrefixes"), "1");
    EXPECT_EQ(written.dictAt("Selection")->at("TE").integer(), 1);
    EXPECT_EQ(*written.find("Server"), plist["Server"]);
}

TEST_F(StyleStorageTest, APublisherDictionaryGoesAfterTheLastClinicalDepartmentEntry) {
    // The first two texts are looked for in dictionary names, the third tells whether the
    // publisher is there already, and the last two are the names to insert. The first goes after
    // the last "Department" entry, the second at the end of the list.
    const PublisherInsertion pelmark{"General Medicine", "Department", "Pelmark", "pmd.ZRet", "pmda.ZRet"};
    // The empty last name means there is nothing to append, so the list grows by one entry only.
    const PublisherInsertion tavrun{"General Medicine", "Department", "Tavrun", "Tavrun Medical.ZRet", ""};
    // In the first case the last "Department" entry is at index 1, so pmd.ZRet lands at index 2
    // and pmda.ZRet goes to the end. Matching ignores case: "general medicine.ZRet" permits the
    // insertion and "pelmark old.ZRet" prevents it. Without a general-medicine entry the list
    // stays as it is, even if a clinical one is present.
    struct Case {
        const char* name;
        PublisherInsertion insertion;
        std::vector<const char*> before;
        std::vector<const char*> after;
    } cases[] = {
        {"after the last clinical entry, a later general one notwithstanding", pelmark,
         {"Surgery Department.ZRet", "Heart Department.ZRet", "General Medicine.ZRet"},
         {"Surgery Department.ZRet", "Heart Department.ZRet", "pmd.ZRet", "General Medicine.ZRet", "pmda.ZRet"}},
        {"first without a clinical entry", pelmark,
         {"Chemistry.ZRet", "general medicine.ZRet"},
         {"pmd.ZRet", "Chemistry.ZRet", "general medicine.ZRet", "pmda.ZRet"}},
        {"present already", pelmark,
         {"General Medicine.ZRet", "pelmark old.ZRet"}, {"General Medicine.ZRet", "pelmark old.ZRet"}},
        {"no general-medicine dictionary", pelmark, {"Heart Department.ZRet"}, {"Heart Department.ZRet"}},
        {"an empty list", pelmark, {}, {}},
        {"one name only", tavrun,
         {"General Medicine.ZRet", "Heart Department.ZRet", "Chemistry.ZRet"},
         {"General Medicine.ZRet", "Heart Department.ZRet", "Tavrun Medical.ZRet", "Chemistry.ZRet"}},
    };
    for (const Case& c : cases) {
        PlistValue style;
        PlistArray before;
        for (const char* n : c.before) before.emplace_back(n);
        style["EJ"]["TD"] = PlistValue(before);
        // Both directions start with the same list, but the insertion is asked for "EJ" alone, so
        // any change on this side is an error.
        style["JE"]["TD"] = PlistValue(before);
        PlistArray styles{style};
        insertPublisherDictionary(styles, "EJ", c.insertion);
        QStringList expected;
        for (const char* n : c.after) expected << n;
        EXPECT_EQ(namesOf(styles[0].find("EJ")->find("TD")), expected) << c.name;
        EXPECT_EQ(*styles[0].find("JE")->find("TD"), PlistValue(before)) << c.name << ": the other side";
    }
}

TEST_F(StyleStorageTest, PublisherDictionariesAreAddedOnceWhenInstalled) {
    const QString data = scratch.path() + "/PelmarkJ.data";
    writeAll(data, "x");
    PlistValue plist = seed();
    plist["Style"].array()[2]["JE"]["TD"] = PlistValue(strings({"General Medicine.jtd"}));
    writeUserFile(plist);
    // Only TechJPelmark6 names a file that exists. A path to a missing file and an empty path both
    // count as not installed.
    const QMap<QString, QString> installed{{"TechEPelmark6", scratch.path() + "/missing.data"}, {"TechJPelmark6", data},
                                         {"TechETavrun", ""}, {"TechJTavrun", ""}};
    makeStorage(installed)->loadUserInfor();
    // The list has no clinical entry, so pmd goes first and pmda last. Unlike the upgrade of an
    // old file, this addition is in the user's file as soon as the load returns.
    EXPECT_EQ(namesOf(userFile()["Style"].array()[2]["JE"].find("TD")), (QStringList{"pmd", "General Medicine.jtd", "pmda"}));
    // The flag records that the insertion was done for this direction. The other direction was not
    // installed, so its flag stays unset.
    EXPECT_TRUE(defaults.boolean(kPelmark1stJ));
    EXPECT_FALSE(defaults.value(kPelmark1stE));

    // Taken out by the user, it stays out.
    plist["Style"].array()[2]["JE"]["TD"] = PlistValue(strings({"General Medicine.jtd"}));
    writeUserFile(plist);
    // The flag lives in the defaults and outlasts the first storage object. The same file and the
    // same installation therefore give no second insertion.
    makeStorage(installed)->loadUserInfor();
    EXPECT_EQ(namesOf(userFile()["Style"].array()[2]["JE"].find("TD")), (QStringList{"General Medicine.jtd"}));
}

TEST_F(StyleStorageTest, WritesUploadOnlyWhenTheSiteAnswersAndKeepTheServiceTimeOnlyWhenStored) {
    auto storage = makeStorage();
    storage->loadUserInfor();
    // While the flag is true, writes stay local; without this line the uploads expected below
    // would not happen.
    storage->setAwakeFlag(false);
    PlistValue style = *storage->getStyleAtIndex(3);
    style["EJ"]["Opt2"] = PlistValue(2);

    // Site down: written here, nothing sent, no time.
    EXPECT_TRUE(storage->setStyle(3, style));
    // Waiting first makes the empty upload list mean "not sent" and not "not sent yet".
    storage->waitForService();
    EXPECT_EQ(userFile()["Style"].array()[3]["EJ"].integerAt("Opt2"), 2);
    EXPECT_TRUE(service->uploads.empty());
    EXPECT_FALSE(defaults.value(kLastUpdate));

    // The service refuses: sent, but the time stays as it was.
    service->reachable = true;
    service->stores = false;
    EXPECT_TRUE(storage->setSelection("ZM", 3));
    storage->waitForService();
    ASSERT_EQ(service->uploads.size(), 1u);
    // An upload carries the full style list, so the change to style 3 made while the site was down
    // goes out with this later selection change.
    EXPECT_EQ(service->uploads[0][3]["EJ"].integerAt("Opt2"), 2);
    EXPECT_FALSE(defaults.value(kLastUpdate));

    service->stores = true;
    EXPECT_TRUE(storage->setSelection("ZM", 4));
    storage->waitForService();
    EXPECT_EQ(defaults.string(kLastUpdate), "2026-12-12 10:00:00");

    // While loading nothing goes out.
    storage->setAwakeFlag(true);
    storage->writeZelkoStylePlist();
    storage->waitForService();
    // Still two: the upload the service refused and the one it stored.
    EXPECT_EQ(service->uploads.size(), 2u);

    // Past the end, nothing is stored.
    EXPECT_FALSE(storage->setStyle(99, style));
    EXPECT_EQ(storage->getStyleAtIndex(99), nullptr);
}

TEST_F(StyleStorageTest, SynchronisingRegistersDownloadsOrLeavesAlone) {
    auto storage = makeStorage();
    storage->loadUserInfor();
    storage->setAwakeFlag(false);

    // A service without styles gets ours.
    service->hasStyles = false;
    // The result and the service's record are checked straight after the call, with no
    // waitForService, so sendPlist must have finished its exchange when it returns.
    EXPECT_EQ(storage->sendPlist(), StyleStorage::SyncResult::Registered);
    ASSERT_EQ(service->uploads.size(), 1u);
    EXPECT_EQ(defaults.string(kLastUpdate), "2026-12-12 10:00:00");

    // Nothing newer: nothing changes; our time was asked with.
    service->hasStyles = true;
    EXPECT_EQ(storage->sendPlist(), StyleStorage::SyncResult::Unchanged);
    // The time saved by the registration above goes out with the next request, which lets the
    // service answer that nothing is newer.
    EXPECT_EQ(service->requestedWith.back(), "2026-12-12 10:00:00");

    // Newer styles replace ours, with the service's list and time.
    PlistArray styles{*storage->getStyleAtIndex(0)};
    styles[0]["Name"] = PlistValue("From the service");
    PlistArray relation{makeRelationEntry("Shared.jud2", "M_0000.jud2")};
    service->download.emplace(styles, relation, "2026-12-12 11:00:00");
    EXPECT_EQ(storage->sendPlist(), StyleStorage::SyncResult::Downloaded);
    // The download replaces the list as a whole and does not merge: one style was sent, so one
    // remains.
    EXPECT_EQ(storage->getAllStyle()->size(), 1u);
    EXPECT_EQ(storage->getStyleAtIndex(0)->stringAt("Name"), "From the service");
    EXPECT_EQ(gServerUDNameRelation(), relation);
    // No such file was there before; the download also brings the dictionary folder into line with
    // the relation it received.
    EXPECT_TRUE(QFileInfo::exists(files.userDicFolder + "/Shared.jud2"));
    EXPECT_EQ(defaults.string(kLastUpdate), "2026-12-12 11:00:00");
}

TEST_F(StyleStorageTest, TheFolderMirrorsTheServiceListAndMovesUnlistedDictionariesAside) {
    const QString folder = files.userDicFolder;
    writeAll(folder + "/Listed.jud2", "listed entries");
    writeAll(folder + "/Offline.jud2", "made while the site was away");
    // Guards against matching by substring: "OldListed.jud2" contains "Listed.jud2" but is a
    // different dictionary and has to be moved aside.
    writeAll(folder + "/OldListed.jud2", "a longer name that merely contains a listed one");
    writeAll(folder + "/Common.eud2", "english");
    QDir().mkpath(folder + "/" + kRemovedFolderName);
    // Takes the name in the removed folder beforehand, so the file moved there later needs another
    // one and becomes "Offline 2.jud2".
    writeAll(folder + "/" + kRemovedFolderName + "/Offline.jud2", "moved aside before");

    // The first entry differs from the file on disk only in case and must match it, the second has
    // no file yet, and the third points out of the folder and must create nothing.
    const PlistArray relation{makeRelationEntry("listed.JUD2", "M_0000.jud2"), makeRelationEntry("New.jud2", "M_0001.jud2"),
                              makeRelationEntry("../Outside.jud2", "M_0002.jud2")};
    const MirrorReport report = mirrorUserDictionaries(folder, relation, files.jeStationery);

    // The report gives the name as it is on disk, not as the service spells it.
    EXPECT_EQ(report.kept, QStringList{"Listed.jud2"});
    EXPECT_EQ(report.created, QStringList{"New.jud2"});
    EXPECT_EQ(readAll(folder + "/Listed.jud2"), "listed entries");
    EXPECT_EQ(readAll(folder + "/Common.eud2"), "english");
    EXPECT_EQ(readAll(folder + "/New.jud2"), readAll(files.jeStationery));
    OSType type = 0, creator = 0;
    ASSERT_EQ(qkcGetFileTypeCreator(folder + "/New.jud2", type, creator), 0);
    // The content comes from the stationery, but the new file must also carry the dictionary file
    // type.
    EXPECT_EQ(type, messaging::fourCC("ZRju"));
    EXPECT_FALSE(QFileInfo::exists(scratch.path() + "/Outside.jud2"));

    // Never deleted, never replacing what "Removed" holds.
    EXPECT_FALSE(QFileInfo::exists(folder + "/Offline.jud2"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/OldListed.jud2"));
    const QString removed = folder + "/" + kRemovedFolderName;
    EXPECT_EQ(readAll(removed + "/Offline.jud2"), "moved aside before");
    EXPECT_EQ(readAll(removed + "/Offline 2.jud2"), "made while the site was away");
    EXPECT_EQ(readAll(removed + "/OldListed.jud2"), "a longer name that merely contains a listed one");
    EXPECT_EQ(QDir(folder).entryList({"*.jud2"}, QDir::Files), (QStringList{"Listed.jud2", "New.jud2"}));
}

TEST_F(StyleStorageTest, ANewServiceDictionaryTakesTheServiceTimeUnlessItFailed) {
    auto storage = makeStorage();
    storage->loadUserInfor();
    struct Case {
        std::optional<std::string> answer;
        const char* expected;
    } cases[] = {{std::nullopt, ""}, {"name taken**(6)", ""}, {"1765540000000", "1765540000000"}};
    // The failing answers come first because the defaults are not cleared between rounds: after a
    // success, the empty time they expect could no longer be seen. Only the purely numeric answer
    // is kept as the time, and it is stored unchanged.
    for (const Case& c : cases) {
        service->createAnswer = c.answer;
        storage->udCreate("M_0003.jud2");
        storage->waitForService();
        EXPECT_EQ(defaults.string(kLastUpdate), c.expected);
    }
    storage->udDelete("M_0003.jud2");
    storage->waitForService();
    // All three creations reached the service; a missing answer or a refusal affects only the
    // stored time.
    EXPECT_EQ(service->created.size(), 3u);
    EXPECT_EQ(service->deleted, std::vector<QString>{"M_0003.jud2"});
}

TEST_F(StyleStorageTest, NeitherUserFileNorSeedFailsTheLoad) {
    // Has to be set before makeStorage, which builds the storage from these paths.
    files.seedPlist = scratch.path() + "/none.plist";
    EXPECT_EQ(makeStorage()->loadUserInfor(), StyleStorage::LoadResult::Failed);
    // The user's file now exists but cannot be parsed, and the seed is still missing, so the load
    // fails again.
    writeAll(files.userPlist, "not a property list");
    EXPECT_EQ(makeStorage()->loadUserInfor(), StyleStorage::LoadResult::Failed);
}

}  // namespace
