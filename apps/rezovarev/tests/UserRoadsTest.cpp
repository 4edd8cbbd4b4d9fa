// The translation server as its clients meet it: a Japanese-to-English request that a user's
// dictionary should answer, a style the manager writes while the server runs, an office
// client that quits holding the lock, a payload sent under another keyword.
#include "RezovarevTestSupport.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "platform/messaging/BusyRetry.h"
#include "platform/testing/peers/TestPeers.h"

#include <algorithm>
#include <cctype>

using namespace rztest;
using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

class ServerUserRoads : public ServerTest {
protected:
    // The user's Japanese-to-English dictionary in the user-dictionary folder, as the manager
    // creates it and the dictionary editor fills it.
    void writeUserDictionary(const QString& name, const std::vector<std::pair<const char*, const char*>>& entries) {
        const QString folder = home_.path() + "/Library/Application Support/Orvantide/Hesperon/UserDictionary";
        ASSERT_TRUE(QDir().mkpath(folder));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/" + name).toUtf8().constData(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE JEuser (pos TEXT, src TEXT, trn TEXT, str1 TEXT, str2 TEXT, str3 TEXT, str4 TEXT, str5 TEXT,"
            " str6 TEXT, str7 TEXT, str8 TEXT, str9 TEXT, str10 TEXT, str11 TEXT, str12 TEXT, str13 TEXT, str14 TEXT,"
            " str15 TEXT, str16 TEXT, str17 TEXT, UNIQUE(pos, src));"
            "CREATE TABLE JEtime (lastUpdate TEXT); INSERT INTO JEtime VALUES ('0');";
        for (const auto& [src, trn] : entries)
            sql += std::string("INSERT INTO JEuser (pos, src, trn) VALUES ('名詞', '") + src + "', '" + trn + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Every style's Japanese-to-English side lists these user dictionaries.
    void useUserDictionaries(const std::vector<std::string>& names) {
        platform::PlistArray list;
        for (const std::string& n : names) list.emplace_back(n);
        for (platform::PlistValue& style : stylePlist_["Style"].array()) style["JE"]["UD"] = list;
    }
    // The installation's own Japanese-to-English engine instead of the recording stand-in.
    void useRealJapaneseEngine() {
        const auto installed =
            platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        pathPlist_["ModulePath"]["PathTJModule"] = installed.find("ModulePath")->stringAt("PathTJModule").value_or("");
    }
};

TEST_F(ServerUserRoads, JapaneseToEnglishUsesTheStylesUserDictionary) {
    useRealJapaneseEngine();
    writeUserDictionary("Cardiology.jud2", {{"心房細動", "atrial fibrillation"}, {"抗凝固療法", "anticoagulation"}});
    useUserDictionaries({"Cardiology.jud2"});
    start();
    const auto reply = request("svBJ", Descriptor::text(sjis("心房細動には抗凝固療法。")));
    ASSERT_EQ(status(reply), 1);
    std::string english = platform::macjapanese::toUtf8(text(reply).toStdString());
    std::transform(english.begin(), english.end(), english.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(english.find("atrial fibrillation"), std::string::npos) << english;
    EXPECT_NE(english.find("anticoagulation"), std::string::npos) << english;
    EXPECT_EQ(english.find("心房細動"), std::string::npos) << english;
}

// What a client gets back for Japanese is English to read: the particles as roles, the verbs
// inflected, sentences apart, no Japanese left.
TEST_F(ServerUserRoads, JapaneseToEnglishReadsAsEnglish) {
    useRealJapaneseEngine();
    start();
    const auto reply = request("svBJ", Descriptor::text(sjis("患者は頭が痛い。医師に相談してください。")));
    ASSERT_EQ(status(reply), 1);
    const std::string english = platform::macjapanese::toUtf8(text(reply).toStdString());
    EXPECT_EQ(english, "The patient's head hurts. Please consult a doctor.");
}

TEST_F(ServerUserRoads, StyleWrittenAfterStartIsFollowedAtOnce) {
    // The user has no style file yet: the server starts on the installation's.
    pathPlist_["TranslationStylePath"] = path("Later").toStdString();
    start();
    giveResult(sentences({{"", "訳"}}));
    ASSERT_EQ(status(request("svBE", Descriptor::text("Take it."))), 1);
    const QStringList before = engineArguments();
    ASSERT_GE(before.size(), 5);
    EXPECT_NE(before[3], path("Later.plist"));

    // The manager writes the user's style: the launcher's applications now use style 0.
    stylePlist_["Selection"]["ZM"] = 0;
    platform::writePlistFile(path("Later.plist").toStdString(), stylePlist_);
    ASSERT_EQ(status(request("svBE", Descriptor::text("Take it."))), 1);
    const QStringList after = engineArguments();
    ASSERT_GE(after.size(), 5);
    EXPECT_EQ(after[3], path("Later.plist"));
    EXPECT_EQ(after[5], "0");
}

TEST_F(ServerUserRoads, OfficeLockOfAClientThatQuitIsReleased) {
    start();
    giveResult(sentences({{"", "訳"}}));
    OtherProcess office;
    ASSERT_EQ(status(request("svOS", std::nullopt, office.pid())), 1);
    // While it lives, it holds the server.
    EXPECT_EQ(status(request("svBE", Descriptor::text("x"))), 0);
    EXPECT_EQ(status(request("svBS")), 1);

    office.end();  // quits without 'svOE'
    EXPECT_EQ(status(request("svBS")), 0);
    const auto reply = request("svBE", Descriptor::text("x"));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    EXPECT_FALSE(controller_->officeLock());
}

TEST_F(ServerUserRoads, PayloadUnderAnotherKeywordIsTranslated) {
    start();
    giveResult(sentences({{"", "訳"}}));
    AppleEvent e;
    e.eventClass = kRezovarevEventClass;
    e.eventID = messaging::fourCC("svBE");
    e.setParam(messaging::fourCC("TEXT"), Descriptor::text("Take it."));
    e.senderPid = ::getpid();
    const auto reply = port_->dispatch(e);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    EXPECT_EQ(engineSource(), QByteArray("Take it."));
}

}  // namespace

namespace {

class RezovarevUserRoads : public ServerTest {
protected:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORVANTIDE_HELPER_LINGER_MS", "300");
        return env;
    }
    // orvantide-send from a process of its own; its output and exit status are read when it ends.
    void startSender(QProcess& sender, const QStringList& arguments) const {
        sender.setProcessEnvironment(environment());
        sender.start(testpeers::sendProgram(), arguments);
        ASSERT_TRUE(sender.waitForStarted(10000));
    }
    // Runs the event loop (this process's port answers meanwhile) until the sender has ended.
    static bool waitForEnd(QProcess& process, int ms) {
        return spinUntil([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
};

// A user's style file that cannot be read (a crash while the manager wrote it, a bad copy)
// must not stop the suite's translations until the manager is opened: the server translates
// with the installed style, says so in the answer's status and the log, and takes the user's
// file again once it can be read.
TEST_F(RezovarevUserRoads, DamagedStyleFileTranslatesWithTheInstalledStyle) {
    start();
    giveResult(sentences({{"", "訳"}}));
    const std::int64_t installedChoice = stylePlist_["Selection"]["ZM"].integer();
    for (const QByteArray& damage : {QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Sel"), QByteArray(),
                                     QByteArray("<plist version=\"1.0\"><string>x</string></plist>")}) {
        SCOPED_TRACE(damage.toStdString());
        writeAll(path("Style.plist"), damage);
        CapturedLog log;
        const auto reply = request("svBE", Descriptor::text("Take it."));
        EXPECT_EQ(status(reply), kTSInstalledStyleStatus);
        EXPECT_EQ(text(reply), sjis("訳"));
        EXPECT_EQ(alerts_, 0);
        const QStringList args = engineArguments();
        ASSERT_GE(args.size(), 5);
        EXPECT_NE(args[3], path("Style.plist"));
        EXPECT_TRUE(args[3].endsWith("OrvantideStyle2014.plist")) << args[3].toStdString();
        EXPECT_EQ(args[5], QString::number(installedChoice));  // the installed style's choice for the launcher
        EXPECT_TRUE(log.lines().filter("damaged").size() > 0) << log.lines().join('\n').toStdString();
        // The damaged file is the user's: left as it is for the manager to keep.
        EXPECT_EQ(readAll(path("Style.plist")), damage);
    }

    // Mended: the user's style again, and a plain success.
    const std::int64_t userChoice = installedChoice == 0 ? 1 : 0;
    stylePlist_["Selection"]["ZM"] = userChoice;
    writeStyle();
    const auto reply = request("svBE", Descriptor::text("Take it."));
    EXPECT_EQ(status(reply), 1);
    const QStringList args = engineArguments();
    ASSERT_GE(args.size(), 5);
    EXPECT_EQ(args[3], path("Style.plist"));
    EXPECT_EQ(args[5], QString::number(userChoice));
}

}  // namespace

namespace {

// A client refused while another holds the server waits longer and longer between its tries,
// instead of coming back at once, gives up with "busy" and a status of its own; a client whose
// wait outlasts the holder gets its translation.
TEST_F(RezovarevUserRoads, SenderRetriesWithGrowingWaitsAndSaysBusy) {
    start();
    giveResult(sentences({{"", "訳"}}));
    std::vector<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    port_->setEventObserver([&](const AppleEvent& e) {
        if (e.eventID == messaging::fourCC("svBE")) arrivals.push_back(clock.elapsed());
    });
    auto office = std::make_unique<OtherProcess>();
    ASSERT_EQ(status(request("svOS", std::nullopt, office->pid())), 1);
    arrivals.clear();

    QProcess refused;
    startSender(refused, {"--busy-wait", "900", QString::number(::getpid()), "misc", "svBE", "Take it."});
    ASSERT_TRUE(waitForEnd(refused, 20000));
    EXPECT_EQ(refused.exitCode(), 3) << refused.peek(4096).toStdString();
    EXPECT_TRUE(refused.readAllStandardError().contains("busy"));
    const QByteArray refusedOutput = refused.readAllStandardOutput();
    EXPECT_TRUE(refusedOutput.startsWith("[0,")) << refusedOutput.toStdString();
    // Tried again, but not hammering: waits that double up to the longest (160 ms, jittered
    // down to half), so a few tries in the budget rather than hundreds, and the longest wait
    // well beyond the first ones (at least 80 ms against at most 20). Each gap also holds the
    // time the two processes took to answer and try again, which a loaded machine stretches,
    // so the waits are compared by their difference, not their ratio.
    ASSERT_GE(arrivals.size(), 4u);
    EXPECT_LE(arrivals.size(), 25u);
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < arrivals.size(); ++i) gaps.push_back(arrivals[i] - arrivals[i - 1]);
    const qint64 firstGap = std::min(gaps[0], gaps[1]);
    const qint64 longestGap = *std::max_element(gaps.begin() + 2, gaps.end());
    EXPECT_GE(longestGap - firstGap, 40) << "first " << firstGap << " ms, longest " << longestGap << " ms";

    // Without a wait at all, a refusal ends the sender at once, and not with success.
    QProcess once;
    startSender(once, {"--busy-wait", "0", QString::number(::getpid()), "misc", "svBE", "Take it."});
    ASSERT_TRUE(waitForEnd(once, 20000));
    EXPECT_EQ(once.exitCode(), 3);

    // The holder goes while the sender waits: it is answered.
    QProcess patient;
    startSender(patient, {"--busy-wait", "10000", QString::number(::getpid()), "misc", "svBE", "Take it."});
    spinUntil([] { return false; }, 300);
    office.reset();
    ASSERT_TRUE(waitForEnd(patient, 20000));
    EXPECT_EQ(patient.exitCode(), 0) << patient.readAllStandardError().toStdString();
    EXPECT_TRUE(patient.readAllStandardOutput().startsWith("[1,"));
}

// The translation server, started for the applications that send it requests, ends once the
// last of them has gone: after it quits, and after it is killed; not while one lives.
TEST_F(RezovarevUserRoads, ServerEndsWithItsLastUser) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "user killed" : "user quits");
        QProcess server;
        server.setProcessEnvironment(environment());
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(QStringLiteral(REZOVAREV_APP "/Contents/MacOS/Rezovarev"), {});
        ASSERT_TRUE(server.waitForStarted(10000));
        const auto found = messaging::waitForRegistration(messaging::fourCC("zUV8"), messaging::typeApplication,
                                                          {std::chrono::milliseconds(50), 400});
        ASSERT_TRUE(found);

        QProcess user;
        startSender(user, {"--stay", killed ? "60000" : "0", QString::number(found->pid), "misc", "svBS"});
        ASSERT_TRUE(spinUntil([&] { return user.canReadLine() || user.state() == QProcess::NotRunning; }, 20000));
        EXPECT_TRUE(user.readLine().startsWith("0"));
        if (killed) {
            // Well past the linger: the user lives, so the server stays.
            spinUntil([] { return false; }, 1200);
            EXPECT_EQ(server.state(), QProcess::Running);
            user.kill();
        }
        ASSERT_TRUE(waitForEnd(user, 10000));
        EXPECT_TRUE(waitForEnd(server, 15000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 0);
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
}

}  // namespace
