// What lies behind the translation server's requests: the style check on the sender, the
// judge of the direction, the request text, ZP.plist, the engine runs with their source and
// result files, the result text, file translation in place and the names of request files.
#include "apps/rezovarev/core/TSAppController.h"
#include "apps/rezovarev/core/TSCacheFiles.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"
#include "platform/messaging/BusyRetry.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/MacJapaneseFolding.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <array>
#include <string_view>

using messaging::AppleEvent;
using messaging::Descriptor;
using messaging::FourCC;
using messaging::fourCC;
using messaging::keyDirectObject;

namespace {

// Senders by signature, consulted first.
struct SignatureRow {
    FourCC signature;
    int applet;
};
// No signature appears twice, so the order of these rows does not matter; several may lead to one
// applet.
constexpr SignatureRow kSignatures[] = {
    {fourCC("zTE8"), ZELKO_APPLET_TE}, {fourCC("mTE8"), ZELKO_APPLET_TE},
    {fourCC("ZXzc"), ZELKO_APPLET_ZC},
    {fourCC("zTM8"), ZELKO_APPLET_TMA}, {fourCC("mTM8"), ZELKO_APPLET_TMA},
    {fourCC("zUD8"), ZELKO_APPLET_UD}, {fourCC("mUD8"), ZELKO_APPLET_UD},
    {fourCC("zIP8"), ZELKO_APPLET_IP},
    {fourCC("zZM8"), ZELKO_APPLET_ZM}, {fourCC("mZM8"), ZELKO_APPLET_ZM},
    {fourCC("MSWD"), ZELKO_APPLET_ADD}, {fourCC("XCEL"), ZELKO_APPLET_ADD}, {fourCC("PPT3"), ZELKO_APPLET_ADD},
    {fourCC("OPIM"), ZELKO_APPLET_MAIL}, {fourCC("emal"), ZELKO_APPLET_MAIL},
    {fourCC("zSB8"), ZELKO_APPLET_SB}, {fourCC("mSB8"), ZELKO_APPLET_SB},
    {fourCC("zTL7"), ZELKO_APPLET_ZEC},
};

// Then by application name, whole and byte for byte; the first match wins. The web browser
// applet's name selects its applet, as its signatures do.
struct NameRow {
    const char* name;
    int applet;
};
constexpr NameRow kNames[] = {
    {"OrvantideMenu", ZELKO_APPLET_ZM},
    {"RuvarodevuziPRO", ZELKO_APPLET_TE},
    {"VizuzuruzPRO", ZELKO_APPLET_UD},
    {"", ZELKO_APPLET_ZC},
    {"DazedizoPRO", ZELKO_APPLET_TMA},
    {"ZodazivPRO", ZELKO_APPLET_SB},
    {"Microsoft Word", ZELKO_APPLET_ADD},
    {"Microsoft PowerPoint", ZELKO_APPLET_ADD},
    {"Microsoft Excel", ZELKO_APPLET_ADD},
    {"Mail", ZELKO_APPLET_MAIL},
    {"Microsoft Entourage", ZELKO_APPLET_MAIL},
};

bool isLeadByte(unsigned char b) { return platform::macjapanese::isLeadByte(b); }

QString hexDump(const QByteArray& bytes) {
    QStringList parts;
    // The dump has twelve values whatever the payload's size: bytes past the end show as 0, so a
    // payload of two bytes is followed by ten zeros.
    for (int i = 0; i < 12; ++i)
        parts << QString::number(i < bytes.size() ? unsigned(static_cast<unsigned char>(bytes[i])) : 0u, 16);
    return QStringLiteral("dump:") + parts.join(QLatin1Char(' '));
}

// The UTF-16 payload (little-endian units, no mark) with the mark in front, as the decoder
// wants it.
QByteArray withByteOrderMark(const QByteArray& payload) {
    QByteArray marked = payload;
    // A payload shorter than one unit gets no mark. It then decodes to an empty text, since the
    // division by two in decodeMarkedUtf16 leaves no unit.
    if (marked.size() >= 2) marked.prepend("\xFF\xFE", 2);
    return marked;
}

QString decodeMarkedUtf16(const QByteArray& marked) {
    QByteArray units = marked;
    if (units.startsWith("\xFF\xFE")) units.remove(0, 2);
    // An odd last byte is dropped: five bytes after the mark give two units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(units.constData()), units.size() / 2);
}

// The low byte comes first, so the bytes 1C 20 give 0x201C. The caller must make sure that at + 1
// is still inside the data.
std::uint16_t unitAt(const QByteArray& data, qsizetype at) {
    return std::uint16_t(static_cast<unsigned char>(data[at])) | std::uint16_t(static_cast<unsigned char>(data[at + 1])) << 8;
}

void setUnit(QByteArray& data, qsizetype at, std::uint16_t unit) {
    data[at] = char(unit & 0xFF);
    data[at + 1] = char(unit >> 8);
}

}  // namespace

QByteArray TSAppController::sjisLossy(const QString& text) {
    return QByteArray::fromStdString(platform::macjapanese::engineBytes(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))));
}

// ---- the style check -------------------------------------------------------------------------

int TSAppController::appletForSender(FourCC signature, const QString& name) {
    // The signature outranks the name: a sender signed 'XCEL' gets the add-in's applet even when
    // it is called "Mail".
    for (const auto& row : kSignatures)
        if (row.signature == signature) return row.applet;
    const QByteArray bytes = name.toUtf8();
    for (const auto& row : kNames)
        if (bytes == row.name) return row.applet;
    // These two signatures count only after the names. A process signed 'asru' and named
    // "Microsoft Word" therefore gets the add-in's applet, and the mail applet only when no name
    // row matches.
    if (signature == fourCC("asru") || signature == fourCC("sevs")) return ZELKO_APPLET_MAIL;
    return ZELKO_APPLET_ZM;
}

bool TSAppController::loadTSM(const AppleEvent& event) {
    // The style is chosen before any return, so the choice is fresh even for a sender that passes
    // without a check.
    chooseStyle();
    // Only a sender that can be identified is refused: without a process id, or with one the
    // registry does not know, the request passes.
    if (event.senderPid <= 0) return true;
    const auto sender = messaging::ProcessRegistry::lookup(event.senderPid);
    if (!sender) return true;
    const QString signature = messaging::fourCCText(sender->creator);
    qInfo("procInfo.processSignature:'%s'", qUtf8Printable(signature));
    qInfo("procInfo.processAppSpec->name:%s", qUtf8Printable(sender->name));
    const int applet = appletForSender(sender->creator, sender->name);
    if (zelkoStyleLoadTranslationStyleWithApp(applet)) return true;
    if (zelkoType() == ZELKO_TYPE_MEDICAL)
        qInfo("Error. OrvantideStyle.plist %d", applet);
    else
        qInfo("Error. ZelkoStyle.plist %d", applet);
    // After the refusing reply has gone out, on the main thread.
    if (styleAlert_) QTimer::singleShot(0, [alert = styleAlert_] { alert(); });
    return false;
}

// ---- the direction ---------------------------------------------------------------------------

int TSAppController::judgeTextEorJ(const QByteArray& bytes, int code) {
    // UTF-16 is judged in the Shift-JIS form an engine would be given, so that one way of counting
    // serves both payload codes.
    QByteArray sjis;
    if (code == kTSUTF16) {
        qInfo("%s", qUtf8Printable(hexDump(bytes)));
        const QByteArray marked = withByteOrderMark(bytes);
        qInfo("u   utfData  length = %d", int(marked.size()));
        const QString text = decodeMarkedUtf16(marked);
        qInfo("u   utfString length = %d, <%s>", int(text.size()), qUtf8Printable(text));
        sjis = sjisLossy(text);
        qInfo("u   sjisData  length = %d", int(sjis.size()));
        qInfo("Judge Shift UTF [length = %d]", int(sjis.size()));
    } else {
        sjis = bytes;
        qInfo("Judge Shift JIS [length = %d]", int(sjis.size()));
    }
    // Up to the first zero byte, as the text's C string.
    const char* p = sjis.constData();
    // An empty text counts as English, as does one of blanks alone, which leaves both counts at
    // zero below.
    if (sjis.isEmpty() || p[0] == 0) return kTSEnglishToJapanese;
    long doubles = 0, singles = 0;
    for (qsizetype at = 0; at < sjis.size() && p[at] != 0; ++at) {
        const auto b = static_cast<unsigned char>(p[at]);
        // A lead byte takes the byte after it along, so that a trail byte is not counted as a
        // single character. A lead byte cut off at the end still counts as one double.
        if (isLeadByte(b)) {
            ++doubles;
            ++at;
            if (at >= sjis.size() || p[at] == 0) break;
        } else if (!(b == 0x20 || (b >= 0x09 && b <= 0x0D))) {
            // Spaces, tabs and line ends are left out of the count, so that wide indentation or
            // many blank lines do not shift the judgement towards English.
            ++singles;
        }
    }
    // More than ten double-byte characters to a hundred singles make the text Japanese. Three
    // doubles and 20 singles give 15, so Japanese; two and 20 give exactly 10, which is still
    // English. With no singles, one double is enough.
    if (singles > 0) return doubles * 100.0 / double(singles) > 10.0 ? kTSJapaneseToEnglish : kTSEnglishToJapanese;
    return doubles > 0 ? kTSJapaneseToEnglish : kTSEnglishToJapanese;
}

// ---- direct translation ----------------------------------------------------------------------

int TSAppController::translateDirect(int direction, const QByteArray& payload, int code, AppleEvent& reply,
                                     const QString& selectionKey) {
    int status = 1;
    QByteArray text;
    // officeLockHeld() drops the lock of a holder that has ended, so a stale lock does not refuse
    // the request. A busy request touches neither the source nor the result file, which may belong
    // to the run in progress.
    const bool busy = officeLockHeld() || mTranslateLock;
    if (busy) {
        status = 0;
    } else {
        QByteArray sjis;
        if (code == kTSUTF16) {
            qInfo("%s", qUtf8Printable(hexDump(payload)));
            QByteArray units = withByteOrderMark(payload);
            // The scan starts behind the two bytes of the mark and stops before an odd last byte,
            // so unitAt always has two bytes to read. A payload too short for a mark skips it.
            for (qsizetype at = 2; at + 1 < units.size(); at += 2) {
                const std::uint16_t u = unitAt(units, at);
                if (u == 0x201C || u == 0x201D) {
                    setUnit(units, at, 0x0022);
                } else if (u == 0x00A0 || u == 0x00C2) {
                    setUnit(units, at, 0x0020);
                } else if (u == 0x0081 && at + 3 < units.size()) {
                    // A Shift-JIS quotation mark carried one byte per unit.
                    const std::uint16_t next = unitAt(units, at + 2);
                    // Both bytes of the mark arrive as units of their own. The units 0081 0067
                    // 0041 become 0022 0041: 67 and 68 give the double quotation mark, 65 and 66
                    // the single one.
                    if (next == 0x0067 || next == 0x0068 || next == 0x0065 || next == 0x0066) {
                        setUnit(units, at, next >= 0x0067 ? 0x0022 : 0x0027);
                        // Only the second unit is removed; the first now holds the plain mark. The
                        // loop's step of two bytes then lands on the unit that followed the pair.
                        units.remove(at + 2, 2);
                    }
                }
            }
            // A private copy of the request as it went to the engine.
            if (!rezovarev::writeCacheFile(utf16CopyPath(), units))
                qInfo("Error [%s]", qUtf8Printable(utf16CopyPath()));
            qInfo("u   utfData  length = %d", int(units.size()));
            const QString decoded = decodeMarkedUtf16(units);
            qInfo("u   utfString length = %d, <%s>", int(decoded.size()), qUtf8Printable(decoded));
            sjis = sjisLossy(decoded);
            qInfo("u   sjisData  length = %d", int(sjis.size()));
        } else {
            sjis = payload;
            qInfo("   source size SJIS = %d", int(sjis.size()));
        }
        // The scan goes by characters, not bytes: the trail byte of a double-byte character may
        // itself be 0xA0 and must not be turned into a space.
        for (qsizetype at = 0; at < sjis.size(); ++at) {
            const auto b = static_cast<unsigned char>(sjis[at]);
            if (isLeadByte(b)) {
                ++at;
            } else if (b == 0xA0 && at + 1 < sjis.size() && sjis[at + 1] == '\n') {
                // Only a 0xA0 directly before a newline is replaced; one elsewhere in the text
                // goes to the engine unchanged.
                sjis[at] = ' ';
            }
        }
        qInfo("u(new)   sjisData  length = %d", int(sjis.size()));
        std::optional<QByteArray> result;
        // A true from translate says only that the engine was started. Whether it produced
        // anything shows in the result file, which prepareRun has cleared of the previous run.
        if (translate(sjis, direction == kTSEnglishToJapanese, selectionKey)) result = allocTranslateResult();
        if (result) {
            text = *result;
            status = successStatus();
        } else {
            text = payload;
            qInfo("Translate error");
        }
    }
    // The reply has the same shape in each case, status first and text second; a busy one carries
    // 0 and an empty text.
    reply.setParam(keyDirectObject, Descriptor::list({Descriptor::integer(status), Descriptor::text(text)}));
    if (busy) messaging::markBusy(reply);
    endByTranslate();
    return status;
}

// ---- engine runs -----------------------------------------------------------------------------

bool TSAppController::prepareRun(const QByteArray& sjis, const QString& selectionKey, int* style) {
    *style = saveZP(selectionKey);
    // The style is settled before any run file is touched, so a request without a usable style
    // leaves the last source and result as they were.
    if (*style < 0) return false;
    if (!rezovarev::writeCacheFile(sourcePath_, sjis)) {
        qInfo("Source write error");
        return false;
    }
    // A run that writes no result must not find the previous run's.
    QFile::remove(resultPath_);
    return true;
}

bool TSAppController::runEngine(bool englishToJapanese, const QStringList& arguments) {
    QProcess engine;
    engine.setProgram(englishToJapanese ? ejEnginePath_ : jeEnginePath_);
    engine.setArguments(arguments);
    // The engine's error output goes to the server's own, while its standard output is thrown
    // away: the result comes through the file alone.
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.setStandardOutputFile(QProcess::nullDevice());
    // The lock goes up before the child starts and comes down in one place after it has ended,
    // with no return between. A direct request handled in the local loop finds it set and is
    // answered as busy instead of overwriting the shared files. An early return added here would
    // have to lower it.
    mTranslateLock = true;
    QEventLoop loop;
    QObject::connect(&engine, &QProcess::finished, &loop, &QEventLoop::quit);
    engine.start();
    // A child that could not start never sends finished, and one that has already ended sends it
    // no more; quit() on a loop not yet running is lost as well. Hence both tests before exec(),
    // which would otherwise wait forever.
    const bool started = engine.waitForStarted(-1);
    // Requests that come meanwhile are handled here (and translations refused for the lock).
    if (started && engine.state() != QProcess::NotRunning) loop.exec();
    mTranslateLock = false;
    if (!started) qInfo("Engine start error [%s]", qUtf8Printable(engine.program()));
    // The exit code is not looked at. An engine that started and then failed is noticed by its
    // missing or incomplete result file.
    return started;
}

bool TSAppController::translate(const QByteArray& sjis, bool englishToJapanese, const QString& selectionKey) {
    int style = 0;
    if (!prepareRun(sjis, selectionKey, &style)) return false;
    // The style number and stylePath_ come from the same saveZP call, so the number is an index
    // into the very plist the engine is given.
    return runEngine(englishToJapanese, {QStringLiteral("-m"), QStringLiteral("-i"), stylePath_, QStringLiteral("-s"),
                                         QString::asprintf("%d", style), QStringLiteral("-e"), sourcePath_,
                                         QStringLiteral("-r"), resultPath_});
}

bool TSAppController::lookup(const QByteArray& sjis, bool englishToJapanese, const QString& selectionKey) {
    int style = 0;
    // The lookup is not given the style number, but it needs the same preparation: a selection
    // without a valid style stops it just as it stops a translation.
    if (!prepareRun(sjis, selectionKey, &style)) return false;
    return runEngine(englishToJapanese, {QStringLiteral("-m"), QStringLiteral("-i"), stylePath_, QStringLiteral("-I"),
                                         QStringLiteral("TE"), QStringLiteral("-e"), sourcePath_, QStringLiteral("-r"),
                                         resultPath_, QStringLiteral("-w")});
}

// ---- ZP.plist --------------------------------------------------------------------------------

int TSAppController::saveZP(const QString& selectionKey) {
    chooseStyle();
    const auto style = platform::tryReadPlistFile(stylePath_.toStdString());
    if (!style || !style->isDict()) {
        qInfo("Error [%s]", qUtf8Printable(stylePath_));
        return -1;
    }
    // Without a "Selection" dictionary, without the key in it, or with a value that is not a
    // number, the first style is used.
    int n = 0;
    if (const platform::PlistDict* selection = style->dictAt("Selection")) {
        const auto it = selection->find(selectionKey.toStdString());
        if (it != selection->end() && it->second.isNumber()) n = int(it->second.integer());
    }
    // A selection that names no style has nothing to run with.
    const platform::PlistArray* styles = style->arrayAt("Style");
    // The number must be an index into "Style": with three styles, 0 to 2 pass, while 3 or a
    // negative number ends the run before anything is written.
    if (!styles || n < 0 || std::size_t(n) >= styles->size() || !(*styles)[std::size_t(n)].isDict()) {
        qInfo("Error [%s] style %d", qUtf8Printable(stylePath_), n);
        return -1;
    }
    platform::PlistArray names;
    // A style without an "EJ" dictionary or a "TD" array is no error. The technical list then
    // stays empty and the system dictionaries are still written.
    if (const platform::PlistDict* ej = (*styles)[std::size_t(n)].dictAt("EJ"))
        if (const auto td = ej->find("TD"); td != ej->end() && td->second.isArray()) names = td->second.array();

    const QString learning = zelkoPathlearningDicJpnFolderURL();
    if (!learning.isEmpty()) QDir().mkpath(learning);
    const auto join = [](const QString& folder, const QString& name) {
        return QStringLiteral("%1/%2").arg(folder, name).toStdString();
    };
    // Each dictionary is paired with a file in the learning folder that bears its name: a
    // technical dictionary "abc" gets "abc" in the technical folder as its path and "abc" in the
    // learning folder.
    const auto entry = [&](const std::string& path, const QString& learningName) {
        platform::PlistValue d(platform::PlistDict{});
        d["Path"] = platform::PlistValue(path);
        d["Learning"] = platform::PlistValue(join(learning, learningName));
        return d;
    };
    platform::PlistArray technical;
    const QString technicalFolder = zelkoPathTechnicalDicEngFolderURL();
    for (const platform::PlistValue& name : names) {
        if (!name.isString()) continue;
        // Inside this loop n is the dictionary's name and hides the style number, which is the one
        // returned at the end.
        const QString n = QString::fromStdString(name.string());
        technical.push_back(entry(join(technicalFolder, n), n));
    }
    platform::PlistArray system;
    for (const QString& path : {zelkoPathProperNounDicEngURL(), zelkoPathSystemDicEngURL(), zelkoPathSystemDicEng2URL()})
        system.push_back(entry(path.toStdString(), QFileInfo(path).fileName()));

    // The file is the same for both directions, since saveZP is told only the selection key. The
    // enhanced list is written empty, so that its key is still there.
    platform::PlistValue zp(platform::PlistDict{});
    zp["TechnicalDictionaryEJ"] = platform::PlistValue(std::move(technical));
    zp["EnhancedDictionaryEJ"] = platform::PlistValue(platform::PlistArray{});
    zp["SystemDictionaryEJ"] = platform::PlistValue(std::move(system));
    try {
        platform::writePlistFile(dictPath_.toStdString(), zp);
    } catch (const std::exception&) {
        qInfo("Error [%s]", qUtf8Printable(dictPath_));
    }
    return n;
}

// ---- results ---------------------------------------------------------------------------------

std::optional<QByteArray> TSAppController::allocTranslateResult() const {
    const auto result = platform::tryReadPlistFile(resultPath_.toStdString());
    if (!result) return std::nullopt;
    // A result file that cannot be read or has no "Sentence" array means no result, which differs
    // from an empty array: that gives an empty text and counts as a translation.
    const platform::PlistArray* sentences = result->arrayAt("Sentence");
    if (!sentences) return std::nullopt;
    QString text;
    for (const platform::PlistValue& sentence : *sentences) {
        const auto rst = sentence.stringAt("Rst");
        if (!rst) return std::nullopt;  // a sentence without its translation: no result
        // "Hd" is optional and goes in front of its sentence. Nothing is put between sentences, so
        // "Hd" of "- " with "Rst" of "Yes" adds exactly "- Yes".
        if (const auto hd = sentence.stringAt("Hd")) text += QString::fromStdString(*hd);
        text += QString::fromStdString(*rst);
    }
    QByteArray sjis = sjisLossy(text);
    qInfo("Result length -> %d", int(sjis.size()));
    return sjis;
}

std::optional<QByteArray> TSAppController::allocLookupResult() const {
    const auto result = platform::tryReadPlistFile(resultPath_.toStdString());
    if (!result) return std::nullopt;
    QString text;
    // Unlike a translation, a lookup without its array is an empty answer and not a failure. Each
    // entry found ends with a carriage return, the last one too: "a" and "b" give "a\rb\r".
    if (const platform::PlistArray* found = result->arrayAt("Search"))
        for (const platform::PlistValue& item : *found)
            if (item.isString()) text += QString::fromStdString(item.string()) + QLatin1Char('\r');
    QByteArray sjis = sjisLossy(text);
    qInfo("Result length -> %d", int(sjis.size()));
    return sjis;
}

// ---- files -----------------------------------------------------------------------------------

int TSAppController::translateCache(int direction, const std::optional<QByteArray>& source, const QString& file,
                                    const QString& selectionKey) {
    // No lock is checked here, unlike in translateDirect, so the caller must have done so: a
    // second run would overwrite the source and result files of the first.
    int status = 0;
    std::optional<QByteArray> data;
    if (!source) qInfo("Source write error");
    if (source && translate(*source, direction == kTSEnglishToJapanese, selectionKey)) data = allocTranslateResult();
    if (data) {
        status = successStatus();
    } else {
        // After a failed run the source itself is written back, so the request file holds its
        // original bytes and the status stays 0.
        data = source;
        qInfo("Translate error");
    }
    // Nothing to write back when the request file could not even be read.
    if (!data || !rezovarev::writeCacheFile(file, *data)) {
        qInfo("Cache write error");
        // This replaces the status of a successful run as well, because the caller finds the
        // translation only in the file.
        status = -2;
    }
    endByTranslate();
    return status;
}

QString TSAppController::spreadsheetFolder() {
    return ZelkoCommonModule::homeFolder() +
           QStringLiteral("/Library/Containers/com.microsoft.Excel/Data/Library/Preferences/Orvantide");
}

std::optional<QString> TSAppController::cacheFileNameAlloc(const AppleEvent& event, int officeType) const {
    const Descriptor* parameter = requestPayload(event);
    if (!parameter) return std::nullopt;
    qInfo("In cacheFileNameAlloc");
    qInfo("data length = %d", int(parameter->bytes().size()));
    // The name may come padded with zero bytes. They are removed wherever they stand, after the
    // cut to 255 bytes, so that "ab" with two zeros behind it gives "ab".
    QByteArray bytes = parameter->bytes().left(255);
    bytes.removeIf([](char c) { return c == 0; });
    // The name is tested after decoding, in the form that goes into the path. Two dots are refused
    // anywhere in it, so even "a..b" does not pass.
    const QString name = ZelkoCommonModule::sjisDataToNSString(bytes);
    // A name, not a path: the request may only reach files inside the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QStringLiteral(".."))) {
        qInfo("Refused name <%s>", qUtf8Printable(name));
        return std::nullopt;
    }
    QString folder;
    if (officeType == 0) {
        folder = zelkoPathCacheFolderURL();
        if (folder.isEmpty()) folder = cachePath_;
    } else if (officeType == 2) {
        folder = spreadsheetFolder();
    } else if (officeType > 3) {
        folder = QStringLiteral("/tmp");
    } else {
        // Types 1 and 3 and negative ones have no folder of request files, so they get no path,
        // even for a good name.
        return std::nullopt;
    }
    // arg() with both values fills the two places in one pass, so a "%2" that happens to stand in
    // the folder or the name is not replaced in its turn.
    const QString path = QStringLiteral("%1/%2").arg(folder, name);
    qInfo("%s", qUtf8Printable(path));
    qInfo("Out cacheFileNameAlloc");
    return path;
}

QString TSAppController::convertEntities(const QString& text) const {
    return ZelkoCommonModule::replaceEntities(text, entityArray_);
}
