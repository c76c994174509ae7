#pragma once

#include "platform/store/EntityDescription.h"
#include "platform/store/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace store {

namespace detail {
struct Table;
}

// One row of an entity, live in memory. The store hands out one object per row: every fetch of
// the same row returns the same object, so a change made through any holder is seen by all, and
// by later fetches, before it is saved. Changes reach the file only with the store's save.
// Objects belong to the main thread, like the store.
class Object : public std::enable_shared_from_this<Object> {
 public:
  const EntityDescription& entity() const { return *entity_; }
  // Stable for the row's life and increasing in insertion order.
  int64_t objectId() const { return id_; }
  bool isDeleted() const { return deleted_; }
  bool hasChanges() const { return inserted_ || changed_; }

  // The field's value; unset (std::monostate) when never set or unknown (an unknown field is logged).
  Value value(const std::string& field) const;
  bool has(const std::string& field) const { return !isUnset(value(field)); }
  // Typed reads: nullopt when the field is unset or of another kind. Integer, flag and floating
  // fields read through integer()/boolean()/real() alike; texts only through text().
  std::optional<std::string> text(const std::string& field) const;
  std::optional<int64_t> integer(const std::string& field) const;
  std::optional<double> real(const std::string& field) const;
  std::optional<bool> boolean(const std::string& field) const;

  // Sets a field; an unset value clears it. A 32-bit field keeps the low 32 bits (as the column
  // type says), a flag keeps 0 or 1, a float field float precision. False (and logged) when the
  // field is unknown or the value's kind does not fit (a number for a text, a text for a number).
  bool setValue(const std::string& field, Value value);
  bool setText(const std::string& field, std::string v) { return setValue(field, Value(std::move(v))); }
  bool setInteger(const std::string& field, int64_t v) { return setValue(field, Value(v)); }
  bool setReal(const std::string& field, double v) { return setValue(field, Value(v)); }
  bool setBooleanForTesting(const std::string& field, bool v) { return setValue(field, Value(int64_t{v ? 1 : 0})); }
  bool unset(const std::string& field) { return setValue(field, Value()); }

  // Values by field index, in the entity's field order (the store's own access).
  const std::vector<Value>& values() const { return values_; }

  // `entity` lives as long as the process (the store's descriptions do: an object may outlive its
  // store, and it keeps only a plain pointer, so that a find counts no reference for every row).
  Object(const std::shared_ptr<const EntityDescription>& entity, int64_t id, detail::Table* table);
  // Leaves its table's objects alive.
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  friend class ObjectStore;
  friend struct detail::Table;
  const EntityDescription* entity_;
  int64_t id_;
  // The table whose live objects it is among, null once it is not (its table ended, or it was
  // replaced or discarded there). A plain pointer the table clears: a find makes and ends one object
  // a row, and a weak reference's counting was a good part of what that cost.
  detail::Table* table_;
  std::vector<Value> values_;
  bool inserted_ = false;
  bool changed_ = false;
  bool deleted_ = false;
};

using ObjectRef = std::shared_ptr<Object>;

// Brings a value to the kind a field of `type` holds; false when it cannot (a text for a number,
// a number for a text, a fraction for an integer).
bool coerceToField(FieldType type, Value& value);

}  // namespace store
