// The look-up panel's entry display in the medical panel window: the sample book's entries as
// text with their figure and sound links, the same entries through a display plug-in as a
// cleaned web page with its in-page links, standard-dictionary entries with their styles, point
// sizes and the alert of a link that cannot be opened. The page helpers are checked on their own.
#include "framework/bookdict/views/SoundPlayer.h"
#include "framework/ejdict/TarselDictionaryManager.h"
#include "framework/panels/LookupEntryPage.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelProcess.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/panels/views/S_ControllerView.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <filesystem>
#include <fstream>

using namespace panelstest;

namespace {

// The web engine wants shared OpenGL contexts asked for before the application object exists, so
// both settings are made while there is no instance yet. With an instance already there they are
// skipped. The last argument 0 of setenv keeps a value the caller's environment has set.
QApplication& displayApplication() {
    if (!QCoreApplication::instance()) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return testsupport::testApplication<QApplication>();
}

// Book look-ups take their word as Mac Japanese bytes, while the literals here are UTF-8; "心" (E5
// BF 83) becomes 90 53.
QByteArray sjis(const char* utf8) { return QByteArray::fromStdString(platform::macjapanese::fromUtf8(utf8).bytes); }

// Builds the dictionary description lookup() expects for a book: its type, its title and the
// status that marks it as selected.
platform::PlistValue book(const char* name) {
    platform::PlistValue entry;
    entry[ZFWDictTypeKey] = ZFWSsType;
    entry[ZFWDictTitleKey] = name;
    entry[ZFWSelectStatusKey] = ZFWYesStatus;
    return entry;
}

// A file that cannot be opened gives an empty string, which would satisfy a check that some text
// is absent. The tests therefore also look for a text that must be present.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromStdU16String(platform::macjapanese::toUtf16(file.readAll().toStdString()));
}

// The look-up panel, noting the body links it is asked to follow.
class SpyPanel : public S_ControllerView {
public:
    using S_ControllerView::S_ControllerView;
    // Notes the address before handing on to the real panel, so a link counts as followed whatever
    // the display then makes of it. The override catches calls from inside the panel as well as
    // those from a test.
    void jumpHonbun(const bookdict::LinkData& link) override {
        followed.emplace_back(link.block(), link.offset());
        S_ControllerView::jumpHonbun(link);
    }
    // Block and offset of each followed link, oldest first. A test clears the list before the step
    // it wants to watch.
    std::vector<std::pair<uint32_t, uint32_t>> followed;
};

// Runs the real window on the sample installation, with a spy in place of the look-up panel. A
// test calls open() first, since panel_ and window_ are null until then, then looks up and selects
// a row, and reads the outcome from the entry view, the web view or the plug-in's own log.
class LookupDisplay : public PanelsTest {
protected:
    void SetUp() override {
        // Comes before the base set-up so that the web engine's settings are in place before
        // anything there could create the application.
        displayApplication();
        PanelsTest::SetUp();
        namespace fs = std::filesystem;
        // copy_file makes no folders, so the target folder has to exist before the browser's
        // preferences are copied from the installation into the test's home.
        fs::create_directories(home_.path() / "Library/Preferences");
        fs::copy_file(platform::resolveInstallPath(
                          "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist"),
                      home_.path() / "Library/Preferences/jp.orvantide.QKEDBrowser.plist");
        // Temporary files go into the test's home for as long as this object lives; TearDown
        // releases it before the base class ends the home.
        tmp_ = std::make_unique<testsupport::ScopedEnv>("TMPDIR", home_.path().string());
        // The paths name and the applet are globals shared by the whole process, so their old
        // values are kept here and put back in TearDown.
        savedPaths_ = gDictAndHelperPath;
        gDictAndHelperPath = kZelkoMedicalPathPlist;
        savedApplet_ = ownedApplet;
        ownedApplet = ZELKO_APPLET_TE;
        // The real panels, menus and dictionary list.
        panelFactories().panel = nullptr;
        panelFactories().menus = nullptr;
        panelFactories().dictionarySelection = nullptr;
        // Runs after the three slots are emptied and before the wrapper below, which builds on the
        // panel factory this call leaves in place.
        installPanelViews();
        PanelFactories& factories = panelFactories();
        // The capture takes the present factory before the assignment replaces it. The look-up tab
        // gets the spy, the other tabs still go to the captured factory; calling factories.panel
        // by name inside the lambda would call itself without end.
        factories.panel = [previous = factories.panel](PanelTab tab, ZelkoEiwaController& c) -> std::unique_ptr<ZelkoPanel> {
            if (tab == PanelTab::Dict) return std::make_unique<SpyPanel>(c.lookupShare());
            return previous(tab, c);
        };
    }
    void TearDown() override {
        // The controller goes first, so its panels are destroyed while the paths, the applet and
        // TMPDIR are still the ones they were made with. After this line panel_ and window_ point
        // to nothing usable.
        controller_.reset();
        S_Controller::setPluginsFolder({});
        gDictAndHelperPath = savedPaths_;
        ownedApplet = savedApplet_;
        tmp_.reset();
        PanelsTest::TearDown();
    }
    // The window, with the sample book's plug-in or without.
    void open(bool withPlugin) {
        // Chosen before the controller is made, so the panel finds the right folder whenever it
        // looks. Without a plug-in the folder is one that nothing here fills.
        S_Controller::setPluginsFolder(withPlugin ? QStringLiteral(DISPLAY_PLUGINS) : homePath("no-plugins"));
        controller_ = std::make_unique<ZelkoEiwaController>();
        controller_->initController(QRect(0, 0, 380, 520), &document_, {ZFDictTab, ZFDocuTab, ZFArchTab});
        // The cast succeeds because SetUp's factory made this tab's panel; a plain
        // S_ControllerView would give null and stop at the check.
        panel_ = dynamic_cast<SpyPanel*>(controller_->panel(PanelTab::Dict));
        ASSERT_TRUE(panel_);
        window_ = qobject_cast<QWidget*>(controller_->mainView());
        ASSERT_TRUE(window_);
        window_->resize(380, 520);
        window_->show();
    }
    // Results of successive look-ups gather in one list, so it is cleared first; otherwise row 0
    // could belong to an earlier word.
    void showFirstHit(const char* word) {
        panel_->clear();
        ASSERT_EQ(panel_->lookup(sjis(word), book("MEDICAL"), false, 0), 0);
        ASSERT_FALSE(panel_->results().empty());
        panel_->setNewSelectRow(0);
    }
    // The first link of the entry view of that kind.
    std::optional<bookdict::LinkData> firstLink(bool (bookdict::LinkData::*kind)() const) const {
        // Asks for a link at each character position from the start of the document, so the first
        // match is the one nearest the top. The kind is a member function of LinkData, such as
        // isZuban, called through its pointer. The link is returned as a copy, because showing
        // another entry may replace the view's own.
        const int count = panel_->ssResultView()->document()->characterCount();
        for (int i = 0; i < count; ++i)
            if (const bookdict::LinkData* link = panel_->ssResultView()->linkAt(i); link && (link->*kind)())
                return *link;
        return std::nullopt;
    }
    // Waits for a load that is already under way: the signal arrives through the event loop, which
    // does not run between the display and this call. After 60 seconds without the signal ok is
    // still false. The lambda refers to locals, so it has to be disconnected before the function
    // returns.
    bool pageLoaded() {
        bool done = false, ok = false;
        auto connection = QObject::connect(panel_->ssResultWeb(), &QWebEngineView::loadFinished, [&](bool success) {
            done = true;
            ok = success;
        });
        testsupport::spinUntil([&] { return done; }, 60000);
        QObject::disconnect(connection);
        return ok;
    }
    // What the plug-in has written about the calls it received. A log that does not exist yet
    // reads as empty, so counting in it gives 0.
    QString calls() const {
        QFile file(lookuppage::pluginCachesFolder(ZELKO_APPLET_TE, 0x1102) + "/calls.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Its address is handed to the controller, so it is declared before controller_ and outlives
    // it.
    int document_ = 0;
    QString savedPaths_;
    std::int32_t savedApplet_ = 0;
    // Held by pointer so that TearDown can put TMPDIR back at a chosen moment rather than when the
    // fixture is destroyed.
    std::unique_ptr<testsupport::ScopedEnv> tmp_;
    std::unique_ptr<ZelkoEiwaController> controller_;
    // Owned by the controller, not by the fixture.
    SpyPanel* panel_ = nullptr;
    QWidget* window_ = nullptr;
};

}  // namespace

TEST_F(LookupDisplay, ABookEntryShowsItsBodyFigureAndSound) {
    open(false);
    showFirstHit("心筋梗塞");
    // Type 3 is what a book entry gives, with a plug-in or without; a standard-dictionary entry
    // gives 1.
    EXPECT_EQ(panel_->resultType(), 3);
    EXPECT_FALSE(panel_->ssResultWeb()) << "no web engine without a plug-in";
    // isVisibleTo asks whether the banner would be seen once the window is, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(panel_->ssHeadView()->isVisibleTo(window_));
    const QString text = panel_->ssResultView()->toPlainText();
    EXPECT_TRUE(text.contains("myocardial infarction")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("冠動脈の閉塞による心筋の壊死。")));
    // Lets pending layout and painting finish before the picture is taken.
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(*window_, "lookup-book-entry").empty());

    // The figure opens in a window titled by its caption, beside the entry view.
    const auto figure = firstLink(&bookdict::LinkData::isZuban);
    ASSERT_TRUE(figure);
    panel_->jumpZuban(*figure, panel_->ssResultView());
    ASSERT_EQ(panel_->ssResultView()->pictTable().size(), 1u);
    bookdict::ZelkoPictView* picture = panel_->ssResultView()->pictTable().front().view.get();
    EXPECT_EQ(picture->window()->windowTitle(), QString::fromUtf8("心電図のＳＴ上昇"));
    EXPECT_EQ(picture->imageView()->image().size(), QSize(20, 10));
    // Hiding must keep the picture in the table: the same window, through the same pointer, has to
    // come back with false.
    panel_->zubanHide(true);
    EXPECT_FALSE(picture->window()->isVisible());
    panel_->zubanHide(false);
    EXPECT_TRUE(picture->window()->isVisible());

    // The sound goes to the player (here a script that keeps what it is given).
    const QString bin = homePath("bin"), kept = homePath("played.wav");
    QDir().mkpath(bin);
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        QFile player(bin + "/aplay");
        ASSERT_TRUE(player.open(QIODevice::WriteOnly));
        player.write(QStringLiteral("#!/bin/sh\ncat > '%1'\n").arg(kept).toUtf8());
        // A newly written file is not executable, and the player could not be started without this
        // permission.
        player.setPermissions(player.permissions() | QFileDevice::ExeOwner);
    }
    // The test's folder stands first, so "aplay" resolves to the script, and the old PATH follows
    // because the script itself needs cat.
    testsupport::ScopedEnv path("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toStdString());
    const auto sound = firstLink(&bookdict::LinkData::isSound);
    ASSERT_TRUE(sound);
    panel_->jumpSound(*sound);
    // The player is a separate process, so the file is complete only after it has ended; the wait
    // gives up after 10 seconds.
    ASSERT_TRUE(bookdict::sharedSoundPlayer().waitForFinished(10000));
    QFile played(kept);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    // A WAV file begins with the four letters RIFF.
    EXPECT_TRUE(played.readAll().startsWith("RIFF"));
}

TEST_F(LookupDisplay, APluginPageIsCleanedOfSoundsAndItsLinksLeadBackIntoTheBook) {
    open(true);
    showFirstHit("心筋梗塞");
    ASSERT_TRUE(panel_->pluginObject());
    ASSERT_TRUE(panel_->ssResultWeb());
    EXPECT_EQ(panel_->resultType(), 3);
    EXPECT_TRUE(panel_->ssResultWeb()->isVisibleTo(window_));
    EXPECT_FALSE(panel_->ssResultView()->isVisibleTo(window_));
    // The page on disk and the plug-in's log are read once the load has ended well.
    ASSERT_TRUE(pageLoaded());

    // Set up once, with its cache folder; fonts and colours on every display.
    const QString folder = lookuppage::pluginCachesFolder(ZELKO_APPLET_TE, 0x1102);
    // The folder is named by the dictionary's ID in eight hexadecimal digits, 0x1102 giving
    // 00001102.
    EXPECT_TRUE(folder.endsWith("/00001102"));
    EXPECT_TRUE(calls().contains("caches " + folder));
    // The plug-in's own format, in order: head size 12, head colour 1.00,0.00,0.20, the red part
    // of the body colour, the reference colour 0.00,0.50,0.25 and the ID in hexadecimal.
    EXPECT_TRUE(calls().contains("fonts 12 1.00,0.00,0.20 0.00 0.00,0.50,0.25 1102")) << calls().toStdString();
    EXPECT_FALSE(panel_->ssResultWeb()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    // Plain sound anchors go with their text, the sound image goes, a linked word stays as text.
    QString page = readText(panel_->pluginPage());
    // Shows that the page was read at all; the checks for absent texts below would also pass on an
    // empty string.
    EXPECT_TRUE(page.contains(QString::fromUtf8("冠動脈の閉塞")));
    EXPECT_FALSE(page.contains("PLAINSOUND"));
    EXPECT_FALSE(page.contains("sound.png"));
    EXPECT_TRUE(page.contains("LINKEDWORD"));
    EXPECT_FALSE(page.contains("lLink"));
    // The page is drawn a little after it has loaded.
    testsupport::spinUntil([&] {
        // Takes every fourth pixel both ways, one in sixteen, and stops at the first that is not
        // white. The outcome of the wait is not checked: after 5 seconds the picture is taken as
        // the view stands.
        const QImage shot = panel_->ssResultWeb()->grab().toImage();
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (shot.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    }, 5000);
    EXPECT_FALSE(testsupport::saveWindowPicture(*window_, "lookup-converted-page").empty());

    // The page's link to its own entry: the page is made again and only plain sound anchors go.
    const QString self = page.mid(page.indexOf("qked.addr="), 23);
    ASSERT_TRUE(panel_->followPageLink(self));
    // Following the link wrote the page anew, so the text read before is out of date.
    page = readText(panel_->pluginPage());
    EXPECT_FALSE(page.contains("PLAINSOUND"));
    EXPECT_TRUE(page.contains("<a class=\"lLink\" href=\"qked.sond=00000003:0004\">LINKEDWORD</a>"));
    EXPECT_TRUE(page.contains("sound.png"));
    EXPECT_TRUE(panel_->ssResultWeb()->isVisibleTo(window_));

    // Clicked in the page: the link is followed at its address, not loaded.
    panel_->followed.clear();
    // Resolved against the page's own file, as the engine does with a relative link, so the panel
    // receives a file address that ends in the link.
    const QUrl base = QUrl::fromLocalFile(panel_->pluginPage());
    panel_->ssResultWeb()->load(base.resolved(QUrl("qked.addr=0000001a:0004")));
    // The engine reports the navigation through the event loop, some time after load() has
    // returned.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !panel_->followed.empty(); }, 60000));
    EXPECT_EQ(panel_->followed.front(), std::make_pair(0x1au, 4u));
    // A data id goes through the plug-in; one it does not know is not followed.
    panel_->followed.clear();
    // The plug-in answers "this" with the address of the entry it converted last, which is then
    // followed like any address link. For any other key it returns false, and so does
    // followPageLink.
    EXPECT_TRUE(panel_->followPageLink("file:///x/qked.dataid=this"));
    EXPECT_FALSE(panel_->followed.empty());
    EXPECT_FALSE(panel_->followPageLink("file:///x/qked.dataid=unknown"));
    EXPECT_FALSE(panel_->followPageLink("file:///x/page.html"));

    // A later entry: the plug-in is not set up again.
    showFirstHit("狭心症");
    // The log is appended to on each call, so it covers both displays; one "caches " line in all
    // means one set-up.
    EXPECT_EQ(calls().count("caches "), 1);
}

TEST_F(LookupDisplay, StandardDictionaryEntriesAreStyledAndTheBannerFollowsTheKind) {
    open(false);
    panel_->clear();
    ASSERT_GE(panel_->lookup("fever", platform::PlistValue(platform::PlistDict{{ZFWDictTypeKey, ZFWTarselType},
                                                                               {ZFWDictTitleKey, "S"},
                                                                               {ZFWSelectStatusKey, ZFWYesStatus}}),
                             true, 0),
              0);
    ASSERT_FALSE(panel_->results().empty());
    // The medical edition shows the banner only with a standard-dictionary entry.
    EXPECT_FALSE(panel_->ssHeadView()->isVisibleTo(window_));
    // Looking up fills the list but shows no entry; the banner and the styles come with the
    // selection.
    panel_->setNewSelectRow(0);
    EXPECT_EQ(panel_->resultType(), 1);
    EXPECT_TRUE(panel_->ssHeadView()->isVisibleTo(window_));
    const QString text = panel_->ssResultView()->toPlainText();
    EXPECT_FALSE(text.isEmpty());
    bool bold = false, coloured = false;
    // A fragment is a stretch of text with one character format. One bold fragment and one
    // coloured fragment are enough, and they need not be the same. Text without a colour of its
    // own reports black and so does not count as coloured.
    for (QTextBlock block = panel_->ssResultView()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            bold = bold || format.fontWeight() == QFont::Bold;
            coloured = coloured || format.foreground().color() != QColor(Qt::black);
        }
    EXPECT_TRUE(bold && coloured) << text.toStdString();

    // A book entry hides the banner again.
    ASSERT_EQ(panel_->lookup(sjis("心不全"), book("MEDICAL"), false, 0), 0);
    // The list was not cleared, so it still begins with the "fever" entries; the last row is sure
    // to come from the book.
    panel_->setNewSelectRow(int(panel_->results().size()) - 1);
    EXPECT_EQ(panel_->resultType(), 3);
    EXPECT_FALSE(panel_->ssHeadView()->isVisibleTo(window_));
}

TEST_F(LookupDisplay, PointSizesRowsAndLinksThatCannotBeOpened) {
    open(false);
    // The size box is found by its object name, which has to stay the same in the view.
    auto* sizes = panel_->ssHeadView()->findChild<QComboBox*>("ssHeadSize");
    ASSERT_TRUE(sizes);
    EXPECT_EQ(panel_->defaultFontSize(), 12);
    panel_->setDefaultFontSize(11);
    // A size of 11 is not taken and the old 12 stays, while 18 below is accepted.
    EXPECT_EQ(panel_->defaultFontSize(), 12);
    panel_->setDefaultFontSize(18);
    EXPECT_EQ(panel_->defaultFontSize(), 18);
    EXPECT_EQ(controller_->panel(PanelTab::Dict)->defaultFontSize(), 18) << "through the panel interface";

    QVariantList& sizeNotes = watch(ZFChangeSizeNotification);
    // activated is the signal of a choice by the user; Qt does not send it when a program sets the
    // index, so the test sends it itself. findData turns the size 24 into the row that holds it.
    emit sizes->activated(sizes->findData(24));
    ASSERT_EQ(sizeNotes.size(), 1);
    EXPECT_EQ(sizeNotes.front().toInt(), 24);

    // Row 0 is selected without scrolling; a later row is scrolled into view.
    panel_->clear();
    ASSERT_EQ(panel_->lookup(sjis("心"), book("MEDICAL"), false, 0), 0);
    ASSERT_EQ(panel_->lookup(sjis("肺"), book("MEDICAL"), false, 0), 0);
    ASSERT_EQ(panel_->lookup(sjis("胃"), book("MEDICAL"), false, 0), 0);
    const int rows = int(panel_->results().size());
    ASSERT_GE(rows, 4);
    // Leaves 30 pixels below the header, too little for four rows, so the list has something to
    // scroll. The events processed next let the view work out its scroll range.
    panel_->ssListView()->setFixedHeight(panel_->ssListView()->horizontalHeader()->height() + 30);
    QApplication::processEvents();
    QScrollBar* bar = panel_->ssListView()->verticalScrollBar();
    panel_->setNewSelectRow(0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(panel_->nowSelectedRow(), 0);
    panel_->setNewSelectRow(rows - 1);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(panel_->ssListView()->currentIndex().row(), rows - 1);

    // A link the desktop cannot open: the alert of the framework's texts.
    QStringList alerts;
    // The presenter refers to the local list, so it is taken away again before the list goes out
    // of scope.
    setAlertPresenter([&](const QString& header, const QString& contents, const QString& button) {
        alerts << header + "|" + contents + "|" + button;
    });
    // With PATH naming a folder that nothing here fills, no program for opening links is found
    // there, and the panel has to raise its alert.
    testsupport::ScopedEnv path("PATH", homePath("empty").toStdString());
    bookdict::LinkData link;
    link.setURL(nullptr, bookdict::LinkData::URL, "http://example.invalid/page", panel_, 0, 0);
    panel_->jumpURL(link);
    setAlertPresenter({});
    // Exactly one alert, with header, text and button joined by bars in the order the presenter
    // receives them.
    EXPECT_EQ(alerts, QStringList({"Error|ErrorLinkQuestionPage|OK"}));
}

TEST(LookupEntryPage, SoundLinksAreCleanedAsTheDisplayNeeds) {
    // The letters A to D stand between the links and show what was taken out: in an entry the
    // plain anchor goes with its text, leaving "AB", the image goes, leaving "BC", and the linked
    // word stays without its tags.
    const QString page = QStringLiteral(
        "A<a href=\"qked.sond=1\">plain</a>B<img src=\"sound.png\" border=\"0\" class=\"img_hinshi\">"
        "C<a class=\"lLink\" href=\"qked.sond=2\">linked</a>D<a href=\"qked.addr=0000001a:0004\">go</a>");
    EXPECT_EQ(lookuppage::cleanSoundLinks(page, lookuppage::Cleaning::Entry),
              "ABClinkedD<a href=\"qked.addr=0000001a:0004\">go</a>");
    // After a followed link the image and the linked anchor stay whole, and just the plain anchor
    // is removed.
    EXPECT_EQ(lookuppage::cleanSoundLinks(page, lookuppage::Cleaning::FollowedLink),
              "AB<img src=\"sound.png\" border=\"0\" class=\"img_hinshi\">C<a class=\"lLink\" href=\"qked.sond=2\">"
              "linked</a>D<a href=\"qked.addr=0000001a:0004\">go</a>");
    // An anchor without its end stays.
    EXPECT_EQ(lookuppage::cleanSoundLinks("x<a href=\"qked.sond=1\">open", lookuppage::Cleaning::Entry),
              "x<a href=\"qked.sond=1\">open");
}

TEST(LookupEntryPage, PagesAreReadAsShiftJISOrElseUTF8AndWrittenBackSo) {
    testsupport::TempDir dir;
    const QString sjisPage = QString::fromStdString((dir.path() / "sjis.html").string());
    const QString utf8Page = QString::fromStdString((dir.path() / "utf8.html").string());
    // The anchor sits between two characters, so a cleaned page reads "心臓" in either encoding.
    const std::string body = "心<a href=\"qked.sond=1\">音</a>臓";
    {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before they are cleaned.
        std::ofstream(sjisPage.toStdString(), std::ios::binary) << platform::macjapanese::fromUtf8(body).bytes;
        // These bytes do not hold as Shift-JIS: "心" is E5 BF 83, and 83 opens a pair that the "<"
        // after it (3C) cannot close. The page is therefore read as UTF-8.
        std::ofstream(utf8Page.toStdString(), std::ios::binary) << body << "\xE2\x80\x94";  // an em dash
    }
    EXPECT_EQ(lookuppage::cleanPluginPage(sjisPage, lookuppage::Cleaning::Entry), lookuppage::PageEncoding::ShiftJIS);
    EXPECT_EQ(lookuppage::cleanPluginPage(utf8Page, lookuppage::Cleaning::Entry), lookuppage::PageEncoding::UTF8);
    QFile a(sjisPage), b(utf8Page);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The page is rewritten in place in the encoding it was read in, here the four bytes 90 53 91
    // 9F.
    EXPECT_EQ(a.readAll().toStdString(), platform::macjapanese::fromUtf8("心臓").bytes);
    EXPECT_EQ(b.readAll().toStdString(), "心臓\xE2\x80\x94");

    // Neither: left as it is.
    const QString binary = QString::fromStdString((dir.path() / "binary.html").string());
    // Byte 81 opens a Shift-JIS pair that 20 cannot close, and in UTF-8 it is a continuation byte
    // with nothing before it, so both readings fail.
    std::ofstream(binary.toStdString(), std::ios::binary) << "\x81\x20<a href=\"qked.sond=1\">x</a>";
    EXPECT_EQ(lookuppage::cleanPluginPage(binary, lookuppage::Cleaning::Entry), lookuppage::PageEncoding::Unreadable);
    QFile c(binary);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // The link is still there, so an unreadable page is not written to.
    EXPECT_TRUE(c.readAll().contains("qked.sond"));
}

TEST(LookupEntryPage, InPageLinksGiveAddressesAndKeys) {
    // A link and the address expected from it; nullopt means that the link is not an address.
    struct Case {
        const char* url;
        std::optional<lookuppage::BookAddress> address;
    };
    // Eight hexadecimal digits of block, a separator and four of offset, with or without a path
    // before them. "0000001a:0004" gives block 26 and offset 4; capitals and a hyphen are accepted
    // too. Three digits of offset, or an "x" among the digits, give no address.
    for (const Case& c : {Case{"file:///c/qked.addr=0000001a:0004", lookuppage::BookAddress{0x1a, 4}},
                          Case{"qked.addr=00A0001F-07FF", lookuppage::BookAddress{0xA0001F, 0x7FF}},
                          Case{"qked.addr=0000001a:004", std::nullopt}, Case{"qked.addr=0000x01a:0004", std::nullopt},
                          Case{"file:///c/body1.html", std::nullopt}})
        EXPECT_EQ(lookuppage::linkAddress(QString::fromLatin1(c.url)), c.address) << c.url;
    // The key is all that follows "qked.dataid=", hyphen included; an address link has none.
    EXPECT_EQ(lookuppage::linkDataID("file:///c/qked.dataid=K-12"), QString("K-12"));
    EXPECT_FALSE(lookuppage::linkDataID("file:///c/qked.addr=0000001a:0004"));
}

TEST(LookupEntryPage, TheStandardDictionaryResultKeepsItsRuns) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "result").string();
    const std::string text = platform::macjapanese::fromUtf8("熱\rfever").bytes;  // 2 + 1 + 5 bytes
    std::ofstream(path, std::ios::binary) << text;
    // The first value of a run is the byte it starts at, so the second begins after the two bytes
    // of "熱" and the return.
    std::vector<ejdict::ScrpSTElement> runs = {{0, 16, 12, 0, 1, 0, 14, {65535, 0, 0}},
                                               {3, 16, 12, 0, 0, 0, 0, {0, 0, 65535}}};
    // The sidecar holds a two-byte count and then the records exactly as they lie in memory, so
    // count and records have to agree.
    std::string sidecar(2, '\0');
    const std::uint16_t count = 2;
    std::memcpy(sidecar.data(), &count, 2);
    for (const auto& r : runs) sidecar.append(reinterpret_cast<const char*>(&r), sizeof r);
    std::ofstream(ejdict::styleSidecarPath(path), std::ios::binary) << sidecar;

    const lookuppage::StyledText read = lookuppage::readTarselResult(QString::fromStdString(path));
    // The carriage return of the file becomes a line feed in the text.
    EXPECT_EQ(read.text, QString::fromUtf8("熱\nfever"));
    ASSERT_EQ(read.runs.size(), 2u);
    EXPECT_EQ(read.runs[0].face, 1);
    EXPECT_EQ(read.runs[0].size, 14);
    // Starts are turned from bytes into characters: "熱" takes 2 bytes but is one character, the
    // return adds one more, so byte 3 is index 2.
    EXPECT_EQ(read.runs[1].start, 2) << "byte 3 is the third character";
    EXPECT_EQ(read.runs[1].color, (ejdict::RGBColor{0, 0, 65535}));
    // A missing file gives an empty text, not an error.
    EXPECT_TRUE(lookuppage::readTarselResult(QString::fromStdString(path + "-absent")).text.isEmpty());
}
