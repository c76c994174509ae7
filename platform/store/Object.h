#pragma once

#include "platform/store/EntityDescription.h"
#include "platform/store/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>
#ifndef NDEBUG
#include <thread>
#endif

namespace store {

namespace detail {
struct Table;
}

class Object;

// A holder of an object of the store, counted in the object itself. A find hands out one reference
// a row and its caller ends them together, so the count is part of the object: no block of its own
// to allocate, no weak count kept beside it, and the plain pointer the store keeps of a live row
// becomes a reference by counting up. Only the store makes objects (Table::makeObject).
//
// The count is plain, not atomic: objects belong to the main thread, like the store, and no
// reference to one is copied, kept or let go on another thread (network replies, FTP transfers and
// other workers' results reach the main loop before any object is touched, and a reply's closure is
// run or dropped there). Debug builds stop at a count changed on another thread than the object's
// maker's.
class ObjectRef {
 public:
  constexpr ObjectRef() noexcept = default;
  constexpr ObjectRef(std::nullptr_t) noexcept {}
  ObjectRef(const ObjectRef& other) noexcept : ObjectRef(other.object_) {}
  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectRef& operator=(const ObjectRef& other) noexcept {
    ObjectRef(other).swap(*this);
    return *this;
  }
  ObjectRef& operator=(ObjectRef&& other) noexcept {
    ObjectRef(std::move(other)).swap(*this);
    return *this;
  }
  ~ObjectRef();

  Object* get() const noexcept { return object_; }
  Object& operator*() const noexcept { return *object_; }
  Object* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  void reset() noexcept { ObjectRef().swap(*this); }
  void swap(ObjectRef& other) noexcept { std::swap(object_, other.object_); }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) noexcept { return a.object_ == b.object_; }
  friend bool operator==(const ObjectRef& a, std::nullptr_t) noexcept { return a.object_ == nullptr; }

 private:
  friend class Object;
  friend struct detail::Table;
  friend class ObjectStore;
  // One more holder of an object the store reaches by a plain pointer (or of a new one).
  explicit ObjectRef(Object* object) noexcept;

  Object* object_ = nullptr;
};

// One row of an entity, live in memory. The store hands out one object per row: every fetch of
// the same row returns the same object, so a change made through any holder is seen by all, and
// by later fetches, before it is saved. Changes reach the file only with the store's save.
// Objects belong to the main thread, like the store.
class Object {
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
  std::span<const Value> values() const { return values_; }

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  friend class ObjectStore;
  friend struct detail::Table;
  friend class ObjectRef;
  // Made by its table only (Table::makeObject), ended by its last reference (destroy).
  // `entity` lives as long as the process (the store's descriptions do: an object may outlive its
  // store, and it keeps only a plain pointer, so that a find counts no reference for every row).
  // Its values lie in the same block, just after it: a find makes one object a row, and a block of
  // its own for the values was a second allocation and a second free for every row.
  static Object* make(const std::shared_ptr<const EntityDescription>& entity, int64_t id, detail::Table* table);
  static void destroy(Object* object) noexcept;
  Object(const EntityDescription* entity, int64_t id, detail::Table* table, std::span<Value> values) noexcept
      : entity_(entity), id_(id), table_(table), values_(values) {}
  // Leaves its table's objects alive.
  ~Object();
#ifndef NDEBUG
  // Stops the program when the calling thread is not the maker's: the count is plain.
  void countedOnItsThread() const;
  std::thread::id maker_ = std::this_thread::get_id();
#endif

  // The references held (ObjectRef).
  size_t refs_ = 0;
  const EntityDescription* entity_;
  int64_t id_;
  // The table whose live objects it is among, null once it is not (its table ended, or it was
  // replaced or discarded there). A plain pointer the table clears: a find makes and ends one object
  // a row, and a weak reference's counting was a good part of what that cost.
  detail::Table* table_;
  std::span<Value> values_;  // one for each of the entity's fields, in the object's own block
  bool inserted_ = false;
  bool changed_ = false;
  bool deleted_ = false;
};

inline ObjectRef::ObjectRef(Object* object) noexcept : object_(object) {
  if (!object_) return;
#ifndef NDEBUG
  object_->countedOnItsThread();
#endif
  ++object_->refs_;
}

inline ObjectRef::~ObjectRef() {
  if (!object_) return;
#ifndef NDEBUG
  object_->countedOnItsThread();
#endif
  if (--object_->refs_ == 0) Object::destroy(object_);
}

// Brings a value to the kind a field of `type` holds; false when it cannot (a text for a number,
// a number for a text, a fraction for an integer).
bool coerceToField(FieldType type, Value& value);

}  // namespace store
