#pragma once

#include "platform/store/EntityDescription.h"
#include "platform/store/Value.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The store's SQLite statements: those it keeps prepared for its life (its cache, ObjectStore::
// prepared()) and takes for one use at a time, those made for one use, and how values are bound
// into them and read out of them. Internal to the store.

namespace store::detail {

// Binds a stored value; `lifetime` says whether SQLite may keep pointing at a text (SQLITE_STATIC,
// the value outlives the statement's use) or must copy it (SQLITE_TRANSIENT).
void bindValue(sqlite3_stmt* stmt, int index, const Value& value, sqlite3_destructor_type lifetime);

// Reads a column of the current row into `into`, as a field of `type` holds it. One call into the
// statement per column: the value's type and content are read off the column's value, where each
// sqlite3_column_* call checks the statement and column again (a tenth of a long fetch's time in
// SQLite). The store's connection has no mutex (see ObjectStore::open()), so the column's value needs no
// protection to be read.
void readColumn(sqlite3_stmt* stmt, int column, FieldType type, Value& into);

// A statement taken from the store's cache for one use: reset and cleared when the use ends, so
// it keeps no read lock, no half-stepped state and no pointer into values freed since.
class CachedUse {
 public:
  explicit CachedUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~CachedUse() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  CachedUse(const CachedUse&) = delete;
  CachedUse& operator=(const CachedUse&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // The value must outlive this use (texts are not copied).
  void bind(int index, const Value& value) { bindValue(stmt_, index, value, SQLITE_STATIC); }
  void bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int step() { return sqlite3_step(stmt_); }
  void reset() { sqlite3_reset(stmt_); }

 private:
  sqlite3_stmt* stmt_;
};

// Prepared statements kept at most; predicates of many shapes (an `in` of every length) would
// otherwise grow the cache without end. Past it the cache starts again.
inline constexpr size_t kMaxCachedStatements = 96;

// A statement made for one use (reading the schema, checking a file), finalized as the use ends:
// what runs once need not stay prepared in the cache.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void bind(int index, const Value& value) { bindValue(stmt_, index, value, SQLITE_TRANSIENT); }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace store::detail
