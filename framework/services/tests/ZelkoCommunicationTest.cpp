/*
 * Checks how the editor hands requests to other applications of the suite and how events travel
 * between processes. A request is written to a property list file, a bare event makes the receiver
 * fetch and delete it, and the receiver reports back to the editor. Tests that expect a report
 * open the editor's port first and then spin until reports_ fills. Other tests cover a receiver
 * that must be launched, one that never registers, the reading side on its own, and the choice of
 * creator code by edition. The global path, module and communication objects are shared state, so
 * loadPaths comes before their use.
 */
#include "framework/services/ZelkoCommunication.h"

#include "MessagingTestSupport.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/WTModule.h"

#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>

using namespace messaging;

namespace {

// The parameter is dereferenced without a check, so this is only for events that carry a direct
// object. The reports compared below hold text in parts divided by "|".
QString reportText(const AppleEvent& e) { return e.param(keyDirectObject)->toString(); }

}  // namespace

TEST_F(MessagingTest, RequestsAndEventsTravelBothWays) {
    loadPaths();
    openEditorPort();
    const pid_t peer = startPeer("zTL7");
    ASSERT_GT(peer, 0);
    ProcessSerialNumber psn;
    // The lookup by creator code and type must find the process just started, which ties the
    // serial number to the pid that startPeer returned.
    ASSERT_EQ(gZelkoCommonModule->getPSN2Creator(qkcFourCC("zTL7"), kQkcApplicationType, psn), kQkcNoErr);
    EXPECT_EQ(psn.pid(), peer);

    // A request: the file, then the bare event; the peer reads it, deletes it and reports back
    // to the sender it names.
    gZelkoCommunication->doConvert(QStringLiteral(" 12 USD \n"), QStringLiteral("mTE8"));
    // Fatal on failure, because the next lines index reports_[0].
    ASSERT_TRUE(spinUntil([&] { return !reports_.empty(); }));
    // The three parts are the receiver code, the data as it was written, and the data without
    // outer white space: " 12 USD \n" arrives untouched and is trimmed to "12 USD" only in the
    // last part.
    EXPECT_EQ(reportText(reports_[0]), QStringLiteral("CVT| 12 USD \n|12 USD"));
    EXPECT_EQ(reports_[0].senderPid, peer);
    EXPECT_FALSE(QFileInfo::exists(gZelkoCommunication->getCacheFileName()));
    EXPECT_TRUE(gZelkoCommunication->getCacheFileName().endsWith("/Library/Preferences/Orvantide/Cache/ZelkoCommunication.plist"));

    // Typed parameters there and back, with a reply.
    AppleEvent echo{fourCC("misc"), fourCC("echo"), {}};
    // Each parameter comes back changed in its own way, so a reply that merely repeated the input
    // would fail: Latin letters are upper-cased, -21 is doubled to -42, the path gains ".done",
    // and the list (1, "b") returns with "b" first.
    echo.setParam(keyDirectObject, Descriptor::textFromString(QString::fromUtf8("東京 tokyo")));
    echo.setParam(fourCC("nmbr"), Descriptor::integer(-21));
    echo.setParam(fourCC("file"), Descriptor::file(QStringLiteral("/tmp/ファイル")));
    echo.setParam(fourCC("list"), Descriptor::list({Descriptor::integer(1), Descriptor::utf8(QStringLiteral("b"))}));
    AppleEvent reply;
    ASSERT_EQ(sendAppleEvent(peer, echo, SendMode::WaitReply, 5000, &reply), kNoErr);
    EXPECT_EQ(reply.param(keyDirectObject)->toString(), QString::fromUtf8("東京 TOKYO"));
    EXPECT_EQ(reply.param(fourCC("nmbr"))->toInteger(), -42);
    EXPECT_EQ(reply.param(fourCC("file"))->toFilePath(), QStringLiteral("/tmp/ファイル.done"));
    // The size is asserted before the list is indexed.
    ASSERT_EQ(reply.param(fourCC("list"))->items().size(), 2);
    EXPECT_EQ(reply.param(fourCC("list"))->items()[0].toString(), QStringLiteral("b"));

    // The peer asks us back while we wait for its reply: we still answer.
    ASSERT_EQ(sendAppleEvent(peer, AppleEvent{fourCC("misc"), fourCC("ask "), {}}, SendMode::WaitReply, 5000, &reply), kNoErr);
    EXPECT_EQ(reply.param(fourCC("stat"))->toInteger(), kNoErr);
    EXPECT_EQ(reply.param(keyDirectObject)->toString(), QStringLiteral("answer from the editor"));

    // Errors: no handler, no reply in time, nobody there.
    EXPECT_EQ(sendAppleEvent(peer, AppleEvent{fourCC("misc"), fourCC("none"), {}}, SendMode::WaitReply, 5000), kEventNotHandled);
    // The limit of 200 ms has to stay below the time the peer takes for "slow". The peer itself
    // survives the timeout and still answers the quit event that follows.
    EXPECT_EQ(sendAppleEvent(peer, AppleEvent{fourCC("misc"), fourCC("slow"), {}}, SendMode::WaitReply, 200), kTimeout);

    EXPECT_EQ(sendAppleEvent(peer, AppleEvent{fourCC("misc"), fourCC("quit"), {}}, SendMode::WaitReply, 5000), kNoErr);
    // The reply to "quit" can arrive before the process has ended, and the next line needs it
    // gone. The state is looked at first because waitForFinished returns false for a process that
    // has already finished.
    ASSERT_TRUE(peers_[0]->state() == QProcess::NotRunning || peers_[0]->waitForFinished(5000));
    EXPECT_EQ(sendAppleEvent(peer, echo, SendMode::WaitReply, 1000), kProcessNotFound);
    EXPECT_NE(gZelkoCommonModule->getPSN2Creator(qkcFourCC("zTL7"), kQkcApplicationType, psn), kQkcNoErr);
}

TEST_F(MessagingTest, AReceiverThatIsNotRunningIsLaunchedAndGetsTheRequest) {
    // The bundle wraps the test peer, and the ZEC entry of the path plist points to it, so the
    // launch goes through the configured path and not through startPeer.
    const QString handkit = makeApplication("Handkit", SERVICES_TEST_MESSAGING_PEER);
    loadPaths([&](platform::PlistValue& p) { p["ApplicationPath"]["ZEC"] = handkit.toStdString(); });
    openEditorPort();
    // Both variables must be set before the request, since the launched process takes them over
    // from this environment.
    ScopedEnv creator("PEER_CREATOR", "zTL7");
    ScopedEnv slowStart("PEER_DELAY_MS", "500");

    gZelkoCommunication->doCitySearch(QStringLiteral("Osaka"), QStringLiteral("mTE8"));
    // The half second of start-up delay makes this check meaningful: had doCitySearch waited for
    // the launch, the application would be registered by now.
    EXPECT_FALSE(ProcessRegistry::find(fourCC("zTL7"))) << "the caller waited for the launched application";
    // The file is written before the receiver exists and has to stay until the receiver is up and
    // reads it.
    EXPECT_TRUE(QFileInfo::exists(gZelkoCommunication->getCacheFileName()));
    ASSERT_TRUE(spinUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reportText(reports_[0]), QStringLiteral("WCL|Osaka|Osaka"));
    EXPECT_FALSE(QFileInfo::exists(gZelkoCommunication->getCacheFileName()));

    const auto launched = ProcessRegistry::find(fourCC("zTL7"));
    ASSERT_TRUE(launched);
    // The process found by its creator code must also be the one from the configured bundle, which
    // its application path proves.
    QkcProcessInfo info;
    ASSERT_TRUE(qkcGetProcessInformation(ProcessSerialNumber::forPid(launched->pid), info));
    EXPECT_EQ(info.applicationPath, handkit);
    EXPECT_EQ(info.creator, qkcFourCC("zTL7"));
    // This process was launched by the code under test, not by startPeer, so the test asks it to
    // quit itself.
    sendAppleEvent(launched->pid, AppleEvent{fourCC("misc"), fourCC("quit"), {}});
}

// An application of the suite runs a moment before it takes events: a launch that waits
// returns once it can be sent to, however slowly it starts.
TEST_F(MessagingTest, AWaitedLaunchReturnsOnceTheApplicationTakesEvents) {
    // The pid keeps the name distinct when several test processes run at the same time.
    const QString name = QStringLiteral("SlowPeer%1").arg(::getpid());
    const QString app = makeApplication(name, SERVICES_TEST_MESSAGING_PEER);
    // The signature in the bundle and PEER_CREATOR below name the same code, so the bundle and the
    // process started from it agree.
    platform::PlistValue info;
    info["CFBundleExecutable"] = name.toStdString();
    info["CFBundleSignature"] = "zTL7";
    platform::writePlistFile((app + "/Contents/Info.plist").toStdString(), info);
    loadPaths();
    ScopedEnv creator("PEER_CREATOR", "zTL7");
    ScopedEnv slowStart("PEER_DELAY_MS", "1500");

    ProcessSerialNumber psn;
    // The last argument asks for waiting. With 1500 ms of delay in the peer, a launch that
    // returned early would leave psn without a process that can take the event below.
    ASSERT_EQ(ZelkoCommonModule::launchedApplication(app, psn, true), 1);
    // The event carries the same four parameters as the echo in the first test, here with an empty
    // list.
    AppleEvent event{fourCC("misc"), fourCC("echo"), {}};
    event.setParam(keyDirectObject, Descriptor::utf8(QStringLiteral("ready")));
    event.setParam(fourCC("nmbr"), Descriptor::integer(1));
    event.setParam(fourCC("file"), Descriptor::file(QStringLiteral("/tmp/x")));
    event.setParam(fourCC("list"), Descriptor::list({}));
    AppleEvent reply;
    ASSERT_EQ(sendAppleEvent(psn.pid(), event, SendMode::WaitReply, 30000, &reply), kNoErr);
    EXPECT_EQ(reply.param(keyDirectObject)->toString(), QStringLiteral("READY"));
    // Asked again while it runs, it is found at once.
    ProcessSerialNumber again;
    // No waiting is asked for this time, and the equal serial number shows that the running
    // process was found and no second one started.
    EXPECT_EQ(ZelkoCommonModule::launchedApplication(app, again, false), 1);
    EXPECT_EQ(again, psn);
    sendAppleEvent(psn.pid(), AppleEvent{fourCC("misc"), fourCC("quit"), {}});
}

TEST_F(MessagingTest, ARequestNobodyTakesStays) {
    // The "application" starts but never registers; the looks run out.
    const QString handkit = makeApplication("Handkit", SERVICES_TEST_SLEEPER);
    loadPaths([&](platform::PlistValue& p) {
        p["ApplicationPath"]["ZEC"] = handkit.toStdString();
        // Without this entry the GR receiver has no application to launch, which the doCallGR step
        // further down relies on.
        p["ApplicationPath"].dict().erase("GR");
    });
    // Five looks 20 ms apart give up after about 100 ms, which keeps the test short.
    setLaunchPolling({std::chrono::milliseconds(20), 5});
    // The null sender is stored as an empty string, as the "Sender" check below shows.
    gZelkoCommunication->doConvert(QStringLiteral("3 kg"), QString());
    // Looks of the test's own for the same program, begun after the request's with the same
    // polling, run out after them.
    bool lookedInVain = false;
    QObject looks;
    whenRegistered(fourCC("zTL7"), fourCC("APPL"), &looks,
                   [&](std::optional<RegisteredProcess> found) { lookedInVain = !found; });
    ASSERT_TRUE(spinUntil([&] { return lookedInVain; }));

    const QString file = gZelkoCommunication->getCacheFileName();
    const auto request = platform::readPlistFile(file.toStdString());
    EXPECT_EQ(request.stringAt("Reciever"), "CVT");
    EXPECT_EQ(request.stringAt("Sender"), "");
    EXPECT_EQ(request.stringAt("Data"), "3 kg");
    // The mask leaves just the permission bits: 0600 lets the owner alone read and write the
    // request.
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only our own sleeper: other tests may run a "Handkit" of theirs meanwhile.
    for (ProcessSerialNumber walk; !qkcGetNextPSN(walk);) {
        QkcProcessInfo info;
        if (qkcGetProcessInformation(walk, info) && info.applicationPath == handkit) ::kill(walk.pid(), SIGKILL);
    }

    // A receiver without an application path: the request is written and waits.
    gZelkoCommunication->doCallGR(QStringLiteral("memory"), QStringLiteral("mTE8"));
    EXPECT_EQ(gZelkoCommunication->reciever(), QStringLiteral("zGR8"));
    // A receiver code outside the table: nothing is written.
    gZelkoCommunication->deletePlist();
    platform::PlistValue unknown;
    unknown["Reciever"] = "XXXX";
    gZelkoCommunication->doAE(&unknown);
    // A null request is accepted as well and writes nothing.
    gZelkoCommunication->doAE(nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MessagingTest, ReceivingSideReadsAndDeletes) {
    loadPaths();
    ZelkoCommunication& c = *gZelkoCommunication;
    // With no file on disk loading fails, and the getters answer null strings, not merely empty
    // ones.
    EXPECT_FALSE(c.loadPlist());
    EXPECT_TRUE(c.reciever().isNull());
    EXPECT_TRUE(c.param().isNull());

    platform::PlistValue request;
    request["Reciever"] = "ZXzm";
    request["Sender"] = "mTE8";
    request["Data"] = "中央 text";
    // The request is written directly, past the sending methods, so that only the reading side is
    // tested.
    platform::writePlistFile(c.getCacheFileName().toStdString(), request);
    ASSERT_TRUE(c.loadPlist());
    EXPECT_EQ(c.cDic(), request);
    EXPECT_EQ(c.reciever(), QStringLiteral("ZXzm"));
    EXPECT_EQ(c.sender(), QStringLiteral("mTE8"));
    // The key makes no difference here: "any key" is not in the request, and the value of "Data"
    // still comes back.
    EXPECT_EQ(c.param(QStringLiteral("any key")), QString::fromUtf8("中央 text"));
    c.deletePlist();
    // deletePlist drops the loaded request from memory as well as the file.
    EXPECT_FALSE(c.cDic());
    EXPECT_FALSE(QFileInfo::exists(c.getCacheFileName()));

    // Text that is empty or consists only of white space turns into "NO", while blanks inside a
    // text stay.
    const struct {
        const char* in;
        const char* out;
    } trims[] = {{"  \r\n\t ", "NO"}, {"", "NO"}, {"\n Tokyo \r\n", "Tokyo"}, {"a b", "a b"}};
    for (const auto& t : trims) EXPECT_EQ(ZelkoCommunication::checkParam(QString::fromUtf8(t.in)), QString::fromUtf8(t.out));

    // Without a common module the request lives in the private runtime folder.
    delete gZelkoCommonModule;
    // The pointer has to be cleared along with the delete, since the file name is chosen by
    // whether a common module exists.
    gZelkoCommonModule = nullptr;
    const QString privateFile = c.getCacheFileName();
    EXPECT_TRUE(privateFile.startsWith(QString::fromStdString(platform::runtimeDirectory().string())));
    EXPECT_TRUE(privateFile.endsWith("/AEZelkoCommunication.plist"));
}

TEST(ZelkoReceivers, EditionChoosesTheCreatorCode) {
    // The edition can change the creator for one and the same code: "ZXzm" gives mZM8 for medical
    // and zZM8 for general. CVT and WCL lead to zTL7 in the rows for either edition, and "zGR8"
    // becomes mGR8 for medical.
    const struct {
        const char* code;
        ZELKO_TYPE edition;
        const char* creator;
        ZELKO_APPLET applet;
    } rows[] = {
        {"ZXzm", ZELKO_TYPE_MEDICAL, "mZM8", ZELKO_APPLET_ZM}, {"ZXzm", ZELKO_TYPE_GENERAL, "zZM8", ZELKO_APPLET_ZM},
        {"ZXte", ZELKO_TYPE_MEDICAL, "mTE8", ZELKO_APPLET_TE}, {"CVT", ZELKO_TYPE_MEDICAL, "zTL7", ZELKO_APPLET_ZEC},
        {"WCL", ZELKO_TYPE_GENERAL, "zTL7", ZELKO_APPLET_ZEC}, {"ZXtm", ZELKO_TYPE_GENERAL, "zTM8", ZELKO_APPLET_TMA},
        {"zGR8", ZELKO_TYPE_MEDICAL, "mGR8", ZELKO_APPLET_GR},
    };
    for (const auto& r : rows) {
        const auto receiver = zelkoReceiver(QString::fromLatin1(r.code), r.edition);
        ASSERT_TRUE(receiver) << r.code;
        EXPECT_EQ(qkcFourCCString(receiver->creator), r.creator) << r.code;
        EXPECT_EQ(receiver->applet, r.applet) << r.code;
    }
    // Codes are compared with regard to case, so "cvt" finds no receiver although "CVT" does.
    EXPECT_FALSE(zelkoReceiver(QStringLiteral("cvt"), ZELKO_TYPE_MEDICAL));
}

TEST_F(MessagingTest, WebAddressGoesToTheBrowser) {
    loadPaths([&](platform::PlistValue& p) { p["ApplicationPath"].dict().erase("SB"); });
    openEditorPort();
    // Three looks 20 ms apart let the first call give up quickly.
    setLaunchPolling({std::chrono::milliseconds(20), 3});
    EXPECT_FALSE(WTModule::goWebTranslator(QStringLiteral("http://example.jp/")));  // none running, none to launch

    ASSERT_GT(startPeer("zSB8"), 0);
    // The four UTF-8 bytes at the end are one character that the sent text encoding lacks. It
    // arrives as a single "?", while the Japanese characters survive.
    EXPECT_TRUE(WTModule::goWebTranslator(QString::fromUtf8("http://example.jp/検索?q=\xF0\x9F\x98\x80")));
    ASSERT_TRUE(spinUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reportText(reports_[0]), QString::fromUtf8("wURL|http://example.jp/検索?q=?"));
    // The report also carries the descriptor the peer received, so the type used for sending can
    // be checked and not only the text.
    const Descriptor* sent = reports_[0].param(fourCC("orig"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->type(), typeText);
}
