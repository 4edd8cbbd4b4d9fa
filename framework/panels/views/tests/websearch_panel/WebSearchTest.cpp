// The web-search panel: candidates from a fake translation server, pages of a site served on
// 127.0.0.1, and their translation by the real HTML engine.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/views/W_ControllerView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "framework/services/PanelServices.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/testing/support/WindowPictures.h"
#include "platform/testing/support/WebPageWaits.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>

using namespace panelstest;

namespace {

const QByteArray kPage =
    "<html><head><title>Heart</title></head><body><p>The heart pumps blood.</p>"
    "<p><a href=\"/next.html\">Next page</a></p></body></html>";

class WebSearch : public SearchPanelsTest {
protected:
    void SetUp() override {
        SearchPanelsTest::SetUp();
        installPanelViews();
        setURLOpener([this](const QString& url) { opened_ << url; });
        server = std::make_unique<LocalHttpServer>();
        // The server answers by path and query.
        for (const char* page : {"/search?q=heart&lang=en", "/search?q=heart", "/search?q=fever"}) server->serve(page, kPage);
        server->serve("/next.html", "<html><body><p>The lungs take in air.</p></body></html>");
    }
    void TearDown() override {
        controller_.reset();
        server.reset();
        setURLOpener({});
        SearchPanelsTest::TearDown();
    }
    // The fake server with these replies, then the window with its web-search panel.
    void open(const platform::PlistValue& replies) {
        installServer(replies);
        controller_ = std::make_unique<ZelkoEiwaController>();
        controller_->initController(QRect(0, 0, 420, 520), &target_, {ZFSearchTab});
        panel_ = dynamic_cast<W_ControllerView*>(controller_->panel(PanelTab::Search));
        ASSERT_TRUE(panel_);
    }
    // A server that refuses every candidate request as busy, with the busy retries cut to
    // `budget`; gives the retry policy to put back.
    messaging::BusyRetryPolicy openBusyServer(std::chrono::milliseconds budget) {
        platform::PlistValue replies;
        replies["misc/svJS"] = answer(platform::PlistArray{0, ""});
        replies["misc/svJS"]["Parameters"]["busy"] = 1;
        open(replies);
        panel_->setSite(server->url("/search?q=QKQUERY"));
        const messaging::BusyRetryPolicy before = rezovarev::busyRetryPolicy();
        rezovarev::setBusyRetryPolicy({std::chrono::milliseconds(10), std::chrono::milliseconds(40), budget});
        return before;
    }
    void openWithCandidates(const QByteArray& text) {
        platform::PlistValue replies;
        replies["misc/svJS"] = answer(platform::PlistArray{1, rawText(text)});
        open(replies);
    }
    bool waitForPage(const std::function<bool(const QUrl&)>& wanted, int ms = 60000) {
        return testsupport::spinUntil([&] { return wanted(panel_->webResultView()->url()) && !panel_->progressSpinning()->isVisible(); }, ms);
    }
    // The text of the page on screen, once it has some (a page may still be loading).
    QString pageText() { return testsupport::pageTextOnceShown(*panel_->webResultView()->page()); }

    int target_ = 0;
    // Made after the application object, whose event loop serves its sockets.
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<ZelkoEiwaController> controller_;
    W_ControllerView* panel_ = nullptr;
    QStringList opened_;
};

bool hasJapanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040; });
}

}  // namespace

TEST_F(WebSearch, ListsTwoCandidatesAndTheQueryAndSearchesRowZero) {
    openWithCandidates("heart\rcardiac\rcor");  // the piece without a carriage return is no candidate
    QVariantList& results = watch(ZFSearchResultNotification);
    panel_->setSite(server->url("/search?q=QKQUERY&lang=en"));
    panel_->searchJ(sjis(QString::fromUtf8("心臓")));
    EXPECT_EQ(panel_->wordArray(), QStringList({"heart", "cardiac", QString::fromUtf8("心臓")}));
    EXPECT_EQ(panel_->wordListView()->model()->rowCount(), 3);
    EXPECT_EQ(panel_->selectedRow(), 0);
    EXPECT_EQ(panel_->wordListView()->currentIndex().row(), 0);
    ASSERT_TRUE(waitForPage([&](const QUrl& u) { return u.toString() == server->url("/search?q=heart&lang=en"); }));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !results.isEmpty(); }, 60000));
    const QString text = pageText();
    EXPECT_TRUE(text.contains("The heart pumps blood.")) << text.toStdString();
    EXPECT_TRUE(panel_->transportButton()->isEnabled());

    // The query's row searches the query, escaped as UTF-8.
    panel_->wordListView()->setCurrentIndex(panel_->wordListView()->model()->index(2, 0));
    EXPECT_EQ(panel_->searchAddress(QString::fromUtf8("心臓")), server->url("/search?q=%E5%BF%83%E8%87%93&lang=en"));

    // The hand-over menu: the page on screen to the browser or the applet.
    panel_->goTransport(W_Controller::TransportSafari, panel_->webResultView()->url().toString());
    EXPECT_EQ(opened_.size(), 1);

    // Emptied: the framework's empty page, which is no search result.
    // The view's own handler of a finished load runs before the test's, so once the test has seen
    // the empty page's end the panel has said all it would of it.
    const int before = results.size();
    bool finished = false;
    QObject spy;
    QObject::connect(panel_->webResultView(), &QWebEngineView::loadFinished, &spy, [&] {
        finished = panel_->webResultView()->url().fileName() == "Clear.html";
    });
    panel_->clear();
    EXPECT_TRUE(panel_->wordArray().isEmpty());
    ASSERT_TRUE(waitForPage([](const QUrl& u) { return u.fileName() == "Clear.html"; }));
    ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 60000));
    EXPECT_EQ(results.size(), before);
}

// A server that stays busy longer than the panel waits is said so in an alert; the query alone
// is listed and searched, as when the server finds nothing.
TEST_F(WebSearch, AServerThatStaysBusyIsSaidToBeBusy) {
    const messaging::BusyRetryPolicy before = openBusyServer(std::chrono::milliseconds(200));
    panel_->searchJ("fever");
    rezovarev::setBusyRetryPolicy(before);
    EXPECT_EQ(panel_->wordArray(), QStringList({"fever"}));
    QMessageBox* alert = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "serverBusyAlert") alert = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), rezovarev::kBusyText);
    alert->accept();
}

// A search made while the server still refuses the one before as busy (the panel keeps running
// while it waits) ran inside it: its list and its alert came twice. It is let go.
TEST_F(WebSearch, SearchingAgainWhileTheServerIsBusyIsLetGo) {
    const messaging::BusyRetryPolicy before = openBusyServer(std::chrono::milliseconds(300));
    bool asking = false;
    QTimer::singleShot(100, panel_, [&] {
        asking = panel_->askingCandidates();
        panel_->searchJ("heart");
    });
    panel_->searchJ("fever");
    rezovarev::setBusyRetryPolicy(before);
    EXPECT_TRUE(asking);
    EXPECT_FALSE(panel_->askingCandidates());
    EXPECT_EQ(panel_->wordArray(), QStringList({"fever"}));
    int alerts = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "serverBusyAlert" && w->isVisible()) ++alerts, w->close();
    EXPECT_EQ(alerts, 1);
}

TEST_F(WebSearch, ServerFailuresLeaveTheListEmptyOrWithTheQueryAlone) {
    platform::PlistValue replies;
    replies["misc/svJS"] = answer(platform::PlistArray{1, "heart\r", 3});
    open(replies);
    panel_->setSite(server->url("/search?q=QKQUERY"));
    LogCapture log;
    panel_->searchJ("abc");
    EXPECT_TRUE(log.lines().contains("Rezovarev communication error."));
    EXPECT_TRUE(panel_->wordArray().isEmpty());
    stopServers();

    replies["misc/svJS"] = answer(platform::PlistArray{-2, ""});
    installServer(replies);
    panel_->searchJ("fever");
    EXPECT_EQ(panel_->wordArray(), QStringList({"fever"}));
    ASSERT_TRUE(waitForPage([&](const QUrl& u) { return u.toString() == server->url("/search?q=fever"); }));
}

TEST_F(WebSearch, AutomaticTranslationShowsTheTranslatedPageOfThisPanelOnly) {
    openWithCandidates("heart\r");
    panel_->transButton()->click();
    ASSERT_TRUE(panel_->autoTranslation());
    const auto stored = gZFWPlist->objectForKey(ZFWTranslateSearchKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dict().size(), 1u);
    EXPECT_EQ(stored->booleanAt(ZFWAutoTranslateMode), true);

    QVariantList& finished = watch(NCFinishWebSearchTranslatin2);
    panel_->setSite(server->url("/search?q=QKQUERY"));
    panel_->searchJ(sjis(QString::fromUtf8("心臓")));
    ASSERT_TRUE(waitForPage([](const QUrl& u) { return u.isLocalFile() && u.fileName().startsWith("J_"); }));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value(WTSender2).toString(), "W_Controller");
    EXPECT_EQ(server->requests(), 1);  // fetched by the translation controller, not shown untranslated
    const QString translated = pageText();
    EXPECT_FALSE(translated.contains("The heart pumps blood.")) << translated.toStdString();
    EXPECT_TRUE(hasJapanese(translated)) << translated.toStdString();

    // Pages from the web run no scripts or plug-ins here.
    for (const auto attribute : {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::PluginsEnabled,
                                 QWebEngineSettings::LocalContentCanAccessRemoteUrls})
        EXPECT_FALSE(panel_->webResultView()->settings()->testAttribute(attribute)) << attribute;

    // Another panel's or another sender's finished page changes nothing.
    // A result taken asks for its page within the call, so one refused has asked for none.
    const QUrl shown = panel_->webResultView()->url();
    int pagesAsked = 0;
    QObject counter;
    QObject::connect(panel_, &W_Controller::loadPage, &counter, [&] { ++pagesAsked; });
    panel_->webSearchFinishProcess({{kWTResultIDKey, panel_->viewID() + 1}, {WTSender2, "W_Controller"}, {kWTResultKey, "/x/J_1.html"}});
    panel_->webSearchFinishProcess({{kWTResultIDKey, panel_->viewID()}, {WTSender2, "D_Controller"}, {kWTResultKey, "/x/J_2.html"}});
    EXPECT_EQ(pagesAsked, 0);
    EXPECT_EQ(panel_->webResultView()->url(), shown);

    // Loads the view would make: web pages go to the translation controller, local ones load.
    using Policy = W_Controller::Policy;
    const qsizetype jobs = finished.size();
    EXPECT_EQ(panel_->decidePolicy(server->url("/next.html"), true), Policy::Ignore);
    EXPECT_EQ(panel_->decidePolicy(shown.toString(), true), Policy::Use);
    EXPECT_EQ(panel_->decidePolicy(server->url("/file.zip"), false), Policy::Ignore);
    ASSERT_TRUE(testsupport::spinUntil([&] { return finished.size() == jobs + 1; }, 60000));
    EXPECT_FALSE(W_ControllerView::canShowAddress(QUrl("http://127.0.0.1/archive.zip")));
    EXPECT_TRUE(W_ControllerView::canShowAddress(QUrl("http://127.0.0.1/search?q=x")));
    EXPECT_TRUE(W_ControllerView::canShowAddress(QUrl("file:///tmp/J_1.html")));

    auto* view = qobject_cast<QWidget*>(controller_->mainView());
    ASSERT_TRUE(view);
    view->resize(420, 520);
    view->show();
    EXPECT_TRUE(testsupport::waitUntilDrawn(*panel_->webResultView()));
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "web-search-panel").empty());
}
