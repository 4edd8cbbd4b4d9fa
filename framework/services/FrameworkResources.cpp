/*
 * Turns resource names into local paths, looks up strings in a table loaded on first use, and
 * derives the application's identifier. The string lookup finds its table through the path
 * function, and a null string carries a missing text to the variant that answers the key instead.
 */
#include "framework/services/FrameworkResources.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <mutex>

QString hesperonResourcePath(const QString& fileName) {
    std::string fixed(kHesperonResourcesPath);
    fixed += '/';
    fixed += fileName.toStdString();
    return QString::fromStdString(platform::resolveInstallPath(fixed).string());
}

QString hesperonLocalizedString(const QString& key) {
    // Read once per process: the table is part of the installed framework.
    static platform::PlistValue table;
    static std::once_flag once;
    // call_once lets several threads ask at the same time; a failed read is not tried again in
    // this process.
    std::call_once(once, [] {
        if (auto v = platform::tryReadPlistFile(hesperonResourcePath(QStringLiteral("Localizable.plist")).toStdString()))
            table = std::move(*v);
    });
    if (auto s = table.stringAt(key.toStdString())) return QString::fromStdString(*s);
    return {};
}

QString hesperonMainBundleIdentifier() {
    const QString domain = QCoreApplication::organizationDomain();
    const QString name = QCoreApplication::applicationName();
    if (!domain.isEmpty() && !name.isEmpty()) {
        // With the domain "example.org" and the name "Reader" this gives "org.example.Reader";
        // stray dots leave no empty parts.
        QStringList parts = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        std::reverse(parts.begin(), parts.end());
        return parts.join(QLatin1Char('.')) + QLatin1Char('.') + name;
    }
    QString program = name;
    if (program.isEmpty()) {
        std::error_code ec;
        // The error_code overload does not throw; when the link cannot be read the program name
        // stays empty.
        program = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", ec).filename().string());
    }
    return QLatin1String(kOrvantideMakerIdentifier) + QLatin1Char('.') + program;
}

QString hesperonLocalizedStringOrKey(const QString& key) {
    const QString text = hesperonLocalizedString(key);
    return text.isNull() ? key : text;
}
