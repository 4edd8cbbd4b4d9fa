// Shared fixtures of the Japanese-to-English tests: the application's string table and an
// empty dictionary copied from the stationery.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace vizuzuruz::testing {

inline const TJStrings& strings()
{
    static const TJStrings table = TJStrings::fromFile(VIZUZURUZ_STRINGS);
    return table;
}

// A fresh copy of the built template of a new dictionary (JEStationery.jud2): its tables, no
// entry, the time "0".
inline std::string makeDictionary(const QTemporaryDir& dir, const char* name = "test.jud2")
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile::remove(path);
    if (!QFile::copy(QString::fromUtf8(VIZUZURUZ_STATIONERY), path))
        throw std::runtime_error("cannot copy the stationery to " + path.toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path.toStdString();
}

}  // namespace vizuzuruz::testing
