/*
 * Tests how translation styles are read from a property list: titles, the style each application
 * has selected, and the options of a style. The fixture loads a path plist, starts the style
 * functions on the style path it gives, and puts the shared globals back afterwards. Tests that
 * need other contents build a plist in memory, write it to a scratch directory through use() and
 * then load from it. The last test works on ZelkoStyle objects directly, without the fixture, to
 * check the default paths of each edition.
 */
#include "framework/services/ZelkoStyle.h"

#include "framework/services/ZelkoPath.h"
#include "TestSupport.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// The first byte of a title is its length and the text follows in the legacy Mac Japanese
// encoding, so the view is built from that count and needs no terminating zero.
std::string titleText(const ZelkoStyleTitle& t) {
    return platform::macjapanese::toUtf8(std::string_view(reinterpret_cast<const char*>(t.title + 1), t.title[0]));
}

// Only "EJ" "Opt1" depends on the ID: 100 gives 1, 101 gives 2 and 102 gives 0. The other options
// are the same for each style, so a test that must tell two styles apart by them has to change
// them itself.
PlistValue style(int id, std::string name) {
    PlistDict ej{{"Opt1", PlistValue(id % 3)}, {"Opt2", PlistValue(1)}, {"Opt3", PlistValue(0)},
                 {"TD", PlistValue(PlistArray{})}, {"UD", PlistValue(PlistArray{})}};
    PlistDict je{{"Opt1", PlistValue(2)}, {"Opt2", PlistValue(3)}, {"Opt3", PlistValue(4)}, {"Opt4", PlistValue(true)},
                 {"TD", PlistValue(PlistArray{})}, {"UD", PlistValue(PlistArray{})}};
    return PlistValue(PlistDict{{"ID", PlistValue(id)}, {"Name", PlistValue(std::move(name))},
                                {"EJ", PlistValue(std::move(ej))}, {"JE", PlistValue(std::move(je))}});
}

// IDs run from 100 upwards, so the style at index i has ID 100 + i. The selections name 101 and
// 102, which exist only when count is at least 2 and 3.
PlistValue styleFile(int count) {
    PlistArray styles;
    for (int i = 0; i < count; ++i) styles.push_back(style(100 + i, "Style " + std::to_string(i)));
    return PlistValue(PlistDict{{"Style", PlistValue(std::move(styles))},
                                {"Selection", PlistValue(PlistDict{{"TE", PlistValue(101)}, {"ZM", PlistValue(102)}})}});
}

// A registry set up as every host does, over the sample installation's medical edition.
class ZelkoStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample path plist lists no system dictionaries yet, so its load ends early
        // (code 2), after the edition and the style path.
        zelkoPathInitialize();
        zelkoPathLoadDictAndHelper(kZelkoMedicalPathPlist);
        ASSERT_EQ(zelkoType(), ZELKO_TYPE_MEDICAL);
        // The path plist has to be loaded by now, since the style path handed over below is read
        // from it.
        zelkoStyleInitialize();
        // The sample names the user's style file, which the suite manager has not written in
        // this home: the installed one is read in its place.
        EXPECT_EQ(zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL()), 0);
        zelkoStyleSetTechDictUrl("/Library/Tech/EJ", "/Library/Tech/JE");
        zelkoStyleSetUserDictUrl(QString());
    }
    void TearDown() override {
        zelkoStyleTerminate();
        zelkoPathTerminate();
        // These globals outlive the fixture, so the edition and the style count are put back by
        // hand; otherwise one test's values would carry over into the next.
        gZelkoType = ZELKO_TYPE_GENERAL;
        gSyleNum = 10;
    }
    // Configures a style file of the test's own.
    void use(const PlistValue& plist) {
        // The style functions take the path without its extension, while the file on disk has
        // ".plist". A result of 1 means the configured file was taken, where 0 goes with the
        // fallback to a default. Calling use() again in a test overwrites the same file.
        const QString path = scratch_.path() + "/Styles";
        platform::writePlistFile((path + ".plist").toStdString(), plist);
        ASSERT_EQ(zelkoStyleSetTStyleUrl(path), 1);
    }

    TemporaryHome home_;
    QTemporaryDir scratch_;
};

}  // namespace

TEST_F(ZelkoStyleTest, SampleStylesAndTheSelectionOfEachApplication) {
    // A value no style has, so that an untouched output can be told from a written one.
    std::int32_t id = -7;
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &id), 1);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_MAIL, &id), 1);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_TE, &id), 1);
    EXPECT_EQ(id, 0);
    // These applets get no selection: the call returns 0 and leaves the caller's ID as it was.
    for (int applet : {16, 15, 18, 0}) {
        id = -7;
        EXPECT_EQ(zelkoStyleLoadTitleAndCurrentID(applet, &id), 0) << applet;
        EXPECT_EQ(id, -7);
    }

    ZelkoStyleTitle record;
    for (int n = 0; n < styleNum(); ++n) {
        zelkoStyleTitleID(&record, n);
        EXPECT_EQ(record.styleID, n);
        EXPECT_GT(record.title[0], 0);
    }
    zelkoStyleTitleID(&record, 0);
    EXPECT_EQ(titleText(record), "標準");
    // An index with no style behind it still fills the record, with ID -1 and a title of length 0,
    // so nothing from the previous call stays in it.
    zelkoStyleTitleID(&record, 30);
    EXPECT_EQ(record.styleID, -1);
    EXPECT_EQ(record.title[0], 0);

    ASSERT_EQ(zelkoStyleLoadTranslationStyleWithApp(ZELKO_APPLET_ZM), 1);
    EXPECT_EQ(zelkoStyleEtojStyle(), 1);
    EXPECT_EQ(zelkoStyleEtojThey(), 0);
    EXPECT_EQ(zelkoStyleEtojLearning(), 0);
    EXPECT_EQ(zelkoStyleJtoeShugo(), 1);
    EXPECT_EQ(zelkoStyleJtoeUkemi(), 0);   // "JE" "Opt2"
    EXPECT_EQ(zelkoStyleJtoeKanshi(), 1);  // "JE" "Opt3"
    EXPECT_EQ(zelkoStyleJtoeLearning(), 0);
}

TEST_F(ZelkoStyleTest, MoreThanThirtyStyles) {
    use(styleFile(31));
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_TE, nullptr), 1);
    ZelkoStyleTitle record;
    // Titles are still served with 31 styles in the file: index 29 holds ID 100 + 29 = 129.
    zelkoStyleTitleID(&record, 29);
    EXPECT_EQ(record.styleID, 129);
    // Options are refused for such a file as a whole: the first style, the last one and the
    // applet's selected one all give 0, although their IDs are in the file.
    EXPECT_EQ(zelkoStyleLoadTranslationStyleWithID(100), 0);
    EXPECT_EQ(zelkoStyleLoadTranslationStyleWithID(130), 0);
    EXPECT_EQ(zelkoStyleLoadTranslationStyleWithApp(ZELKO_APPLET_TE), 0);
}

TEST_F(ZelkoStyleTest, OptionsLoadUntilTheFirstMissingOne) {
    PlistValue plist = styleFile(3);
    // Index 1 is style 101; style 100 at index 0 stays complete and loads normally.
    plist["Style"].array()[1]["JE"].dict().erase("Opt4");
    use(plist);
    ASSERT_EQ(zelkoStyleLoadTranslationStyleWithID(100), 1);
    EXPECT_EQ(zelkoStyleJtoeLearning(), 1);
    EXPECT_EQ(zelkoStyleEtojStyle(), 100 % 3);

    // Style 101 replaces everything read before its "JE" "Opt4", which it lacks.
    plist["Style"].array()[1]["EJ"]["Opt1"] = 7;
    // 7 and 9 differ from the 1 and 4 that style 100 left behind, so the checks below show which
    // style each option came from.
    plist["Style"].array()[1]["JE"]["Opt3"] = 9;
    use(plist);
    EXPECT_EQ(zelkoStyleLoadTranslationStyleWithID(101), 0);
    EXPECT_EQ(zelkoStyleEtojStyle(), 7);
    EXPECT_EQ(zelkoStyleJtoeKanshi(), 9);
    EXPECT_EQ(zelkoStyleJtoeLearning(), 1);  // still style 100's

    EXPECT_EQ(zelkoStyleLoadTranslationStyleWithID(555), 1);  // no such style: nothing changes
    EXPECT_EQ(zelkoStyleEtojStyle(), 7);
}

TEST_F(ZelkoStyleTest, TitlesWithoutSelection) {
    PlistValue plist = styleFile(2);
    plist.dict().erase("Selection");
    use(plist);
    // The result is 0 for want of a selection, yet the titles have been read and can be fetched.
    EXPECT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_TE, nullptr), 0);
    ZelkoStyleTitle record;
    zelkoStyleTitleID(&record, 1);
    EXPECT_EQ(record.styleID, 101);
    EXPECT_EQ(titleText(record), "Style 1");
}

TEST_F(ZelkoStyleTest, TitlesInTheLegacyEncoding) {
    PlistValue plist = styleFile(3);
    std::string longName;
    for (int i = 0; i < 130; ++i) longName += "医";  // two bytes each: 260 bytes
    // The leading "a" makes the limit come out even: 1 + 127 * 2 = 255 bytes, the most a one-byte
    // length can tell. In UTF-8 the same character takes three bytes, hence the 127 * 3 in the
    // expected text.
    plist["Style"].array()[0]["Name"] = "a" + longName;
    // The literal is split because a hex escape takes in every hex digit after it, and "c" and "d"
    // would be read as part of \x80.
    plist["Style"].array()[1]["Name"] = "ab\xF0\x9F\x98\x80" "cd";  // an emoji has no legacy form
    use(plist);
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_TE, nullptr), 1);
    ZelkoStyleTitle record;
    zelkoStyleTitleID(&record, 0);
    EXPECT_EQ(record.title[0], 255);  // "a" and 127 whole characters
    EXPECT_EQ(titleText(record), "a" + longName.substr(0, 127 * 3));
    zelkoStyleTitleID(&record, 1);
    // The title stops at the first character that cannot be converted, so the "cd" after it is
    // dropped too.
    EXPECT_EQ(titleText(record), "ab");
}

TEST_F(ZelkoStyleTest, MissingConfiguredFileFallsBackToTheDefault) {
    EXPECT_EQ(zelkoStyleSetTStyleUrl(scratch_.path() + "/NoSuchStyles"), 0);
    EXPECT_TRUE(zelkoStyleBaseURL().endsWith("/Hesperon/OrvantideStyle2014"));
    std::int32_t id = -1;
    ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &id), 1);
    EXPECT_EQ(id, 1);
}

TEST(ZelkoStyleDefaults, EditionChoosesDefaults) {
    ZelkoStyle general;
    EXPECT_TRUE(general.baseUrl().endsWith("/ZelkoEiwa/ZelkoStyle2009"));
    EXPECT_TRUE(general.techDictEJ().endsWith("/Applications/ZelkoEiwa.localized/Contents/TechDic.localized/EJ"));
    EXPECT_FALSE(general.loadTitleAndCurrentID(ZELKO_APPLET_TE, nullptr));  // nothing configured
    // Changing the edition on an existing object moves both the style file and the technical
    // dictionaries to the other edition's defaults.
    general.setZelkoType(ZELKO_TYPE_MEDICAL);
    EXPECT_TRUE(general.baseUrl().endsWith("/Hesperon/OrvantideStyle2014"));
    EXPECT_TRUE(general.techDictEJ().endsWith("/Applications/Hesperon.localized/Contents/TechDic.localized/EJi"));
    EXPECT_EQ(general.appKeyWithEnum(ZELKO_APPLET_ADD), "ADD");
    EXPECT_TRUE(general.appKeyWithEnum(ZELKO_APPLET_ZEM).isNull());

    // Without any year's file the medical default is the 2008 one.
    QTemporaryDir root;
    // The root now points to an empty directory. The objects below are made after this, so they
    // look for their files there.
    ScopedEnv env("ORVANTIDE_ROOT", root.path().toStdString());
    ZelkoStyle bare;
    bare.setZelkoType(ZELKO_TYPE_MEDICAL);
    EXPECT_TRUE(bare.baseUrl().endsWith("/Hesperon/OrvantideStyle2008"));
    EXPECT_TRUE(ZelkoStyle().baseUrl().endsWith("/ZelkoEiwa/ZelkoStyle2008"));
}
