// Comparisons and paths the manager's controllers share.
#pragma once

#include "platform/Paths.h"

#include <QString>

namespace manager {

inline bool sameIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A stored installation path as it lies on this machine.
inline QString onThisMachine(const QString& path) {
    return QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
}

}  // namespace manager
