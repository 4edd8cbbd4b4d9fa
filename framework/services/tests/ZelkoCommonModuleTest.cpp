/*
 * Checks the helpers of ZelkoCommonModule: text conversion and clean-up, language and encoding
 * guesses, folders, colours, entities and the launch of an application. Most tests pass in a value
 * and compare what comes back; those that write files do so under temporary folders. Japanese
 * input is written as UTF-8 in the source and turned into Shift-JIS bytes by sjis(). The entity
 * tests depend on the installed table, which one of them replaces by pointing ORVANTIDE_ROOT at a
 * folder of its own.
 */
#include "framework/services/ZelkoCommonModule.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/QkcProcess.h"
#include "TestSupport.h"
#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

using CM = ZelkoCommonModule;

namespace {

QByteArray sjis(const char* utf8) {
    // The QByteArray below makes its own copy of the bytes, so it outlives this local string.
    const std::string b = platform::macjapanese::fromUtf8(utf8).bytes;
    return QByteArray(b.data(), qsizetype(b.size()));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on to its
    // own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

}  // namespace

TEST(ZelkoCommonModule, ShiftJisConversion) {
    EXPECT_EQ(CM::sjisToNSString(sjis("日本語 text").constData()), QString::fromUtf8("日本語 text"));
    EXPECT_TRUE(CM::sjisToNSString("\x82").isNull());  // half a character
    EXPECT_TRUE(CM::sjisDataToNSString(QByteArray("\x85\x40", 2)).isNull());
    // An empty input gives an empty string that is not null, so null is left to mean that the
    // bytes could not be converted.
    EXPECT_FALSE(CM::sjisDataToNSString(QByteArray()).isNull());

    char buf[4];
    // Four bytes hold three characters and the closing zero. True reports that the text was cut;
    // "ab" fits and gives false.
    EXPECT_TRUE(CM::getSjisFromNSString("abcd", buf, sizeof buf));
    EXPECT_STREQ(buf, "abc");
    EXPECT_FALSE(CM::getSjisFromNSString("ab", buf, sizeof buf));
    EXPECT_STREQ(buf, "ab");
    // A character that Shift-JIS lacks becomes "?", and the result is still false: it tells of
    // lost length, not of lost characters.
    EXPECT_FALSE(CM::getSjisFromNSString(QString::fromUtf8("\U0001F600"), buf, sizeof buf));
    EXPECT_STREQ(buf, "?");
}

TEST(ZelkoCommonModule, Trims) {
    QByteArray a("\t  a b \r\n\x01");
    CM::trimHeadTail(a);
    EXPECT_EQ(a, "a b");
    // The literal is split because "\x01c" would be read as one hexadecimal escape. Inside the
    // text this function turns the control byte into a space.
    QByteArray b("a\tb\x01" "c");
    CM::trimInsideCheck(b);
    EXPECT_EQ(b, "a b c");

    struct Case {
        QByteArray in, out;
    } cases[] = {
        {QByteArray("  A\r\nB\tC  "), QByteArray("A B C")},
        {QByteArray("a\rb\x01" "c\n"), QByteArray("a bc")},
        {QByteArray("x\xE2\x80y"), QByteArray("x-y")},
        {QByteArray("\xD2q\xD3 \xD4s\xD5 \xD0\xD1\xCA."), QByteArray("\"q\" 's' -- .")},
        {sjis("医学 x"), sjis("医学 x")},
        {QByteArray("ab\x82"), QByteArray("ab\x82")},
        {QByteArray(" \r\n "), QByteArray()},
    };
    // Here the byte 0x01 is dropped, while trimInsideCheck makes it a space, and CR LF gives one
    // space, not two. The last byte of "ab\x82" opens a character that never ends; it is kept, and
    // nothing past the end may be read.
    for (Case& c : cases) {
        QByteArray data = c.in;
        CM::trimHeadTailCheckMiddleForEnglish(data);
        EXPECT_EQ(data, c.out) << c.in.toHex().toStdString();
    }
}

TEST(ZelkoCommonModule, EnglishSentencePunctuation) {
    QString s = QString::fromUtf8("He said “stop.”) It’s a well‐known long—dash.\")");
    // The first parenthesis follows a curly quotation mark and gets no space. The last one follows
    // a plain mark and does.
    CM::assistEngTranslateSentence(s);
    // The closing parenthesis is spaced before the quotation marks are made plain.
    EXPECT_EQ(s, QString::fromUtf8("He said \"stop.\") It's a well-known long-dash.\" )"));
}

TEST(ZelkoCommonModule, LanguageGuess) {
    EXPECT_EQ(CM::judgeTextDataEorJ(sjis("Hello 医学")), CM::Japanese);  // 2 * 100 / 5 = 40
    // The figure is Japanese characters per hundred Latin letters, with spaces left out: "Hello "
    // counts as 5. The limit lies somewhere between this 5 and the 40 above.
    EXPECT_EQ(CM::judgeTextDataEorJ(sjis("abcdefghij医klmnopqrst")), CM::English);  // 1 * 100 / 20 = 5
    // There are no Latin letters to divide by here, so this case needs an answer of its own. Text
    // with neither kind counts as English.
    EXPECT_EQ(CM::judgeTextDataEorJ(sjis("医学")), CM::Japanese);
    EXPECT_EQ(CM::judgeTextDataEorJ(QByteArray()), CM::English);
    EXPECT_EQ(CM::judgeTextStringEorJ(QString::fromUtf8("これは日本語です")), CM::Japanese);
    EXPECT_EQ(CM::judgeTextStringEorJ("Plain English text."), CM::English);
}

TEST(ZelkoCommonModule, EncodingFromDebianFileReports) {
    using E = CM::TextEncoding;
    struct Case {
        const char* report;
        E encoding;
    } cases[] = {
        {"Unicode text, UTF-16, little-endian text", E::UTF16},
        {"Unicode text, UTF-16, big-endian text, with CRLF line terminators", E::UTF16},
        {"Unicode text, UTF-8 text", E::UTF8},
        {"Unicode text, UTF-8 (with BOM) text", E::UTF8},
        {"ISO-8859 text", E::EUCJP},
        {"Non-ISO extended-ASCII text", E::ShiftJIS},
        {"ASCII text", E::ShiftJIS},
        {"data", E::ShiftJIS},
    };
    // "Non-ISO" contains "ISO" but not "ISO-8859", so a looser match would send it to EUC-JP. A
    // report that names none of the known encodings falls back to Shift-JIS.
    for (const Case& c : cases) EXPECT_EQ(CM::encodingFromFileReport(c.report), c.encoding) << c.report;
}

TEST(ZelkoCommonModule, ReadsTextFilesInTheReportedEncoding) {
    // Real reports of the system's tool; the file names carry words the report must not be
    // mistaken for.
    QTemporaryDir tmp;
    const QString text = QString::fromUtf8("これは日本語の文章です。医学");
    // Takes the string's memory as it stands, two bytes for each unit. That agrees with the FF FE
    // mark on a little-endian machine.
    const QByteArray u16 = QByteArray("\xFF\xFE") +
                           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray u16be("\xFE\xFF");
    // Puts the high byte first by hand: U+533B goes in as 53 3B.
    for (QChar c : text) u16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const QByteArray euc("\xA4\xB3\xA4\xEC\xA4\xCF\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCA\xB8\xBE\xCF\xA4\xC7\xA4\xB9\xA1\xA3"
                         "\xB0\xE5\xB3\xD8\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"sjis UTF-8.txt", sjis("これは日本語の文章です。医学\n"), text + "\n"},
        {"utf8 ISO-8859.txt", text.toUtf8() + "\n", text + "\n"},
        {"utf16le.txt", u16, text},
        {"utf16be.txt", u16be, text},
        {"euc UTF-16.txt", euc, text + "\n"},
        {"ascii.txt", "Plain text.\n", "Plain text.\n"},
    };
    for (const Case& c : cases) {
        const QString path = tmp.path() + "/" + c.name;
        writeFile(path, c.bytes);
        EXPECT_EQ(CM::readTextOfFile(path), c.expected) << c.name;
    }
    EXPECT_EQ(CM::judgeTextStringEorJOfFile(tmp.path() + "/euc UTF-16.txt"), CM::Japanese);
    EXPECT_EQ(CM::judgeTextStringEorJOfFile(tmp.path() + "/ascii.txt"), CM::English);
    // A file that cannot be read has a result of its own, so it is not mistaken for an empty text,
    // which counts as English.
    EXPECT_EQ(CM::judgeTextStringEorJOfFile(tmp.path() + "/missing.txt"), CM::Unreadable);
    EXPECT_TRUE(CM::readTextOfFile(tmp.path() + "/missing.txt").isNull());
}

TEST(ZelkoCommonModule, Folders) {
    TemporaryHome home;
    // The entries are evaluated from top to bottom and the calls create folders as they go, so
    // their order matters. The first preferencesFolder() falls back to the home; the last finds
    // the Library/Preferences made by the entries between them.
    struct Case {
        QString folder;
        QString expected;
    } cases[] = {
        {CM::homeFolder(), home.path()},
        {CM::preferencesFolder(), home.path()},  // a fresh home has none yet
        {CM::documentOrvantide(), home.path() + "/Documents/Orvantide/SS_Dictionaries"},
        {CM::preferencesOrvantideCache(), home.path() + "/Library/Preferences/Orvantide/Cache"},
        {CM::preferencesOrvantideCash(), home.path() + "/Library/Preferences/Orvantide/Cash"},
        {CM::preferencesOrvantide(), home.path() + "/Library/Preferences/Orvantide"},
        {CM::preferencesFolder(), home.path() + "/Library/Preferences"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folder, c.expected);
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.folder.toStdString();
    }
    EXPECT_TRUE(CM::libraryCachesFolder().startsWith(home.path() + "/Library/Caches/jp.orvantide."));

    EXPECT_TRUE(CM::createDirectoriesAtPath(home.path() + "/x/y/z", 0700));
    EXPECT_EQ(QFileInfo(home.path() + "/x/y/z").permissions() & QFile::ReadGroup, 0);
    writeFile(home.path() + "/x/file", "f");
    // A plain file stands where a folder is needed, so the path cannot be made.
    EXPECT_FALSE(CM::createDirectoriesAtPath(home.path() + "/x/file/z"));
}

TEST(ZelkoCommonModule, RemoveFilesKeepsSubfolders) {
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/one", "1");
    writeFile(tmp.path() + "/two", "2");
    QDir().mkpath(tmp.path() + "/sub");
    writeFile(tmp.path() + "/sub/inner", "3");
    EXPECT_TRUE(CM::removeFileInDirectory(tmp.path()));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"sub"});
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/sub/inner"));
    EXPECT_FALSE(CM::removeFileInDirectory(tmp.path() + "/missing"));
}

TEST(ZelkoCommonModule, ClassicPaths) {
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/f");
    // mid(1) drops the leading slash, which "Root:" stands for. A folder ends in a colon: /tmp/x/f
    // gives Root:tmp:x:f:.
    EXPECT_EQ(CM::unixPathToClassic(tmp.path() + "/f"), "Root:" + tmp.path().mid(1).replace('/', ':') + ":f:");
    EXPECT_TRUE(CM::unixPathToClassic(tmp.path() + "/none").isNull());
    QkcFileSpec spec;
    EXPECT_TRUE(CM::unixPathToFSspec(tmp.path() + "/f", spec));
    EXPECT_EQ(spec.name, "f");
}

TEST(ZelkoCommonModule, ColoursAndEntities) {
    const ZelkoCommonModule module;
    const ZelkoColor red = module.stringToNSColor("1 0 0 1");
    ASSERT_TRUE(red.isValid());
    EXPECT_EQ(red, ZelkoColor::fromRgbF(1, 0, 0, 1));
    // The fourth number is the alpha and a fifth is ignored, while three are too few. The
    // tolerance allows for the rounding of the stored colour.
    EXPECT_NEAR(module.stringToNSColor("0.0 0.5 1.0 0.25 9").alphaF(), 0.25, 0.001);
    EXPECT_FALSE(module.stringToNSColor("1 0 0").isValid());
    EXPECT_FALSE(module.stringToNSColor("").isValid());

    ASSERT_FALSE(module.entityArray().isEmpty());  // the installed table
    // The text is gone through once: "&amp;lt;" becomes "&lt;" and is not turned further into "<".
    EXPECT_EQ(module.convertEntities("a &lt;b&gt; &amp;lt; &copy;"), QString::fromUtf8("a <b> &lt; ©"));
    EXPECT_TRUE(module.convertEntities(QString()).isNull());
}

TEST(ZelkoCommonModule, AMissingEntityTableIsLoggedOnlyWhereTheFrameworkIsInstalled) {
    QTemporaryDir root;
    ScopedEnv rootEnv("ORVANTIDE_ROOT", root.path().toStdString());
    const QString resources = root.path() + kHesperonResourcesPath;
    struct Case {
        const char* what;
        bool framework;
        const char* table;  // the file's text; null for none
        QStringList logged;
    } cases[] = {
        {"no framework", false, nullptr, {}},
        {"no table", true, nullptr, {"Error file:Entity.plist"}},
        {"no property list", true, "junk", {"Error read:Entity.plist"}},
        {"no Entity array", true, "<plist><dict/></plist>", {"Error item:Entity.plist"}},
    };
    for (const Case& c : cases) {
        // Takes away the root folder itself, so that nothing of the case before is left. Without a
        // framework it stays missing.
        QDir(root.path()).removeRecursively();
        if (c.framework) {
            ASSERT_TRUE(QDir().mkpath(resources));
        }
        if (c.table) writeFile(resources + "/Entity.plist", c.table);
        // Opened before the module is built, so that messages from its constructor are caught too.
        // Opening it also empties the lines of the previous case.
        CapturedLog log;
        const ZelkoCommonModule module;
        EXPECT_TRUE(module.entityArray().isEmpty()) << c.what;
        EXPECT_EQ(log.lines(), c.logged) << c.what;
    }
}

TEST(ZelkoCommonModule, LaunchesAnApplicationAndFindsItRunning) {
    // A small application of our own: a package whose program waits a while.
    // Named after this run: test runs of other build trees may launch theirs meanwhile.
    QTemporaryDir tmp;
    const QString name = QString("Sleeper%1").arg(::getpid());
    const QString app = name + ".app";
    const QString macos = tmp.path() + "/" + app + "/Contents/MacOS";
    ASSERT_TRUE(QDir().mkpath(macos));
    // The copy keeps the file's permissions, so the program can still be run. It bears the name of
    // its package.
    ASSERT_TRUE(QFile::copy(SERVICES_TEST_SLEEPER, macos + "/" + name));

    ProcessSerialNumber psn;
    EXPECT_FALSE(CM::targetApplicationName(app, psn));
    EXPECT_TRUE(psn.isEndMarker());
    EXPECT_EQ(CM::launchedApplication(tmp.path() + "/Missing.app", psn, false), -1);

    ASSERT_EQ(CM::launchedApplication(tmp.path() + "/" + app, psn, true), 1);
    EXPECT_FALSE(psn.isEndMarker());
    // Ends the launched program however the test is left, including by an ASSERT that returns
    // early.
    struct Reaper {
        pid_t pid;
        ~Reaper() { ::kill(pid, SIGKILL); }
    } reaper{psn.pid()};
    QkcProcessInfo info;
    ASSERT_TRUE(qkcGetProcessInformation(psn, info));
    EXPECT_EQ(info.applicationPath, tmp.path() + "/" + app);
    EXPECT_EQ(info.name, name);
    EXPECT_TRUE(qkcIsMyTopPSN() == false);

    const ZelkoCommonModule module;
    ProcessSerialNumber byName;
    EXPECT_EQ(module.getPSN2Name(name, byName), kQkcNoErr);
    EXPECT_EQ(byName, psn);
    // Asked again, the running application is found, not started twice.
    ProcessSerialNumber again;
    EXPECT_EQ(CM::launchedApplication(tmp.path() + "/" + app, again, false), 1);
    EXPECT_EQ(again, psn);
}
