/*
 * Runs real child processes through QTTaskWrapper and checks the order and the bytes of what its
 * controller hears. Recorder is that controller: it logs each callback by name, keeps the output
 * pieces apart and ends the event loop when the finish is reported. run() ties these together for
 * a command that ends by itself, while the tests of a failed start and a stopped child drive the
 * wrapper directly, as no finish is reported there. The last two tests check the engine's argument
 * list and, where the engine is built, a whole translation read back from its result file.
 */
#include "framework/services/QTTaskWrapper.h"

#include "framework/services/ZFEngineKeys.h"
#include "framework/services/ZelkoPath.h"
#include "TestSupport.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/testing/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

// Records what the wrapper reports, in order.
class Recorder : public QTTaskWrapperController {
public:
    void processStarted() override { events.push_back("started"); }
    void appendOutput(const QByteArray& data) override {
        events.push_back("output");
        pieces.push_back(data);
    }
    void processFinished() override {
        events.push_back("finished");
        // The loop is set only while run() is waiting, so a recorder used without run() can take
        // this callback too.
        if (loop) loop->quit();
    }

    // Joins the pieces for tests that care about the bytes and not about where the pipe cut them.
    QByteArray all() const {
        QByteArray out;
        for (const QByteArray& p : pieces) out += p;
        return out;
    }

    std::vector<std::string> events;
    std::vector<QByteArray> pieces;
    QEventLoop* loop = nullptr;
};

// Runs the command to its end (or a minute) and answers what was reported.
void run(Recorder& recorder, const QStringList& command) {
    testApplication();
    QEventLoop loop;
    recorder.loop = &loop;
    QTTaskWrapper wrapper(&recorder, command);
    wrapper.startProcess();
    // The time limit only ends the wait. A child that hangs shows up as a missing "finished" in
    // the events, not as an error here.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop is a local of this function and the recorder outlives it, so the pointer must not
    // stay behind.
    recorder.loop = nullptr;
}

}  // namespace

TEST(QTTaskWrapper, SilentChild) {
    Recorder r;
    run(r, {"/bin/true"});
    // A child that writes nothing causes no empty output report between the two events.
    EXPECT_EQ(r.events, (std::vector<std::string>{"started", "finished"}));
}

TEST(QTTaskWrapper, PiecesArriveAsWrittenFromBothStreams) {
    Recorder r;
    // The pauses keep the three writes apart; without them the pipe could merge neighbours and the
    // count of three pieces would not hold. The doubled backslashes leave the octal escapes to the
    // shell's printf, which turns \202\240 into the bytes 82 A0.
    run(r, {"/bin/sh", "-c", "printf 'one\\n'; sleep 0.3; printf 'two' >&2; sleep 0.3; printf '\\202\\240three\\n'"});
    EXPECT_EQ(r.events, (std::vector<std::string>{"started", "output", "output", "output", "finished"}));
    ASSERT_EQ(r.pieces.size(), 3u);
    EXPECT_EQ(r.pieces[0], "one\n");
    EXPECT_EQ(r.pieces[1], "two");
    // 82 A0 is not valid UTF-8, so equality here shows that the bytes are handed on undecoded.
    EXPECT_EQ(r.pieces[2], "\x82\xA0three\n");
}

TEST(QTTaskWrapper, OutputLeftAtTheEndIsStillHandedOn) {
    Recorder r;
    // This is more than a Linux pipe holds by default (64 KiB), so the child can end only if the
    // wrapper reads while it runs, and the rest must arrive before the finish.
    run(r, {"/bin/sh", "-c", "head -c 200000 /dev/zero"});
    EXPECT_EQ(r.all().size(), 200000);
    EXPECT_EQ(r.events.back(), "finished");
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "finished"), 1);
}

TEST(QTTaskWrapper, ProgramThatCannotStart) {
    testApplication();
    Recorder r;
    QTTaskWrapper wrapper(&r, {"/nonexistent/program"});
    EXPECT_THROW(wrapper.startProcess(), QTTaskLaunchError);
    // The start is announced before the launch is tried, so the controller has heard "started"
    // when the exception comes, and no "finished" follows it.
    EXPECT_EQ(r.events, (std::vector<std::string>{"started"}));
}

TEST(QTTaskWrapper, StoppedChildReportsNoMore) {
    testApplication();
    Recorder r;
    QTemporaryDir scratch;
    const QString pidFile = scratch.filePath("pid");
    {
        // The child writes its process id, then becomes the long sleep.
        QTTaskWrapper wrapper(&r, {"/bin/sh", "-c", "echo $$ > \"$0\"; exec sleep 30", pidFile});
        // The first argument after the script of sh -c is $0, which is how the script learns the
        // file's path. Since exec keeps the process id, the number written is also that of the
        // sleep.
        wrapper.startProcess();
        // A file with content proves that the shell has come this far, so the stop meets a running
        // child whose id can be read below.
        ASSERT_TRUE(testsupport::spinUntil([&] { return QFile(pidFile).size() > 0; }, 30000));
        wrapper.stopProcess();
    }
    // Once the child has ended and the events of its end have been handled, nothing can come.
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(file.readAll().trimmed().toLong());
    ASSERT_GT(child, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists,
    // so this also waits until the child has been reaped.
    ASSERT_TRUE(testsupport::spinUntil([&] { return ::kill(child, 0) != 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.events, (std::vector<std::string>{"started"}));
}

TEST(QTTaskWrapper, CommandLineOfTheQuickPanel) {
    // With the flag true, -m stands alone and the empty dictionary path is left out; with it
    // false, -d and the dictionary path take its place.
    EXPECT_EQ(quickTranslationArguments("/e/textengine", true, "", "/s/Style.plist", 3, "/c/src.txt", "/c/res.plist"),
              (QStringList{"/e/textengine", "-m", "-i", "/s/Style.plist", "-s", "3", "-e", "/c/src.txt", "-r",
                           "/c/res.plist"}));
    EXPECT_EQ(quickTranslationArguments("/e/textengine", false, "/p/Dict.plist", "/s/Style.plist", 0, "/c/src.txt",
                                        "/c/res.plist")
                  .mid(0, 4),
              (QStringList{"/e/textengine", "-d", "/p/Dict.plist", "-i"}));
}

TEST(QTTaskWrapper, QuickTranslationWithTheEngine) {
#ifndef ORVANTIDE_TEXTENGINE
    GTEST_SKIP() << "textengine is not part of this build";
#else
    TemporaryHome home;
    QTemporaryDir cache;
    const QString source = cache.path() + "/QuickSource.txt";
    const QString result = cache.path() + "/QuickResult.plist";
    {
        // The source is written as MacJapanese bytes, not UTF-8. The inner scope closes the file,
        // so the text is written out before the engine opens it.
        const std::string sjis =
            platform::macjapanese::fromUtf8("The patient has a fever. The doctor examined the patient.\n").bytes;
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sjis.data(), qsizetype(sjis.size()));
    }
    const QString stylePlist = QString::fromStdString(
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist").string());

    Recorder r;
    run(r, quickTranslationArguments(ORVANTIDE_TEXTENGINE, true, "", stylePlist, 0, source, result));
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front(), "started");
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "finished"), 1);
    EXPECT_EQ(r.events.back(), "finished");

    // The first line of output is the number of sentences, and a line "C" must occur once for each
    // of the two. A final newline makes split() add an empty last entry, so "2\nC\nC\n" would give
    // four entries.
    const QList<QByteArray> lines = r.all().split('\n');
    ASSERT_GE(lines.size(), 3) << r.all().toStdString();
    EXPECT_EQ(lines[0], "2") << r.all().toStdString();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), QByteArray("C")), 2) << r.all().toStdString();

    const platform::PlistValue plist = platform::readPlistFile(result.toStdString());
    const platform::PlistArray* sentences = plist.arrayAt(ZFEngineSentenceKey);
    ASSERT_NE(sentences, nullptr);
    ASSERT_EQ(sentences->size(), 2u);
    for (const platform::PlistValue& s : *sentences) {
        ASSERT_TRUE(s.stringAt(ZFEngineSrcKey));
        // Both source sentences contain "patient". The translation below has only to be non-empty,
        // so its exact wording can change without breaking the test.
        EXPECT_NE(s.stringAt(ZFEngineSrcKey)->find("patient"), std::string::npos);
        ASSERT_TRUE(s.stringAt(ZFEngineRstKey));
        EXPECT_FALSE(s.stringAt(ZFEngineRstKey)->empty());
        EXPECT_TRUE(s.stringAt(ZFEngineHdKey));
        EXPECT_TRUE(s.booleanAt(ZFEngineStatusKey));
        EXPECT_TRUE(s.booleanAt(ZFEngineDirectionKey));
        EXPECT_TRUE(s.booleanAt(ZFEngineJudgeKey));
    }
#endif
}
