#include "framework/services/ZelkoCommonModule.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <sys/stat.h>

namespace mj = platform::macjapanese;
namespace fs = std::filesystem;

ZelkoCommonModule* gZelkoCommonModule = nullptr;

namespace {

constexpr const char* kFileTool = "/usr/bin/file";

bool isBlank(unsigned char b) { return b <= 0x20; }

QString fromSjis(std::string_view bytes) {
    const mj::Decoded d = mj::decode(bytes, mj::OnError::Stop);
    if (!d.complete) return {};
    QString s = QString::fromStdU32String(d.text);
    return s.isNull() ? QStringLiteral("") : s;
}

QByteArray toSjisLossy(const QString& text) {
    const std::u16string utf16(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    const mj::Encoded e = mj::fromUtf16(utf16, mj::OnError::Replace);
    return QByteArray(e.bytes.data(), qsizetype(e.bytes.size()));
}

QString decodeWith(QStringDecoder decoder, const QByteArray& bytes) {
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    return text.isNull() ? QStringLiteral("") : text;
}

QString decodeEucJp(const QByteArray& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "EUC-JP");
    if (cd == iconv_t(-1)) return {};
    QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    char* o = out.data();
    std::size_t outLeft = std::size_t(out.size());
    const std::size_t r = ::iconv(cd, &in, &inLeft, &o, &outLeft);
    ::iconv_close(cd);
    if (r == std::size_t(-1) || inLeft != 0) return {};
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

QString decodeUtf16(const QByteArray& bytes) {
    // The byte order mark says which; without one, the order of the platform the suite began on.
    if (bytes.startsWith("\xFF\xFE")) return decodeWith(QStringDecoder(QStringConverter::Utf16LE), bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF")) return decodeWith(QStringDecoder(QStringConverter::Utf16BE), bytes.mid(2));
    return decodeWith(QStringDecoder(QStringConverter::Utf16BE), bytes);
}

QString homePlus(const char* suffix) { return ZelkoCommonModule::homeFolder() + QLatin1String(suffix); }

QString madeOrHome(const QString& path) {
    return qkcCreateFolder(path) == kQkcNoErr ? path : ZelkoCommonModule::homeFolder();
}

}  // namespace

ZelkoCommonModule::ZelkoCommonModule() {
    // An installation without the framework's resources (a module or an editor run on the path
    // list alone) has no entity table to miss; a framework that lacks its table is logged.
    const QString table = hesperonResourcePath(QStringLiteral("Entity.plist"));
    if (QFileInfo(table).dir().exists()) entityArray_ = readEntityTable(table);
}

QList<QPair<QString, QString>> ZelkoCommonModule::readEntityTable(const QString& file) {
    QList<QPair<QString, QString>> table;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        qWarning("Error file:Entity.plist");
        return table;
    }
    const auto plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist || !plist->isDict()) {
        qWarning("Error read:Entity.plist");
        return table;
    }
    const platform::PlistArray* entities = plist->arrayAt("Entity");
    if (!entities) {
        qWarning("Error item:Entity.plist");
        return table;
    }
    for (const platform::PlistValue& e : *entities) {
        const auto entity = e.stringAt("entity");
        const auto character = e.stringAt("character");
        if (entity && character && !entity->empty())
            table.append({QString::fromStdString(*entity), QString::fromStdString(*character)});
    }
    return table;
}

QString ZelkoCommonModule::sjisToNSString(const char* bytes) {
    if (!bytes) return {};
    return fromSjis(bytes);
}

QString ZelkoCommonModule::sjisDataToNSString(const QByteArray& data) {
    return fromSjis(std::string_view(data.constData(), std::size_t(data.size())));
}

bool ZelkoCommonModule::getSjisFromNSString(const QString& string, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return true;
    const QByteArray sjis = toSjisLossy(string);
    const std::size_t n = std::min(std::size_t(sjis.size()), size - 1);
    std::memcpy(buffer, sjis.constData(), n);
    buffer[n] = '\0';
    return std::size_t(sjis.size()) >= size - 1;
}

void ZelkoCommonModule::trimHeadTail(QByteArray& data) {
    qsizetype begin = 0, end = data.size();
    while (begin < end && isBlank(std::uint8_t(data[begin]))) ++begin;
    while (end > begin && isBlank(std::uint8_t(data[end - 1]))) --end;
    data = data.mid(begin, end - begin);
}

void ZelkoCommonModule::trimInsideCheck(QByteArray& data) {
    for (char& c : data)
        if (std::uint8_t(c) < 0x20) c = ' ';
}

void ZelkoCommonModule::trimHeadTailCheckMiddleForEnglish(QByteArray& data) {
    qsizetype i = 0;
    while (i < data.size() && isBlank(std::uint8_t(data[i]))) ++i;
    QByteArray out;
    out.reserve(data.size());
    while (i < data.size()) {
        const std::uint8_t b = std::uint8_t(data[i]);
        if (mj::isLeadByte(b)) {
            if (i + 1 >= data.size()) {
                out += char(b);
                ++i;
            } else if (b == 0xE2 && std::uint8_t(data[i + 1]) == 0x80) {
                out += '-';
                i += 2;
            } else {
                out += data.mid(i, 2);
                i += 2;
            }
            continue;
        }
        ++i;
        switch (b) {
            case 0x09:
            case 0x0A: out += ' '; break;
            case 0x0D:
                if (i < data.size() && data[i] == 0x0A) break;  // CR LF gives one space
                out += ' ';
                break;
            case 0xCA: out += ' '; break;
            case 0xD0:
            case 0xD1: out += '-'; break;
            case 0xD2:
            case 0xD3: out += '"'; break;
            case 0xD4:
            case 0xD5: out += '\''; break;
            default:
                if (b >= 0x20) out += char(b);
        }
    }
    while (!out.isEmpty() && std::uint8_t(out.back()) < 0x21) out.chop(1);
    data = out;
}

void ZelkoCommonModule::assistEngTranslateSentence(QString& sentence) {
    sentence.replace(QStringLiteral(".\")"), QStringLiteral(".\" )"), Qt::CaseInsensitive);
    const struct {
        const char* key;
        const char* replacement;
    } marks[] = {
        {"ShortHyphen", "-"}, {"LongHyphen", "-"},  {"HidariApostrophe", "'"},
        {"MigiApostrophe", "'"}, {"HidariQuote", "\""}, {"MigiQuote", "\""},
    };
    for (const auto& m : marks) {
        const QString mark = hesperonLocalizedString(QLatin1String(m.key));
        if (!mark.isEmpty()) sentence.replace(mark, QLatin1String(m.replacement), Qt::CaseInsensitive);
    }
}

int ZelkoCommonModule::judgeTextDataEorJ(const QByteArray& sjis) {
    return mj::isMostlyJapanese(std::string_view(sjis.constData(), std::size_t(sjis.size()))) ? Japanese : English;
}

int ZelkoCommonModule::judgeTextStringEorJ(const QString& text) { return judgeTextDataEorJ(toSjisLossy(text)); }

int ZelkoCommonModule::judgeTextStringEorJOfFile(const QString& path) {
    const QString text = readTextOfFile(path);
    return text.isNull() ? Unreadable : judgeTextStringEorJ(text);
}

ZelkoCommonModule::TextEncoding ZelkoCommonModule::encodingFromFileReport(const QByteArray& report) {
    // Debian's tool says "Unicode text, UTF-16, little-endian text", "Unicode text, UTF-8 text"
    // and, for EUC-JP, "ISO-8859 text"; Shift-JIS is "Non-ISO extended-ASCII text".
    if (report.contains("UTF-16")) return TextEncoding::UTF16;
    if (report.contains("UTF-8")) return TextEncoding::UTF8;
    if (report.contains("ISO-8859")) return TextEncoding::EUCJP;
    return TextEncoding::ShiftJIS;
}

QString ZelkoCommonModule::readTextOfFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    // An absolute path can never be taken for an option of the tool.
    const QString file = info.absoluteFilePath();
    QProcess tool;
    tool.start(QLatin1String(kFileTool), {file});
    tool.waitForFinished(30000);
    QByteArray report = tool.readAllStandardOutput();
    // The report repeats the file's name first; only what follows describes the contents.
    const QByteArray name = file.toUtf8() + ':';
    if (report.startsWith(name)) report.remove(0, name.size());
    const QString reportText = sjisDataToNSString(report);
    const TextEncoding encoding = encodingFromFileReport(reportText.isNull() ? report : reportText.toUtf8());

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    switch (encoding) {
        case TextEncoding::UTF16: return decodeUtf16(bytes);
        case TextEncoding::UTF8: return decodeWith(QStringDecoder(QStringConverter::Utf8), bytes);
        case TextEncoding::EUCJP: return decodeEucJp(bytes);
        case TextEncoding::ShiftJIS: break;
    }
    return sjisDataToNSString(bytes);
}

QString ZelkoCommonModule::homeFolder() { return qkcUserFolderCreateCopy(); }

QString ZelkoCommonModule::documentOrvantide() {
    if (qkcCreateFolder(homePlus("/Documents/Orvantide")) != kQkcNoErr) return homeFolder();
    return madeOrHome(homePlus("/Documents/Orvantide/SS_Dictionaries"));
}

QString ZelkoCommonModule::libraryCachesFolder() {
    return homePlus("/Library/Caches") + QLatin1Char('/') + hesperonMainBundleIdentifier();
}

QString ZelkoCommonModule::preferencesOrvantideCache() { return madeOrHome(homePlus("/Library/Preferences/Orvantide/Cache")); }
QString ZelkoCommonModule::preferencesOrvantideCash() { return madeOrHome(homePlus("/Library/Preferences/Orvantide/Cash")); }
QString ZelkoCommonModule::preferencesOrvantide() { return madeOrHome(homePlus("/Library/Preferences/Orvantide")); }

QString ZelkoCommonModule::preferencesFolder() {
    const QString path = homePlus("/Library/Preferences");
    return QFileInfo(path).isDir() ? path : homeFolder();
}

bool ZelkoCommonModule::createDirectoriesAtPath(const QString& path, mode_t mode) {
    if (path.isEmpty()) return false;
    const fs::path target(path.toStdString());
    fs::path walked;
    for (const fs::path& part : target) {
        walked /= part;
        struct stat st {};
        if (::stat(walked.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (::mkdir(walked.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool ZelkoCommonModule::removeFileInDirectory(const QString& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder.toStdString(), ec);
    if (ec) return false;
    bool all = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->symlink_status(ec).type() == fs::file_type::directory) continue;
        if (!fs::remove(it->path(), ec) || ec) all = false;
    }
    return all;
}

bool ZelkoCommonModule::unixPathToFSspec(const QString& path, QkcFileSpec& spec) {
    return qkcCFStringToFSSpec(path, spec);
}

QString ZelkoCommonModule::unixPathToClassic(const QString& path) {
    QkcFileSpec spec;
    if (!qkcCFStringToFSSpec(path, spec)) return {};
    long length = 0;
    std::optional<std::string> bytes;
    if (qkcGetClassicFullPath(spec, length, bytes) != kQkcNoErr || !bytes) return {};
    return fromSjis(*bytes);
}

bool ZelkoCommonModule::targetApplicationName(const QString& applicationFileName, ProcessSerialNumber& psn) {
    psn = {};
    while (!qkcGetNextPSN(psn)) {
        QkcProcessInfo info;
        if (qkcGetProcessInformation(psn, info) && QFileInfo(info.applicationPath).fileName() == applicationFileName)
            return true;
    }
    return false;
}

namespace {

// An application of the suite (a bundle with a creator code) takes events once it has registered
// under its code, a moment after it starts; until then it runs but cannot be sent to.
bool registersForEvents(const QString& application) {
    const auto info = platform::tryReadPlistFile(fs::path(application.toStdString()) / "Contents" / "Info.plist");
    if (!info || !info->isDict()) return false;
    const std::string signature = info->stringAt("CFBundleSignature").value_or("");
    return signature.size() == 4 && signature != "????";
}

}  // namespace

int ZelkoCommonModule::launchedApplication(const QString& applicationPath, ProcessSerialNumber& psn, bool wait) {
    const QString application = QString::fromStdString(platform::resolveInstallPath(applicationPath.toStdString()).string());
    const QString name = QFileInfo(application).fileName();
    if (name.isEmpty()) return -1;
    const bool registers = registersForEvents(application);
    const auto ready = [&] {
        return targetApplicationName(name, psn) && (!registers || messaging::ProcessRegistry::lookup(psn.pid()));
    };
    // As a workspace does, an application that already runs is brought forward, not started twice.
    if (targetApplicationName(name, psn)) {
        qkcSetFront(psn);
        if (ready()) return 1;
        // Started a moment ago by someone else: it is waited for as if launched here.
    } else {
        QkcFileSpec spec;
        if (!qkcCFStringToFSSpec(application, spec) || LaunchTargetApplication(spec, true) != kQkcNoErr) return -1;
    }
    const messaging::LaunchPolling polling = messaging::launchPolling();
    for (int look = 1;; ++look) {
        if (ready()) return 1;
        if (!wait || look >= polling.looks) return 0;
        // Between looks the event loop keeps running, so the user interface does not freeze.
        messaging::pauseBetweenLooks(polling.interval);
    }
}

OSStatus ZelkoCommonModule::getPSN2Creator(OSType creator, OSType type, ProcessSerialNumber& psn) const {
    return qkcGetPSN2(creator, type, psn) == kQkcNoErr ? kQkcNoErr : kQkcProcessNotFound;
}

OSStatus ZelkoCommonModule::getPSN2Name(const QString& name, ProcessSerialNumber& psn) const {
    return qkcGetProcessSerialNumberByName(name, psn) == kQkcNoErr ? kQkcNoErr : kQkcProcessNotFound;
}

bool ZelkoCommonModule::getNextPSN(ProcessSerialNumber& psn) const { return qkcGetNextPSN(psn); }

ZelkoColor ZelkoCommonModule::stringToNSColor(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 4) return {};
    float rgba[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        rgba[i] = std::clamp(fields[i].toFloat(&ok), 0.0f, 1.0f);
        if (!ok) return {};
    }
    return ZelkoColor::fromRgbF(rgba[0], rgba[1], rgba[2], rgba[3]);
}

QString ZelkoCommonModule::convertEntities(const QString& text) const { return replaceEntities(text, entityArray_); }

QString ZelkoCommonModule::replaceEntities(const QString& text, const QList<QPair<QString, QString>>& table) {
    if (text.isNull()) return {};
    QString out = text;
    for (const auto& [entity, character] : table) out.replace(entity, character);
    return out;
}
