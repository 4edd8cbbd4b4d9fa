// The test peers: fakepeer, orvantide-send and fakeengine.
#include "AppkitTestSupport.h"

#include "platform/PropertyList.h"

#include <QFile>

using namespace messaging;
using platform::PlistArray;
using platform::PlistValue;

namespace {

const QString kSend = testpeers::sendProgram();

// What the translation server answers to a look-up, and a few events of other kinds.
PlistValue serverReplies() {
    // Each key is an event's class and id. "misc/what" is left out on purpose: a test sends it to
    // get the answer for an unhandled event.
    PlistValue replies;
    replies["misc/svJS"]["Reply"] = PlistArray{1, "heart\rcardiac\r"};
    replies["misc/late"]["DelayMs"] = 300;
    replies["misc/late"]["Reply"] = "late";
    replies["misc/mute"]["NoReply"] = true;
    // A negative errn makes the sender exit with 1, while stat shows that the other parameters are
    // still printed.
    replies["misc/errs"]["Parameters"]["errn"] = -50;
    replies["misc/errs"]["Parameters"]["stat"] = 3;
    return replies;
}

// Runs the real programs as child processes. What a peer received is learned from the record it
// writes, what a sender got back from its output and exit status.
class TestPeersTest : public ChildTest {
protected:
    QString file(const QString& name) const { return scratch_.path() + "/" + name; }
    // A record that is absent or holds no array counts as no events, so a test may poll this
    // before the peer has written anything.
    PlistArray recorded() const {
        const auto record = platform::tryReadPlistFile(file("record.plist").toStdString());
        return record && record->isArray() ? record->array() : PlistArray{};
    }
    // Starts fakepeer under the code with the server's replies, recording to record.plist.
    QProcess& startPeer(const QStringList& more = {}) {
        // Written before the start, because the peer gets this path on its command line.
        platform::writePlistFile(file("replies.plist").toStdString(), serverReplies());
        QProcess& peer = start(testpeers::fakePeerProgram(), QStringList{"--creator", "zUV8", "--name", "Rezovarev", "--replies",
                                                            file("replies.plist"), "--record", file("record.plist")} +
                                                     more);
        // A send before the registration would fail with kProcessNotFound. EXPECT, not ASSERT:
        // gtest's ASSERT returns without a value, which a function returning a reference cannot
        // do.
        EXPECT_TRUE(awaitRegistration("zUV8"));
        return peer;
    }

    // Belongs to a single test, since gtest builds a new fixture for each; the record therefore
    // starts out without events from other tests.
    QTemporaryDir scratch_;
};

}  // namespace

TEST_F(TestPeersTest, SendToAFakePeerLaunchedAsAnApplicationPrintsItsReply) {
    // The replies and the record path are handed over when the application is made, as the launch
    // below passes no arguments that could name them.
    const QString app = testpeers::makeFakePeerApplication(
        scratch_.path(), {.name = "Rezovarev", .creator = "zUV8", .replies = serverReplies(), .record = file("record.plist")});
    start(app + "/Contents/MacOS/Rezovarev");  // as a launch would: no arguments
    const auto peer = awaitRegistration("zUV8");
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->name, "Rezovarev");

    QProcess& send = start(kSend, {"zUV8", "misc", "svJS", "心臓"});
    // Taken while the process runs: QProcess gives 0 as the id once it has ended.
    const qint64 sender = send.processId();
    ASSERT_TRUE(spinUntil([&] { return send.state() == QProcess::NotRunning; }));
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    // The reply is printed as JSON, so each carriage return comes out as a backslash and an r, not
    // as the control character.
    EXPECT_EQ(QString::fromUtf8(send.readAllStandardOutput()), "[1, \"heart\\rcardiac\\r\"]\n");

    const PlistArray events = recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("Class"), "misc");
    EXPECT_EQ(events[0].stringAt("ID"), "svJS");
    EXPECT_EQ(events[0].integerAt("Sender"), sender);
    EXPECT_EQ(events[0].find("Parameters")->stringAt("----"), "心臓");  // sent and recorded as Shift-JIS text
}

TEST_F(TestPeersTest, EveryParameterTypeIsSentAndRecorded) {
    startPeer();
    // An argument without a key becomes the direct object, "----". After "key=", -12 is read as a
    // number and braces as a typed value: raw_ carries the two bytes 00 and ff under the type
    // 'abcd'.
    const Run r = run(kSend, {"zUV8", "misc", "errs", "plain text", "nmbr=-12", "file={\"file\": \"/tmp/a b\"}",
                              "utf8={\"utf8\": \"é\"}", "list=[1, [\"x\"]]", "raw_={\"type\": \"abcd\", \"hex\": \"00ff\"}"});
    // The reply carries an error number: printed with the other parameters, and a failure.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "errn=-50\nstat=3\n");
    EXPECT_TRUE(r.err.contains("-50")) << r.err.toStdString();

    const PlistArray events = recorded();
    ASSERT_EQ(events.size(), 1u);
    // Compared as a whole dictionary, so a parameter too many fails the test just as a missing or
    // altered one does.
    PlistValue expected;
    expected["----"] = "plain text";
    expected["nmbr"] = -12;
    expected["file"]["file"] = "/tmp/a b";
    expected["utf8"]["utf8"] = "é";
    expected["list"] = PlistArray{1, PlistArray{"x"}};
    expected["raw_"]["type"] = "abcd";
    expected["raw_"]["hex"] = "00ff";
    EXPECT_EQ(*events[0].find("Parameters"), expected);

    // What the command line cannot mean is refused before anything is sent.
    for (const QStringList& bad : {QStringList{"zUV8", "misc"}, QStringList{"zUV8", "toolong", "svJS"},
                                   QStringList{"zUV8", "misc", "svJS", "one", "two"},
                                   QStringList{"zUV8", "misc", "svJS", "nmbr={\"date\": 1}"},
                                   QStringList{"zUV8", "misc", "svJS", "nmbr=4294967296"},
                                   QStringList{"--timeout", "soon", "zUV8", "misc", "svJS"}})
        EXPECT_EQ(run(kSend, bad).exitCode, 2) << bad.join(' ').toStdString();
    // Still only the event of the first send. Among the refused values, 4294967296 is 2^32, too
    // large for a 32-bit 'long'; exit status 2 tells such a refusal from a failed send, which
    // gives 1.
    EXPECT_EQ(recorded().size(), 1u);
}

TEST_F(TestPeersTest, LateSilentAndUnknownEvents) {
    startPeer();
    // A late reply still comes.
    const Run late = run(kSend, {"zUV8", "misc", "late"});
    EXPECT_EQ(late.exitCode, 0);
    EXPECT_EQ(late.out, "\"late\"\n");

    // No reply: the sender times out, while the peer goes on serving others.
    QProcess& mute = start(kSend, {"--timeout", "2500", "zUV8", "misc", "mute"});
    // The late event was the first in the record, so a count of 2 means that mute has arrived.
    // Without this wait svJS could overtake it and upset the order checked at the end.
    ASSERT_TRUE(spinUntil([&] { return recorded().size() == 2; }));  // the peer holds it
    const Run served = run(kSend, {"zUV8", "misc", "svJS", "x"});
    EXPECT_EQ(served.exitCode, 0);
    // Still waiting for its own reply, so svJS was answered within mute's 2500 ms and not after
    // them.
    EXPECT_EQ(mute.state(), QProcess::Running);
    ASSERT_TRUE(spinUntil([&] { return mute.state() == QProcess::NotRunning; }));
    EXPECT_EQ(mute.exitCode(), 1);
    EXPECT_TRUE(mute.readAllStandardError().contains(QByteArray::number(kTimeout)));

    // An event the replies do not know: not handled. Nobody under a code: not found.
    const Run unknown = run(kSend, {"zUV8", "misc", "what"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QString::number(kEventNotHandled))) << unknown.err.toStdString();
    const Run nobody = run(kSend, {"zNON", "misc", "svJS"});
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_TRUE(nobody.err.contains(QString::number(kProcessNotFound)));

    // Every event was recorded, in order.
    QStringList ids;
    // Four ids for five sends: the one to zNON found no receiver, so no peer could record it.
    for (const PlistValue& e : recorded()) ids << QString::fromStdString(*e.stringAt("ID"));
    EXPECT_EQ(ids, QStringList({"late", "mute", "svJS", "what"}));
}

TEST_F(TestPeersTest, FakePeerEndsByItselfOrOnTheQuitEvent) {
    QProcess& shortLived = startPeer({"--lifetime", "300"});
    ASSERT_TRUE(spinUntil([&] { return shortLived.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(shortLived.exitCode(), 0);
    // The code has to be free again before the second peer starts, or awaitRegistration could take
    // the old entry for the new one.
    EXPECT_FALSE(ProcessRegistry::find(fourCC("zUV8")));

    // This peer gets no lifetime, so its end has to come from the quit event. That event is not
    // among the replies in the file; the peer handles it by itself.
    QProcess& peer = startPeer();
    EXPECT_EQ(run(kSend, {"zUV8", "aevt", "quit"}).exitCode, 0);
    ASSERT_TRUE(spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 10000));
    EXPECT_FALSE(ProcessRegistry::find(fourCC("zUV8")));
}

TEST_F(TestPeersTest, FakeEngineFollowsItsScript) {
    PlistValue result;
    result["Sentence"] = PlistArray{};
    platform::writePlistFile(file("result.plist").toStdString(), result);
    // The middle chunk is given as data because 0x82 0xa0 is not valid UTF-8 and could not stand
    // as text in a property list. The exit status 3 differs from the 0 of an ordinary success, so
    // it must have come from the script.
    testpeers::writeFakeEngineScript(file("script.plist"), {.arguments = file("args.plist"),
                                                            .processes = {},
                                                            .chunks = {"first ", platform::PlistData{0x82, 0xa0}, " last"},
                                                            .chunkDelayMs = 20,
                                                            .result = file("result.plist"),
                                                            .exitStatus = 3});
    // The script is named in the environment, which leaves the command line free for the arguments
    // being recorded.
    const std::vector<std::pair<QString, QString>> env{{"FAKEENGINE_SCRIPT", file("script.plist")}};
    const QString engine = testpeers::fakeEngineProgram();

    QProcess& p = start(engine, {"-m", "-e", "source.txt", "-r", file("out.plist")}, env);
    ASSERT_TRUE(spinUntil([&] { return p.state() == QProcess::NotRunning; }));
    EXPECT_EQ(p.exitCode(), 3);
    // The chunks come out joined with nothing added. The space after \xa0 also ends the hex escape
    // in this literal.
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("first \x82\xa0 last"));
    EXPECT_EQ(platform::readPlistFile(file("out.plist").toStdString()),
              platform::readPlistFile(file("result.plist").toStdString()));

    // Each run's arguments are added to the record.
    EXPECT_EQ(run(engine, {"-w"}, env).exitCode, 3);
    // One inner array for each run, oldest first; the second run adds to the file instead of
    // replacing it.
    EXPECT_EQ(platform::readPlistFile(file("args.plist").toStdString()),
              PlistValue(PlistArray{PlistArray{"-m", "-e", "source.txt", "-r", file("out.plist").toStdString()},
                                    PlistArray{"-w"}}));

    // A result it cannot copy, a missing script.
    std::filesystem::remove(file("result.plist").toStdString());
    const Run broken = run(engine, {"-r", file("out2.plist")}, env);
    // A process's exit status keeps the low eight bits, so -4 arrives as 256 - 4 = 252. The failed
    // copy thus overrides the script's own status of 3.
    EXPECT_EQ(broken.exitCode, 252);  // -4
    EXPECT_TRUE(broken.err.contains("result.plist"));
    EXPECT_EQ(run(engine, {}, {{"FAKEENGINE_SCRIPT", file("none.plist")}}).exitCode, 2);
}
