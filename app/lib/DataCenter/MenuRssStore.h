/*
 * Gives typed access to one object of the store, looking each field up by name. The wrapper keeps
 * only a reference: a setter changes the object itself, and the change is written out when the
 * store is next saved, as MenuRssStoreService does after filling its rows.
 */
#pragma once

#include "platform/store/ObjectStore.h"

#include <cstdint>
#include <optional>
#include <string>

// One subscribed news channel, a row of the local object store; the rows' insertion order is the
// user's order of the news home's tabs.
class MenuRssStore {
 public:
  static const store::EntityDescription& entity();

  MenuRssStore() = default;
  // Setters use object_ without a check, so they need a wrapper that holds an object; getters also
  // work without one.
  explicit MenuRssStore(store::ObjectRef object) : object_(std::move(object)) {}

  const store::ObjectRef& object() const { return object_; }

  std::optional<std::string> rss_id() const { return text("rss_id"); }
  std::optional<std::string> name() const { return text("name"); }
  std::optional<std::string> cate_id() const { return text("cate_id"); }
  std::optional<std::string> isdefault() const { return text("isdefault"); }
  std::optional<std::string> fixed() const { return text("fixed"); }
  int32_t type_id() const { return integer("type_id"); }
  int32_t catid() const { return integer("catid"); }
  int32_t banner_catid() const { return integer("banner_catid"); }
  int32_t sort() const { return integer("sort"); }

  void setRss_id(const std::optional<std::string>& v) { setText("rss_id", v); }
  void setName(const std::optional<std::string>& v) { setText("name", v); }
  void setCate_id(const std::optional<std::string>& v) { setText("cate_id", v); }
  void setIsdefault(const std::optional<std::string>& v) { setText("isdefault", v); }
  void setFixed(const std::optional<std::string>& v) { setText("fixed", v); }
  // Integers have no absent form here: the service stores 0 for a channel without type data.
  void setType_id(int32_t v) { object_->setInteger("type_id", v); }
  void setCatid(int32_t v) { object_->setInteger("catid", v); }
  void setBanner_catid(int32_t v) { object_->setInteger("banner_catid", v); }
  void setSort(int32_t v) { object_->setInteger("sort", v); }

 private:
  std::optional<std::string> text(const char* field) const { return object_ ? object_->text(field) : std::nullopt; }
  // A missing object, a missing field and a stored 0 all read as 0, so callers cannot tell them
  // apart.
  int32_t integer(const char* field) const {
    return object_ ? static_cast<int32_t>(object_->integer(field).value_or(0)) : 0;
  }
  // An absent value unsets the field instead of storing an empty text, which keeps the two
  // distinct.
  void setText(const char* field, const std::optional<std::string>& v) {
    if (v)
      object_->setText(field, *v);
    else
      object_->unset(field);
  }

  store::ObjectRef object_;
};
