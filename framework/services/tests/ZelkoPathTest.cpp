/*
 * Tests how the path plist of an edition is loaded and what the path getters answer afterwards. A
 * test takes the sample installation's plist, changes or removes values, writes it into a scratch
 * folder and loads it; the result is 0 or a code that tells which value was wanting. Loading also
 * sets the edition and the style count, which are globals that outlive the path object. The
 * fixture therefore resets them, creates the path object before each test and destroys it
 * afterwards. Home and scratch folders are temporary, so folders made by a load stay out of the
 * real home.
 */
#include "framework/services/ZelkoPath.h"

#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

using platform::PlistValue;

namespace {

class ZelkoPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two globals are set by a load and are not tied to the path object, so a medical load
        // in one test would otherwise show in the next.
        gZelkoType = ZELKO_TYPE_GENERAL;
        gSyleNum = 10;
        zelkoPathInitialize();
    }
    void TearDown() override { zelkoPathTerminate(); }

    // The sample installation's path plist of an edition; the system dictionaries are added
    // where a plist lacks them.
    static PlistValue sample(const char* fixedPath) {
        PlistValue plist = platform::readPlistFile(platform::resolveInstallPath(std::string(fixedPath) + ".plist"));
        // Only absent keys are filled in, for example with "/Library/Application
        // Support/Orvantide/SystemDictionaryEJName.dic". Without them a load would stop with code
        // 2.
        for (const char* key : {"SystemDictionaryEJName", "SystemDictionaryEJ2Name", "ProperNounDictionaryEJName"})
            if (!plist["DictionaryPath"].find(key))
                plist["DictionaryPath"][key] = std::string("/Library/Application Support/Orvantide/") + key + ".dic";
        return plist;
    }
    static PlistValue sampleMedical() { return sample(kZelkoMedicalPathPlist); }
    // Writes the plist into the scratch folder and answers its path without ".plist".
    QString write(const PlistValue& plist, const QString& name = "Paths") {
        // The name may contain a folder, as in "Hesperon/HesperonPath", which the test has to
        // create beforehand.
        const QString path = scratch_.path() + "/" + name;
        platform::writePlistFile((path + ".plist").toStdString(), plist);
        return path;
    }
    QString home() const { return home_.path(); }

    // Paths that start with "~/" resolve into this folder, where the tests then look for what a
    // load has created.
    TemporaryHome home_;
    QTemporaryDir scratch_;
};

}  // namespace

TEST_F(ZelkoPathTest, SamplePlistsOfBothEditionsLoad) {
    // The loaded path itself tells the edition, so the copies need the folder and file names of
    // the real ones.
    QDir(scratch_.path()).mkpath("ZelkoEiwa");
    QDir(scratch_.path()).mkpath("Hesperon");
    EXPECT_EQ(zelkoPathLoadDictAndHelper(write(sample(kZelkoGeneralPathPlist), "ZelkoEiwa/ZelkoPath")), 0);
    EXPECT_EQ(zelkoType(), ZELKO_TYPE_GENERAL);
    EXPECT_EQ(styleNum(), 10);
    EXPECT_EQ(zelkoPathDictAndHelper(), scratch_.path() + "/ZelkoEiwa/ZelkoPath");
    EXPECT_TRUE(zelkoPathTranslationStylePathURL().endsWith("/ZelkoEiwa/ZelkoStyle2009"));

    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(sampleMedical(), "Hesperon/HesperonPath")), 0);
    EXPECT_EQ(zelkoType(), ZELKO_TYPE_MEDICAL);
    EXPECT_EQ(styleNum(), 30);
    // Installation paths resolve under the installation root, "~/" under the home folder.
    const QString root = QString::fromStdString(platform::installationRoot().string());
    // The style file is the user's, which the suite manager writes.
    EXPECT_EQ(zelkoPathTranslationStylePathURL(), home() + "/Library/Preferences/Orvantide/OrvantideStyle2014");
    // Engine paths come back with the installation root in front, whereas application paths, as
    // two lines below, come back just as the plist has them.
    EXPECT_EQ(zelkoPathTextEtoJEngine(), root + "/Applications/Hesperon.localized/Contents/Resources/textengine");
    EXPECT_EQ(zelkoPathUserDicEngName(), "UserDictionaryEJ.udic");
    EXPECT_EQ(zelkoPathGetAppleyPath(ZELKO_APPLET_TE), "/Applications/Hesperon.localized/Ruvarodevuzi.app");

    // Every folder marked for creation exists afterwards.
    const QString made[] = {zelkoPathPreferencesFolderURL(), zelkoPathDocumentsFolderURL(),
                            zelkoPathCacheFolderURL(),       zelkoPathAtokCacheFolderURL(),
                            zelkoPathWTCacheFolderURL(),     zelkoPathZMCacheFolderURL(),
                            zelkoPathRSSCacheFolderURL(),    zelkoPathSBCacheFolderURL(),
                            zelkoPathTECacheFolderURL(),     zelkoPathUserDicFolderURL(),
                            zelkoPathUserTmaFolderURL(),     zelkoPathlearningDicJpnFolderURL()};
    for (const QString& folder : made) {
        EXPECT_TRUE(folder.startsWith(home() + "/")) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }

    // The fixed paths themselves: the sample installation lists its compiled dictionaries.
    EXPECT_EQ(zelkoPathLoadDictAndHelper(QString()), 0);
    EXPECT_EQ(zelkoPathDictAndHelper(), QString(kZelkoGeneralPathPlist));
    EXPECT_EQ(zelkoPathLoadDictAndHelper(kZelkoMedicalPathPlist), 0);
    EXPECT_EQ(zelkoType(), ZELKO_TYPE_MEDICAL);
}

TEST_F(ZelkoPathTest, EachMissingValueHasItsCode) {
    // Code 0 marks a value that may be absent. Codes are not unique: most module paths share 12
    // with PathTextTranslation, while PathUEModule has 29 and PathUJModule is optional. Leaving
    // out the whole HelperPath or ModulePath group gives 1, but the CachePath group may be left
    // out although a present group without CacheFolder gives 15.
    struct Case {
        const char* group;  // null: top level
        const char* key;    // null: the whole group
        int code;
    } cases[] = {
        {nullptr, "PreferencesFolder", 18},        {nullptr, "DocumentsFolder", 19},
        {nullptr, "TranslationStylePath", 20},     {nullptr, "PresetRSSPath", 26},
        {"CachePath", "CacheFolder", 15},          {"CachePath", "CacheFolderOther", 15},
        {"CachePath", "WTCacheFolder", 16},        {"CachePath", "ZMCacheFolder", 17},
        {"CachePath", "RSSCacheFolder", 23},       {"CachePath", "SBCacheFolder", 24},
        {"CachePath", "TECacheFolder", 24},        {"ExamplePath", "ExampleMemoryEJ", 0},
        {"DictionaryPath", "SystemDictionaryEJName", 2},
        {"DictionaryPath", "SystemDictionaryEJ2Name", 2},
        {"DictionaryPath", "ProperNounDictionaryEJName", 2},
        {"DictionaryPath", "SystemDictionaryJEName", 0},
        {"DictionaryPath", "EnhancedDictionaryEJFolder", 6},
        {"DictionaryPath", "TechnicalDictionaryEJFolder", 8},
        {"DictionaryPath", "TechnicalDictionaryJEFolder", 9},
        {"DictionaryPath", "UserDictionaryFolder", 0},
        {"DictionaryPath", "LearningDictionaryFolder", 10},
        {"HelperPath", "PathTextTranslation", 12}, {"HelperPath", "PathWebTranslation", 0},
        {"HelperPath", "PathOstrelDictionary", 14}, {"HelperPath", "PathNXV2Text", 21},
        {"HelperPath", "PathSpellCheck2File", 22}, {"ModulePath", "PathKModule", 12},
        {"ModulePath", "PathTEModule", 12},        {"ModulePath", "PathTSModule", 12},
        {"ModulePath", "PathTJModule", 12},        {"ModulePath", "PathWEModule", 12},
        {"ModulePath", "PathWJModule", 12},        {"ModulePath", "PathUEModule", 29},
        {"ModulePath", "PathUJModule", 0},         {"HelperPath", nullptr, 1},
        {"ModulePath", nullptr, 1},                {"OrvantideURL", nullptr, 0},
        {"QKED", nullptr, 0},                      {"CachePath", nullptr, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a complete plist and lacks exactly one thing, so the code can only
        // come from that.
        PlistValue plist = sampleMedical();
        if (!c.group)
            plist.dict().erase(c.key);
        else if (!c.key)
            plist.dict().erase(c.group);
        else
            plist[c.group].dict().erase(c.key);
        // A new path object for each case keeps values from the load before out of the result.
        zelkoPathTerminate();
        zelkoPathInitialize();
        EXPECT_EQ(zelkoPathLoadDictAndHelper(write(plist)), c.code)
            << (c.group ? c.group : "") << " " << (c.key ? c.key : "(group)");
    }

    zelkoPathTerminate();
    zelkoPathInitialize();
    // A file that does not exist gives the same code as an absent HelperPath or ModulePath group.
    EXPECT_EQ(zelkoPathLoadDictAndHelper(scratch_.path() + "/NoSuchFile"), 1);
}

TEST_F(ZelkoPathTest, LoadStopsAtTheFirstMissingValue) {
    PlistValue plist = sampleMedical();
    // The plist still has the values that are read after this one. Their getters below are null
    // only because the load returned at once with 12.
    plist["ModulePath"].dict().erase("PathWEModule");
    EXPECT_EQ(zelkoPathLoadDictAndHelper(write(plist)), 12);
    EXPECT_FALSE(zelkoPathTextEtoJEngine().isNull());  // read before
    EXPECT_TRUE(zelkoPathHtmlEtoJEngine().isNull());
    EXPECT_TRUE(zelkoPathHtmlJtoEEngine().isNull());   // never reached
    EXPECT_TRUE(zelkoPathSupportURL().isNull());
}

TEST_F(ZelkoPathTest, OptionalGroupsMayBeAbsent) {
    PlistValue plist = sampleMedical();
    plist.dict().erase("CachePath");
    // The group as a whole may be absent, yet when it is there it must contain
    // SystemDictionaryEJName, or the load gives 2.
    plist.dict().erase("DictionaryPath");
    plist.dict().erase("OrvantideURL");
    // Replaces the group by one with a single entry, so the application path is read without other
    // values beside it.
    plist["QKED"] = PlistValue(platform::PlistDict{{"SystemSoftApplication", PlistValue("/Applications/Viewer.app")}});
    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(plist)), 0);
    EXPECT_TRUE(zelkoPathCacheFolderURL().isNull());
    EXPECT_TRUE(zelkoPathSystemDicEngURL().isNull());
    EXPECT_TRUE(zelkoPathHomepageURL().isNull());
    EXPECT_TRUE(zelkoPathQkedApplicationURL().endsWith("/Applications/Viewer.app"));
}

TEST_F(ZelkoPathTest, HomeFolderExpansion) {
    PlistValue plist = sampleMedical();
    // Only a "~/" at the very start of a path is replaced by the home folder. "a~/b" and "~x" stay
    // as they are, and so does "~/u", because that entry is a dictionary's name and not a path.
    plist["DocumentsFolder"] = "~/Documents/X";
    plist["PresetRSSPath"] = "a~/b";
    plist["TranslationStylePath"] = "~x";
    plist["DictionaryPath"]["UserDictionaryEJName"] = "~/u";
    plist["DictionaryPath"]["UserDictionaryFolder"] = "~/one/two/three";
    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(plist)), 0);
    EXPECT_EQ(zelkoPathDocumentsFolderURL(), home() + "/Documents/X");
    EXPECT_EQ(zelkoPathPresetRssPathURL(), "a~/b");
    EXPECT_EQ(zelkoPathTranslationStylePathURL(), "~x");
    EXPECT_EQ(zelkoPathUserDicEngName(), "~/u");
    // Creation makes the parent folders too: neither "one" nor "two" existed before.
    EXPECT_TRUE(QFileInfo(home() + "/one/two/three").isDir());

    // A folder that cannot be made counts as missing.
    QFile blocker(home() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    plist["PreferencesFolder"] = "~/blocker/prefs";
    EXPECT_EQ(zelkoPathLoadDictAndHelper(write(plist)), 18);
    // The successful load above had filled this value, so the failed one must clear it and not
    // keep the old folder.
    EXPECT_TRUE(zelkoPathPreferencesFolderURL().isNull());
}

TEST_F(ZelkoPathTest, EditionAndStyleCount) {
    // The style count comes from the medical edition's own path plist at the installation root.
    const PlistValue sample = sampleMedical();
    QTemporaryDir root;
    ScopedEnv env("ORVANTIDE_ROOT", root.path().toStdString());
    const auto medicalFile = platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist");
    // The medical plist is written again for each case, and that needs its folder under the
    // temporary root.
    std::filesystem::create_directories(medicalFile.parent_path());

    // The count is 10 for the general edition whatever the medical plist says. For medical it is
    // 20 with the 2008 style file, and 30 with the 2010 one or with none named. "MedicalPath"
    // shows that the file name alone can mark the edition, without a Hesperon folder.
    struct Case {
        const char* stylePath;  // in the medical plist; null: none
        QString loaded;
        ZELKO_TYPE type;
        int count;
    } cases[] = {
        {"/Library/X/OrvantideStyle2010", scratch_.path() + "/Hesperon/HesperonPath", ZELKO_TYPE_MEDICAL, 30},
        {"/Library/X/OrvantideStyle2008", scratch_.path() + "/MedicalPath", ZELKO_TYPE_MEDICAL, 20},
        {nullptr, scratch_.path() + "/Hesperon/HesperonPath", ZELKO_TYPE_MEDICAL, 30},
        {"/Library/X/OrvantideStyle2008", scratch_.path() + "/ZelkoPath", ZELKO_TYPE_GENERAL, 10},
    };
    for (const Case& c : cases) {
        PlistValue medical = sample;
        if (c.stylePath)
            medical["TranslationStylePath"] = c.stylePath;
        else
            medical.dict().erase("TranslationStylePath");
        platform::writePlistFile(medicalFile, medical);
        // No file exists at the loaded paths, so the result is not checked. The edition and the
        // count are still set, since they follow from the path's name and from the medical plist
        // under the root.
        zelkoPathLoadDictAndHelper(c.loaded);
        EXPECT_EQ(zelkoType(), c.type) << c.loaded.toStdString();
        EXPECT_EQ(styleNum(), c.count) << c.loaded.toStdString();
    }

    // Without a path the edition stays as it was.
    gZelkoType = ZELKO_TYPE_GENERAL;
    gSyleNum = 10;
    zelkoPathLoadDictAndHelper(QString());
    EXPECT_EQ(zelkoType(), ZELKO_TYPE_GENERAL);
    EXPECT_EQ(styleNum(), 10);
}

TEST_F(ZelkoPathTest, TheStyleCountGoesToTheDebugLogOnly) {
    QDir(scratch_.path()).mkpath("Hesperon");
    const QString medical = write(sampleMedical(), "Hesperon/HesperonPath");
    {
        // The first capture ends with this block, so that it does not overlap with the second one
        // below.
        CapturedLog log;
        ASSERT_EQ(zelkoPathLoadDictAndHelper(medical), 0);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    }
    // Filter rules hold for the whole process, so they are reset right after the load and before
    // the check.
    QLoggingCategory::setFilterRules(QStringLiteral("orvantide.path.debug=true"));
    CapturedLog log;
    zelkoPathLoadDictAndHelper(medical);
    QLoggingCategory::setFilterRules(QString());
    // Exactly one line is expected, in the spelling the code logs.
    EXPECT_EQ(log.lines(), QStringList{"Syle Number=30"});
}

TEST_F(ZelkoPathTest, ApplicationPathsAreReadOnceAndKept) {
    // The path object exists here but has loaded nothing, and the answer is null.
    EXPECT_TRUE(zelkoPathGetAppleyPath(ZELKO_APPLET_TE).isNull());  // nothing loaded yet

    PlistValue plist = sampleMedical();
    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(plist, "First")), 0);
    // Numbers without an application give null even when a plist is loaded.
    for (int applet : {2, 7, 0, 22, 8}) EXPECT_TRUE(zelkoPathGetAppleyPath(applet).isNull()) << applet;
    EXPECT_EQ(zelkoPathGetAppleyPath(ZELKO_APPLET_ZEC), "/Applications/Hesperon.localized/Handkit.app");
    // The key is the name under which the application stands in the ApplicationPath group; an
    // applet without one gets a null key.
    EXPECT_EQ(gZelkoPath->appKeyWithEnum(ZELKO_APPLET_ZEM), "ZEM");
    EXPECT_TRUE(gZelkoPath->appKeyWithEnum(ZELKO_APPLET_ZC).isNull());

    // The second plist has no application paths, yet the load succeeds and the path from the first
    // one is still answered. To see changed application paths, the path object has to be created
    // anew.
    plist.dict().erase("ApplicationPath");
    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(plist, "Second")), 0);
    EXPECT_EQ(zelkoPathGetAppleyPath(ZELKO_APPLET_ZEC), "/Applications/Hesperon.localized/Handkit.app");
}

TEST_F(ZelkoPathTest, TopLevelExtractionAndFileCopies) {
    PlistValue plist = sampleMedical();
    // Added before the load, because the extraction reads from the loaded plist. The key is not
    // one of the known values, which shows that any top-level key can be asked for.
    plist["Extra"] = "~/extra/folder";
    ASSERT_EQ(zelkoPathLoadDictAndHelper(write(plist)), 0);
    // The second argument decides about creating the folder: with false only the expanded path is
    // answered, with true the folder is made as well.
    EXPECT_EQ(gZelkoPath->extractFromPlistCreateCopy("Extra", false), home() + "/extra/folder");
    EXPECT_FALSE(QFileInfo(home() + "/extra/folder").exists());
    EXPECT_EQ(gZelkoPath->extractFromPlistCreateCopy("Extra", true), home() + "/extra/folder");
    EXPECT_TRUE(QFileInfo(home() + "/extra/folder").isDir());
    EXPECT_TRUE(gZelkoPath->extractFromPlistCreateCopy("Nothing", false).isNull());

    const QString source = scratch_.path() + "/source.txt";
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The shell characters in the content and the quotes in the target name must come through
    // literally. A copy that passed names through a shell unquoted would fail here.
    f.write("content; with $(shell) `characters`");
    // Closing writes the buffered content to disk, which the copy below needs.
    f.close();
    EXPECT_TRUE(gZelkoPath->fileCopyAndRename(source, scratch_.path() + "/copy 'of' it.txt"));
    QFile copy(scratch_.path() + "/copy 'of' it.txt");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "content; with $(shell) `characters`");
    // When the target is an existing folder, the file goes into it under its own name.
    EXPECT_TRUE(gZelkoPath->fileCopyAndRename(source, home()));
    EXPECT_TRUE(QFileInfo(home() + "/source.txt").isFile());

    // A source that does not exist, an empty source and a target name of 1100 characters, longer
    // than common file systems allow, each give false.
    EXPECT_FALSE(gZelkoPath->fileCopyAndRename(scratch_.path() + "/none", home()));
    EXPECT_FALSE(gZelkoPath->fileCopyAndRename("", home()));
    EXPECT_FALSE(gZelkoPath->fileCopyAndRename(source, "/" + QString(1100, 'x')));
}

TEST(ZelkoPathLifecycle, NothingBeforeInitialisation) {
    // This holds after the fixture's tests only because TearDown destroys the path object, which
    // must leave the pointer null.
    ASSERT_EQ(gZelkoPath, nullptr);
    // Without a path object even a path that would load otherwise gives code 1, and the getters
    // answer null.
    EXPECT_EQ(zelkoPathLoadDictAndHelper(kZelkoMedicalPathPlist), 1);
    EXPECT_TRUE(zelkoPathTranslationStylePathURL().isNull());
    EXPECT_TRUE(zelkoPathGetAppleyPath(ZELKO_APPLET_TE).isNull());
    // Puts the globals back to the values that the fixture's SetUp uses, so nothing carries over
    // to later tests.
    gZelkoType = ZELKO_TYPE_GENERAL;
    gSyleNum = 10;
}

// Both editions find their HTML engines where their path plists name them: a missing engine
// makes every page translation of that edition end in the engine's alert.
TEST(ZelkoPathSample, EachEditionHasItsHtmlEnginesWhereItsPathsSay) {
    for (const char* fixed : {kZelkoGeneralPathPlist, kZelkoMedicalPathPlist}) {
        PlistValue plist = platform::readPlistFile(platform::resolveInstallPath(std::string(fixed) + ".plist"));
        for (const char* key : {"PathWEModule", "PathWJModule"}) {
            // An absent entry becomes an empty string, which the next line reports along with the
            // edition and the key.
            const std::string named = plist["ModulePath"].stringAt(key).value_or("");
            ASSERT_FALSE(named.empty()) << fixed << " " << key;
            // The plist names the engine relative to the installation root, so it has to be
            // resolved before the file is looked at.
            const QFileInfo engine(QString::fromStdString(platform::resolveInstallPath(named).string()));
            // Being there is not enough: a folder, or a file without execute permission, fails as
            // well.
            EXPECT_TRUE(engine.isFile() && engine.isExecutable()) << engine.filePath().toStdString();
        }
    }
}
