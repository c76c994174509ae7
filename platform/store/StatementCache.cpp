/*
 * Carries values into and out of SQLite statements and keeps one prepared statement per SQL text.
 * A fetch takes its statement from prepared(), binds parameters counted from 1, steps, and reads
 * columns counted from 0. The cache owns the statements; a borrower must reset its own, as the
 * next request for that text gets the same pointer.
 */
#include "platform/store/StatementCache.h"

#include "platform/store/ObjectStore.h"

namespace store {

namespace detail {

void bindValue(sqlite3_stmt* stmt, int index, const Value& value, sqlite3_destructor_type lifetime) {
  if (auto* i = std::get_if<int64_t>(&value))
    sqlite3_bind_int64(stmt, index, *i);
  else if (auto* d = std::get_if<double>(&value))
    sqlite3_bind_double(stmt, index, *d);
  else if (auto* s = std::get_if<std::string>(&value))
    sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), lifetime);
  else
    sqlite3_bind_null(stmt, index);
}

void readColumn(sqlite3_stmt* stmt, int column, FieldType type, Value& into) {
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    into = std::monostate();
    return;
  }
  switch (type) {
    case FieldType::Text: {
      // Text before size: this call may convert the content to UTF-8, and the byte count must be
      // that of the result.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const auto size = static_cast<size_t>(sqlite3_value_bytes(value));
      if (auto* kept = std::get_if<std::string>(&into))
        kept->assign(text ? text : "", size);
      else
        into.emplace<std::string>(text ? text : "", size);
      return;
    }
    // Rounded to float precision: a stored 0.1 reads as about 0.100000001.
    case FieldType::Float: into = static_cast<double>(static_cast<float>(sqlite3_value_double(value))); return;
    case FieldType::Double: into = sqlite3_value_double(value); return;
    case FieldType::Integer32:
    case FieldType::Boolean: {
      Value number = static_cast<int64_t>(sqlite3_value_int64(value));
      coerceToField(type, number);
      into = number;
      return;
    }
    case FieldType::Integer64: into = static_cast<int64_t>(sqlite3_value_int64(value)); return;
  }
}

}  // namespace detail

sqlite3_stmt* ObjectStore::prepared(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    // Does nothing on null, so the error stays readable through lastError(); failures are not
    // cached.
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

// Pointers handed out by prepared() dangle after this, so fetch() calls it before taking its
// statement.
void ObjectStore::finalizeStatements() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

}  // namespace store
