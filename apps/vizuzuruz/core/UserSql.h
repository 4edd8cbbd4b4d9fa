// One Japanese-to-English user dictionary: an SQLite file (".jud2") with the tables JEuser
// (one row of twenty text columns per entry, addressed by pos and src) and JEtime (the
// last-update time of the service copy). The file is never created here: the manager copies
// it from the stationery. Every value reaches SQLite as a bound parameter.
#pragma once

#include <sqlite3.h>

#include <array>
#include <string>

namespace vizuzuruz {

// A row: twenty NUL-terminated UTF-8 strings in the column order pos, src, trn, str1 ... str17.
// The record owns nothing; see UserSql for how long read pointers stay valid.
struct JE_PARAM {
    std::array<const char*, 20> field{};

    static constexpr int kPos = 0, kSrc = 1, kTrn = 2;
    static constexpr int str(int n) { return n + 2; }  // str1 ... str17

    const char*& pos() { return field[kPos]; }
    const char*& src() { return field[kSrc]; }
    const char*& trn() { return field[kTrn]; }
};

class UserSql {
public:
    UserSql() = default;
    virtual ~UserSql();
    UserSql(const UserSql&) = delete;
    UserSql& operator=(const UserSql&) = delete;

    // Opens an existing file read-write (serialized, private cache); answers true at once when a
    // database is already open. A failed open keeps its handle until terminateSQL.
    bool initSQL(const std::string& path);
    void terminateSQL();

    int count();
    // Starts a listing of all rows in src order; procGetItem steps it, pointing the record at
    // the row (valid until the next step or clearGetItem).
    bool makeGetItem();
    bool procGetItem(JE_PARAM& row);
    void clearGetItem();
    // Reads trn ... str17 of the row (pos, src) into the record; valid until clearGetItem.
    bool getItem(JE_PARAM& row);
    bool addItem(const JE_PARAM& row);
    bool delItem(const JE_PARAM& row);
    bool modItem(const JE_PARAM& row);
    // True when some row of any part of speech has this headword.
    bool existSrc(const JE_PARAM& row);

    // The last-update time; valid until clearLastTime, setLastTime or terminateSQL. Null when
    // there is none.
    const char* lastTime();
    bool setLastTime(const char* text);
    void clearLastTime();

    sqlite3* database() const { return database_; }

private:
    sqlite3_stmt* prepare(const std::string& text);
    static void bind(sqlite3_stmt* statement, int index, const char* value);
    bool runOnce(sqlite3_stmt* statement);

    sqlite3* database_ = nullptr;
    sqlite3_stmt* itemStatement_ = nullptr;
    sqlite3_stmt* timeStatement_ = nullptr;
};

}  // namespace vizuzuruz
