/*
 * Runs fixed SQL texts against one open SQLite connection and passes rows around as records of
 * twenty text pointers. A connection must be opened first; until then no statement can be prepared
 * and the calls answer false, zero or null. Writes and counts use a statement of their own that is
 * finalized before returning. Reads that hand out text keep theirs open in a member, since the
 * pointers belong to it: one member serves both the listing and the single-row read, another the
 * update time. Starting a single-row read therefore ends a running listing.
 */
#include "apps/vizuzuruz/core/UserSql.h"

#include <string_view>

namespace vizuzuruz {

namespace {

// The order matches fields 2 to 19 of the record, so a result column can be copied by position.
// Changing it means changing the insert and update texts and the field indexes as well.
const char* const kColumns18 =
    "trn, str1, str2, str3, str4, str5, str6, str7,"
    " str8, str9, str10, str11, str12, str13, str14, str15, str16, str17";

std::string withColumns(std::string_view head, std::string_view tail)
{
    std::string sql;
    sql.reserve(head.size() + std::char_traits<char>::length(kColumns18) + tail.size());
    sql.append(head).append(kColumns18).append(tail);
    return sql;
}

}  // namespace

UserSql::~UserSql() { terminateSQL(); }

bool UserSql::initSQL(const std::string& path)
{
    if (database_)
        return true;
    // There is no create flag, so a missing file makes the open fail instead of leaving an empty
    // database behind.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_PRIVATECACHE;
    return sqlite3_open_v2(path.c_str(), &database_, flags, nullptr) == SQLITE_OK;
}

void UserSql::terminateSQL()
{
    // Both kept statements are finalized before the close, because sqlite3_close refuses a
    // connection that still has unfinalized statements.
    clearGetItem();
    clearLastTime();
    if (database_)
        sqlite3_close(database_);
    database_ = nullptr;
}

// Answers null without an open database or when the text does not compile. Otherwise the caller
// owns the statement and must finalize it.
sqlite3_stmt* UserSql::prepare(const std::string& text)
{
    sqlite3_stmt* statement = nullptr;
    if (!database_ || sqlite3_prepare_v2(database_, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void UserSql::bind(sqlite3_stmt* statement, int index, const char* value)
{
    // Null is stored as an empty string, not as SQL NULL. SQLITE_TRANSIENT makes SQLite copy the
    // text, so the caller's buffer need not outlive the call. Parameter indexes start at 1.
    sqlite3_bind_text(statement, index, value ? value : "", -1, SQLITE_TRANSIENT);
}

// Takes over the statement and finalizes it whatever the outcome. True means it ran to completion;
// an update or delete that matched no row also counts as done.
bool UserSql::runOnce(sqlite3_stmt* statement)
{
    if (!statement)
        return false;
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

int UserSql::count()
{
    sqlite3_stmt* statement = prepare("SELECT COUNT (*) FROM JEuser;");
    if (!statement)
        return 0;
    const int n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    return n;
}

bool UserSql::makeGetItem()
{
    clearGetItem();
    // With pos and src put in front of the eighteen shared columns, result column i is field i of
    // the record.
    itemStatement_ = prepare(withColumns("SELECT pos, src, ", " FROM JEuser ORDER BY src;"));
    return itemStatement_ != nullptr;
}

// Copies n column pointers into the record from field first on. The text stays SQLite's, and a
// NULL column gives a null pointer.
static void pointAt(sqlite3_stmt* statement, JE_PARAM& row, int first, int n)
{
    for (int i = 0; i < n; ++i)
        row.field[first + i] = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
}

bool UserSql::procGetItem(JE_PARAM& row)
{
    // The end of the listing and a failed step both answer false, and the record keeps its earlier
    // pointers.
    if (!itemStatement_ || sqlite3_step(itemStatement_) != SQLITE_ROW)
        return false;
    pointAt(itemStatement_, row, 0, 20);
    return true;
}

void UserSql::clearGetItem()
{
    if (itemStatement_)
        sqlite3_finalize(itemStatement_);
    itemStatement_ = nullptr;
}

bool UserSql::getItem(JE_PARAM& row)
{
    clearGetItem();
    itemStatement_ = prepare(withColumns("SELECT ", " FROM JEuser WHERE pos = ? AND src = ?;"));
    if (!itemStatement_)
        return false;
    bind(itemStatement_, 1, row.field[JE_PARAM::kPos]);
    bind(itemStatement_, 2, row.field[JE_PARAM::kSrc]);
    if (sqlite3_step(itemStatement_) != SQLITE_ROW)
        return false;
    // Result column 0 is trn and goes to field 2; column 17 is str17 and goes to field 19. The
    // statement stays open so that these pointers remain valid.
    pointAt(itemStatement_, row, JE_PARAM::kTrn, 18);
    return true;
}

bool UserSql::addItem(const JE_PARAM& row)
{
    sqlite3_stmt* statement = prepare(
        "INSERT INTO JEuser (pos, src, trn, str1, str2, str3, str4, str5,"
        " str6, str7, str8, str9, str10, str11, str12, str13, str14,"
        " str15, str16, str17) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
    if (!statement)
        return false;
    // Field i goes to parameter i + 1: pos to 1, src to 2, str17 to 20. An insert the table
    // rejects makes the step end in an error, and so answers false.
    for (int i = 0; i < 20; ++i)
        bind(statement, i + 1, row.field[i]);
    return runOnce(statement);
}

bool UserSql::delItem(const JE_PARAM& row)
{
    sqlite3_stmt* statement = prepare("DELETE FROM JEuser WHERE pos = ? AND src = ?;");
    if (!statement)
        return false;
    bind(statement, 1, row.field[JE_PARAM::kPos]);
    bind(statement, 2, row.field[JE_PARAM::kSrc]);
    return runOnce(statement);
}

bool UserSql::modItem(const JE_PARAM& row)
{
    sqlite3_stmt* statement = prepare(
        "UPDATE JEuser SET trn = ?, str1 = ?, str2 = ?, str3 = ?, str4 = ?,"
        " str5 = ?, str6 = ?, str7 = ?, str8 = ?, str9 = ?, str10 = ?,"
        " str11 = ?, str12 = ?, str13 = ?, str14 = ?, str15 = ?, str16 = ?,"
        " str17 = ? WHERE pos = ? AND src = ?;");
    if (!statement)
        return false;
    // The key comes last in this text: parameters 1 to 18 take fields 2 to 19, and 19 and 20 take
    // pos and src. The key itself is not changed.
    for (int i = 0; i < 18; ++i)
        bind(statement, i + 1, row.field[JE_PARAM::kTrn + i]);
    bind(statement, 19, row.field[JE_PARAM::kPos]);
    bind(statement, 20, row.field[JE_PARAM::kSrc]);
    return runOnce(statement);
}

bool UserSql::existSrc(const JE_PARAM& row)
{
    sqlite3_stmt* statement = prepare("SELECT COUNT (*) FROM JEuser WHERE src = ?;");
    if (!statement)
        return false;
    bind(statement, 1, row.field[JE_PARAM::kSrc]);
    // COUNT yields one row even without a match, so the number has to be tested too.
    const bool found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    return found;
}

const char* UserSql::lastTime()
{
    clearLastTime();
    timeStatement_ = prepare("SELECT lastUpdate FROM JEtime;");
    if (!timeStatement_ || sqlite3_step(timeStatement_) != SQLITE_ROW)
        return nullptr;
    // The statement is left open because the returned text belongs to it.
    return reinterpret_cast<const char*>(sqlite3_column_text(timeStatement_, 0));
}

bool UserSql::setLastTime(const char* text)
{
    clearLastTime();
    sqlite3_stmt* statement = prepare("UPDATE JEtime SET lastUpdate = ?;");
    if (!statement)
        return false;
    bind(statement, 1, text);
    return runOnce(statement);
}

void UserSql::clearLastTime()
{
    if (timeStatement_)
        sqlite3_finalize(timeStatement_);
    timeStatement_ = nullptr;
}

}  // namespace vizuzuruz
