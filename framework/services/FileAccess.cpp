/*
 * Works out the user's folders and makes missing levels on the way, so that callers get a path
 * rather than an error. Cache paths grow one level at a time from the preferences folder, while
 * document and application folders go through qkcCreateFolder. Where a cache level fails the
 * answer is /tmp, and for documents it is the home folder. No result is kept between calls, so
 * each call looks at the disk again.
 */
#include "framework/services/FileAccess.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/QkcFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTmp = QStringLiteral("/tmp");

QString home() { return qkcUserFolderCreateCopy(); }

// One level: reuses an existing folder, makes a missing one.
bool makeLevel(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    // mkdir makes one level only, so the parent must exist. EEXIST passes when something else made
    // the folder after the check above; a plain file of that name still fails.
    return ::mkdir(path.toUtf8().constData(), 0777) == 0 || (errno == EEXIST && QFileInfo(path).isDir());
}

// The levels below `base`, made one after the other; null when one cannot be.
QString makeLevels(QString path, std::initializer_list<const char*> levels) {
    // Each level brings its own slash, and levels made before a failure stay on the disk.
    for (const char* level : levels) {
        path += QLatin1String(level);
        if (!makeLevel(path)) return {};
    }
    return path;
}

QString orFallback(const QString& made, const QString& fallback) { return made.isNull() ? fallback : made; }

// The user's preferences folder, which every account has (made here for a fresh home).
QString preferencesFolder() {
    const QString path = home() + QLatin1String("/Library/Preferences");
    return qkcCreateFolder(path) == kQkcNoErr ? path : QString();
}

}  // namespace

QString FileAccess::filePathCacheQKED() {
    const QString prefs = preferencesFolder();
    return prefs.isNull() ? kTmp : orFallback(makeLevels(prefs, {"/Orvantide", "/Cache", "/QKED"}), kTmp);
}

QString FileAccess::filePathCacheLAW() {
    const QString prefs = preferencesFolder();
    return prefs.isNull() ? kTmp : orFallback(makeLevels(prefs, {"/Orvantide", "/Cache", "/LAW"}), kTmp);
}

QString FileAccess::filePathDocument() {
    const QString path = home() + QLatin1String("/Documents/Orvantide");
    return qkcCreateFolder(path) == kQkcNoErr ? path : home();
}

QString FileAccess::filePathDocumentLAW() {
    // The home folder as the answer means the parent could not be made, so LAW is not tried.
    if (filePathDocument() == home()) return home();
    const QString path = home() + QLatin1String("/Documents/Orvantide/LAW");
    return qkcCreateFolder(path) == kQkcNoErr ? path : home();
}

QString FileAccess::filePathTemporaryQKED() {
    // The temporary folder is shared by every user here, so the books' prepared copies go into
    // a folder only this user can enter.
    QString base = QDir::tempPath() + QStringLiteral("/orvantide-%1").arg(::getuid());
    if (::mkdir(base.toUtf8().constData(), 0700) != 0 && errno != EEXIST) return kTmp;
    struct stat st {};
    // lstat does not follow links, so a symbolic link under this name fails the directory test.
    // The owner must be this user and the mode must give group and others nothing: 0755 & 077
    // leaves 055, so such a folder is passed over for /tmp.
    if (::lstat(base.toUtf8().constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return kTmp;
    const QString path = base + QLatin1Char('/') + QLatin1String(kOrvantideMakerIdentifier) + QLatin1String(".QKED");
    return makeLevel(path) ? path : kTmp;
}

QString FileAccess::filePathAppLibrary() {
    const QString path = home() + QLatin1String("/Library/") + hesperonMainBundleIdentifier();
    qkcCreateFolder(path);
    return path;
}

QString FileAccess::filePathAppLibraryCaches() {
    const QString path = home() + QLatin1String("/Library/Caches/") + hesperonMainBundleIdentifier();
    qkcCreateFolder(path);
    return path;
}

QString FileAccess::createPackageFolder(const QString& folder, const QString& packageName) {
    const QString package = QStringLiteral("%1/%2.app").arg(folder, packageName);
    // Parents come first because makeLevel makes a single level; the folder passed in must exist
    // already.
    if (!makeLevel(package)) return kTmp;
    const QString contents = QStringLiteral("%1/Contents").arg(package);
    if (!makeLevel(contents)) return package;
    makeLevel(QStringLiteral("%1/MacOS").arg(contents));
    const QString resources = QStringLiteral("%1/Resources").arg(contents);
    return makeLevel(resources) ? resources : package;
}
