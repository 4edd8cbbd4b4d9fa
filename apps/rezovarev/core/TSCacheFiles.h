// The files the server reads and writes by name in its cache folder (and in /tmp, for office
// add-ins): the engine's source, the UTF-16 copy and the request files translated in place.
// None of them is reached through a symbolic link: a link planted under such a name must not
// make the server read a file outside the folder into a translation, nor write over one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rezovarev {

// The bytes of the regular file at `path`; nothing for a link, a FIFO, a device or a folder.
std::optional<QByteArray> readCacheFile(const QString& path);

// Writes `bytes` as the file at `path`: a new file of the user's alone (0600), made beside it
// and renamed over the name once whole, so that a reader never sees half of it and a link at
// the name is replaced, never written through. False when it cannot.
bool writeCacheFile(const QString& path, const QByteArray& bytes);

}  // namespace rezovarev
