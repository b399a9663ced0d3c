/*
 * Wraps the SQLite C API in owning objects: Database holds one connection and prepares, binds and
 * runs SQL; Query steps through a result row by row; Statement reruns one prepared statement;
 * Transaction pairs BEGIN IMMEDIATE with a rollback unless committed. Every failure becomes a
 * DbException whose text FormatError builds from ResultCodeName. A connection with a ReuseState
 * caches its ExecQuery statements by text and lends each to one Query at a time through a shared
 * inUse flag. A Reused database destroyed while idle leaves its connection and cache in a
 * per-thread slot, which the next Reused call on the same file takes back.
 */
#include "core/db/sqlite.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <unordered_map>

namespace keyward::db {
namespace {

// Shared by all threads, hence atomic. It is read only when a connection opens or a kept one is
// taken over.
std::atomic<int> busyTimeoutMs{60000};

std::string FormatError(int code, const std::string& text) {
  // For example, code 5 with "database is locked" gives "SQLITE_BUSY[5]: database is locked".
  return std::string(ResultCodeName(code)) + "[" + std::to_string(code) + "]: " + text;
}

// Runs a statement one step, then releases it (finalize or reset); a step
// that fails throws with the connection's text, read before the release.
void StepAndRelease(sqlite3* db, sqlite3_stmt* stmt, int (*release)(sqlite3_stmt*)) {
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    const std::string text = sqlite3_errmsg(db);
    release(stmt);
    throw DbException(rc, text);
  }
  release(stmt);
}

}  // namespace

DbException::DbException(int code, const std::string& text)
    : std::runtime_error(FormatError(code, text)), code_(code) {}

// Matches primary codes only: an extended code such as SQLITE_IOERR_READ is a different number and
// falls to the default.
const char* ResultCodeName(int code) {
  switch (code) {
    case SQLITE_OK:
      return "SQLITE_OK";
    case SQLITE_ERROR:
      return "SQLITE_ERROR";
    case SQLITE_INTERNAL:
      return "SQLITE_INTERNAL";
    case SQLITE_PERM:
      return "SQLITE_PERM";
    case SQLITE_ABORT:
      return "SQLITE_ABORT";
    case SQLITE_BUSY:
      return "SQLITE_BUSY";
    case SQLITE_LOCKED:
      return "SQLITE_LOCKED";
    case SQLITE_NOMEM:
      return "SQLITE_NOMEM";
    case SQLITE_READONLY:
      return "SQLITE_READONLY";
    case SQLITE_INTERRUPT:
      return "SQLITE_INTERRUPT";
    case SQLITE_IOERR:
      return "SQLITE_IOERR";
    case SQLITE_CORRUPT:
      return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND:
      return "SQLITE_NOTFOUND";
    case SQLITE_FULL:
      return "SQLITE_FULL";
    case SQLITE_CANTOPEN:
      return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL:
      return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY:
      return "SQLITE_EMPTY";
    case SQLITE_SCHEMA:
      return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG:
      return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT:
      return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH:
      return "SQLITE_MISMATCH";
    case SQLITE_MISUSE:
      return "SQLITE_MISUSE";
    case SQLITE_NOLFS:
      return "SQLITE_NOLFS";
    case SQLITE_AUTH:
      return "SQLITE_AUTH";
    case SQLITE_FORMAT:
      return "SQLITE_FORMAT";
    case SQLITE_RANGE:
      return "SQLITE_RANGE";
    case SQLITE_NOTADB:
      return "SQLITE_NOTADB";
    case SQLITE_NOTICE:
      return "SQLITE_NOTICE";
    case SQLITE_WARNING:
      return "SQLITE_WARNING";
    case SQLITE_ROW:
      return "SQLITE_ROW";
    case SQLITE_DONE:
      return "SQLITE_DONE";
    case kWrapperError:
      return "CPPSQLITE_ERROR";
    default:
      return "UNKNOWN_ERROR";
  }
}

// std::visit calls the Binder overload for the alternative v_ holds, so a nullptr Value binds
// NULL. The index is SQLite's 1-based parameter number. Text and blobs use SQLITE_TRANSIENT, which
// makes SQLite copy the bytes, so the Value may be gone before the statement steps.
void Value::BindTo(sqlite3_stmt* stmt, int index) const {
  struct Binder {
    sqlite3_stmt* stmt;
    int index;
    int operator()(std::monostate) const { return sqlite3_bind_null(stmt, index); }
    int operator()(int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
    int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
    int operator()(const std::string& v) const {
      return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int operator()(const Blob& v) const {
      return sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()),
                               SQLITE_TRANSIENT);
    }
  };
  const int rc = std::visit(Binder{stmt, index}, v_);
  if (rc != SQLITE_OK) throw DbException(rc, sqlite3_errstr(rc));
}

// ---- Query ---------------------------------------------------------------

Query::Query(sqlite3* db, sqlite3_stmt* stmt, bool* inUse) : db_(db), stmt_(stmt), inUse_(inUse) {
  // Stepping once here makes Eof() and the first row ready at once. An empty result leaves Eof()
  // true, and a failing step releases the statement and throws out of the constructor.
  NextRow();
}

Query::Query(Query&& other) noexcept { *this = std::move(other); }

Query& Query::operator=(Query&& other) noexcept {
  if (this != &other) {
    Finalize();
    db_ = other.db_;
    stmt_ = other.stmt_;
    inUse_ = other.inUse_;
    eof_ = other.eof_;
    // The source is left holding nothing, so its destructor cannot reset or finalize the statement
    // a second time.
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
    other.eof_ = true;
  }
  return *this;
}

Query::~Query() { Finalize(); }

void Query::NextRow() {
  if (stmt_ == nullptr) throw DbException(kWrapperError, "Null Virtual Machine pointer");
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    eof_ = false;
  } else if (rc == SQLITE_DONE) {
    eof_ = true;
  } else {
    const std::string text = sqlite3_errmsg(db_);
    Finalize();
    throw DbException(rc, text);
  }
}

// A statement lent from a connection's cache (inUse_ set) is reset and handed back; any other is
// finalized. A second call does nothing, since both pointers are cleared.
void Query::Finalize() {
  if (stmt_ != nullptr && inUse_ != nullptr) {
    // A statement of a connection's cache goes back to it, ready to run.
    sqlite3_reset(stmt_);
    // Reset alone keeps the bound values; clearing them leaves nothing of this run on the shared
    // statement.
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
  } else if (stmt_ != nullptr) {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  inUse_ = nullptr;
  eof_ = true;
}

int Query::ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

void Query::CheckColumn(int column) const {
  if (stmt_ == nullptr) throw DbException(kWrapperError, "Null Virtual Machine pointer");
  if (column < 0 || column >= ColumnCount())
    throw DbException(kWrapperError, "Invalid field index requested");
}

// Names compare exactly, so case matters. With duplicate names the lowest index wins, and a
// finalized Query has no columns and always throws.
int Query::ColumnIndex(const char* name) const {
  for (int i = 0; i < ColumnCount(); ++i) {
    const char* column = sqlite3_column_name(stmt_, i);
    if (column != nullptr && std::strcmp(column, name) == 0) return i;
  }
  throw DbException(kWrapperError, "Invalid field name requested");
}

bool Query::IsNull(int column) const {
  CheckColumn(column);
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// The text is fetched before its byte count, the order SQLite needs for the count to match the
// converted text. Using the count keeps embedded NUL bytes.
std::string Query::GetString(int column, const std::string& nullValue) const {
  if (IsNull(column)) return nullValue;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Query::GetText(int column) const {
  CheckColumn(column);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Query::GetString(const char* name, const std::string& nullValue) const {
  return GetString(ColumnIndex(name), nullValue);
}

int Query::GetInt(int column, int nullValue) const {
  return IsNull(column) ? nullValue : sqlite3_column_int(stmt_, column);
}

int Query::GetInt(const char* name, int nullValue) const { return GetInt(ColumnIndex(name), nullValue); }

int64_t Query::GetInt64(int column, int64_t nullValue) const {
  return IsNull(column) ? nullValue : sqlite3_column_int64(stmt_, column);
}

// ---- Database --------------------------------------------------------------

Database::Database(const std::string& path) : Database(path, SQLITE_OPEN_READWRITE) {}

Database Database::Create(const std::string& path) {
  return Database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Database::Database(const std::string& path, int flags) {
  // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read from it when
  // present. The handle is closed either way; closing null does nothing.
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbException(rc, text);
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs.load());
}

// What a reusable connection carries with it: the file it is on, and its
// queries prepared once (by their text), each free or taken by a Query.
struct ReuseState {
  ~ReuseState() {
    for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
  }
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  std::string path;
  // Device and inode, together with the path, identify the file, so a different file now at the
  // same path is not served by the old connection.
  uint64_t device = 0;
  uint64_t inode = 0;
  std::unordered_map<std::string, Cached> statements;
};

// Defined here, where ReuseState is complete, so the header can hold it in a unique_ptr while only
// declaring it.
void ReuseStateDeleter::operator()(ReuseState* state) const { delete state; }

namespace {

// The connection a Reused database left behind.
struct KeptConnection {
  ~KeptConnection() { Close(); }
  void Close() {
    state.reset();  // its statements first
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }
  sqlite3* db = nullptr;
  std::unique_ptr<ReuseState, ReuseStateDeleter> state;
};

// One slot per thread, closed by its destructor when the thread ends, or by CloseReused.
thread_local KeptConnection keptConnection;

bool Identify(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// Whether the connection has no statement but the free ones of its cache.
bool OnlyFreeStatements(sqlite3* db, const ReuseState& state) {
  // sqlite3_next_stmt walks every statement the connection holds, so one from Prepare or a
  // Statement object makes the count exceed the cache size.
  size_t count = 0;
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr;
       stmt = sqlite3_next_stmt(db, stmt))
    ++count;
  if (count != state.statements.size()) return false;
  for (const auto& [sql, cached] : state.statements) {
    if (cached.inUse) return false;
  }
  return true;
}

}  // namespace

Database Database::Reused(const std::string& path) {
  std::unique_ptr<ReuseState, ReuseStateDeleter> identity(new ReuseState);
  identity->path = path;
  const bool known = Identify(path, identity->device, identity->inode);
  KeptConnection& kept = keptConnection;
  // No kept connection, a path stat cannot read, or any difference in path, device or inode closes
  // the kept connection and opens afresh.
  if (kept.db == nullptr || !known || kept.state->path != path || kept.state->device != identity->device ||
      kept.state->inode != identity->inode) {
    kept.Close();
    Database opened(path);
    // Only an identified file gets reuse state, so when stat failed the connection is closed on
    // destruction rather than kept.
    if (known) opened.reuse_ = std::move(identity);
    return opened;
  }
  Database taken;
  taken.db_ = kept.db;
  taken.reuse_ = std::move(kept.state);
  // The slot is emptied, so another Reused call on this thread while this database lives opens its
  // own connection.
  kept.db = nullptr;
  sqlite3_busy_timeout(taken.db_, busyTimeoutMs.load());
  return taken;
}

void Database::CloseReused() { keptConnection.Close(); }

Database::~Database() {
  if (db_ == nullptr) return;
  KeptConnection& kept = keptConnection;
  // Kept only when all of these hold: it has reuse state with a path, so KeepStatements alone
  // never qualifies; the slot is free; no transaction is open (autocommit nonzero); and every
  // statement it holds is a free cached one.
  if (reuse_ != nullptr && !reuse_->path.empty() && kept.db == nullptr && sqlite3_get_autocommit(db_) != 0 &&
      OnlyFreeStatements(db_, *reuse_)) {
    kept.db = db_;
    kept.state = std::move(reuse_);
    return;
  }
  reuse_.reset();
  sqlite3_close_v2(db_);
}

void Database::SetBusyTimeoutMs(int ms) { busyTimeoutMs = ms; }

void Database::KeepStatements() {
  if (reuse_ == nullptr) reuse_.reset(new ReuseState);
}

void Database::Throw(int code) const { throw DbException(code, sqlite3_errmsg(db_)); }

namespace {

// The count must match exactly: "?, ?" with one value throws before anything is bound. Values bind
// to parameters 1, 2 and on, in order.
void BindValues(sqlite3_stmt* stmt, Values values) {
  if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != values.size())
    throw DbException(kWrapperError, "Wrong number of values for the statement");
  int index = 1;
  for (const auto& value : values) value.BindTo(stmt, index++);
}

}  // namespace

// Only the first statement of the text is prepared. A null statement with SQLITE_OK means the text
// held none. The caller owns the returned statement; on a binding failure it is finalized here
// before rethrowing.
sqlite3_stmt* Database::Prepare(const std::string& sql, Values values) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) Throw(rc);
  if (stmt == nullptr) throw DbException(kWrapperError, "No statement in the SQL text");
  try {
    BindValues(stmt, values);
  } catch (...) {
    sqlite3_finalize(stmt);
    throw;
  }
  return stmt;
}

int Database::Execute(const std::string& sql, Values values) {
  // With a cache, the statement goes through ExecQuery so it is prepared once by its text. The
  // temporary Query dies at the semicolon, before sqlite3_changes is read.
  if (reuse_ != nullptr) {
    ExecQuery(sql, values);  // run by its first step, and handed back
    return sqlite3_changes(db_);
  }
  sqlite3_stmt* stmt = Prepare(sql, values);
  StepAndRelease(db_, stmt, sqlite3_finalize);
  return sqlite3_changes(db_);
}

void Database::ExecuteScript(const std::string& sql) {
  char* error = nullptr;
  // sqlite3_exec runs the statements in order and stops at the first failure, so earlier ones stay
  // applied. Its own message is preferred and freed with sqlite3_free.
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string text = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DbException(rc, text);
  }
}

Query Database::ExecQuery(const std::string& sql, Values values) {
  if (reuse_ == nullptr) return Query(db_, Prepare(sql, values));
  // try_emplace adds an empty entry only for new text. unordered_map nodes keep their address
  // across rehashing, so the &cached.inUse given to a Query stays valid as entries are added.
  auto [it, added] = reuse_->statements.try_emplace(sql);
  ReuseState::Cached& cached = it->second;
  if (added) {
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &cached.stmt, nullptr);
    if (rc != SQLITE_OK || cached.stmt == nullptr) {
      sqlite3_finalize(cached.stmt);
      // The failed entry is erased so the text is not left cached without a statement. Prepare
      // then repeats the prepare and throws with the connection's message.
      reuse_->statements.erase(it);
      return Query(db_, Prepare(sql, values));  // reports the error
    }
  }
  // The same text run again while its first query is still open.
  if (cached.inUse) return Query(db_, Prepare(sql, values));
  // On a bad value, the bindings made so far are cleared and inUse stays false, leaving the entry
  // free.
  try {
    BindValues(cached.stmt, values);
  } catch (...) {
    sqlite3_clear_bindings(cached.stmt);
    throw;
  }
  // Set before the Query steps; if that first step fails, Query::Finalize clears it again.
  cached.inUse = true;
  return Query(db_, cached.stmt, &cached.inUse);
}

int Database::ScalarInt(const std::string& sql, Values values) {
  Query q = ExecQuery(sql, values);
  if (q.Eof() || q.ColumnCount() < 1) throw DbException(kWrapperError, "Invalid scalar query");
  return q.GetInt(0);
}

int64_t Database::LastRowId() const { return sqlite3_last_insert_rowid(db_); }

void Database::Vacuum() { Execute("VACUUM;"); }

// ---- Statement -------------------------------------------------------------

Statement::Statement(Database& db, const std::string& sql) : db_(db.handle()), stmt_(nullptr) {
  // Prepared outside any cache, so while a Statement lives its connection fails OnlyFreeStatements
  // and is not kept for reuse.
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) db.Throw(rc);
  if (stmt_ == nullptr) throw DbException(kWrapperError, "No statement in the SQL text");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::Execute(Values values) {
  // Reset and clear come first, so a previous run that threw after binding leaves nothing behind.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt_)) != values.size()) {
    throw DbException(kWrapperError, "Wrong number of values for the statement");
  }
  int index = 1;
  for (const auto& value : values) value.BindTo(stmt_, index++);
  StepAndRelease(db_, stmt_, sqlite3_reset);
  return sqlite3_changes(db_);
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE;"); }

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

// open_ is cleared only once COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
void Transaction::Commit() {
  db_.Execute("COMMIT;");
  open_ = false;
}

}  // namespace keyward::db
