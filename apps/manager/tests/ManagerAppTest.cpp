// The staged OrvantideManager started as the suite starts it, offscreen.
#include "apps/manager/tests/ManagerTestSupport.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

namespace {

// Runs the staged program as a separate process and judges it from outside: by its exit code, its
// error output and the defaults file it leaves in its home. runManager gives the child an
// environment of its own, polls a condition supplied by the test, ends the child and returns a
// ManagerRun. The home folder stays after the run, so a test can still read files from it. The
// last two tests need no such run: they check the help text, the desktop entry and the string
// table.
struct ManagerRun {
    int exitCode = -1;
    QByteArray stderrText;
    QString home;
};

// Starts the program with its own home and runtime folder; ends it with SIGTERM once `ready`
// holds (or after the wait).
ManagerRun runManager(const QString& root, const std::function<bool(const QString& home, const QByteArray& err)>& ready) {
    mgtest::application();
    // Static, so the folders last until the test program ends and run.home is still readable after
    // the return. The counter gives each run a fresh home (h1, h2, ...), so no defaults carry over
    // from an earlier run.
    static QTemporaryDir homes;
    static int count = 0;
    ManagerRun run;
    run.home = homes.path() + QString("/h%1").arg(++count);
    // Creates the home along with its run folder. The folder is then narrowed to its owner, as the
    // XDG rules ask of a runtime directory.
    QDir().mkpath(run.home + "/run");
    ::chmod((run.home + "/run").toUtf8().constData(), 0700);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", run.home);
    env.insert("XDG_RUNTIME_DIR", run.home + "/run");
    env.insert("ORVANTIDE_ROOT", root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MANAGER_APP "/Contents/MacOS/OrvantideManager"), {});
    EXPECT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (p.state() == QProcess::Running && t.elapsed() < 15000) {
        // Returns after 50 ms even if nothing was written, so a condition that looks for a file
        // rather than for output is still checked regularly.
        p.waitForReadyRead(50);
        run.stderrText += p.readAllStandardError();
        if (ready(run.home, run.stderrText)) break;
    }
    // A program that has already ended by itself gets no signal, and its own exit code is kept.
    if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(10000));
    // Picks up what the program wrote between the last poll and its end.
    run.stderrText += p.readAllStandardError();
    // A crash or death by signal gives -1. After SIGTERM, a 0 therefore means that the program
    // caught the signal and left in the ordinary way.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

QString defaultsFile(const QString& home) { return home + "/Library/Preferences/jp.orvantide.OrvantideManager.plist"; }

TEST(ManagerAppTest, StartsOnTheStylePaneAndWritesItsDefaults) {
    const ManagerRun run = runManager(ORVANTIDE_TEST_ROOT, [](const QString& home, const QByteArray&) {
        // The file's mere existence ends the wait; its contents are read only after the process
        // has finished, when the entries written at the end are there too.
        return QFile::exists(defaultsFile(home));
    });
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    auto defaults = platform::tryReadPlistFile(defaultsFile(run.home).toStdString());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->stringAt("ToolbarTag"), "Fashioner");
    EXPECT_TRUE(defaults->arrayAt("Office"));  // written at the end
}

TEST(ManagerAppTest, DamagedPathListShowsTheAlertAndEnds) {
    QTemporaryDir root;
    const QString folder = root.path() + "/Library/Application Support/Orvantide/Hesperon";
    QDir().mkpath(folder);
    // The sample list without one required key.
    auto plist = platform::readPlistFile(std::string(ORVANTIDE_TEST_ROOT) +
                                         "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist");
    // Only the copy in memory loses the key. It is written below the temporary root, which the
    // program then gets as ORVANTIDE_ROOT, so the sample installation stays intact.
    plist.dict().erase("PreferencesFolder");
    platform::writePlistFile((folder + "/HesperonPath.plist").toStdString(), plist);
    const ManagerRun run = runManager(root.path(), [](const QString&, const QByteArray& err) { return err.contains("damaged"); });
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.stderrText.contains("path list of the installation is damaged (error ")) << run.stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(defaultsFile(run.home)));
}

TEST(ManagerAppTest, HelpAndDesktopEntry) {
    const auto help = testsupport::runProgram(QStringLiteral(MANAGER_APP "/Contents/MacOS/OrvantideManager"), {"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exitCode, 0);
    EXPECT_TRUE(help->out.contains("translation styles"));
    const QByteArray desktop = mgtest::readAll(MANAGER_APP "/Contents/Resources/OrvantideManager.desktop");
    EXPECT_TRUE(desktop.contains("Exec=\"" MANAGER_APP "/Contents/MacOS/OrvantideManager\""));
    EXPECT_EQ(mgtest::stagedBundle().signature(), messaging::fourCC("mSM8"));
}

// Each format text of the string table carries the arguments its caller fills in.
TEST(ManagerAppTest, FormatTextsMatchTheirCallers) {
    const QString failed = mgtest::stagedBundle().localizedString("Failed Instlation Contents");
    EXPECT_EQ(failed.count("%d"), 1);
    // Together with the count above: the only percent sign in the text is the one that begins %d.
    EXPECT_EQ(failed.count('%'), 1);
    // These texts are shown without arguments, so a percent sign in one of them would be a
    // placeholder that nobody fills.
    for (const char* key : {"Invalid Instlation Header", "Cant connect internet Contents", "existsDicHeader",
                            "JEUserDeleteContents", "NoUDNameMessage", "EJCommonUD", "NameJPelmarkAbbrev"}) {
        const QString text = mgtest::stagedBundle().localizedString(key);
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_FALSE(text.contains('%')) << key;
    }
}

}  // namespace
