/*
 * Looks for a file named hosts beside the application bundle and takes the replacement address
 * from it, less the line ends and blanks after it.
 */
#include "platform/appkit/HostsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace appkit {

QString hostsAddress(const QByteArray& content) {
    // For "ab \r\n" end goes from 5 down to 2, which leaves "ab"; empty content skips the loop.
    qsizetype end = content.size();
    // Line ends, blanks and anything that is no plain ASCII go from the end.
    while (end > 1) {
        const auto byte = static_cast<unsigned char>(content[end - 1]);
        if (byte >= 0x21 && byte < 0x80) break;
        --end;
    }
    return QString::fromUtf8(content.left(end));
}

HostsOverride readHostsOverride(const QString& bundlePath) {
    HostsOverride hosts;
    if (bundlePath.isEmpty()) return hosts;
    // absoluteDir() is the folder around the bundle: /Apps/X.app gives /Apps/hosts.
    const QString file = QFileInfo(bundlePath).absoluteDir().filePath(QStringLiteral("hosts"));
    if (!QFileInfo::exists(file)) return hosts;
    hosts.present = true;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) hosts.address = hostsAddress(f.readAll());
    return hosts;
}

}  // namespace appkit
