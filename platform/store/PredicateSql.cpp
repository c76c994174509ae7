#include "platform/store/ObjectStore.h"

#include "platform/store/StatementCache.h"
#include "platform/store/StoreTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

// A fetch: its predicate checked against the entity, written as SQL with bound values, sorted and
// cut by SQLite, and evaluated by the same rules on the unsaved objects merged in.

namespace store {

namespace {

using detail::appendQuoted;
using detail::CachedUse;
using detail::failure;
using detail::kMaxCachedStatements;
using detail::kRowId;
using detail::Table;

// A predicate checked against one entity: field indices instead of names, values of the field's
// kind. The same tree is written as SQL (with parameters) and evaluated on unsaved objects.
struct Resolved {
  Predicate::Op op = Predicate::Op::True;
  size_t field = 0;
  std::vector<Value> values;
  std::vector<Resolved> children;
};

Result<void> resolve(const Predicate::Node& node, const EntityDescription& entity, Resolved& out) {
  out.op = node.op;
  using Op = Predicate::Op;
  switch (node.op) {
    case Op::True: return {};
    case Op::And:
    case Op::Or:
    case Op::Not:
      for (const auto& child : node.children) {
        out.children.emplace_back();
        if (auto r = resolve(*child, entity, out.children.back()); !r) return r;
      }
      return {};
    default: break;
  }
  auto index = entity.indexOf(node.field);
  if (!index) return Error{entity.name() + " has no field \"" + node.field + "\""};
  out.field = *index;
  FieldType type = entity.fields()[*index].type;
  // Operands keep their own value (a fraction compared with an integer field stays a fraction);
  // only their kind must fit the field's.
  for (const Value& v : node.values) {
    bool fits = isUnset(v) || (type == FieldType::Text) == std::holds_alternative<std::string>(v);
    if (!fits)
      return Error{describe(v) + " cannot be compared with the " + toString(type) + " field " + entity.name() + "." +
                   node.field};
    out.values.push_back(v);
  }
  return {};
}

// Comparisons with an unset field give SQL's NULL, which WHERE, AND and OR treat as false, as the
// in-memory rule does; only NOT would turn it the wrong way, so NOT is written as "IS NOT 1". Plain
// comparisons (no coalesce around the column) let SQLite answer them through the field's index.
void writeSql(const Resolved& p, const EntityDescription& entity, std::string& sql, std::vector<Value>& binds) {
  using Op = Predicate::Op;
  // Written into the statement's text in place: a fetch builds it each time to find its prepared
  // statement, and temporaries per operand were a good part of a short fetch.
  auto column = [&] { appendQuoted(sql, entity.fields()[p.field].name); };
  auto compare = [&](const char* op) {
    column();
    sql += ' ';
    sql += op;
    sql += " ?";
    binds.push_back(p.values[0]);
  };
  switch (p.op) {
    case Op::True: sql += "1"; break;
    case Op::Equal:
      column();
      sql += " IS ?";
      binds.push_back(p.values[0]);
      break;
    case Op::NotEqual:
      column();
      sql += " IS NOT ?";
      binds.push_back(p.values[0]);
      break;
    case Op::Less: compare("<"); break;
    case Op::LessOrEqual: compare("<="); break;
    case Op::Greater: compare(">"); break;
    case Op::GreaterOrEqual: compare(">="); break;
    case Op::In:
      if (p.values.empty()) {
        sql += "0";
        break;
      }
      column();
      sql += " IN (";
      for (size_t i = 0; i < p.values.size(); ++i) {
        sql += i ? ", ?" : "?";
        binds.push_back(p.values[i]);
      }
      sql += ")";
      break;
    case Op::And:
    case Op::Or:
      sql += "(";
      for (size_t i = 0; i < p.children.size(); ++i) {
        if (i) sql += p.op == Op::And ? " AND " : " OR ";
        writeSql(p.children[i], entity, sql, binds);
      }
      sql += ")";
      break;
    case Op::Not:
      sql += "((";
      writeSql(p.children[0], entity, sql, binds);
      sql += ") IS NOT 1)";
      break;
  }
}

// Order of two set values of one field, as SQLite orders them: numbers by value, texts byte by
// byte, numbers before texts.
int compareValues(const Value& a, const Value& b) {
  auto* sa = std::get_if<std::string>(&a);
  auto* sb = std::get_if<std::string>(&b);
  if (sa && sb) {
    int c = sa->compare(*sb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (sa) return 1;
  if (sb) return -1;
  auto number = [](const Value& v) -> long double {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<long double>(*i);
    return static_cast<long double>(std::get<double>(v));
  };
  if (auto* ia = std::get_if<int64_t>(&a), *ib = std::get_if<int64_t>(&b); ia && ib)
    return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
  long double x = number(a), y = number(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool matches(const Resolved& p, const Object& object) {
  using Op = Predicate::Op;
  switch (p.op) {
    case Op::True: return true;
    case Op::And:
      return std::all_of(p.children.begin(), p.children.end(), [&](const Resolved& c) { return matches(c, object); });
    case Op::Or:
      return std::any_of(p.children.begin(), p.children.end(), [&](const Resolved& c) { return matches(c, object); });
    case Op::Not: return !matches(p.children[0], object);
    default: break;
  }
  const Value& v = object.values()[p.field];
  auto equal = [&](const Value& operand) {
    if (isUnset(operand) || isUnset(v)) return isUnset(operand) && isUnset(v);
    return compareValues(v, operand) == 0;
  };
  switch (p.op) {
    case Op::Equal: return equal(p.values[0]);
    case Op::NotEqual: return !equal(p.values[0]);
    case Op::In:
      return !isUnset(v) &&
             std::any_of(p.values.begin(), p.values.end(), [&](const Value& o) { return !isUnset(o) && equal(o); });
    default: break;
  }
  if (isUnset(v) || isUnset(p.values[0])) return false;
  int c = compareValues(v, p.values[0]);
  switch (p.op) {
    case Op::Less: return c < 0;
    case Op::LessOrEqual: return c <= 0;
    case Op::Greater: return c > 0;
    case Op::GreaterOrEqual: return c >= 0;
    default: return false;
  }
}

}  // namespace

Result<std::vector<ObjectRef>> ObjectStore::fetch(const EntityDescription& entity, const Predicate& predicate,
                                                  const std::vector<SortDescriptor>& sort, size_t limit) {
  auto declared = table(entity);
  if (!declared) return declared.failure();
  auto t = *declared;
  Resolved resolved;
  if (auto r = resolve(predicate.root(), *t->entity, resolved); !r)
    return failure("refused a fetch of " + entity.name() + ": " + r.error());
  std::vector<std::pair<size_t, bool>> order;  // field index, ascending
  for (const auto& s : sort) {
    auto index = t->entity->indexOf(s.field);
    if (!index)
      return failure("refused a fetch of " + entity.name() + " sorted by the unknown field \"" + s.field + "\"");
    order.emplace_back(*index, s.ascending);
  }

  // The file's rows come sorted by SQLite; unsaved objects, matched and sorted in memory by the
  // same rules, are merged in. Both orders end with the insertion order, so no two objects tie.
  auto before = [&](const ObjectRef& a, const ObjectRef& b) {
    for (auto [field, ascending] : order) {
      const Value& x = a->values_[field];
      const Value& y = b->values_[field];
      int c = isUnset(x) ? (isUnset(y) ? 0 : -1) : isUnset(y) ? 1 : compareValues(x, y);
      if (c != 0) return ascending ? c < 0 : c > 0;
    }
    return a->id_ < b->id_;
  };
  std::vector<ObjectRef> unsaved;
  for (const auto& [id, object] : t->pending)
    if (matches(resolved, *object)) unsaved.push_back(object);
  std::sort(unsaved.begin(), unsaved.end(), before);

  std::vector<ObjectRef> saved;
  if (db_ && t->made) {
    if (statements_.size() >= kMaxCachedStatements) finalizeStatements();
    std::string sql;
    sql.reserve(t->selectSql.size() + 128);
    sql += t->selectSql;
    sql += " WHERE ";
    std::vector<Value> binds;
    if (t->removedBelow > 0) {
      sql += std::string(kRowId) + " >= ? AND ";
      binds.emplace_back(t->removedBelow);
    }
    writeSql(resolved, *t->entity, sql, binds);
    sql += " ORDER BY ";
    for (auto [field, ascending] : order) {
      appendQuoted(sql, t->entity->fields()[field].name);
      sql += ascending ? " ASC, " : " DESC, ";
    }
    sql += kRowId;
    // SQLite stops after the rows asked for (and those an unsaved change may stand in for), so a
    // page of a long sorted list is read without sorting all of it.
    if (limit) sql += " LIMIT ?";
    CachedUse s(prepared(sql));
    if (!s.ok()) return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
    for (size_t i = 0; i < binds.size(); ++i) s.bind(static_cast<int>(i + 1), binds[i]);
    if (limit)
      s.bind(static_cast<int>(binds.size() + 1), static_cast<int64_t>(limit + t->pending.size() + t->removed.size()));
    if (limit) saved.reserve(limit);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      int64_t id = sqlite3_column_int64(s.get(), 0);
      // Unsaved changes win over the file: changed objects were matched in memory above.
      if ((!t->removed.empty() && t->removed.count(id)) || (!t->pending.empty() && t->pending.count(id))) continue;
      saved.push_back(liveObject(t, id, s.get()));
      // The rows come in order: past `limit` of them none can be among the first `limit`.
      if (limit && saved.size() >= limit) break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
  }
  if (unsaved.empty()) {
    if (limit && saved.size() > limit) saved.resize(limit);
    return saved;
  }
  std::vector<ObjectRef> found;
  found.reserve(saved.size() + unsaved.size());
  std::merge(saved.begin(), saved.end(), unsaved.begin(), unsaved.end(), std::back_inserter(found), before);
  if (limit && found.size() > limit) found.resize(limit);
  return found;
}

}  // namespace store
