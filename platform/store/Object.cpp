/*
 * Lays out a store row as one block of memory, the object followed by its field values, and gives
 * access to those values by field name. Writes pass through coerceToField, so a field holds either
 * an unset value or one in its type's form, and the first change to a saved row is reported to its
 * table. The typed readers go through value() and convert what they find without touching the
 * field. A row made without a table works the same way but reports to none.
 */
#include "platform/store/Object.h"

#include "platform/foundation/Logger.h"
#include "platform/store/StoreTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace store {

// Changes `value` only when it answers true. Unset fits every type, and text and numbers are never
// turned into each other: 3.0 becomes 3 in an integer field, while 3.5 and "3" are refused.
bool coerceToField(FieldType type, Value& value) {
  if (isUnset(value)) return true;
  switch (type) {
    case FieldType::Text: return std::holds_alternative<std::string>(value);
    case FieldType::Integer32:
    case FieldType::Integer64:
    case FieldType::Boolean: {
      int64_t n = 0;
      if (auto* i = std::get_if<int64_t>(&value)) {
        n = *i;
      } else if (auto* d = std::get_if<double>(&value)) {
        // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN
        // and infinities are refused first.
        if (!std::isfinite(*d) || *d != std::trunc(*d) || std::fabs(*d) > 9.2e18) return false;
        n = static_cast<int64_t>(*d);
      } else {
        return false;
      }
      // Keeps the low 32 bits instead of refusing a large number: 4294967297 becomes 1 and
      // 3000000000 becomes -1294967296.
      if (type == FieldType::Integer32) n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n)));
      if (type == FieldType::Boolean) n = n != 0 ? 1 : 0;
      value = n;
      return true;
    }
    case FieldType::Float:
    case FieldType::Double: {
      double d = 0;
      if (auto* i = std::get_if<int64_t>(&value))
        d = static_cast<double>(*i);
      else if (auto* r = std::get_if<double>(&value))
        d = *r;
      else
        return false;
      // Rounds to float precision at once, so a reader gets the rounded number: 0.1 reads back as
      // about 0.100000001.
      if (type == FieldType::Float) d = static_cast<double>(static_cast<float>(d));
      value = d;
      return true;
    }
  }
  return false;
}

static_assert(sizeof(Object) % alignof(Value) == 0 && alignof(Object) >= alignof(Value),
              "the values follow the object in its block");

// The values are constructed before the object, whose constructor receives a span over them. The
// block has to be released through destroy().
Object* Object::make(const std::shared_ptr<const EntityDescription>& entity, int64_t id, detail::Table* table) {
  const size_t count = entity->fields().size();
  void* block = ::operator new(sizeof(Object) + count * sizeof(Value));
  auto* values = reinterpret_cast<Value*>(static_cast<char*>(block) + sizeof(Object));
  std::uninitialized_value_construct_n(values, count);
  return new (block) Object(entity.get(), id, table, std::span<Value>(values, count));
}

void Object::destroy(Object* object) noexcept {
  // The steps are separate because the block came from a plain operator new and is larger than
  // sizeof(Object).
  object->~Object();
  ::operator delete(object);
}

Object::~Object() {
  if (table_) table_->live.erase(id_, this);
  // The span does not own the values, so they are ended by hand here, before destroy() frees the
  // block.
  std::destroy(values_.begin(), values_.end());
}

#ifndef NDEBUG
void Object::countedOnItsThread() const {
  if (maker_ == std::this_thread::get_id()) return;
  const std::string line =
      "object store: a reference to a " + entity_->name() + " was counted on another thread than the one that made it";
  foundation::log::error(line);
  // abort() runs no exit handlers, so the line must be flushed first.
  foundation::log::flush();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}
#endif

Value Object::value(const std::string& field) const {
  auto index = entity_->indexOf(field);
  if (!index) {
    foundation::log::error("object store: " + entity_->name() + " has no field \"" + field + "\"");
    return {};
  }
  return values_[*index];
}

std::optional<std::string> Object::text(const std::string& field) const {
  Value v = value(field);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

std::optional<int64_t> Object::integer(const std::string& field) const {
  Value v = value(field);
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    // A fraction is cut toward zero, so 2.9 reads as 2, although setValue() refuses 2.9 for an
    // integer field.
    if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<double> Object::real(const std::string& field) const {
  Value v = value(field);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<bool> Object::boolean(const std::string& field) const {
  Value v = value(field);
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  return std::nullopt;
}

bool Object::setValue(const std::string& field, Value value) {
  auto index = entity_->indexOf(field);
  if (!index) {
    foundation::log::error("object store: " + entity_->name() + " has no field \"" + field +
                           "\"; the value is not kept");
    return false;
  }
  FieldType type = entity_->fields()[*index].type;
  if (!coerceToField(type, value)) {
    foundation::log::error("object store: " + describe(value) + " does not fit the " + toString(type) + " field " +
                           entity_->name() + "." + field + "; the value is not kept");
    return false;
  }
  // Reached only with a value that fits, so a refused one leaves field and flags as they were.
  // Nothing is compared: setting an equal value also counts as a change.
  values_[*index] = std::move(value);
  // An object with unsaved changes is already among the store's pending ones; only the first
  // change since the last save needs to tell it.
  if (!deleted_ && !inserted_ && !changed_) {
    changed_ = true;
    if (table_) table_->notePending(id_, ObjectRef(this));
  }
  return true;
}

}  // namespace store
