#pragma once

#include "platform/store/Object.h"

#include <cstdint>
#include <optional>
#include <string>

// The typed field access the two stored submission entities share: an unset text reads as none,
// an unset number as 0 or false, as the object store's optional attributes do.
class StoreRecord {
 public:
  StoreRecord() = default;
  explicit StoreRecord(store::ObjectRef object) : object_(std::move(object)) {}

  const store::ObjectRef& object() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // A deleted record is never read or uploaded again.
  bool isDeleted() const { return !object_ || object_->isDeleted(); }
  bool operator==(const StoreRecord& other) const { return object_ == other.object_; }

 protected:
  std::optional<std::string> text(const char* field) const { return object_ ? object_->text(field) : std::nullopt; }
  int64_t integer(const char* field) const { return object_ ? object_->integer(field).value_or(0) : 0; }
  double real(const char* field) const { return object_ ? object_->real(field).value_or(0.0) : 0.0; }
  void setText(const char* field, const std::optional<std::string>& v) {
    if (!object_) return;
    if (v)
      object_->setText(field, *v);
    else
      object_->unset(field);
  }
  void setInteger(const char* field, int64_t v) {
    if (object_) object_->setInteger(field, v);
  }
  void setReal(const char* field, double v) {
    if (object_) object_->setReal(field, v);
  }

  store::ObjectRef object_;
};
