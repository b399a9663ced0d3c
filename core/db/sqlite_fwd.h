#pragma once
// The database wrapper's classes, for headers that only pass them by
// reference (core/db/sqlite.h has them whole, with <sqlite3.h>).
namespace keyward::db {
class Database;
class DbException;
class Query;
}  // namespace keyward::db
