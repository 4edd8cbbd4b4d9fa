/*
 * Carries out each job as one run of an external engine program: the input goes into a file in the
 * temporary folder, the command line is built from the settings and the remembered style, and the
 * property list left behind is cut down to the keys the caller wants. The three jobs share run(),
 * which blocks until the engine has ended. They also reuse the same file names, so a job has to
 * finish before the next one begins.
 */
#include "outside/textserver/TextServerModule.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtDebug>

namespace textserver {

using platform::PlistDict;
using platform::PlistValue;

TextServerModule::TextServerModule(Settings settings)
    : settings_(std::move(settings)), work_(QDir::tempPath() + QStringLiteral("/textserver-XXXXXX")) {
    // QTemporaryDir makes the folder 0700: the texts stay the user's own.
}

// Both values are only stored here, and the next run() puts them on its command line. An empty
// path leaves out "-i" and a negative style leaves out "-s".
void TextServerModule::setStyle(const QString& stylePath, int style) {
    stylePath_ = stylePath;
    style_ = style;
}

// A short write counts as failure, so the engine is not started on a cut-off text. The file closes
// when `source` goes out of scope, which is before the caller starts the engine.
bool TextServerModule::writeSource(const QByteArray& shiftJis) {
    QFile source(file("Source.txt"));
    if (!source.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    source.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return source.write(shiftJis) == shiftJis.size();
}

std::optional<PlistValue> TextServerModule::run(const QStringList& arguments, bool wantResult) {
    const QString result = file("Result.plist");
    // The name is the same for each run; without the removal, an engine that exits with 0 but
    // writes nothing would seem to have given the previous job's answer.
    QFile::remove(result);
    QStringList args;
    if (settings_.medical) args << QStringLiteral("-m");
    if (!stylePath_.isEmpty()) args << QStringLiteral("-i") << stylePath_;
    if (style_ >= 0) args << QStringLiteral("-s") << QString::number(style_);
    // The shared options come first: a medical split under style 3 becomes -m -i path -s 3 -e
    // Source.txt -j -r Result.plist.
    args << arguments;
    if (wantResult) args << QStringLiteral("-r") << result;

    QProcess engine;
    engine.setProgram(settings_.enginePath);
    engine.setArguments(args);
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.start();
    if (!engine.waitForStarted() || !engine.waitForFinished(settings_.timeoutMs)) {
        qWarning().noquote() << "TextServer: textengine did not run:" << settings_.enginePath;
        // This also covers the timeout, when the engine is still running; it is killed and given
        // up to five seconds to go before the QProcess is destroyed.
        engine.kill();
        engine.waitForFinished(5000);
        return std::nullopt;
    }
    // The exit code has a meaning only after a normal exit, so a crash is tested for first.
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0) {
        qWarning().noquote() << "TextServer: textengine ended with status" << engine.exitCode();
        return std::nullopt;
    }
    // The empty dictionary only stands for success; learn() asks just whether there is a value.
    if (!wantResult) return PlistValue(PlistDict{});
    std::optional<PlistValue> read = platform::tryReadPlistFile(result.toStdString());
    if (!read || !read->isDict()) return std::nullopt;
    return read;
}

std::optional<PlistValue> TextServerModule::split(const QByteArray& shiftJis) {
    if (!writeSource(shiftJis)) return std::nullopt;
    std::optional<PlistValue> result = run({QStringLiteral("-e"), file("Source.txt"), QStringLiteral("-j")}, true);
    if (!result) return std::nullopt;
    PlistDict answer;
    const platform::PlistArray* sentences = result->arrayAt("Sentence");
    // A result without the list still succeeds, with an empty array; only a failed run gives
    // nothing.
    answer["Sentence"] = sentences ? *sentences : platform::PlistArray{};
    return PlistValue(std::move(answer));
}

std::optional<PlistValue> TextServerModule::translate(const QByteArray& shiftJis) {
    if (!writeSource(shiftJis)) return std::nullopt;
    std::optional<PlistValue> result = run({QStringLiteral("-e"), file("Source.txt")}, true);
    if (!result) return std::nullopt;
    PlistDict answer;
    const platform::PlistArray* sentences = result->arrayAt("Sentence");
    answer["Sentence"] = sentences ? *sentences : platform::PlistArray{};
    const PlistValue* info = result->find("DictInfoEJ");
    answer["DictInfoEJ"] = info && info->isDict() ? *info : PlistValue(PlistDict{});
    return PlistValue(std::move(answer));
}

bool TextServerModule::learn(const QByteArray& request) {
    // Only a readable request reaches the engine.
    try {
        if (!platform::parsePlist(request.toStdString()).isDict()) return false;
    } catch (const platform::PlistError&) {
        return false;
    }
    // The local `file` hides the method of that name, hence the this-> in its own initialiser.
    QFile file(this->file("Learning.plist"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(request) != request.size()) return false;
    // Closing flushes the buffered request to disk before the engine opens it.
    file.close();
    return run({QStringLiteral("-p"), file.fileName()}, false).has_value();
}

TextServerModule::Settings TextServerModule::settingsFor(const QString& bundlePath) {
    Settings settings;
    // The general edition keeps its modules under ZelkoEiwa, the medical one under Hesperon.
    settings.medical = !bundlePath.contains(QStringLiteral("/ZelkoEiwa/"));
    const char* plist = settings.medical ? "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist"
                                         : "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoPath.plist";
    const std::optional<PlistValue> paths = platform::tryReadPlistFile(platform::resolveInstallPath(plist));
    // If the list, its ModulePath or the engine entry is absent, enginePath stays empty; the
    // module can still be built, but its runs fail to start.
    const PlistValue* modules = paths ? paths->find("ModulePath") : nullptr;
    const std::optional<std::string> engine = modules ? modules->stringAt("PathTEModule") : std::nullopt;
    if (engine) settings.enginePath = QString::fromStdString(platform::resolveInstallPath(*engine).string());
    return settings;
}

}  // namespace textserver
