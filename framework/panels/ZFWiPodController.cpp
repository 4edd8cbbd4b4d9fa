/*
 * Finds players by reading the mount table, keeping the volumes below the given roots and testing
 * each for the marker folder. The scan and the mount messages both end in add, which refuses
 * duplicates and makes the first player with notes the chosen one. The choice is held as a path,
 * and so paths are cleaned before they are compared.
 */
#include "framework/panels/ZFWiPodController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ZFWiPodController* gZFWiPod = nullptr;

namespace {

// The mount table writes blanks, tabs, newlines and backslashes of a path as "\ooo".
QString unescapeMountPath(const QByteArray& field) {
    // Collects bytes and decodes them only at the end, since one UTF-8 character may span several
    // bytes.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash: "\040" is octal for 32, a blank. Anything
        // that is not octal or exceeds 255, such as "\400", is kept literally.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

// The added slash keeps "/media" itself and "/media2/x" out while "/media/x" matches.
bool below(const QString& path, const QString& root) {
    const QString clean = QDir::cleanPath(root);
    return path.startsWith(clean + QLatin1Char('/'));
}

}  // namespace

ZFWiPodInfo::ZFWiPodInfo(const QString& path) : ownPath_(path) {
    const QString notes = path + QStringLiteral("/Notes");
    // Looked up once, so a Notes folder made later is noticed only when the volume is taken in
    // anew.
    if (QFileInfo(notes).isDir()) notesPath_ = notes;
}

ZFWiPodController::ZFWiPodController(const QString& mounts, const QStringList& roots)
    : mounts_(mounts), roots_(roots) {
    reloadMountedDevice();
}

QStringList ZFWiPodController::removableVolumes(const QString& mounts, const QStringList& roots) {
    QStringList volumes;
    QFile table(mounts);
    if (!table.open(QIODevice::ReadOnly)) return volumes;
    // /proc files have no size: read line by line.
    while (!table.atEnd()) {
        // The second field is the mount point; blanks inside it are escaped, so splitting at
        // blanks is enough.
        const QList<QByteArray> fields = table.readLine().trimmed().split(' ');
        if (fields.size() < 2) continue;
        const QString path = QDir::cleanPath(unescapeMountPath(fields[1]));
        for (const QString& root : roots)
            if (below(path, root)) {
                // A path can be mounted over more than once and then has several lines in the
                // table.
                if (!volumes.contains(path)) volumes << path;
                break;
            }
    }
    return volumes;
}

bool ZFWiPodController::isiPodPath(const QString& path) {
    return !path.isEmpty() && QFileInfo(path + QStringLiteral("/iPod_Control")).isDir();
}

void ZFWiPodController::add(const QString& path) {
    for (const ZFWiPodInfo& known : iPodDictionary_)
        if (known.ownPath() == path) return;
    iPodDictionary_.emplace_back(path);
    if (firstiPod_.isEmpty() && iPodDictionary_.back().hasNotes()) firstiPod_ = path;
}

bool ZFWiPodController::reloadMountedDevice() {
    iPodDictionary_.clear();
    firstiPod_.clear();
    for (const QString& volume : removableVolumes(mounts_, roots_))
        if (isiPodPath(volume)) add(volume);
    return hasiPod();
}

bool ZFWiPodController::addDevice(const QVariantMap& userInfo) {
    // Cleaning drops a trailing slash, so the path equals the form the scan stores; a missing
    // entry gives an empty path, which isiPodPath refuses.
    const QString path = QDir::cleanPath(userInfo.value(QStringLiteral("NSDevicePath")).toString());
    if (!isiPodPath(path)) return false;
    add(path);
    return true;
}

void ZFWiPodController::removeDevice(const QVariantMap& userInfo) {
    const QString path = QDir::cleanPath(userInfo.value(QStringLiteral("NSDevicePath")).toString());
    // Erased before the new choice is made, or the departed volume could be chosen again.
    std::erase_if(iPodDictionary_, [&](const ZFWiPodInfo& info) { return info.ownPath() == path; });
    if (firstiPod_ != path) return;
    firstiPod_.clear();
    for (const ZFWiPodInfo& info : iPodDictionary_)
        if (info.hasNotes()) {
            firstiPod_ = info.ownPath();
            break;
        }
}

QString ZFWiPodController::notesPath() const {
    for (const ZFWiPodInfo& info : iPodDictionary_)
        if (info.ownPath() == firstiPod_) return info.notesPath();
    return {};
}
