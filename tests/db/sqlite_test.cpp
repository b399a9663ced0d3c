// The SQLite wrapper: error texts, NULL defaults, columns by name, values.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/db/sqlite.h"
#include "tests/support/temp_dir.h"

namespace {

using keyward::db::Database;
using keyward::db::DbException;
using keyward::db::Query;

// Each test gets an empty, newly created database file.
class Wrapper : public testing::Test {
 protected:
  kwtest::TempDir dir;
  Database db = Database::Create(dir.File("w.db"));
};

TEST_F(Wrapper, ErrorsCarryCodeNameAndText) {
  try {
    db.Execute("SELECT * FROM nosuch");
    FAIL();
  } catch (const DbException& e) {
    EXPECT_EQ(e.code(), 1);
    // Error texts read NAME[code]: message, where the code is SQLite's own result code.
    EXPECT_STREQ(e.what(), "SQLITE_ERROR[1]: no such table: nosuch");
  }
  db.Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b CHAR)");
  db.Execute("INSERT INTO t VALUES (1, 'x')");
  try {
    db.Execute("INSERT INTO t VALUES (1, 'y')");
    FAIL();
  } catch (const DbException& e) {
    EXPECT_EQ(e.code(), 19);
    EXPECT_STREQ(e.what(), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.a");
  }
  Query q = db.ExecQuery("SELECT a, b FROM t");
  try {
    q.GetString("c");
    FAIL();
  } catch (const DbException& e) {
    // Code 1000 is the wrapper's own error for a column name the result does not have.
    EXPECT_EQ(e.code(), 1000);
    EXPECT_STREQ(e.what(), "CPPSQLITE_ERROR[1000]: Invalid field name requested");
  }
  EXPECT_STREQ(keyward::db::ResultCodeName(12345), "UNKNOWN_ERROR");
  // A statement with a placeholder but no bound value throws instead of binding NULL.
  EXPECT_THROW(db.Execute("SELECT ?", {}), DbException);  // a value missing
}

TEST_F(Wrapper, RowsColumnsAndNulls) {
  db.Execute("CREATE TABLE t (a INTEGER, b CHAR)");
  db.Execute("INSERT INTO t VALUES (?, ?)", {1, "one"});
  // nullptr binds NULL. LastRowId then reports this second row as 2.
  db.Execute("INSERT INTO t VALUES (?, ?)", {nullptr, nullptr});
  EXPECT_EQ(db.LastRowId(), 2);
  Query q = db.ExecQuery("SELECT a, b FROM t ORDER BY rowid");
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.GetInt("a"), 1);
  EXPECT_EQ(q.GetString(1), "one");
  q.NextRow();
  EXPECT_TRUE(q.IsNull(0));
  // The fallback arguments apply only when the column is NULL.
  EXPECT_EQ(q.GetInt(0, -7), -7);
  EXPECT_EQ(q.GetString("b", "dflt"), "dflt");
  q.NextRow();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM t WHERE b = ?", {"one"}), 1);
}

TEST_F(Wrapper, TextWithZeroBytesAndBlobsRoundTrip) {
  db.Execute("CREATE TABLE t (v)");
  // Five bytes, one of them zero. The length must survive, so nothing may cut the text at the
  // zero.
  const std::string bytes("a\0b'c", 5);
  db.Execute("INSERT INTO t VALUES (?)", {bytes});
  // Wrapping the same bytes in Blob stores them as a blob rather than as text.
  db.Execute("INSERT INTO t VALUES (?)", {keyward::db::Blob{bytes}});
  Query q = db.ExecQuery("SELECT v, typeof(v) FROM t ORDER BY rowid");
  EXPECT_EQ(q.GetString(0), bytes);
  EXPECT_EQ(q.GetString(1), "text");
  q.NextRow();
  EXPECT_EQ(q.GetString(0), bytes);
  EXPECT_EQ(q.GetString(1), "blob");
}

TEST_F(Wrapper, TransactionsRollBackUnlessCommitted) {
  db.Execute("CREATE TABLE t (v)");
  {
    // A Transaction that is destroyed without Commit rolls back, so the insert disappears.
    keyward::db::Transaction t(db);
    db.Execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM t"), 0);
  {
    keyward::db::Transaction t(db);
    db.Execute("INSERT INTO t VALUES (1)");
    t.Commit();
  }
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM t"), 1);
}

// A reused connection serves the same file only, sees what others wrote,
// and is never handed on with a transaction or a query open.
TEST_F(Wrapper, ReusedConnectionsFollowTheFile) {
  db.Execute("CREATE TABLE t (v)");
  db.Execute("INSERT INTO t VALUES ('first')");
  const std::string path = dir.File("w.db");
  const auto value = [&] {
    // Reused gives a Database over a connection cached for this path. Letting it go keeps the
    // connection for the next call.
    Database reused = Database::Reused(path);
    return reused.ExecQuery("SELECT v FROM t").GetString(0);
  };
  const auto handle = [&] { return Database::Reused(path).handle(); };

  EXPECT_EQ(value(), "first");
  sqlite3* first = handle();
  EXPECT_EQ(handle(), first);
  db.Execute("UPDATE t SET v = 'changed'");
  EXPECT_EQ(value(), "changed");  // its cached pages and statements notice

  {  // one query text twice at once: the second gets its own statement
    Database reused = Database::Reused(path);
    // Two open queries with the same text must not share one statement, or stepping one would
    // disturb the other.
    Query outer = reused.ExecQuery("SELECT v FROM t");
    Query inner = reused.ExecQuery("SELECT v FROM t");
    EXPECT_EQ(outer.GetString(0), "changed");
    EXPECT_EQ(inner.GetString(0), "changed");
  }
  // Running both queries still leaves the one cached connection in use.
  EXPECT_EQ(handle(), first);

  {  // left inside a transaction: closed, not kept
    Database reused = Database::Reused(path);
    // The transaction is left open on purpose. The connection must then be closed instead of kept,
    // so the next handle is back in autocommit mode.
    reused.Execute("BEGIN IMMEDIATE");
  }
  EXPECT_NE(sqlite3_get_autocommit(handle()), 0);
  // The test's own connection can still write, so no lock survived.
  db.Execute("UPDATE t SET v = 'changed'");  // no lock left behind

  // Another file renamed over the path: the next call reads the new file.
  {
    Database other = Database::Create(dir.File("other.db"));
    other.Execute("CREATE TABLE t (v)");
    other.Execute("INSERT INTO t VALUES ('replaced')");
  }
  // A connection is cached for the path before the rename, so the next call has to notice that the
  // file under it changed.
  handle();
  ASSERT_EQ(std::rename(dir.File("other.db").c_str(), path.c_str()), 0);
  EXPECT_EQ(value(), "replaced");
  // Releases the cached connection at the end of the test.
  Database::CloseReused();
}

}  // namespace
