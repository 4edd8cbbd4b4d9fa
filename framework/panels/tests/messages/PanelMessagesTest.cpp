// The panel window's messages to other applications, against fake applications that record
// what they receive, and the engine dictionary list.
#include "framework/panels/tests/messages/MessagesTestSupport.h"

#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"
#include "platform/MacJapanese.h"

#include <QFile>
#include <QFileInfo>

using namespace panelstest;

namespace {

// The calls under test take their texts as Mac Japanese bytes, while the expectations compare
// recordedText with plain UTF-8 literals. A text such as 心臓 therefore goes out through this
// conversion and must read as the same characters in the recorded event.
QByteArray sjis(const char* utf8) {
    return QByteArray::fromStdString(platform::macjapanese::fromUtf8(utf8).bytes);
}

class PanelMessages : public MessagesTest {};

// Stands in for the panel's menus so that the search direction can be changed between two calls.
// The test keeps a pointer to the object and sets the field directly. With 0 the browser gets the
// ForwardSearchAE word, with 3 the FullSearchAE word.
class DirectionMenus : public PanelMenus {
public:
    int outsideDirection() const override { return direction; }
    int direction = 0;
};

}  // namespace

// Checks two ways of giving the editor work. translateTE puts the text in a file and sends that
// file's name, whereas translateTEOfFile sends a reference to a file that already exists. Both
// calls go to the same fake, so their events are read back together in the order sent.
TEST_F(PanelMessages, TheEditorGetsTheHandOverFileAndTheFileToTranslate) {
    const QString editor = fakeApplication("Ruvarodevuzi", "mTE8");
    loadPaths([&](platform::PlistValue& p) { p["ApplicationPath"]["TE"] = editor.toStdString(); });
    // The hand-over file is expected in this folder, so it is made first and the test does not
    // depend on the controller creating it.
    ASSERT_TRUE(QDir().mkpath(zelkoPathCacheFolderURL()));

    // ASCII and kanji are mixed so that the comparison with the file's contents below would show a
    // second conversion or a lost byte.
    const QByteArray text = sjis("His blood pressure remained stable. 血圧");
    EXPECT_TRUE(ZelkoEiwaController::translateTE(text));
    EXPECT_TRUE(ZelkoEiwaController::translateTEOfFile(QStringLiteral("/tmp/report 1.txt")));

    const platform::PlistArray events = recorded("Ruvarodevuzi", 2);
    // An ASSERT, because the code below indexes both events and must not run with fewer.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].stringAt("Class"), "misc");
    EXPECT_EQ(events[0].stringAt("ID"), "zeTS");
    // The event carries the bare file name without its folder, so the editor has to know the cache
    // folder itself. The text is not in the event at all.
    EXPECT_EQ(recordedText(events[0], "----"), "QKAssistant.txt");
    QFile handOver(zelkoPathCacheFolderURL() + "/QKAssistant.txt");
    ASSERT_TRUE(handOver.open(QIODevice::ReadOnly));
    EXPECT_EQ(handOver.readAll(), text);

    EXPECT_EQ(events[1].stringAt("ID"), "zeFP");
    const platform::PlistValue* file = events[1].find("Parameters")->find("----");
    // Here the direct object is a dictionary with a "file" entry, not a text as in the first
    // event. The path keeps its blank unescaped.
    ASSERT_TRUE(file && file->isDict());
    EXPECT_EQ(file->stringAt("file"), "/tmp/report 1.txt");
    EXPECT_EQ(beeps(), 0);
}

// Covers a failure after the launch: the editor starts, but its text cannot be stored. translateTE
// still answers true, so a caller learns of the failure from the beep and the log line and not
// from the result.
TEST_F(PanelMessages, AHandOverFileThatCannotBeWrittenSendsNothing) {
    const QString editor = fakeApplication("Ruvarodevuzi", "mTE8");
    // A cache "folder" that is a file: no hand-over file can be made in it (even for root,
    // whom a read-only folder would not stop).
    const QString blocked = scratch("Cache");
    // Opening for writing is what creates the file. The temporary QFile closes it again at the end
    // of the statement.
    QFile(blocked).open(QIODevice::WriteOnly);
    loadPaths([&](platform::PlistValue& p) {
        p["ApplicationPath"]["TE"] = editor.toStdString();
        p["CachePath"]["CacheFolder"] = blocked.toStdString();
    });
    LogCapture log;
    EXPECT_TRUE(ZelkoEiwaController::translateTE("text"));
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(log.lines().contains("TE launch error"));
    // The editor was launched all the same; it gets nothing.
    ASSERT_TRUE(testsupport::spinUntil([] { return messaging::ProcessRegistry::find(messaging::fourCC("mTE8")).has_value(); }, 60000));
    // An empty record alone would prove nothing, since an event might still be on its way. The
    // probe is sent last, so once it has been recorded as the sole event, nothing went to the
    // editor before it.
    sendProbe("mTE8");
    const platform::PlistArray events = recorded("Ruvarodevuzi");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("ID"), "prob");
}

// Points the applications at a bundle that does not exist and runs the calls from one table. The
// results differ from call to call: translateTE answers true and stays silent, navigationZM
// answers true but reports, and the other two answer false and report.
TEST_F(PanelMessages, ApplicationsThatCannotBeLaunchedAreReported) {
    loadPaths([&](platform::PlistValue& p) {
        for (const char* key : {"TE", "UD", "ZM"})
            p["ApplicationPath"][key] = (scratch() + "/Missing.app").toStdString();
        p["QKED"]["OrvantideApplication"] = (scratch() + "/Missing.app").toStdString();
    });
    // The answer and the log line are separate columns because neither follows from the other. A
    // null line also means that no beep is expected.
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool answer;
        const char* line;  // nothing logged for none
    } cases[] = {
        {"translateTE", [] { return ZelkoEiwaController::translateTE("x"); }, true, nullptr},
        {"translateTEOfFile", [] { return ZelkoEiwaController::translateTEOfFile("/tmp/x.txt"); }, false,
         "TE launch error"},
        {"navigationZM", [] { return ZelkoEiwaController::navigationZM("x"); }, true, "ZM launch error"},
        {"lookupUD", [] { return ZelkoEiwaController::lookupUD("x"); }, false, "UD launch error"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps lines of earlier cases out of the exact comparison
        // below.
        LogCapture log;
        // The beep counter runs on through the whole loop, so the check is on the difference and
        // not on the total.
        const int before = beeps();
        EXPECT_EQ(c.call(), c.answer) << c.what;
        if (c.line) {
            EXPECT_EQ(log.lines(), QStringList{c.line}) << c.what;
            EXPECT_EQ(beeps(), before + 1) << c.what;
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << c.what;
            EXPECT_EQ(beeps(), before) << c.what;
        }
    }
    // translateTE was the first case. When the editor cannot be launched, no hand-over file may be
    // left in the cache folder.
    EXPECT_FALSE(QFileInfo::exists(zelkoPathCacheFolderURL() + "/QKAssistant.txt"));
}

// Both calls send one text as the direct object of an event, but the ways there differ:
// navigationZM is called while its application is not yet running, and lookupUD after the test has
// started the editor by hand.
TEST_F(PanelMessages, TheLauncherAndTheUserDictionaryEditorGetTheirTexts) {
    const QString launcher = fakeApplication("OrvantideMenu", "mZM8");
    const QString ud = fakeApplication("Vizuzuruz", "mUD8");
    loadPaths([&](platform::PlistValue& p) {
        p["ApplicationPath"]["ZM"] = launcher.toStdString();
        p["ApplicationPath"]["UD"] = ud.toStdString();
    });
    EXPECT_TRUE(ZelkoEiwaController::navigationZM(sjis("心臓")));
    const platform::PlistArray shown = recorded("OrvantideMenu");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].stringAt("ID"), "zmNV");
    EXPECT_EQ(recordedText(shown[0], "----"), "心臓");

    // The editor already runs, so it is asked at once.
    ProcessSerialNumber psn;
    // Must come before lookupUD. The answer 1 is asserted because the rest of the test relies on
    // the editor having been started.
    ASSERT_EQ(ZelkoCommonModule::launchedApplication(ud, psn, true), 1);
    EXPECT_TRUE(ZelkoEiwaController::lookupUD(sjis("肝臓")));
    const platform::PlistArray searched = recorded("Vizuzuruz");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0].stringAt("Class"), "misc");
    EXPECT_EQ(searched[0].stringAt("ID"), "doSr");
    EXPECT_EQ(recordedText(searched[0], "----"), "肝臓");
}

// Makes three calls and expects two events: applet number 32 ends in a log line, and 64 reaches
// the browser twice, with a different direction each time. All three calls answer true, so the
// result does not tell whether anything was sent.
TEST_F(PanelMessages, TheDictionaryBrowserGetsAtMostFiftyBytesAndTheTickedDirection) {
    const QString browser = fakeApplication("DictionaryViewer", "QKED");
    int document = 0;
    ZelkoEiwaController controller;
    // The factory below passes ownership to the controller, and the raw pointer remains for
    // changing the direction later. The lambda wraps the same object whenever it runs, so it may
    // run once only. The pointer is valid as long as the controller keeps its menus.
    auto* menus = new DirectionMenus;
    panelFactories().menus = [menus](ZelkoEiwaController&) { return std::unique_ptr<PanelMenus>(menus); };
    controller.initController(QRect(0, 0, 300, 400), &document, {ZFDictTab});
    loadPaths([&](platform::PlistValue& p) { p["QKED"]["OrvantideApplication"] = browser.toStdString(); });

    // 80 bytes, well over the limit of 50, so the recorded text must be exactly the first 50. The
    // later query "heart" has 5 bytes and has to arrive whole.
    const QByteArray query(80, 'a');
    LogCapture log;
    EXPECT_TRUE(controller.doOutsideApplet(32, query, true));
    EXPECT_EQ(log.lines(), QStringList{"applet error (32)"});

    EXPECT_TRUE(controller.doOutsideApplet(64, query, true));
    // Changed after the first event was sent, so the second one shows that the direction is asked
    // for at each call and not remembered from the start.
    menus->direction = 3;
    EXPECT_TRUE(controller.doOutsideApplet(64, "heart", false));
    const platform::PlistArray events = recorded("DictionaryViewer", 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].stringAt("Class"), "QKae");
    EXPECT_EQ(events[0].stringAt("ID"), "ssTP");
    EXPECT_EQ(recordedText(events[0], "ssID"), "");
    EXPECT_EQ(recordedText(events[0], "ssTX"), std::string(50, 'a'));
    // The direction travels as a localized word and not as a number, so the expected value comes
    // from the same string table.
    EXPECT_EQ(recordedText(events[0], "ssDR"), hesperonLocalizedString("ForwardSearchAE").toStdString());
    EXPECT_EQ(recordedText(events[1], "ssTX"), "heart");
    EXPECT_EQ(recordedText(events[1], "ssDR"), hesperonLocalizedString("FullSearchAE").toStdString());
    // Without this check, the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(hesperonLocalizedString("FullSearchAE").isEmpty());
}

// --- the engine dictionary list ---------------------------------------------------------------

namespace {

// Gives saveZP its own files: it reads the styles from stylePath and writes the engine's list to
// dictPath, both in the scratch folder. A test first loads the paths and moves the root, then
// writes styles and, if it needs one, a registered list.
class EngineDictionaryList : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        paths_.stylePath = scratch("Style.plist");
        paths_.dictPath = scratch("ZP.plist");
    }
    void TearDown() override {
        // The environment variable is put back before the base class tears down, in the reverse
        // order of the set-up.
        root_.reset();
        MessagesTest::TearDown();
    }
    // Turns each inner list into one style whose "EJ"/"TD" array holds the names. For example,
    // {{"A", "B"}, {}} gives style 0 with two names and style 1 with an empty array.
    void writeStyles(const std::vector<std::vector<std::string>>& technical) {
        platform::PlistArray styles;
        for (const auto& names : technical) {
            platform::PlistArray td(names.begin(), names.end());
            platform::PlistValue style;
            // Has to be read before the push_back below: the size so far is the index the style
            // will get, so the IDs run 0, 1, 2 and match the number passed to saveZP.
            style["ID"] = static_cast<int>(styles.size());
            style["EJ"]["TD"] = std::move(td);
            styles.push_back(std::move(style));
        }
        platform::PlistValue plist;
        plist["Style"] = std::move(styles);
        platform::writePlistFile(paths_.stylePath.toStdString(), plist);
    }
    // Paths as loaded stay; the registered list is then looked for under an installation
    // root of the test's own.
    void loadPathsAndMoveRoot(const std::function<void(platform::PlistValue&)>& change = {}) {
        loadPaths(change);
        // Set after loadPaths on purpose; the path of the registered list is resolved afterwards
        // and so lies under the new root.
        root_ = std::make_unique<testsupport::ScopedEnv>("ORVANTIDE_ROOT", scratch("root").toStdString());
        trInfo_ = QString::fromStdString(
            platform::resolveInstallPath("/Library/Application Support/Orvantide/QKDictionary/TRInfo.plist").string());
    }
    void writeRegistered(const std::vector<std::string>& paths) {
        // The new root starts out without these folders, and the plist needs its parent folder to
        // exist.
        QDir().mkpath(QFileInfo(trInfo_).path());
        platform::PlistValue info;
        info["TRPath"] = platform::PlistArray(paths.begin(), paths.end());
        platform::writePlistFile(trInfo_.toStdString(), info);
    }
    // "Path" of every technical entry, and the learning file's name of each.
    std::vector<std::string> technicalPaths() const {
        std::vector<std::string> paths;
        // The loop walks an array inside this value, so the value needs a name that outlives the
        // loop. The lookups are dereferenced unchecked: call this only after saveZP has succeeded.
        const auto list = platform::readPlistFile(paths_.dictPath.toStdString());
        for (const auto& entry : *list.arrayAt("TechnicalDictionaryEJ")) paths.push_back(*entry.stringAt("Path"));
        return paths;
    }

    PanelEnginePaths paths_;
    QString trInfo_;
    std::unique_ptr<testsupport::ScopedEnv> root_;
};

}  // namespace

// Calls saveZP four times on the same files while the registered list is absent, then holds the
// name, then lacks it, and last with a style that has no names. Every call replaces the earlier
// list, so each expectation describes the whole content.
TEST_F(EngineDictionaryList, TechnicalDictionariesComeFromTheFolderOrTheRegisteredList) {
    loadPathsAndMoveRoot();
    const std::string technical = zelkoPathTechnicalDicEngFolderURL().toStdString();
    const std::string learning = zelkoPathlearningDicJpnFolderURL().toStdString();
    writeStyles({{"Clinical.ZRet", "Cardio.SDEJ"}, {}});

    // No registered list: every name from the technical folder, "sdej" ones too.
    ASSERT_TRUE(ZelkoEiwaController::saveZP(0, paths_));
    EXPECT_EQ(technicalPaths(), (std::vector<std::string>{technical + "/Clinical.ZRet", technical + "/Cardio.SDEJ"}));
    const auto list = platform::readPlistFile(paths_.dictPath.toStdString());
    // The three keys are the technical, enhanced and system arrays checked below. The enhanced one
    // must be present even though it is empty.
    EXPECT_EQ(list.dict().size(), 3u);
    // The learning file has the dictionary's own file name but lies in the learning folder.
    EXPECT_EQ(list.arrayAt("TechnicalDictionaryEJ")->at(1).stringAt("Learning"), learning + "/Cardio.SDEJ");
    EXPECT_TRUE(list.arrayAt("EnhancedDictionaryEJ")->empty());
    const platform::PlistArray& system = *list.arrayAt("SystemDictionaryEJ");
    ASSERT_EQ(system.size(), 3u);
    // The order matters as well as the content: proper nouns first, then the two system
    // dictionaries.
    EXPECT_EQ(system[0].stringAt("Path"), zelkoPathProperNounDicEngURL().toStdString());
    EXPECT_EQ(system[1].stringAt("Path"), zelkoPathSystemDicEngURL().toStdString());
    EXPECT_EQ(system[2].stringAt("Path"), zelkoPathSystemDicEng2URL().toStdString());
    EXPECT_EQ(system[1].stringAt("Learning"),
              learning + "/" + QFileInfo(zelkoPathSystemDicEngURL()).fileName().toStdString());

    // A registered list: the first path holding the name; a name it lacks is left out.
    writeRegistered({"/Volumes/Books/Other.sdej", "/Volumes/Books/Cardio.SDEJ.d/Cardio.SDEJ"});
    // Clinical.ZRet is not in the registered list and still comes from the technical folder, so
    // being absent from the list drops the SDEJ name but not this one.
    ASSERT_TRUE(ZelkoEiwaController::saveZP(0, paths_));
    EXPECT_EQ(technicalPaths(),
              (std::vector<std::string>{technical + "/Clinical.ZRet", "/Volumes/Books/Cardio.SDEJ.d/Cardio.SDEJ"}));
    writeRegistered({"/Volumes/Books/Other.sdej"});
    ASSERT_TRUE(ZelkoEiwaController::saveZP(0, paths_));
    EXPECT_EQ(technicalPaths(), std::vector<std::string>{technical + "/Clinical.ZRet"});

    // An empty "TD": no technical entry, the system ones all the same.
    ASSERT_TRUE(ZelkoEiwaController::saveZP(1, paths_));
    EXPECT_TRUE(technicalPaths().empty());
    EXPECT_EQ(platform::readPlistFile(paths_.dictPath.toStdString()).arrayAt("SystemDictionaryEJ")->size(), 3u);
}

// Checks when saveZP refuses: a style number outside the list, a style file that is missing, and a
// target folder that does not exist.
TEST_F(EngineDictionaryList, NothingIsWrittenWithoutAStyle) {
    loadPathsAndMoveRoot([](platform::PlistValue& p) { p["DictionaryPath"].dict().erase("ProperNounDictionaryEJName"); });
    writeStyles({{"Clinical.ZRet"}});
    // There is one style, so 1 is just past the end and -1 before the start. The good case stands
    // last because the list it writes is read after the loop.
    struct Case {
        int style;
        bool written;
    } cases[] = {{1, false}, {-1, false}, {0, true}};
    for (const Case& c : cases) {
        // Removes the list of the previous case, so that its existence afterwards speaks for this
        // call alone.
        QFile::remove(paths_.dictPath);
        LogCapture log;
        EXPECT_EQ(ZelkoEiwaController::saveZP(c.style, paths_), c.written) << c.style;
        EXPECT_EQ(QFileInfo::exists(paths_.dictPath), c.written) << c.style;
        // Ties logging to the outcome: a refusal leaves at least one line, a written list leaves
        // none.
        EXPECT_EQ(log.lines().isEmpty(), c.written) << c.style;
    }
    // Without a proper-noun dictionary its entry is an empty dictionary.
    const auto list = platform::readPlistFile(paths_.dictPath.toStdString());
    // The place at index 0 is kept, so the system dictionaries behind it do not move up.
    EXPECT_EQ(list.arrayAt("SystemDictionaryEJ")->at(0), platform::PlistValue(platform::PlistDict{}));

    paths_.stylePath = scratch("Missing.plist");
    LogCapture log;
    EXPECT_FALSE(ZelkoEiwaController::saveZP(0, paths_));
    EXPECT_EQ(log.lines(), QStringList{"Error [" + paths_.stylePath + "]"});

    paths_.stylePath = scratch("Style.plist");
    paths_.dictPath = scratch("no/such/folder/ZP.plist");
    EXPECT_FALSE(ZelkoEiwaController::saveZP(0, paths_));
}
