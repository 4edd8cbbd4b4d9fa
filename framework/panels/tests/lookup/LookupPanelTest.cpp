/*
 * Runs the real look-up panel inside a controller that shows only that tab. Tests choose the
 * edition, the books and an engine, start a look-up directly or through the controller, and then
 * read the result code, the listed entries and the signals. Codes used throughout: 0 for hits, 1
 * when the limit is reached, 2 when nothing is listed, 3 and 4 when the dictionary list or source
 * file fails, and 6 when this dictionary gave nothing. Most engine runs go to a scripted program
 * that records its arguments; two tests use the real engines.
 */
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/S_Controller.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/services/FileAccess.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

using namespace panelstest;

namespace {

const QRect kFrame(0, 0, 360, 420);

// Builds one entry of the dictionary list. For a book the title must match a name in the browser's
// list, because the panel finds the book by it.
platform::PlistValue item(const char* type, const char* title, bool checked = true) {
    platform::PlistValue entry;
    entry[ZFWDictTypeKey] = type;
    entry[ZFWDictTitleKey] = title;
    entry[ZFWSelectStatusKey] = checked ? ZFWYesStatus : ZFWNoStatus;
    return entry;
}

// The log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        // A message handler is a plain function pointer, so the lambda can capture nothing and the
        // lines go to a static list. For that reason only one capture should live at a time: a
        // second would empty the list of the first. Messages are not passed on to the previous
        // handler meanwhile.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines() << text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler previous_;
};

class LookupPanel : public PanelsTest {
protected:
    // The order counts. The base class sets up the home folder, which then becomes TMPDIR, and the
    // factories are emptied before the controller is made so that it gets the real panel. The
    // globals are saved before a test can change them.
    void SetUp() override {
        PanelsTest::SetUp();
        tmpEnv_ = std::make_unique<testsupport::ScopedEnv>("TMPDIR", homePath().toStdString());
        panelFactories().panel = nullptr;  // the real look-up panel
        panelFactories().menus = nullptr;
        savedType_ = gZelkoType;
        savedApplet_ = ownedApplet;
        controller_ = std::make_unique<ZelkoEiwaController>();
        controller_->initController(kFrame, &document_, {ZFDictTab});
        panel_ = dynamic_cast<S_Controller*>(controller_->panel(PanelTab::Dict));
        // A fatal failure in SetUp skips the test body, so no test runs with a null panel_.
        ASSERT_TRUE(panel_);
        QObject::connect(panel_, &S_Controller::progressStarted, [this] { ++started_; });
        QObject::connect(panel_, &S_Controller::progressStopped, [this] { ++stopped_; });
        QObject::connect(panel_, &S_Controller::listReloaded, [this] { ++reloads_; });
    }
    // The controller ends first, while the temporary folder and the fixture's counters, which its
    // panel uses, still exist. The edition, the applet and the engine timeout are shared by the
    // whole process, so a value left here would change later tests.
    void TearDown() override {
        controller_.reset();
        gZelkoType = savedType_;
        ownedApplet = savedApplet_;
        S_Controller::setEngineTimeout(std::chrono::milliseconds(60000));
        tmpEnv_.reset();
        PanelsTest::TearDown();
    }

    // The sample browser list in this home, its "PreferencesGeneral" replaced (or dropped).
    void writeBrowserList(std::optional<int> findMax) {
        auto list = platform::readPlistFile(platform::resolveInstallPath(
            "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist"));
        // Removed first, so that without findMax the list really has no such section, whatever the
        // sample holds.
        list.dict().erase("PreferencesGeneral");
        if (findMax) list["PreferencesGeneral"]["FindMax"] = *findMax;
        platform::writePlistFile(bookdict::browserPreferencesPath(), list);
        // The panel keeps the books and the limit from its last reading; without this call it
        // would go on with the old ones.
        panel_->readQKEDplist();
    }

    // The engine is the scripted fake; answers the file where its runs record their arguments.
    QString fakeEngine(platform::PlistValue result, int exitStatus = 0, bool japanese = false,
                       std::vector<platform::PlistValue> chunks = {}, int delayMs = 0) {
        // Writes the result and the script to files and names the script in an environment
        // variable, which the engine process inherits. The flag japanese decides which of the two
        // engine paths is replaced; the other stays as it was. Each run adds its arguments to the
        // file whose path is returned, so run n is element n, and the file does not exist until
        // the engine has run once.
        const QString resultFile = homePath("engine-result.plist");
        platform::writePlistFile(resultFile.toStdString(), result);
        testpeers::FakeEngineScript script;
        script.arguments = homePath("engine-runs.plist");
        script.result = resultFile;
        script.exitStatus = exitStatus;
        script.chunks = std::move(chunks);
        script.chunkDelayMs = delayMs;
        testpeers::writeFakeEngineScript(homePath("engine-script.plist"), script);
        // Assigning straight away would set the new variable first and destroy the old object
        // afterwards, undoing the new value.
        engineEnv_.reset();  // a later one restores what the earlier one found
        engineEnv_ = std::make_unique<testsupport::ScopedEnv>("FAKEENGINE_SCRIPT",
                                                              homePath("engine-script.plist").toStdString());
        (japanese ? paths().jeEnginePath : paths().ejEnginePath) = testpeers::fakeEngineProgram();
        return script.arguments;
    }
    // Builds what an engine writes: the texts under "Search" and, for Japanese, the dictionary
    // files under "DictInfoJE", keyed by their number as text.
    static platform::PlistValue searchResult(platform::PlistArray search, platform::PlistDict dictionaries = {}) {
        platform::PlistValue result;
        result["Search"] = std::move(search);
        result["DictInfoJE"] = std::move(dictionaries);
        return result;
    }

    QStringList titles() const {
        QStringList out;
        for (int row = 0; row < static_cast<int>(panel_->results().size()); ++row) out << panel_->indexTitle(row);
        return out;
    }
    // Gives null when the row holds another kind of entry. A row past the end throws, so check the
    // size first.
    const TransData* transData(int row) const {
        return std::get_if<TransData>(&panel_->results().at(row));
    }

    int document_ = 0;
    std::unique_ptr<testsupport::ScopedEnv> tmpEnv_, engineEnv_;
    std::unique_ptr<ZelkoEiwaController> controller_;
    // The engine files the panel uses: the controller's set keeps them.
    PanelEnginePaths& paths() { return controller_->enginePaths(); }
    // Belongs to controller_ and must not be used after that is reset.
    S_Controller* panel_ = nullptr;
    ZELKO_TYPE savedType_ = ZELKO_TYPE_GENERAL;
    std::int32_t savedApplet_ = 0;
    int started_ = 0, stopped_ = 0, reloads_ = 0;
};

}  // namespace

// Takes the whole path with the real English engine: the notification reaches the controller, the
// panel runs the engine, and its answer becomes the single row, which is then selected.
TEST_F(LookupPanel, FeverThroughTheTranslationDictionaryAloneListsOneEntry) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    paths().ejEnginePath = QStringLiteral(TEXTENGINE_PATH);
    record_.selectedDict = 4;
    record_.dictionaries = {item(ZFWTransType, "Translation")};
    zelkoPostNotification(ZFDictLookupNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document_)}, {ZFTextKey, "fever"}});
    ASSERT_EQ(panel_->results().size(), 1u);
    const TransData* hit = transData(0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->indexTitle(), "fever");
    EXPECT_TRUE(hit->detailString().contains(QString::fromUtf8("熱"))) << hit->detailString().toStdString();
    EXPECT_EQ(panel_->dictionaryTitle(0), hesperonLocalizedString("TranslationDictionary"));
    EXPECT_EQ(panel_->nowSelectedRow(), 0);
}

TEST_F(LookupPanel, BooksAreSearchedForwardAndCutAtTheBrowsersLimit) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    const QString runs = fakeEngine(searchResult({"りんご"}));
    // Both kinds of dictionary are switched on, so the host could go on from the book to the
    // translation dictionary. The check on the engine's runs below needs that.
    record_.selectedDict = 2 | 4;
    record_.dictionaries = {item(ZFWSsType, "WORDBOOK"), item(ZFWTransType, "Translation")};

    writeBrowserList(std::nullopt);
    EXPECT_EQ(panel_->referenceMaxCount(), 400) << "no FindMax keeps the usual limit";
    panel_->clear();
    EXPECT_EQ(panel_->lookup("ap", record_.dictionaries[0], true, 0), 0);
    EXPECT_EQ(titles(), QStringList({"apple", "apricot"}));
    EXPECT_EQ(panel_->dictionaryTitle(1), "WORDBOOK");

    // FindMax 1: one hit, result 1, and the host looks in no later dictionary.
    writeBrowserList(1);
    panel_->clear();
    // Two words begin with "ap", but the list is cut after the first. The code 1 instead of 0
    // tells the host that the list is full.
    EXPECT_EQ(panel_->lookup("ap", record_.dictionaries[0], true, 0), 1);
    EXPECT_EQ(titles(), QStringList({"apple"}));
    controller_->setSearchText("ap");
    controller_->lookupButton();
    EXPECT_EQ(titles(), QStringList({"apple"}));
    // The engine makes this file on its first run, so its absence proves that it was not started.
    EXPECT_FALSE(QFileInfo::exists(runs)) << "the translation dictionary was not searched";

    // Backward search finds the words that end so.
    writeBrowserList(std::nullopt);
    panel_->clear();
    // The last argument gives the direction: 0 matches the beginning of words and 1 the end, so
    // "cot" finds "apricot".
    EXPECT_EQ(panel_->lookup("cot", record_.dictionaries[0], true, 1), 0);
    EXPECT_EQ(titles(), QStringList({"apricot"}));
}

TEST_F(LookupPanel, AnUnknownBookFailsWithoutTouchingTheList) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    writeBrowserList(std::nullopt);
    panel_->clear();
    // Fills the list first; with an empty one the test could not tell an untouched list from a
    // cleared one.
    ASSERT_EQ(panel_->lookup("ap", item(ZFWSsType, "WORDBOOK"), true, 0), 0);
    const int reloads = reloads_;
    LogCapture log;
    EXPECT_EQ(panel_->lookup("ap", item(ZFWSsType, "NO SUCH BOOK"), true, 0), 6);
    EXPECT_TRUE(log.lines().contains("Dict title match error."));
    EXPECT_EQ(reloads_, reloads) << "the list is not shown again";
    EXPECT_EQ(titles(), QStringList({"apple", "apricot"}));
    // The failing look-up must also stop the progress display it started.
    EXPECT_EQ(started_, stopped_);
}

TEST_F(LookupPanel, EngineResultsBecomeTheDetailText) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    // Japanese: each dictionary number heads its block with its file's name; texts are indented.
    fakeEngine(searchResult({1, "fever", "pyrexia"}, {{"1", "/dictionaries/MedicalJE.dic"}}), 0, true);
    // Japanese queries are passed as Shift-JIS bytes, while the titles that come back are Unicode.
    // In the result the 1 is looked up among the dictionaries, giving MedicalJE from the file name
    // without folder and ending, and the two texts follow as lines indented by four blanks.
    EXPECT_EQ(panel_->lookup("\x94\x4d", item(ZFWTransType, "T"), false, 0), 0);  // 熱
    ASSERT_EQ(panel_->results().size(), 1u);
    EXPECT_EQ(transData(0)->detailString(),
              hesperonLocalizedString("StarMark") + "MedicalJE\n    fever\n    pyrexia\n");
    EXPECT_EQ(transData(0)->indexTitle(), QString::fromUtf8("熱"));
    // The library's own dictionary by its name in the panels' language.
    panel_->clear();
    // This entry is no file path, so its heading is a fixed, translated name and not "base", its
    // last part.
    fakeEngine(searchResult({1, "fever"}, {{"1", "builtin://je/base"}}), 0, true);
    EXPECT_EQ(panel_->lookup("\x94\x4d", item(ZFWTransType, "T"), false, 0), 0);
    ASSERT_EQ(panel_->results().size(), 1u);
    EXPECT_EQ(transData(0)->detailString(),
              hesperonLocalizedString("StarMark") + QString::fromUtf8("和英辞書\n    fever\n"));
    panel_->clear();

    // English: the first text; an empty "Search" lists nothing.
    fakeEngine(searchResult({"熱、発熱", "unused"}));
    EXPECT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 0);
    EXPECT_EQ(transData(0)->detailString(), QString::fromUtf8("熱、発熱"));
    // Needed for the code below: an empty result gives 2 only if the list is empty too.
    panel_->clear();
    fakeEngine(searchResult({}));
    EXPECT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 2);
    EXPECT_TRUE(panel_->results().empty());
}

TEST_F(LookupPanel, AFailedOrStuckEngineGivesNoHit) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    fakeEngine(searchResult({"熱"}));
    // Leaves one entry in the list, which decides the code of the failure that follows.
    ASSERT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 0);

    // The result file is good, but the exit status is 1: the answer must be ignored.
    fakeEngine(searchResult({"熱"}), 1);
    EXPECT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 6);
    EXPECT_EQ(panel_->results().size(), 1u);
    panel_->clear();
    // The same failure gives 6 while earlier hits are listed and 2 once the list is empty.
    EXPECT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 2) << "nothing listed at all";

    // An engine that does not end in time is ended by its process id, and gives no hit.
    fakeEngine(searchResult({"熱"}));
    ASSERT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 0);
    S_Controller::setEngineTimeout(std::chrono::milliseconds(300));
    // The script waits 20000 ms between its chunks, far beyond the limit of 300 ms set above, so
    // the engine is sure to be still running when the time is up.
    fakeEngine(searchResult({"熱"}), 0, false, {"1", "2"}, 20000);
    EXPECT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 6);
    EXPECT_EQ(panel_->results().size(), 1u);
}

TEST_F(LookupPanel, ALookupOfSeveralLinesSearchesBlanks) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    const QString runs = fakeEngine(searchResult({"心不全"}));
    record_.selectedDict = 4;
    record_.dictionaries = {item(ZFWTransType, "T")};
    controller_->setSearchText("heart\tfailure\nacute");
    controller_->lookupButton();
    // The panel passes the query to the engine in this file, and it is still there after the run.
    // The tab and the line break have each become one blank.
    QFile source(paths().sourcePath);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), QByteArray("heart failure acute"));
    ASSERT_EQ(panel_->results().size(), 1u);
    EXPECT_EQ(transData(0)->indexTitle(), "heart failure acute");
    // The engine got the medical switch, the style and the look-up switch.
    const auto args = platform::readPlistFile(runs.toStdString());
    const platform::PlistArray& run = args.array().at(0).array();
    EXPECT_EQ(run.front().string(), "-m");
    EXPECT_EQ(run.back().string(), "-w");

    // In the translation editor the document's style goes with "-s": 0 until it sets one.
    ownedApplet = ZELKO_APPLET_TE;
    // Returns the word after "-s" in run n, or an empty text if the run had no such switch. The
    // loop stops one short of the end, so it does not read past a final "-s".
    const auto style = [&runs](std::size_t n) {
        const platform::PlistValue runs_ = platform::readPlistFile(runs.toStdString());
        const platform::PlistArray& run = runs_.array().at(n).array();
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            if (run[i].string() == "-s") return run[i + 1].string();
        return std::string();
    };
    panel_->lookup("heart", item(ZFWTransType, "T"), true, 0);
    // Run 0 was the look-up by the button, so the two direct calls are runs 1 and 2.
    EXPECT_EQ(style(1), "0");
    // Set on the controller, which has to hand it on to the panel for the next run.
    controller_->setDocStyle(5);
    panel_->lookup("heart", item(ZFWTransType, "T"), true, 0);
    EXPECT_EQ(style(2), "5");
}

TEST_F(LookupPanel, TheSpinnerStopsWhateverTheResult) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    struct Case {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    const QString goodSource = paths().sourcePath;
    // The cases run in this order and lean on each other. "engine" expects 6 because "hits" left
    // two words listed; on an empty list it would be 2. "full" and "empty" clear the list
    // themselves for the same reason.
    const Case cases[] = {
        {"hits", [this] {
             writeBrowserList(std::nullopt);
             return panel_->lookup("ap", item(ZFWSsType, "WORDBOOK"), true, 0);
         }, 0},
        {"engine", [this] {
             fakeEngine(searchResult({"熱"}), 1);
             return panel_->lookup("fever", item(ZFWTransType, "T"), true, 0);
         }, 6},
        {"full", [this] {
             writeBrowserList(1);
             panel_->clear();
             return panel_->lookup("ap", item(ZFWSsType, "WORDBOOK"), true, 0);
         }, 1},
        {"empty", [this] {
             panel_->clear();
             return panel_->lookup("zzz", item(ZFWSsType, "WORDBOOK"), true, 0);
         }, 2},
        {"dictionary list", [this] {
             // The general edition gives the engine a list of dictionaries, and with document
             // style 999 the look-up ends with 3. The edition is set back at once so that the
             // later cases do not stop here too; the applet is set back in TearDown.
             gZelkoType = ZELKO_TYPE_GENERAL;
             ownedApplet = ZELKO_APPLET_TE;
             panel_->setDocStyle(999);
             const int code = panel_->lookup("fever", item(ZFWTransType, "T"), true, 0);
             gZelkoType = ZELKO_TYPE_MEDICAL;
             return code;
         }, 3},
        {"source", [&goodSource, this] {
             // The folder does not exist, so the query cannot be written for the engine. The good
             // path must be restored before returning.
             paths().sourcePath = homePath("no/such/folder/SourceFile.txt");
             const int code = panel_->lookup("fever", item(ZFWTransType, "T"), true, 0);
             paths().sourcePath = goodSource;
             return code;
         }, 4},
        {"unknown book", [this] { return panel_->lookup("ap", item(ZFWSsType, "NONE"), true, 0); }, 6},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that exactly one start and one stop are counted, even where the
        // look-up fails early.
        started_ = stopped_ = 0;
        EXPECT_EQ(c.run(), c.expected) << c.name;
        EXPECT_EQ(started_, 1) << c.name;
        EXPECT_EQ(stopped_, 1) << c.name;
    }
}

TEST_F(LookupPanel, BrowserListWithoutALimitOrUnreadableKeepsFourHundred) {
    // A limit other than 400 and the sample's own colours come first; otherwise falling back to
    // the defaults could not be seen.
    writeBrowserList(2);
    EXPECT_EQ(panel_->referenceMaxCount(), 2);
    EXPECT_EQ(panel_->qkedDictList().size(), 7u);  // the sample list, PELMARK6 included
    EXPECT_EQ(panel_->headColor(), (bookdict::RGBA{0, 0, 0.6, 1}));

    QFile file(QString::fromStdString(bookdict::browserPreferencesPath().string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    // The file is there but unreadable: the books are dropped, and the limit and both colours go
    // back to their defaults.
    panel_->readQKEDplist();
    EXPECT_TRUE(panel_->qkedDictionaryArray().empty());
    EXPECT_EQ(panel_->referenceMaxCount(), 400);
    EXPECT_EQ(panel_->headColor(), (bookdict::RGBA{0, 0, 1, 1}));
    EXPECT_EQ(panel_->refColor(), (bookdict::RGBA{0, 1, 0, 1}));

    // No file: no books, the limit as it was.
    writeBrowserList(7);
    QFile::remove(file.fileName());
    panel_->readQKEDplist();
    EXPECT_TRUE(panel_->qkedDictionaryArray().empty());
    // A missing file differs from a damaged one: the books go, but the limit stays at 7 and does
    // not return to 400.
    EXPECT_EQ(panel_->referenceMaxCount(), 7);
}

TEST_F(LookupPanel, CheckedBooksAreListedForThePreparationTool) {
    // The sample list holds the medical book PELMARK6 in a folder of that name.
    writeBrowserList(std::nullopt);
    const QString decodeList = S_Controller::decodeListPath();
    // The path lies under TMPDIR, which SetUp points to the test's home. The test deletes this
    // file several times, so it stops here if the path is anywhere else.
    ASSERT_TRUE(decodeList.startsWith(homePath())) << "the temporary folder is this test's";

    const auto names = [&decodeList] {
        QStringList out;
        // With no file there the list of names is empty, so a notice that wrote nothing makes the
        // comparison fail and does not throw.
        const auto written = platform::tryReadPlistFile(decodeList.toStdString());
        if (written)
            for (const platform::PlistValue& book : written->array()) out << QString::fromStdString(*book.stringAt("Name"));
        return out;
    };
    // Through the dictionary tab's notice: the checked books in the list's order, then the
    // medical book that every look-up needs.
    zelkoPostNotification(ZFWDecodeQkedNotification,
                          dictListToVariant({item(ZFWTransType, "T"), item(ZFWSsType, "MEDICAL"),
                                             item(ZFWSsType, "SYMBOLS", false), item(ZFWSsType, "WORDBOOK")}));
    // The translation entry is not a book and SYMBOLS is not checked, so both are left out.
    // PELMARK6 was not in the notice and is added at the end.
    EXPECT_EQ(names(), QStringList({"MEDICAL", "WORDBOOK", "PELMARK6"}));

    // Removed so that the next check cannot pass on the file written before.
    QFile::remove(decodeList);
    panel_->decodeQked({});
    EXPECT_EQ(names(), QStringList({"PELMARK6"}));

    // Without the medical book and nothing checked nothing is written.
    QFile::remove(decodeList);
    auto list = platform::readPlistFile(bookdict::browserPreferencesPath());
    // The medical book is recognised by its path, not by its name. An entry without a path counts
    // as an empty one and is kept.
    std::erase_if(list["DictList"].array(), [](const platform::PlistValue& entry) {
        return entry.stringAt("Path").value_or("").find("PELMARK6") != std::string::npos;
    });
    platform::writePlistFile(bookdict::browserPreferencesPath(), list);
    panel_->readQKEDplist();
    panel_->decodeQked({item(ZFWSsType, "WORDBOOK", false)});
    EXPECT_FALSE(QFileInfo::exists(decodeList));
}

TEST_F(LookupPanel, TheStandardDictionaryListsEveryHeadwordFoundEvenPastTheLimit) {
    writeBrowserList(1);
    panel_->clear();
    // An inflected English word is looked up by its base form.
    const int english = panel_->lookup("fevers", item(ZFWTarselType, "S"), true, 0);
    ASSERT_FALSE(panel_->results().empty());
    // The entries of this dictionary are of their own type, so the helpers for translation entries
    // do not apply here.
    EXPECT_TRUE(std::holds_alternative<TarselData>(panel_->results().front()));
    EXPECT_EQ(english, 1) << "the list has reached the limit of one";
    EXPECT_EQ(panel_->dictionaryTitle(0), hesperonLocalizedString("StandardDictionary"));
    const auto& first = std::get<TarselData>(panel_->results().front());
    EXPECT_TRUE(first.english());

    writeBrowserList(std::nullopt);
    panel_->clear();
    // The third argument marks the query as Japanese, and the entries found must report that they
    // are not English.
    EXPECT_EQ(panel_->lookup("\x94\x4d", item(ZFWTarselType, "S"), false, 0), 0);  // 熱
    ASSERT_FALSE(panel_->results().empty());
    EXPECT_FALSE(std::get<TarselData>(panel_->results().front()).english());
    panel_->clear();
    // The list was cleared just before, so finding nothing gives 2 and not 6.
    EXPECT_EQ(panel_->lookup("qqqqzz", item(ZFWTarselType, "S"), true, 0), 2);
}

TEST_F(LookupPanel, InTheBrowserModeTheQueryGoesToTheRunningDictionaryViewer) {
    writeBrowserList(std::nullopt);
    testsupport::TempDir runtime("lookup-runtime");
    // Must be set before the environment is copied for the viewer below, so that this process and
    // the viewer share the same private runtime folder.
    testsupport::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().string());
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(QStringLiteral(DICTIONARY_VIEWER), {});
    ASSERT_TRUE(viewer.waitForStarted(5000));
    // Started is not yet ready: a query sent before the viewer has registered might find nobody to
    // take it.
    ASSERT_TRUE(messaging::waitForRegistration(messaging::fourCC("QKED"), messaging::typeApplication,
                                               {std::chrono::milliseconds(20), 500}));

    // Mode 3 of the dictionary tab: the look-up menu is the browser's, and the look-up goes out.
    record_.selectedDict = 64;
    zelkoPostNotification(ZFChangeDictNotification);
    take();
    zelkoPostNotification(ZFDictLookupNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document_)}, {ZFTextKey, "apple"}});
    QByteArray output;
    // Runs the event loop for up to 20 seconds. Output arrives in pieces, so it is collected and
    // searched as a whole each time.
    testsupport::spinUntil([&] {
        output += viewer.readAll();
        return output.contains("hit(s)");
    }, 20000);
    EXPECT_TRUE(output.contains("Search WORDBOOK forward \"apple\": 1 hit(s): apple")) << output.toStdString();
    EXPECT_TRUE(panel_->results().empty()) << "the panel itself looked nothing up";
    viewer.terminate();
    EXPECT_TRUE(viewer.waitForFinished(10000));
}

TEST_F(LookupPanel, TheGeneralEditionHandsTheEngineItsDictionaryList) {
    gZelkoType = ZELKO_TYPE_GENERAL;
    const QString runs = fakeEngine(searchResult({"熱"}));
    // Deleted first, so that the file found after the look-up must have been written by it.
    QFile::remove(paths().dictPath);
    ASSERT_EQ(panel_->lookup("fever", item(ZFWTransType, "T"), true, 0), 0);
    EXPECT_TRUE(QFileInfo::exists(paths().dictPath));
    const platform::PlistValue recorded = platform::readPlistFile(runs.toStdString());
    const platform::PlistArray& run = recorded.array().at(0).array();
    // Checked before the first two arguments are read, since indexing past the end is undefined.
    ASSERT_GE(run.size(), 2u);
    // Where the medical edition starts with "-m", this one starts with "-d" and the path of the
    // list; "-w" still comes last.
    EXPECT_EQ(run[0].string(), "-d");
    EXPECT_EQ(QString::fromStdString(run[1].string()), paths().dictPath);
    EXPECT_EQ(run.back().string(), "-w");
}

TEST_F(LookupPanel, AJapaneseWordThroughTheJapaneseToEnglishEngine) {
    gZelkoType = ZELKO_TYPE_MEDICAL;
    // Uses the engine path that the controller chose itself, with no script behind it. A missing
    // program stops the test here instead of looking like a failed look-up.
    ASSERT_TRUE(QFileInfo::exists(paths().jeEnginePath)) << paths().jeEnginePath.toStdString();
    EXPECT_EQ(panel_->lookup("\x94\x4d", item(ZFWTransType, "T"), false, 0), 0);  // 熱
    ASSERT_EQ(panel_->results().size(), 1u);
    const QString detail = transData(0)->detailString();
    EXPECT_TRUE(detail.startsWith(hesperonLocalizedString("StarMark"))) << detail.toStdString();
    // The indent and line break show that "fever" stands as a text line of its own under a
    // heading, not somewhere inside another line.
    EXPECT_TRUE(detail.contains("    fever\n")) << detail.toStdString();
}
