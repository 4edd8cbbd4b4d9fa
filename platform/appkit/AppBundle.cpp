/*
 * Finds the .app folder around a program file and answers questions about it. The constructor
 * reads two property lists into dictionaries, and the text lookups use only these, with the folder
 * or program name as a fallback. resourcePath() is the one lookup that goes back to the disk.
 */
#include "platform/appkit/AppBundle.h"

#include <system_error>

namespace fs = std::filesystem;

namespace appkit {

namespace {

QString text(const platform::PlistValue& dict, const char* key) {
    if (auto s = dict.stringAt(key)) return QString::fromStdString(*s);
    return {};
}

}  // namespace

const AppBundle& AppBundle::main() {
    // Built on the first call, once even when several threads arrive together. If the link cannot
    // be read, the path is empty and the result is a loose bundle with an empty name.
    static const AppBundle bundle = [] {
        std::error_code ec;
        return forExecutable(fs::read_symlink("/proc/self/exe", ec));
    }();
    return bundle;
}

AppBundle AppBundle::forExecutable(const fs::path& program) {
    // <Name>.app/Contents/MacOS/<program>
    const fs::path macos = program.parent_path();
    const fs::path contents = macos.parent_path();
    const fs::path bundle = contents.parent_path();
    // Only names are compared: /opt/Foo.app/Contents/MacOS/Foo gives /opt/Foo.app, while
    // /usr/bin/foo goes on to the loose bundle.
    if (macos.filename() == "MacOS" && contents.filename() == "Contents" && bundle.extension() == ".app")
        return AppBundle(bundle);
    AppBundle loose;
    loose.fallbackName_ = QString::fromStdString(program.filename().string());
    return loose;
}

AppBundle::AppBundle(const fs::path& bundlePath) : path_(bundlePath) {
    fallbackName_ = QString::fromStdString(bundlePath.stem().string());
    if (auto info = platform::tryReadPlistFile(bundlePath / "Contents" / "Info.plist"); info && info->isDict()) {
        info_ = std::move(*info);
        valid_ = true;
    }
    if (auto strings = platform::tryReadPlistFile(bundlePath / "Contents" / "Resources" / "Localizable.plist");
        strings && strings->isDict())
        strings_ = std::move(*strings);
}

QString AppBundle::path() const { return QString::fromStdString(path_.string()); }

QString AppBundle::name() const {
    const QString name = text(info_, "CFBundleName");
    return name.isEmpty() ? fallbackName_ : name;
}

QString AppBundle::identifier() const {
    const QString id = text(info_, "CFBundleIdentifier");
    return id.isEmpty() ? QStringLiteral("jp.orvantide.") + name() : id;
}

messaging::FourCC AppBundle::signature() const {
    const auto code = messaging::fourCCFromText(text(info_, "CFBundleSignature"));
    return code && *code != messaging::fourCC("????") ? *code : 0;
}

QString AppBundle::version() const { return text(info_, "CFBundleShortVersionString"); }

QString AppBundle::resourcePath(const QString& name, const QString& type) const {
    // A loose bundle has an empty path_; without this test the candidate would be a relative path,
    // looked up under the working directory.
    if (path_.empty() || name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const fs::path candidate = path_ / "Contents" / "Resources" / file.toStdString();
    std::error_code ec;
    return fs::is_regular_file(candidate, ec) ? QString::fromStdString(candidate.string()) : QString();
}

// The temporary byte array lives until the full expression ends, so the pointer stays valid
// throughout text().
QString AppBundle::localizedString(const QString& key) const { return text(strings_, key.toUtf8().constData()); }

}  // namespace appkit
