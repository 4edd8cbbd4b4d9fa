// The translation server's controller through its event port, without a display: start-up,
// the direction judge, the style check on senders, direct, file and office translations with
// the engine's exact command line, look-ups, ZP.plist, the three locks and quitting.
#include "apps/rezovarev/tests/RezovarevTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

using namespace rztest;
using messaging::Descriptor;
using messaging::fourCC;

namespace {

// Collects what the controller logs.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() << m; });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    bool has(const QString& line) const { return lines().contains(line); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

private:
    QtMessageHandler previous_;
};

}  // namespace

TEST(TSJudge, CountsDoubleByteCharactersAgainstTheRest) {
    const QByteArray kanji = sjis("頭");
    struct Case {
        QByteArray text;
        int code;
        int direction;
    } cases[] = {
        {"abcde", kTSShiftJIS, kTSEnglishToJapanese},
        {kanji + "abcdefghi", kTSShiftJIS, kTSJapaneseToEnglish},   // 11.1 per cent
        {kanji + "abcdefghij", kTSShiftJIS, kTSEnglishToJapanese},  // exactly 10: not more
        {kanji + " \t\r\n" + kanji, kTSShiftJIS, kTSJapaneseToEnglish},
        {"", kTSShiftJIS, kTSEnglishToJapanese},
        {QByteArray("\0abc", 4), kTSShiftJIS, kTSEnglishToJapanese},
        {"ab" + sjis("頭") + QByteArray("\0", 1) + "zzzzzzzzzzzzzzzzzzzzzzzz", kTSShiftJIS, kTSJapaneseToEnglish},
        {utf16le(u"頭が痛い"), kTSUTF16, kTSJapaneseToEnglish},
        {utf16le(u"headache"), kTSUTF16, kTSEnglishToJapanese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSAppController::judgeTextEorJ(c.text, c.code), c.direction) << c.text.toHex().toStdString();
}

TEST(TSSenders, AppletBySignatureThenNameThenDefault) {
    struct Case {
        const char* signature;
        const char* name;
        int applet;
    } cases[] = {
        {"XCEL", "Anything", 7},   {"mZM8", "", 6},         {"zTE8", "Mail", 1},     {"zTL7", "x", 18},
        {"????", "ZodazivPRO", 17}, {"????", "Mail", 9},   {"????", "", 2},         {"????", "mail", 6},
        {"asru", "Script", 9},     {"sevs", "x", 9},        {"????", "Microsoft Excel", 7}, {"zUV8", "Rezovarev", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSAppController::appletForSender(*messaging::fourCCFromText(c.signature), c.name), c.applet)
            << c.signature << " " << c.name;
}

TEST_F(ServerTest, StartsWithPathsSettingsAndEntities) {
    platform::PlistValue settings;
    settings["ProgressPanel"] = false;
    platform::writePlistFile(path("RezovarevX.plist").toStdString(), settings);
    start(path("RezovarevX.plist"));
    const QString cache = zelkoPathCacheFolderURL();
    EXPECT_TRUE(cache.startsWith(home_.path()));
    EXPECT_EQ(controller_->cachePath(), cache);
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_EQ(controller_->sourcePath(), cache + "/SourceFileTS.txt");
    EXPECT_EQ(controller_->resultPath(), cache + "/ResultFileTS.plist");
    EXPECT_EQ(controller_->dictPath(), zelkoPathPreferencesFolderURL() + "/ZP.plist");
    EXPECT_EQ(controller_->stylePath(), path("Style.plist"));
    EXPECT_EQ(controller_->ejEnginePath(), path("engineEJ"));
    EXPECT_EQ(controller_->jeEnginePath(), path("engineJE"));
    EXPECT_FALSE(controller_->progressPanelAllowed());
    EXPECT_EQ(controller_->convertEntities("a &lt;b&gt; &amp;lt;"), "a <b> &lt;");
    EXPECT_TRUE(controller_->convertEntities(QString()).isNull());
    EXPECT_FALSE(controller_->translateLock() || controller_->officeLock() || controller_->applicationLock());
}

TEST_F(ServerTest, MissingResourcesAreLoggedAndDefaulted) {
    QFile::remove(path("Entity.plist"));
    LogCapture log;
    start(path("NoSuchSettings.plist"));
    EXPECT_TRUE(log.has("Error file:Entity.plist"));
    EXPECT_TRUE(controller_->entityArray().isEmpty());
    EXPECT_TRUE(controller_->progressPanelAllowed());
    // No style plist at the configured place: the registry's default one.
    port_.reset();
    controller_.reset();
    pathPlist_["TranslationStylePath"] = path("Elsewhere").toStdString();
    platform::writePlistFile(path("HesperonPaths.plist").toStdString(), pathPlist_);
    controller_ = std::make_unique<TSAppController>(TSResources{path("HesperonPaths"), path("Entity.plist"), {}});
    controller_->applicationDidFinishLaunching();
    EXPECT_EQ(controller_->stylePath(), zelkoStyleBaseURL() + ".plist");
}

TEST_F(ServerTest, WithoutACacheFolderTheEngineFilesStayPrivate) {
    writeAll(path("file"), "a file where a folder should be");
    pathPlist_["CachePath"]["CacheFolder"] = path("file/Cache").toStdString();
    start();
    const QString folder = controller_->cachePath();
    EXPECT_NE(folder, "/tmp");
    EXPECT_TRUE(folder.startsWith(runtime_.path()));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                 QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              0);
    EXPECT_EQ(controller_->sourcePath(), folder + "/SourceFileTS.txt");
}

TEST_F(ServerTest, DirectTranslationRunsTheEngineWithItsExactCommandLine) {
    start();
    giveResult(sentences({{"", "患者は"}, {" ", "痛みを訴えた。"}}));
    LogCapture log;
    const auto reply = request("svBE", Descriptor::text("The patient\xA0\ncomplained."));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("患者は 痛みを訴えた。"));
    EXPECT_EQ(engineArguments(),
              (QStringList{path("engineEJ"), "-m", "-i", path("Style.plist"), "-s", "1", "-e", controller_->sourcePath(),
                           "-r", controller_->resultPath()}));
    // A no-break space before a line feed reaches the engine as a space.
    EXPECT_EQ(engineSource(), QByteArray("The patient \ncomplained."));
    EXPECT_TRUE(log.has("catch 'svBE'"));
    EXPECT_TRUE(log.has("appleEventEtoJ data size -> 24"));
    EXPECT_FALSE(controller_->translateLock());

    // 'svBA' judges: Japanese goes to the other engine.
    request("svBA", Descriptor::text(sjis("頭が痛い")));
    EXPECT_EQ(engineArguments().value(0), path("engineJE"));
    request("svBJ", Descriptor::text("plain ascii"));
    EXPECT_EQ(engineArguments().value(0), path("engineJE"));
}

TEST_F(ServerTest, ZPPlistHasExactlyItsThreeKeys) {
    platform::PlistArray names{platform::PlistValue("Cardiology"), platform::PlistValue("Oncology")};
    stylePlist_["Style"].array()[1]["EJ"]["TD"] = names;
    start();
    ASSERT_EQ(controller_->saveZP("ZM"), 1);
    const auto zp = platform::readPlistFile(controller_->dictPath().toStdString());
    ASSERT_EQ(zp.dict().size(), 3u);
    const QString learning = zelkoPathlearningDicJpnFolderURL();
    EXPECT_TRUE(QFileInfo(learning).isDir());
    const auto entry = [](const QString& p, const QString& l) {
        platform::PlistValue d;
        d["Path"] = p.toStdString();
        d["Learning"] = l.toStdString();
        return d;
    };
    const QString technical = zelkoPathTechnicalDicEngFolderURL();
    EXPECT_EQ(*zp.find("TechnicalDictionaryEJ"),
              platform::PlistValue(platform::PlistArray{entry(technical + "/Cardiology", learning + "/Cardiology"),
                                                        entry(technical + "/Oncology", learning + "/Oncology")}));
    EXPECT_EQ(*zp.find("EnhancedDictionaryEJ"), platform::PlistValue(platform::PlistArray{}));
    platform::PlistArray system;
    for (const QString& p : {zelkoPathProperNounDicEngURL(), zelkoPathSystemDicEngURL(), zelkoPathSystemDicEng2URL()})
        system.push_back(entry(p, learning + "/" + QFileInfo(p).fileName()));
    EXPECT_EQ(*zp.find("SystemDictionaryEJ"), platform::PlistValue(system));

    // A key that "Selection" lacks takes style 0.
    EXPECT_EQ(controller_->saveZP("NOPE"), 0);
}

TEST_F(ServerTest, RunsThatGiveNoResultAnswerTheRequestItself) {
    start();
    OtherProcess editor;
    editor.registerAs("zTE8", "RuvarodevuziPRO");
    const pid_t from = editor.pid();
    // A stale result of an earlier run is not taken for this run's.
    writeAll(controller_->resultPath(), QByteArray::fromStdString(platform::toXmlPlist(sentences({{"", "old"}}))));
    LogCapture log;
    auto reply = request("svBE", Descriptor::text("no result"), from);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), QByteArray("no result"));
    EXPECT_TRUE(log.has("Translate error"));
    EXPECT_FALSE(QFile::exists(path("stale")));

    // A sentence without its translation is no result either.
    giveResult(sentences({{"", "ok"}, {" ", nullptr}}));
    EXPECT_EQ(text(request("svBE", Descriptor::text("half"), from)), QByteArray("half"));

    // An engine that cannot be started: the lock is released and the request answered.
    QFile::rename(path("engineEJ"), path("engineEJ.off"));
    reply = request("svBE", Descriptor::text("no engine"), from);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), QByteArray("no engine"));
    EXPECT_FALSE(controller_->translateLock());
    QFile::rename(path("engineEJ.off"), path("engineEJ"));

    // A "Selection" number without a style fails the run before any engine starts.
    stylePlist_["Selection"]["ZM"] = 99;
    writeStyle();
    giveResult(sentences({{"", "unused"}}));
    writeAll(path("args.txt"), "untouched");
    reply = request("svBE", Descriptor::text("x"), from);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), QByteArray("x"));
    EXPECT_EQ(readAll(path("args.txt")), QByteArray("untouched"));
    EXPECT_FALSE(controller_->translateLock());

    // An unreadable style plist gives way to the installation's, as a missing one does.
    writeAll(path("Style.plist"), "not a property list");
    EXPECT_GE(controller_->saveZP("ZM"), 0);
    EXPECT_TRUE(controller_->usingInstalledStyle());
}

TEST_F(ServerTest, Utf16RequestsReachTheEngineWithPlainQuotesAndSpaces) {
    start();
    giveResult(sentences({{"", "「頭」"}}));
    // Curly quotes, no-break spaces and Shift-JIS quote pairs carried one byte per unit.
    std::u16string request16 = u"\u201Chead\u201D\u00A0x\u00C2y";
    request16 += std::u16string{0x0081, 0x0067, u'a', 0x0081, 0x0068, u'b', 0x0081, 0x0065, u'c', 0x0081, 0x0066};
    const QByteArray payload = utf16le(request16);
    const auto reply = request("svUE", Descriptor::raw(fourCC("utxt"), payload));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("「頭」"));
    EXPECT_EQ(engineSource(), QByteArray("\"head\" x y\"a\"b'c'"));
    // The request's copy is private to the user, in the cache folder.
    const QFileInfo copy(controller_->utf16CopyPath());
    ASSERT_TRUE(copy.exists());
    EXPECT_TRUE(copy.absoluteFilePath().startsWith(controller_->cachePath()));
    EXPECT_EQ(copy.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_TRUE(readAll(copy.absoluteFilePath()).startsWith("\xFF\xFE"));

    // A failed run answers the request's own UTF-16 bytes.
    QFile::remove(path("result.plist"));
    EXPECT_EQ(text(request("svUA", Descriptor::raw(fourCC("utxt"), payload))), payload);
}

TEST_F(ServerTest, StyleCheckRefusesSendersWhoseAppletHasNoStyle) {
    platform::PlistValue selection = stylePlist_["Selection"];
    selection.dict().erase("ADD");
    stylePlist_["Selection"] = selection;
    start();
    giveResult(sentences({{"", "訳"}}));
    OtherProcess excel, calendar, launcher;
    excel.registerAs("XCEL", "Microsoft Excel");
    calendar.registerAs("zTL7", "Handkit");
    launcher.registerAs("mZM8", "OrvantideMenu");

    LogCapture log;
    auto reply = request("svBE", Descriptor::text("text"), excel.pid());
    EXPECT_EQ(status(reply), 0);
    EXPECT_EQ(text(reply), QByteArray());
    EXPECT_TRUE(log.has("procInfo.processSignature:'XCEL'"));
    EXPECT_TRUE(log.has("Error. OrvantideStyle.plist 7"));
    // The alert comes after the reply, on the event loop.
    EXPECT_EQ(alerts_, 0);
    EXPECT_TRUE(spinUntil([&] { return alerts_ == 1; }, 2000)) << alerts_;

    EXPECT_EQ(status(request("svJS", Descriptor::text(sjis("頭")), calendar.pid())), 0);
    EXPECT_EQ(status(request("svBE", Descriptor::text("text"), launcher.pid())), 1);
    // A sender the registry does not know passes.
    OtherProcess unknown;
    EXPECT_EQ(status(request("svBE", Descriptor::text("text"), unknown.pid())), 1);
}

TEST_F(ServerTest, LookUpGivesCandidatesEachEndedByACarriageReturn) {
    start();
    platform::PlistValue found;
    found["Search"] = platform::PlistArray{platform::PlistValue("head"), platform::PlistValue(5),
                                           platform::PlistValue("skull")};
    giveResult(found);
    auto reply = request("svJS", Descriptor::text(sjis("頭")));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), QByteArray("head\rskull\r"));
    EXPECT_EQ(engineArguments(),
              (QStringList{path("engineJE"), "-m", "-i", path("Style.plist"), "-I", "TE", "-e", controller_->sourcePath(),
                           "-r", controller_->resultPath(), "-w"}));
    EXPECT_EQ(engineSource(), sjis("頭"));

    // Two parameters: refused.
    messaging::AppleEvent two;
    two.eventClass = kRezovarevEventClass;
    two.eventID = fourCC("svJS");
    two.senderPid = ::getpid();
    two.setParam(messaging::keyDirectObject, Descriptor::text("a"));
    two.setParam(fourCC("othr"), Descriptor::text("b"));
    reply = port_->dispatch(two);
    EXPECT_EQ(status(reply), 0);
    EXPECT_EQ(text(reply), QByteArray());

    // The launcher applet without a style: -1; a run that fails: -2.
    OtherProcess editor;
    editor.registerAs("zTE8", "RuvarodevuziPRO");
    stylePlist_["Selection"].dict().erase("ZM");
    writeStyle();
    reply = request("svJS", Descriptor::text(sjis("頭")), editor.pid());
    EXPECT_EQ(status(reply), -1);
    EXPECT_EQ(text(reply), QByteArray());
    stylePlist_["Selection"]["ZM"] = 1;
    writeStyle();
    QFile::remove(path("engineJE"));
    reply = request("svJS", Descriptor::text(sjis("頭")), editor.pid());
    EXPECT_EQ(status(reply), -2);
    EXPECT_EQ(text(reply), QByteArray());
}

TEST_F(ServerTest, FilesAreTranslatedInPlaceAndOnlyInsideTheFolder) {
    start();
    const QString cache = controller_->cachePath();
    giveResult(sentences({{"", "訳文"}}));
    writeAll(cache + "/request.txt", "source text");
    // The name as UTF-16: its zero bytes are dropped.
    auto reply = request("svCA", Descriptor::raw(fourCC("utxt"), utf16le(u"request.txt")));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(readAll(cache + "/request.txt"), sjis("訳文"));
    EXPECT_EQ(engineSource(), QByteArray("source text"));
    EXPECT_EQ(engineArguments().value(0), path("engineEJ"));

    // A failed run writes the source back and answers 0.
    QFile::remove(path("result.plist"));
    writeAll(cache + "/request.txt", sjis("日本語の文"));
    EXPECT_EQ(status(request("svCA", Descriptor::text("request.txt"))), 0);
    EXPECT_EQ(readAll(cache + "/request.txt"), sjis("日本語の文"));
    EXPECT_EQ(engineArguments().value(0), path("engineJE"));

    // Names that leave the folder are refused before anything is read or written.
    writeAll(home_.path() + "/x", "outside");
    writeAll(path("args.txt"), "untouched");
    for (const char* name : {"../x", "..", "sub/x", "/etc/passwd", ""}) {
        EXPECT_EQ(status(request("svCE", Descriptor::text(name))), 0) << name;
    }
    EXPECT_EQ(readAll(path("args.txt")), QByteArray("untouched"));
    EXPECT_EQ(readAll(home_.path() + "/x"), QByteArray("outside"));
    EXPECT_EQ(status(request("svCA")), 0);

    // A file that does not exist: nothing to run, nothing to write back.
    EXPECT_EQ(status(request("svCJ", Descriptor::text("missing.txt"))), -2);
    EXPECT_FALSE(QFile::exists(cache + "/missing.txt"));
}

TEST_F(ServerTest, OfficeFilesNeedTheOfficeLockAndHaveTheirEntitiesReplaced) {
    start();
    const QString cache = controller_->cachePath();
    giveResult(sentences({{"", "訳"}}));
    writeAll(cache + "/office.txt", "a &lt;b&gt;");
    LogCapture log;
    EXPECT_EQ(status(request("svOT", Descriptor::text("office.txt"))), 0);
    EXPECT_TRUE(log.has("Other"));
    EXPECT_EQ(status(request("svOS")), 1);
    EXPECT_EQ(status(request("svOT", Descriptor::text("office.txt"))), 1);
    EXPECT_EQ(engineSource(), QByteArray("a <b>"));
    EXPECT_EQ(readAll(cache + "/office.txt"), sjis("訳"));
    EXPECT_EQ(status(request("svOT", Descriptor::text("../office.txt"))), 0);
    EXPECT_TRUE(log.has("Unknown"));

    // The spreadsheet's folder lies under the user's home.
    const QString sheets = TSAppController::spreadsheetFolder();
    EXPECT_TRUE(sheets.startsWith(home_.path() + "/Library/Containers/com.microsoft.Excel/"));
    QDir().mkpath(sheets);
    writeAll(sheets + "/sheet.txt", "cell");
    EXPECT_EQ(status(request("svET", Descriptor::text("sheet.txt"))), 1);
    EXPECT_EQ(readAll(sheets + "/sheet.txt"), sjis("訳"));
    // Other requests are refused during the batch.
    EXPECT_EQ(status(request("svBE", Descriptor::text("x"))), 0);
    EXPECT_EQ(status(request("svCA", Descriptor::text("office.txt"))), 0);
    EXPECT_EQ(status(request("svJS", Descriptor::text("x"))), 0);
}

TEST_F(ServerTest, LocksAcrossProcesses) {
    start();
    OtherProcess other;
    const pid_t self = ::getpid();
    // Each step: request, sender, expected status (none: no reply), then the three locks.
    struct Step {
        const char* what;
        const char id[5];
        pid_t sender;
        std::optional<int> status;
        bool office, application;
    };
    const std::vector<Step> steps = {
        {"office lock taken", "svOS", self, 1, true, false},
        {"holder takes it again", "svOS", self, 1, true, false},
        {"another live process is refused", "svOS", other.pid(), 0, true, false},
        {"busy during a batch", "svBS", other.pid(), 1, true, false},
        {"no engine run", "svOB", other.pid(), 0, true, false},
        {"no application lock during a batch", "svOL", self, 0, true, false},
        {"quit ignored", "svQT", self, std::nullopt, true, false},
        {"anyone releases the office lock", "svOE", other.pid(), 1, false, false},
        {"released twice", "svOE", self, 1, false, false},
        {"idle", "svBS", self, 0, false, false},
        {"application lock taken", "svOL", other.pid(), 1, false, true},
        {"holder is refused again", "svOL", other.pid(), 0, false, true},
        {"another is refused", "svOL", self, 0, false, true},
        {"only the holder releases", "svOR", self, std::nullopt, false, true},
        {"log only", "svLK", self, std::nullopt, false, true},
        {"log only", "svRL", self, std::nullopt, false, true},
        {"quit ignored while locked", "svQT", self, std::nullopt, false, true},
        {"holder releases", "svOR", other.pid(), std::nullopt, false, false},
        {"taken by this process", "svOL", self, 1, false, true},
    };
    for (const Step& s : steps) {
        const auto reply = request(s.id, std::nullopt, s.sender);
        EXPECT_EQ(status(reply), s.status) << s.what;
        EXPECT_EQ(controller_->officeLock(), s.office) << s.what;
        EXPECT_EQ(controller_->applicationLock(), s.application) << s.what;
    }
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(controller_->applicationHolder().pid, self);

    // svT* only for the holder; others get the empty list even with no other lock held.
    giveResult(sentences({{"", "訳"}}));
    auto reply = request("svTE", Descriptor::text("x"), other.pid());
    EXPECT_EQ(status(reply), 0);
    EXPECT_EQ(text(reply), QByteArray());
    reply = request("svTE", Descriptor::text("x"), self);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    // Other processes' direct requests are still served.
    EXPECT_EQ(status(request("svBE", Descriptor::text("x"), other.pid())), 1);

    // A holder that has gone: the office lock passes to the next sender, the application
    // lock is freed and taken by the request.
    OtherProcess holder;
    EXPECT_EQ(status(request("svOR", std::nullopt, self)), std::nullopt);
    EXPECT_EQ(status(request("svOL", std::nullopt, holder.pid())), 1);
    EXPECT_EQ(status(request("svOS", std::nullopt, holder.pid())), 1);
    const pid_t gone = holder.pid();
    holder.end();
    EXPECT_EQ(status(request("svOS", std::nullopt, other.pid())), 1);
    EXPECT_EQ(controller_->officeHolder().pid, other.pid());
    EXPECT_EQ(status(request("svOE", std::nullopt, other.pid())), 1);
    EXPECT_EQ(status(request("svOL", std::nullopt, other.pid())), 1);
    EXPECT_EQ(controller_->applicationHolder().pid, other.pid());
    EXPECT_NE(gone, other.pid());

    // A sender whose process cannot be told is refused a lock.
    EXPECT_EQ(status(request("svOE", std::nullopt, 0)), 1);
    EXPECT_EQ(status(request("svOS", std::nullopt, 0)), 0);

    // With every lock free, 'svQT' quits.
    request("svOR", std::nullopt, other.pid());
    request("svQT");
    EXPECT_EQ(quits_, 1);
}

TEST_F(ServerTest, RequestsDuringARunAreAnsweredAtOnce) {
    start();
    giveResult(sentences({{"", "訳"}}));
    writeAll(path("hold"), "");
    writeAll(controller_->cachePath() + "/office.txt", "x");
    std::vector<std::pair<std::string, std::optional<int>>> during;
    QTimer::singleShot(0, [&] {
        spinUntil([&] { return QFile::exists(path("source.bin")); });
        for (const char* id : {"svOB", "svBS", "svBE", "svCA", "svJS", "svOL", "svQT"})
            during.emplace_back(id, status(request(id, Descriptor::text("office.txt"))));
        // Office requests are refused while a run owns the engine files.
        request("svOS");
        during.emplace_back("svOT", status(request("svOT", Descriptor::text("office.txt"))));
        request("svOE");
        QFile::remove(path("hold"));
    });
    const auto reply = request("svBE", Descriptor::text("source"));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    const std::vector<std::pair<std::string, std::optional<int>>> expected = {
        {"svOB", 1}, {"svBS", 1}, {"svBE", 0}, {"svCA", 0}, {"svJS", 0}, {"svOL", 0}, {"svQT", std::nullopt}, {"svOT", 0},
    };
    EXPECT_EQ(during, expected);
    EXPECT_EQ(quits_, 0);
    EXPECT_FALSE(controller_->translateLock());
}

namespace {

class ServerFaults : public ServerTest {};

// Symbolic links planted in the cache folder under the names the server uses made it write a
// translation over a file outside the folder, and read such a file into the engine. The
// server's files are now opened without following links: a request file that is a link (or a
// FIFO) is not read, and the files it writes replace a link at their name instead of writing
// through it.
TEST_F(ServerFaults, LinksPlantedInTheCacheFolderAreNeverFollowed) {
    start();
    const QString cache = controller_->cachePath();
    const QString outside = home_.path() + "/outside.txt";
    writeAll(outside, "the user's own file");
    giveResult(sentences({{"", "訳文"}}));

    // A request file that is a link to a file outside: refused, neither read nor written.
    ASSERT_TRUE(QFile::link(outside, cache + "/request.txt"));
    EXPECT_EQ(status(request("svCA", Descriptor::text("request.txt"))), -2);
    EXPECT_NE(engineSource(), QByteArray("the user's own file"));
    EXPECT_EQ(readAll(outside), QByteArray("the user's own file"));
    EXPECT_TRUE(QFileInfo(cache + "/request.txt").isSymLink());
    // Nor a FIFO, which would hold the server for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cache + "/fifo.txt").constData(), 0600), 0);
    EXPECT_EQ(status(request("svCA", Descriptor::text("fifo.txt"))), -2);

    // The engine's source and the UTF-16 copy planted as links: the links are replaced.
    ASSERT_TRUE(QFile::link(outside, controller_->sourcePath()));
    ASSERT_TRUE(QFile::link(outside, controller_->utf16CopyPath()));
    EXPECT_EQ(status(request("svUE", Descriptor::raw(fourCC("utxt"), utf16le(u"head")))), 1);
    EXPECT_EQ(status(request("svBE", Descriptor::text("The patient rested."))), 1);
    EXPECT_EQ(readAll(outside), QByteArray("the user's own file"));
    for (const QString& file : {controller_->sourcePath(), controller_->utf16CopyPath()}) {
        const QFileInfo info(file);
        EXPECT_FALSE(info.isSymLink()) << file.toStdString();
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    }
    EXPECT_EQ(engineSource(), QByteArray("The patient rested."));

    // A request file of the user's own is still translated in place.
    writeAll(cache + "/mine.txt", "source text");
    EXPECT_EQ(status(request("svCA", Descriptor::text("mine.txt"))), 1);
    EXPECT_EQ(readAll(cache + "/mine.txt"), sjis("訳文"));
}


// Text from other applications holds characters Shift-JIS lacks: the engine is given them
// folded to their nearest equivalents, never as "?", whichever way the request came.
TEST_F(ServerFaults, TextShiftJisLacksReachesTheEngineFolded) {
    start();
    giveResult(sentences({{"", "訳"}}));
    const std::u16string typed = u"120/80 mmHg \u2013 normal, \u2265 5 \u00B5g, \uFB01ne \U0001F600 caf\u00E9.";
    const auto reply = request("svUE", Descriptor::raw(fourCC("utxt"), utf16le(typed)));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(engineSource(), sjis("120/80 mmHg - normal, \u2267 5 \u03BCg, fine  cafe."));
    EXPECT_FALSE(engineSource().contains('?'));
}

// A quotation with its sentence mark inside the quotes and blanks inside them came back from
// the engine as two sentences, the second a lone quotation mark: the translation of a text of
// several paragraphs carried a stray mark after every such quotation. With the real engine, a
// whole text translates as its paragraphs do one by one.
TEST_F(ServerFaults, AWholeTextWithQuotesTranslatesAsItsParagraphsDo) {
    pathPlist_["ModulePath"]["PathTEModule"] =
        platform::resolveInstallPath("/Applications/Hesperon.localized/Contents/Resources/textengine").string();
    start();
    const char* paragraphs[] = {"She said, \" Close the window. \"", "They said, \" We are ready. \" Then they left.",
                                "The boy shouted, ' Help me! '", "He stayed at home."};
    QByteArray whole, oneByOne;
    for (const char* p : paragraphs) {
        whole += QByteArray(whole.isEmpty() ? "" : "\n\n") + p;
        const auto reply = request("svBE", Descriptor::text(p));
        ASSERT_EQ(status(reply), 1) << p;
        ASSERT_NE(text(reply), QByteArray(p)) << "not translated";
        oneByOne += (oneByOne.isEmpty() ? QByteArray() : QByteArray("\r\r")) + text(reply);
    }
    const auto reply = request("svBE", Descriptor::text(whole));
    ASSERT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), oneByOne);
    EXPECT_EQ(text(reply).count(sjis("「")), text(reply).count(sjis("」")));
}

}  // namespace
