#pragma once
// A thin wrapper over SQLite: one connection per object, statements with
// bound values, queries read row by row, errors as exceptions whose text is
// "CODE_NAME[code]: message".
#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keyward::db {

// Result code of the wrapper's own errors.
inline constexpr int kWrapperError = 1000;

class DbException : public std::runtime_error {
 public:
  DbException(int code, const std::string& text);
  int code() const { return code_; }

 private:
  int code_;
};

// SQLite's name of a primary result code, "CPPSQLITE_ERROR" for the
// wrapper's own code, "UNKNOWN_ERROR" otherwise.
const char* ResultCodeName(int code);

// Bytes stored as a BLOB rather than TEXT.
struct Blob {
  std::string bytes;
};

// A value bound to one "?" of a statement.
class Value {
 public:
  Value(std::nullptr_t) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Blob v) : v_(std::move(v)) {}

  void BindTo(sqlite3_stmt* stmt, int index) const;

 private:
  std::variant<std::monostate, int64_t, double, std::string, Blob> v_;
};

using Values = std::initializer_list<Value>;

// Rows of a query, stepped with Eof() and NextRow(). Columns are read by
// index or by name, with a default for NULL.
class Query {
 public:
  Query(Query&& other) noexcept;
  Query& operator=(Query&& other) noexcept;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  bool Eof() const { return eof_; }
  void NextRow();
  void Finalize();

  int ColumnCount() const;
  int ColumnIndex(const char* name) const;  // throws for an unknown name
  bool IsNull(int column) const;
  std::string GetString(int column, const std::string& nullValue = "") const;
  std::string GetString(const char* name, const std::string& nullValue = "") const;
  // The column's text without a copy, valid until the next step; "" for NULL.
  std::string_view GetText(int column) const;
  int GetInt(int column, int nullValue = 0) const;
  int GetInt(const char* name, int nullValue = 0) const;
  int64_t GetInt64(int column, int64_t nullValue = 0) const;

 private:
  friend class Database;
  // inUse: the flag of a connection's cached statement, which Finalize
  // resets and hands back rather than finalizing.
  Query(sqlite3* db, sqlite3_stmt* stmt, bool* inUse = nullptr);
  void CheckColumn(int column) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool* inUse_ = nullptr;
  bool eof_ = true;
};

class Statement;

// The file and the prepared queries of a connection kept for reuse.
struct ReuseState;
struct ReuseStateDeleter {
  void operator()(ReuseState* state) const;
};

class Database {
 public:
  // Opens an existing file for reading and writing (read-only when the file
  // is); a missing file is an error, never created. Busy timeout 60 s.
  explicit Database(const std::string& path);
  // Makes a new, empty database file (for the database image and fixtures).
  static Database Create(const std::string& path);
  // Opens the file as the constructor does, taking over the connection the
  // last Reused database of this thread left on the same file (the same
  // path, device and inode) with its schema read and its pages cached. For
  // reads a browser makes on every page; the connection is kept only when
  // it is left with no transaction and no statement open. Its ExecQuery
  // statements are prepared once and kept with it.
  static Database Reused(const std::string& path);
  // Closes the connection kept for reuse by this thread.
  static void CloseReused();
  // From now on the statements this connection runs (Execute and
  // ExecQuery) are prepared once, by their text, and kept with it: for work
  // that runs the same few statements for thousands of rows.
  void KeepStatements();
  Database(Database&& other) noexcept : db_(other.db_), reuse_(std::move(other.reuse_)) {
    other.db_ = nullptr;
  }
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs a statement; returns the number of rows changed.
  int Execute(const std::string& sql, Values values = {});
  // Runs several statements without values (DDL scripts).
  void ExecuteScript(const std::string& sql);
  Query ExecQuery(const std::string& sql, Values values = {});
  // First column of the first row as an integer (counts); throws without a row.
  int ScalarInt(const std::string& sql, Values values = {});
  int64_t LastRowId() const;
  void Vacuum();

  sqlite3* handle() const { return db_; }

  // Connections made after this wait this long for a locked file. Tests
  // shorten it; everything else keeps the 60 s default.
  static void SetBusyTimeoutMs(int ms);

 private:
  friend class Statement;
  Database(const std::string& path, int flags);
  sqlite3_stmt* Prepare(const std::string& sql, Values values);
  [[noreturn]] void Throw(int code) const;

  Database() = default;

  sqlite3* db_ = nullptr;
  // Set on a Reused connection (handed back on destruction) and by
  // KeepStatements: its statements are prepared once.
  std::unique_ptr<ReuseState, ReuseStateDeleter> reuse_;
};

// A statement prepared once and run many times with other values, for work
// that repeats one statement over many rows.
class Statement {
 public:
  Statement(Database& db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Runs it with the values; returns the number of rows changed.
  int Execute(Values values);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// One transaction: rolled back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace keyward::db
