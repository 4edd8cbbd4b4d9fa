// Shared fixtures of the Japanese-to-English tests: the application's string table and an
// empty dictionary file with the stationery's tables.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace vizuzuruz::testing {

inline const TJStrings& strings()
{
    static const TJStrings table = TJStrings::fromFile(VIZUZURUZ_STRINGS);
    return table;
}

// The stationery's schema: twenty text columns, one entry per (pos, src), one time row "0".
inline std::string makeDictionary(const QTemporaryDir& dir, const char* name = "test.jud2")
{
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create " + path);
    std::string sql = "CREATE TABLE JEuser (pos TEXT, src TEXT, trn TEXT";
    for (int i = 1; i <= 17; ++i)
        sql += ", str" + std::to_string(i) + " TEXT";
    sql += ", UNIQUE(pos, src)); CREATE TABLE JEtime (lastUpdate TEXT); INSERT INTO JEtime VALUES ('0');";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot make the tables of " + path);
    return path;
}

}  // namespace vizuzuruz::testing
