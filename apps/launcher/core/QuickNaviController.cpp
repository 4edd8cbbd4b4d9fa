/*
 * Sorts the addresses that the navigation view is asked to load, and opens the files that link
 * files point to. naviURL finds the page through the string table, and its folder is the boundary
 * that decide checks for file addresses. openLinkFile repeats decide before it reads anything, so
 * a caller cannot skip that check.
 */
#include "apps/launcher/core/QuickNaviController.h"

#include "apps/launcher/core/LauncherText.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QMimeDatabase>

QuickNaviController::QuickNaviController(Localizer localized) : localized_(std::move(localized)) {
    opener_ = [](const QString& path) {
        if (path.endsWith(QLatin1String(".app"))) {
            ProcessSerialNumber psn;
            // -1 is taken as a failed launch; the other branch reports true without learning
            // whether the opener succeeded.
            return ZelkoCommonModule::launchedApplication(path, psn, false) != -1;
        }
        openURLInBrowser(QUrl::fromLocalFile(path).toString());
        return true;
    };
}

QUrl QuickNaviController::naviURL() const {
    const QString page = launcher_text::machinePath(localized_ ? localized_(QStringLiteral("NaviURL")) : QString());
    return page.isEmpty() ? QUrl() : QUrl::fromLocalFile(page);
}

QString QuickNaviController::naviFolder() const {
    const QUrl page = naviURL();
    if (page.isEmpty()) return {};
    // The canonical form resolves symbolic links and is empty for a missing folder, which makes
    // insideFolder refuse every file.
    return QFileInfo(QFileInfo(page.toLocalFile()).absolutePath()).canonicalFilePath();
}

bool QuickNaviController::insideFolder(const QString& path) const {
    const QString folder = naviFolder();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The added slash keeps siblings out: with the folder /a/Navi, /a/Navi/x.html passes and
    // /a/Navi2/x.html does not.
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/');
}

QuickNaviController::Decision QuickNaviController::decide(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return Decision::Browser;
    if (scheme != QLatin1String("file") || !insideFolder(url.toLocalFile())) return Decision::Ignore;
    // By its type: a link file is no page.
    const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension).name();
    // The extension alone decides: .html gives text/html and loads, while an unknown extension
    // gives application/octet-stream and counts as a link file.
    return type.contains(QLatin1String("application")) ? Decision::LinkFile : Decision::Load;
}

bool QuickNaviController::openLinkFile(const QUrl& url) {
    if (decide(url) != Decision::LinkFile) return false;
    const QString file = url.toLocalFile();
    const auto link = platform::tryReadPlistFile(file.toStdString());
    if (!link || !link->isDict()) return false;
    const auto path = link->stringAt("Path");
    if (!path || path->empty()) return false;
    const QString target = launcher_text::machinePath(QString::fromStdString(*path));
    if (!QFileInfo::exists(target)) return false;
    const bool opened = opener_ && opener_(target);
    if (link->stringAt("Script"))
        qInfo("OrvantideMenu: the link file %s names a script, which is not run", qPrintable(QFileInfo(file).fileName()));
    return opened;
}
