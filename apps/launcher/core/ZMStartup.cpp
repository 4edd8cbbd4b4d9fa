/*
 * Works on files and folders by path, with no state shared between the functions, so they do not
 * depend on each other's order. Failures of the file system are not raised: they show only in the
 * returned path, count or flag, and clearFolder() does not tell of them at all. The badge function
 * at the end touches no files and only turns a count into drawing values.
 */
#include "apps/launcher/core/ZMStartup.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The "Name" of the file's "Version" dictionary, when the file reads as a plist that has one.
std::optional<std::string> versionName(const QString& file) {
    const auto plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist || !plist->isDict()) return std::nullopt;
    const platform::PlistValue* version = plist->find("Version");
    if (!version || !version->isDict()) return std::nullopt;
    return version->stringAt("Name");
}

QString installPath(const QString& path) {
    if (path.isEmpty()) return {};
    return QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
}

}  // namespace

QString cleanUpUserStyleFile(const QString& installedFile, const QString& userFile) {
    const auto installed = versionName(installedFile);
    const auto user = versionName(userFile);
    if (!installed || !user || *installed == *user) return {};
    // Moved aside under a name not yet taken, so that a user's styles are never lost.
    QString aside = userFile + QStringLiteral(".moved");
    // The first free name wins: ".moved", then ".moved-2", ".moved-3" and so on.
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = userFile + QStringLiteral(".moved-%1").arg(n);
    return QFile::rename(userFile, aside) ? aside : QString();
}

int copyMissingEntries(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty()) return 0;
    const QDir source(from);
    if (!source.exists()) return 0;
    int copied = 0;
    // Only files are listed, so subfolders are not copied.
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = to + u'/' + entry.fileName();
        // exists() follows a link and is false for a dangling one, so the link test is what keeps
        // such an entry from being treated as free.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        if (QFile::copy(entry.filePath(), target)) ++copied;
    }
    return copied;
}

PelmarkDetection detectPelmark(const QString& storedPath, const std::function<QString(const QString&)>& localized) {
    PelmarkDetection found;
    if (!storedPath.isEmpty() && QFileInfo::exists(installPath(storedPath))) {
        found.path = installPath(storedPath);
        const QString edition5 = QFileInfo(localized(QStringLiteral("Pelmark5Path"))).fileName();
        // A stored path that exists beats the search below. It can only yield 1 or 2; item 3 comes
        // from the search alone.
        found.item = QFileInfo(storedPath).fileName() == edition5 ? 1 : 2;
        return found;
    }
    static const std::pair<const char*, int> kOrder[] = {
        {"QkedPelmark6Path", 3}, {"Pelmark6LionPath", 2}, {"Pelmark6Path", 2}, {"Pelmark5Path", 1}};
    // The first path that exists decides, so edition 5 is reported only when none of the edition 6
    // paths is there.
    for (const auto& [key, item] : kOrder) {
        const QString path = localized(QString::fromLatin1(key));
        if (!path.isEmpty() && QFileInfo::exists(installPath(path))) {
            found.item = item;
            found.path = installPath(path);
            return found;
        }
    }
    return found;
}

void clearFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.exists()) return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link; descending into it would empty a folder outside
        // this one.
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
        else QFile::remove(entry.filePath());
    }
}

bool makeDesktopLink(const QString& desktopFolder, const QString& target) {
    if (desktopFolder.isEmpty() || target.isEmpty() || !QFileInfo(desktopFolder).isDir()) return false;
    QString name = QFileInfo(target).fileName();
    // "Foo.app" gives a link named "Foo".
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    const QString link = desktopFolder + u'/' + name;
    if (QFileInfo::exists(link) || QFileInfo(link).isSymLink()) return false;
    return QFile::link(target, link);
}

NewsBadge newsBadge(int count) {
    NewsBadge badge;
    if (count <= 0) return badge;
    badge.on = true;
    badge.text = QString::number(count);
    // The font shrinks as the number widens: 7 is drawn at size 12, 15 at size 9, and 20 or more
    // at size 8.
    if (count <= 9) badge.fontSize = 12, badge.x = 15, badge.y = 17;
    else if (count <= 19) badge.fontSize = 9, badge.x = 13, badge.y = 18;
    else badge.fontSize = 8, badge.x = 14, badge.y = 19;
    return badge;
}
