// The translation server's client and the server-translation panel, against a fake server.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/views/E_ControllerView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "platform/testing/support/WindowPictures.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

using namespace panelstest;

namespace {

class ServerPanels : public SearchPanelsTest {
protected:
    std::unique_ptr<E_ControllerView> makePanel() {
        auto panel = std::make_unique<E_ControllerView>();
        PanelSetup setup;
        setup.frame = QRect(0, 0, 320, 300);
        panel->initialize(setup);
        return panel;
    }
    // A server whose lock is always refused as busy (another client translates).
    void installBusyServer() {
        platform::PlistValue replies;
        replies["misc/svOL"] = answer(0);
        replies["misc/svOL"]["Parameters"]["busy"] = 1;
        installServer(replies);
    }
};

}  // namespace

TEST(ServerPanelsText, PrefixesKeepWholeCharactersAndLinesEndAtCarriageReturns) {
    const QByteArray heart = sjis(QString::fromUtf8("心臓"));  // two double-byte characters
    struct Case {
        QByteArray bytes;
        int max;
        QByteArray expected;
    } prefixes[] = {
        {"abcdef", 4, "abcd"},
        {"ab", 4, "ab"},
        {"a" + heart, 2, "a"},          // the lead byte alone is not taken
        {"a" + heart, 3, "a" + heart.left(2)},
        {heart, 4, heart},
    };
    for (const Case& c : prefixes) EXPECT_EQ(rezovarev::sjisPrefix(c.bytes, c.max), c.expected) << c.max;

    EXPECT_EQ(rezovarev::candidateLines("heart\rcardiac\r\rcor"), QStringList({"heart", "cardiac", ""}));
    EXPECT_TRUE(rezovarev::candidateLines("no end").isEmpty());
    // Lines longer than a line may be are cut, Japanese ones between characters.
    const QStringList cut = rezovarev::candidateLines(QByteArray(300, 'x') + '\r' + heart.repeated(100) + '\r');
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0], QString(255, 'x'));
    EXPECT_EQ(cut[1], QString::fromUtf8("心臓").repeated(63) + QString::fromUtf8("心"));
}

TEST_F(ServerPanels, CandidateRepliesAndTheirFailures) {
    platform::PlistValue replies;
    // 40,000 bytes of lines: only the first 31,743 are read.
    QByteArray many;
    for (int i = 0; many.size() < 40000; ++i) many += QByteArray::number(i).rightJustified(9, '0') + '\r';
    replies["misc/svJS"] = answer(platform::PlistArray{1, rawText(many)});
    installServer(replies);
    const auto reply = rezovarev::askCandidates(sjis(QString::fromUtf8("心臓")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1);
    EXPECT_EQ(reply->text.size(), rezovarev::kCandidateTextBytes);
    EXPECT_EQ(rezovarev::candidateLines(reply->text).size(), rezovarev::kCandidateTextBytes / 10);
    EXPECT_EQ(serverEvents(1), QStringList({"svJS"}));
}

TEST_F(ServerPanels, CandidateFailuresAreLoggedAndGiveNothing) {
    struct Case {
        platform::PlistValue direct;
        const char* line;
    } cases[] = {
        {platform::PlistArray{1, "heart\r", 2}, "Rezovarev communication error."},
        {platform::PlistValue(1), "Rezovarev communication error."},
        {platform::PlistArray{1, platform::PlistArray{}}, "AppleEvent error."},
    };
    for (const Case& c : cases) {
        platform::PlistValue replies;
        replies["misc/svJS"] = answer(c.direct);
        installServer(replies);
        LogCapture log;
        EXPECT_FALSE(rezovarev::askCandidates("abc"));
        EXPECT_TRUE(log.lines().contains(c.line)) << c.line;
        stopServers();
    }
    installNoServer();
    LogCapture log;
    EXPECT_FALSE(rezovarev::askCandidates("abc"));
    EXPECT_TRUE(log.lines().contains("Rezovarev launch error."));
}

TEST_F(ServerPanels, BusyServerShowsErrorAndTheLockIsStillGivenBack) {
    platform::PlistValue replies;
    replies["misc/svOL"] = answer(1);
    replies["misc/svTE"] = answer(platform::PlistArray{0, ""});
    installServer(replies);
    auto panel = makePanel();
    panel->setSource(QStringLiteral("The heart is enlarged."), true);
    EXPECT_EQ(panel->sourceText(), "The heart is enlarged.");
    EXPECT_EQ(panel->resultText(), "Error");
    EXPECT_EQ(panel->dstText()->toPlainText(), "Error");
    EXPECT_EQ(serverEvents(3), QStringList({"svOL", "svTE", "svOR"}));
}

// A server that refuses as busy (another client translates) is asked again, less and less
// often, and once the senders' budget is spent the panel says the server is busy.
TEST_F(ServerPanels, BusyRefusalIsTriedAgainThenThePanelSaysBusy) {
    installBusyServer();
    const messaging::BusyRetryPolicy before = rezovarev::busyRetryPolicy();
    rezovarev::setBusyRetryPolicy({std::chrono::milliseconds(10), std::chrono::milliseconds(80),
                                   std::chrono::milliseconds(400)});
    auto panel = makePanel();
    panel->setSource(QStringLiteral("Fever."), true);
    rezovarev::setBusyRetryPolicy(before);
    EXPECT_EQ(panel->resultText(), E_Controller::kBusyText);
    sendProbe("zUV8");
    QStringList ids = serverEvents(1);
    for (int n = 0; n < 50 && !ids.contains("prob"); ++n) ids = serverEvents(std::size_t(ids.size()) + 1);
    ASSERT_TRUE(ids.contains("prob"));
    ids.removeAll("prob");
    // Tried again a few times (not hammered: waits of up to 80 ms in 400 ms), never translated.
    EXPECT_GE(ids.size(), 3);
    EXPECT_LE(ids.size(), 15);
    EXPECT_EQ(ids.count("svOL"), ids.size());
}

// While the first translation waits on a busy server the panel keeps running, so the user may
// press again, the host may send another text and the user may type on; neither request may run
// inside the first (it would show a result twice, the later one under the wrong source), so both
// are let go while it waits, and the source pane takes no typing until the translation is in.
TEST_F(ServerPanels, TranslatingAgainWhileTheServerIsBusyIsLetGo) {
    installBusyServer();
    const messaging::BusyRetryPolicy before = rezovarev::busyRetryPolicy();
    rezovarev::setBusyRetryPolicy({std::chrono::milliseconds(10), std::chrono::milliseconds(40),
                                   std::chrono::milliseconds(300)});
    const std::function<void(E_ControllerView&)> again[] = {
        [](E_ControllerView& p) { p.transButton()->click(); },
        [](E_ControllerView& p) { p.setSource(QStringLiteral("Cough."), true); },
        [](E_ControllerView& p) { QTest::keyClicks(p.srcText(), QStringLiteral(" Cough.")); },
    };
    for (std::size_t i = 0; i < std::size(again); ++i) {
        auto panel = makePanel();
        panel->myView()->show();
        panel->myView()->activateWindow();
        panel->srcText()->setFocus();
        int shown = 0;
        QObject::connect(panel.get(), &E_Controller::resultTextChanged, [&] { ++shown; });
        bool busyCursor = false, enabled = false;
        // The panes' own I-beam would hide the panel's cursor where the pointer usually is.
        std::vector<Qt::CursorShape> paneCursors;
        QTimer::singleShot(100, panel.get(), [&] {
            busyCursor = panel->myView()->cursor().shape() == Qt::BusyCursor;
            for (QPlainTextEdit* pane : {panel->srcText(), panel->dstText()})
                paneCursors.push_back(pane->viewport()->cursor().shape());
            enabled = panel->transButton()->isEnabled();
            again[i](*panel);
        });
        panel->setSource(QStringLiteral("Fever."), true);
        EXPECT_TRUE(busyCursor) << i;
        EXPECT_EQ(paneCursors, std::vector<Qt::CursorShape>(2, Qt::BusyCursor)) << i;
        for (QPlainTextEdit* pane : {panel->srcText(), panel->dstText()})
            EXPECT_EQ(pane->viewport()->cursor().shape(), Qt::IBeamCursor) << i;
        EXPECT_TRUE(enabled) << i;
        EXPECT_EQ(shown, 1) << i;
        EXPECT_EQ(panel->sourceText(), "Fever.") << i;
        EXPECT_EQ(panel->srcText()->toPlainText(), "Fever.") << i;
        EXPECT_EQ(panel->resultText(), E_Controller::kBusyText) << i;
        EXPECT_NE(panel->myView()->cursor().shape(), Qt::BusyCursor) << i;
        EXPECT_EQ(panel->myView()->focusWidget(), panel->srcText()) << i;
        // Once the first has ended the panel takes typing and translates again.
        panel->srcText()->moveCursor(QTextCursor::End);
        QTest::keyClicks(panel->srcText(), QStringLiteral("!"));
        EXPECT_EQ(panel->sourceText(), "Fever.!") << i;
        panel->transButton()->click();
        EXPECT_EQ(shown, 2) << i;
    }
    rezovarev::setBusyRetryPolicy(before);
}

TEST_F(ServerPanels, RefusedLockTranslatesNothing) {
    platform::PlistValue replies;
    replies["misc/svOL"] = answer(0);
    installServer(replies);
    auto panel = makePanel();
    panel->setSource(QStringLiteral("Fever."), true);
    EXPECT_EQ(panel->resultText(), "Error");
    sendProbe("zUV8");
    EXPECT_EQ(serverEvents(2), QStringList({"svOL", "prob"}));
}

TEST_F(ServerPanels, JudgedDirectionAndTranslationsCutToTheBuffer) {
    platform::PlistValue replies;
    replies["misc/svOL"] = answer(1);
    // English: 5,000 bytes back; Japanese: 4,094 bytes and a double-byte character.
    replies["misc/svTE"] = answer(platform::PlistArray{1, rawText(QByteArray(5000, 'j'))});
    replies["misc/svTJ"] = answer(platform::PlistArray{rawText(QByteArray(4094, 'e') + sjis(QString::fromUtf8("心"))), 1});
    installServer(replies);
    auto panel = makePanel();

    panel->srcText()->setPlainText(QString(5000, 'a'));  // typed: the panel keeps it
    panel->transButton()->click();
    EXPECT_EQ(panel->resultText(), QString(rezovarev::kTranslationBytes, 'j'));
    panel->srcText()->setPlainText(QString::fromUtf8("心臓が大きい。"));
    panel->transButton()->click();
    // The character that does not fit whole is left out rather than garbled.
    EXPECT_EQ(panel->resultText(), QString(4094, 'e'));

    const platform::PlistArray events = recorded(QStringLiteral("Rezovarev"), 6);
    ASSERT_EQ(events.size(), 6u);
    QStringList ids;
    for (const auto& e : events) ids << QString::fromStdString(e.stringAt("ID").value_or(""));
    EXPECT_EQ(ids, QStringList({"svOL", "svTE", "svOR", "svOL", "svTJ", "svOR"}));
    EXPECT_EQ(recordedText(events[1], "----").size(), std::size_t(rezovarev::kTranslationBytes));

    panel->myView()->resize(320, 300);
    panel->myView()->show();
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(*panel->myView(), "server-translation-panel").empty());
}

TEST_F(ServerPanels, NoServerShowsErrorAndSendButtonsCarryNoParent) {
    installNoServer();
    auto panel = makePanel();
    panel->setSource(QStringLiteral("Fever."), true);
    EXPECT_EQ(panel->resultText(), "Error");

    QVariantList& appended = watch(ZFAppendDestinationTextNotification);
    QVariantList& replaced = watch(ZFReplaceDestinationTextNotification);
    panel->dstText()->setPlainText(QString());
    panel->doSend(0);
    panel->dstText()->setPlainText(QStringLiteral("熱"));
    panel->doSend(1);
    ASSERT_EQ(appended.size(), 1);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(appended[0].toMap(), QVariantMap({{ZFTextKey, QString()}}));
    EXPECT_EQ(replaced[0].toMap(), QVariantMap({{ZFTextKey, QStringLiteral("熱")}}));
}
