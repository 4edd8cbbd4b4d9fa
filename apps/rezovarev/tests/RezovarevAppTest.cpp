// The staged Rezovarev, started offscreen from the sample installation and talked to from
// other processes: this test program and orvantide-send. The engines are the real ones:
// textengine for English, textengineJE for Japanese.
#include "RezovarevTestSupport.h"

#include "platform/testing/peers/TestPeers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace rztest;
using messaging::AppleEvent;
using messaging::Descriptor;
using messaging::fourCC;

namespace {

class RezovarevApp : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        messaging::setLaunchPolling({std::chrono::milliseconds(50), 400});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedChannels);
        server_.start(QStringLiteral(REZOVAREV_APP "/Contents/MacOS/Rezovarev"), {});
        ASSERT_TRUE(server_.waitForStarted(10000));
        // Found by its old code as well as by its own.
        const auto found = messaging::waitForRegistration(fourCC("ZXts"), messaging::typeApplication);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->creator, fourCC("zUV8"));
        pid_ = found->pid;
    }

    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
        messaging::setLaunchPolling({});
    }

    // From this test program.
    AppleEvent send(const char* id, std::optional<Descriptor> payload = std::nullopt,
                    messaging::SendMode mode = messaging::SendMode::WaitReply) {
        AppleEvent e;
        e.eventClass = fourCC("misc");
        e.eventID = *messaging::fourCCFromText(QString::fromLatin1(id));
        if (payload) e.setParam(messaging::keyDirectObject, *payload);
        AppleEvent reply;
        const int status = messaging::sendAppleEvent(pid_, e, mode, 120000, &reply);
        EXPECT_EQ(status, messaging::kNoErr) << id;
        return reply;
    }

    // From a process of its own that ends when the answer has come: orvantide-send, asking once
    // (a refusal marked busy is the answer these rows look for, not a reason to ask again).
    QString sendFromOther(const char* id, const QString& value = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        p.setProcessEnvironment(env);
        QStringList args{"--busy-wait", "0", QString::number(pid_), "misc", QString::fromLatin1(id)};
        if (!value.isEmpty()) args << value;
        p.start(testpeers::sendProgram(), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    static int statusOf(const AppleEvent& reply) { return replyStatus(reply).value_or(-999); }
    static QByteArray textOf(const AppleEvent& reply) { return replyText(reply); }

    QString cacheFolder() const { return home_.path() + "/Library/Preferences/Orvantide/Cache"; }

    QTemporaryDir home_;
    QTemporaryDir runtime_;
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.path().toStdString()};
    ScopedEnv homeEnv_{"HOME", home_.path().toStdString()};
    QProcess server_;
    pid_t pid_ = 0;
};

// The first sentence of the sample discharge summary (ASCII, so Shift-JIS as it stands).
QByteArray firstSampleSentence() {
    const QString text = QString::fromUtf8(readAll(QStringLiteral(ORVANTIDE_SOURCE_DIR "/data/samples/medical.txt")));
    const auto match = QRegularExpression(QStringLiteral("\\n\\n([^\\n]*?\\.)\\s")).match(text);
    return match.captured(1).toLatin1();
}

// What textengine itself gives for a text, run as the server runs it.
QByteArray textengineTranslation(const QByteArray& source, const QString& folder) {
    writeAll(folder + "/src.txt", source);
    const QString style = QString::fromStdString(
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist").string());
    QProcess engine;
    engine.start(QString::fromStdString(
                     platform::resolveInstallPath("/Applications/Hesperon.localized/Contents/Resources/textengine").string()),
                 {"-m", "-i", style, "-s", "1", "-e", folder + "/src.txt", "-r", folder + "/r.plist"});
    EXPECT_TRUE(engine.waitForFinished(120000));
    const auto result = platform::readPlistFile((folder + "/r.plist").toStdString());
    QString text;
    for (const auto& s : *result.arrayAt("Sentence"))
        text += QString::fromStdString(s.stringAt("Hd").value_or("")) + QString::fromStdString(*s.stringAt("Rst"));
    return sjis(text.toStdString());
}

}  // namespace

TEST_F(RezovarevApp, TranslatesLooksUpAndRewritesFilesForOtherProcesses) {
    const QByteArray sentence = firstSampleSentence();
    ASSERT_FALSE(sentence.isEmpty());
    auto reply = send("svBE", Descriptor::text(sentence));
    EXPECT_EQ(statusOf(reply), 1);
    const QByteArray expected = textengineTranslation(sentence, home_.path());
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(textOf(reply), expected);
    EXPECT_NE(textOf(reply), sentence);

    // Curly quotes reach the engine as straight ones.
    reply = send("svUE", Descriptor::raw(fourCC("utxt"), utf16le(u"The \u201Cpatient\u201D is stable.")));
    EXPECT_EQ(statusOf(reply), 1);
    EXPECT_EQ(readAll(cacheFolder() + "/SourceFileTS.txt"), QByteArray("The \"patient\" is stable."));

    // The Japanese side: candidates, each ended by a carriage return, the first one first.
    reply = send("svJS", Descriptor::text(sjis("頭")));
    EXPECT_EQ(statusOf(reply), 1);
    EXPECT_TRUE(textOf(reply).startsWith("head\r")) << textOf(reply).toStdString();
    EXPECT_TRUE(textOf(reply).endsWith("\r"));

    // A cache file rewritten in place, also when named in UTF-16.
    writeAll(cacheFolder() + "/request.txt", sjis("頭"));
    EXPECT_EQ(statusOf(send("svCA", Descriptor::raw(fourCC("utxt"), utf16le(u"request.txt")))), 1);
    EXPECT_EQ(readAll(cacheFolder() + "/request.txt"), QByteArray("head"));
    writeAll(cacheFolder() + "/plain.txt", sjis("足"));
    EXPECT_EQ(statusOf(send("svCA", Descriptor::text("plain.txt"))), 1);
    EXPECT_EQ(readAll(cacheFolder() + "/plain.txt"), QByteArray("foot"));
    writeAll(home_.path() + "/Library/Preferences/Orvantide/x", "keep");
    EXPECT_EQ(statusOf(send("svCA", Descriptor::text("../x"))), 0);
    EXPECT_EQ(readAll(home_.path() + "/Library/Preferences/Orvantide/x"), QByteArray("keep"));

    // ZP.plist has exactly its three keys.
    const auto zp = platform::readPlistFile((home_.path() + "/Library/Preferences/Hesperon/ZP.plist").toStdString());
    ASSERT_TRUE(zp.isDict());
    QStringList keys;
    for (const auto& [key, value] : zp.dict()) keys << QString::fromStdString(key);
    EXPECT_EQ(keys, (QStringList{"EnhancedDictionaryEJ", "SystemDictionaryEJ", "TechnicalDictionaryEJ"}));
}

TEST_F(RezovarevApp, LocksOverTwoPeersAndQuitting) {
    // Each row: who sends (this program, or a short-lived other process), what, and the answer
    // as orvantide-send prints it or as this program reads it.
    struct Row {
        const char* what;
        bool fromOther;
        const char* id;
        const char* answer;  // null: no reply parameter
    };
    const Row rows[] = {
        {"office lock taken", false, "svOS", "1"},
        {"taken again by its holder", false, "svOS", "1"},
        {"refused to another live process", true, "svOS", "0"},
        {"busy in a batch", true, "svBS", "1"},
        {"no engine running in a batch", true, "svOB", "0"},
        {"translations refused in a batch", true, "svBE", "[0, \"\"]"},
        {"released by anyone", true, "svOE", "1"},
        {"taken by a process that then ends", true, "svOS", "1"},
        {"its dead holder loses it", false, "svOS", "1"},
        {"released", false, "svOE", "1"},
        {"application lock taken", false, "svOL", "1"},
        {"refused to its holder too", false, "svOL", "0"},
        {"svTE without the lock", true, "svTE", "[0, \"\"]"},
        {"quit ignored while locked", false, "svQT", nullptr},
        {"not released by another", true, "svOR", nullptr},
        {"still held", true, "svOL", "0"},
        {"released by its holder", false, "svOR", nullptr},
    };
    for (const Row& r : rows) {
        if (r.fromOther) {
            const QString printed = sendFromOther(r.id, r.id == std::string("svBE") || r.id == std::string("svTE")
                                                            ? QStringLiteral("text")
                                                            : QString());
            EXPECT_EQ(printed.section('\n', 0, 0), r.answer ? QString::fromLatin1(r.answer) : QString()) << r.what;
        } else {
            const auto reply = send(r.id);
            if (r.answer)
                EXPECT_EQ(QString::number(statusOf(reply)), QString::fromLatin1(r.answer)) << r.what;
            else
                EXPECT_FALSE(reply.param(messaging::keyDirectObject)) << r.what;
        }
        EXPECT_EQ(server_.state(), QProcess::Running) << r.what;
    }

    // Nothing held: 'svQT' ends the server cleanly, its registration and panel frame with it.
    send("svQT");
    // It may be gone already: sending runs the event loop, which sees the server end.
    ASSERT_TRUE(server_.state() == QProcess::NotRunning || server_.waitForFinished(20000));
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
    EXPECT_FALSE(messaging::ProcessRegistry::lookup(pid_));
    const auto defaults = platform::tryReadPlistFile(
        (home_.path() + "/Library/Preferences/jp.orvantide.Rezovarev.plist").toStdString());
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->stringAt("ZSProgressPanelFrame"));
}

TEST(RezovarevBundle, AnswersHelpAndIsHiddenFromMenus) {
    const auto help = testsupport::runProgram(QStringLiteral(REZOVAREV_APP "/Contents/MacOS/Rezovarev"), {"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exitCode, 0);
    EXPECT_TRUE(help->out.contains("zUV8"));
    const QByteArray desktop = readAll(QStringLiteral(REZOVAREV_APP "/Contents/Resources/Rezovarev.desktop"));
    EXPECT_TRUE(desktop.contains("NoDisplay=true"));
    for (const char* resource : {"Entity.plist", "RezovarevX.plist", "Localizable.plist"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(REZOVAREV_APP "/Contents/Resources/") + resource)) << resource;
}
