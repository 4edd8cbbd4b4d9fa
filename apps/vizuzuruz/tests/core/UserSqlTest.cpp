/*
 * Exercises UserSql on a new dictionary file for each fixture test: adding, finding, changing,
 * deleting and listing rows. Listing runs as a sequence of makeGetItem, repeated procGetItem until
 * it returns false, and clearGetItem, while getItem fetches one row and is also followed by
 * clearGetItem. Part of speech and headword together address a row.
 */
#include "apps/vizuzuruz/core/UDETJController.h"
#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vizuzuruz;

namespace {

// Columns not named here stay empty, so a row with only the key columns can serve for lookups and
// deletions.
JERow row(const char* pos, const char* src, const char* trn, const char* str1 = "")
{
    JERow r;
    r.column[JE_PARAM::kPos] = pos;
    r.column[JE_PARAM::kSrc] = src;
    r.column[JE_PARAM::kTrn] = trn;
    r.column[JE_PARAM::str(1)] = str1;
    return r;
}

class UserSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = vizuzuruz::testing::makeDictionary(dir);
        ASSERT_TRUE(sql.initSQL(path));
    }
    QTemporaryDir dir;
    std::string path;
    UserSql sql;
};

}  // namespace

TEST_F(UserSqlTest, ListsInHeadwordOrderAndAddressesRowsByPartOfSpeechAndHeadword)
{
    EXPECT_EQ(sql.count(), 0);
    ASSERT_TRUE(sql.makeGetItem());
    JE_PARAM p;
    // On an empty dictionary starting a listing succeeds, and the first fetch reports the end.
    EXPECT_FALSE(sql.procGetItem(p));
    sql.clearGetItem();

    // はし is added as both noun and verb, which is allowed because only the pair has to be unique.
    for (const JERow& r : {row("名詞", "はし", "bridge"), row("動詞", "はし", "run"), row("名詞", "あめ", "rain")})
        ASSERT_TRUE(sql.addItem(r.param()));
    EXPECT_FALSE(sql.addItem(row("名詞", "あめ", "candy").param())) << "the stationery keeps (pos, src) unique";
    EXPECT_EQ(sql.count(), 3);

    ASSERT_TRUE(sql.makeGetItem());
    std::vector<std::string> order;
    while (sql.procGetItem(p))
        order.push_back(std::string(p.field[JE_PARAM::kSrc]) + "/" + p.field[JE_PARAM::kTrn]);
    sql.clearGetItem();
    ASSERT_EQ(order.size(), 3u);
    // Only the first place is checked, since the two はし rows share a headword and their mutual
    // order is left open.
    EXPECT_EQ(order[0], "あめ/rain");

    // Kept in a variable because the same key is used for a second lookup after the change.
    JERow key = row("動詞", "はし", "");
    JE_PARAM q = key.param();
    ASSERT_TRUE(sql.getItem(q));
    EXPECT_STREQ(q.field[JE_PARAM::kTrn], "run");
    sql.clearGetItem();

    EXPECT_TRUE(sql.existSrc(row("形容詞", "はし", "").param())) << "any part of speech counts";
    EXPECT_FALSE(sql.existSrc(row("名詞", "なし", "").param()));

    ASSERT_TRUE(sql.modItem(row("動詞", "はし", "dash", "一段").param()));
    ASSERT_TRUE(sql.delItem(row("名詞", "はし", "").param()));
    EXPECT_TRUE(sql.modItem(row("名詞", "ない", "none").param())) << "a missing row is no failure";
    EXPECT_TRUE(sql.delItem(row("名詞", "ない", "").param()));
    // Three rows less one deletion; the two calls on a missing row changed nothing.
    EXPECT_EQ(sql.count(), 2);
    q = key.param();
    ASSERT_TRUE(sql.getItem(q));
    EXPECT_STREQ(q.field[JE_PARAM::kTrn], "dash");
    EXPECT_STREQ(q.field[JE_PARAM::str(1)], "一段");
    sql.clearGetItem();
}

// Quotes and SQL text in a value must come back unchanged and leave the table intact, both when
// writing and when searching.
TEST_F(UserSqlTest, ValuesAreBoundNeverSpliced)
{
    const char* hostile = "x'); DROP TABLE JEuser; --";
    ASSERT_TRUE(sql.addItem(row("名詞", hostile, "a \"quoted\" 'text'").param()));
    EXPECT_TRUE(sql.existSrc(row("", hostile, "").param()));
    JERow key = row("名詞", hostile, "");
    JE_PARAM q = key.param();
    ASSERT_TRUE(sql.getItem(q));
    EXPECT_STREQ(q.field[JE_PARAM::kTrn], "a \"quoted\" 'text'");
    sql.clearGetItem();
    EXPECT_EQ(sql.count(), 1);
}

TEST_F(UserSqlTest, KeepsTheLastUpdateTime)
{
    // A new dictionary starts with "0", not with null.
    EXPECT_STREQ(sql.lastTime(), "0");
    ASSERT_TRUE(sql.setLastTime("2026-12-12 21:00:00"));
    EXPECT_STREQ(sql.lastTime(), "2026-12-12 21:00:00");
    sql.clearLastTime();
}

TEST(UserSql, NeverCreatesAFileAndFailsQuietlyWithoutOne)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.jud2").toStdString();
    UserSql sql;
    // The file must already exist; opening fails and leaves no empty file behind.
    EXPECT_FALSE(sql.initSQL(missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(sql.count(), 0);
    EXPECT_FALSE(sql.makeGetItem());
    // Without a dictionary the time is null, which sets it apart from the "0" of a new one.
    EXPECT_EQ(sql.lastTime(), nullptr);
    // Ending is allowed even after a failed start.
    sql.terminateSQL();
}
