// Conversions the launcher's controllers share: a stored path as it lies on this machine, and
// the Shift-JIS text the applets and the engine take.
#pragma once

#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QString>

namespace launcher_text {

// Empty for an empty path.
inline QString machinePath(const QString& path) {
    if (path.isEmpty()) return {};
    return QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
}

// Text as the engines and dictionaries are given it: characters Shift-JIS lacks folded.
inline QByteArray toEngineText(const QString& text) {
    return QByteArray::fromStdString(platform::macjapanese::engineBytes(text.toStdU16String()));
}

// Characters without a Shift-JIS form are replaced.
inline QByteArray toShiftJIS(const QString& text) {
    namespace mj = platform::macjapanese;
    return QByteArray::fromStdString(mj::fromUtf8(text.toStdString(), mj::OnError::Replace).bytes);
}

}  // namespace launcher_text
