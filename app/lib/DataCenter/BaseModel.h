#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

class BaseModel;

// How a dictionary fills a model: every model class lists its fields once, by the server's key
// name, in a ModelFields table; one mapper then applies the conversion rules to every model.
namespace model_mapping {

using Text = std::optional<std::string>;

enum class NullRule {
  Drop,  // null values are removed first (BaseModel)
  Keep,  // null values are assigned: an object field receives null, a text field none (BasePojoModel)
};

// Conversions shared by every model; each answers false when the value cannot go into that kind
// of field (an object or an array for a scalar field).
bool assignText(Text& field, const Json& value);
bool assignInt64(int64_t& field, const Json& value);
bool assignInt32(int32_t& field, const Json& value);
bool assignBool(bool& field, const Json& value);
bool assignDouble(double& field, const Json& value);

// Writes the console line of a field that could not be set.
void reportFailure(std::string_view modelName, std::string_view key, const Json& value);

}  // namespace model_mapping

// The field table of one model class M: key name → member.
template <class M>
class ModelFields {
 public:
  using Member = std::variant<model_mapping::Text M::*, int64_t M::*, int32_t M::*, bool M::*, double M::*, Json M::*>;
  struct Entry {
    const char* name;
    Member member;
  };

  ModelFields(const char* modelName, std::initializer_list<Entry> entries) : modelName_(modelName) {
    for (const auto& e : entries) members_.emplace(e.name, e.member);
  }

  // Sets every field whose key appears in the dictionary; keys without a field are ignored. A value
  // that does not fit its field is reported on the console and skipped; the rest are still set.
  void apply(M& model, const Json& dictionary, model_mapping::NullRule rule) const {
    if (!dictionary.is_object()) return;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
      const Json& value = it.value();
      if (value.is_null() && rule == model_mapping::NullRule::Drop) continue;
      auto found = members_.find(std::string_view(it.key()));
      if (found == members_.end()) continue;
      const bool ok = std::visit([&](auto member) { return assign(model.*member, value); }, found->second);
      if (!ok) model_mapping::reportFailure(modelName_, it.key(), value);
    }
  }

  // The same from a dictionary the caller gives up: texts and raw values are moved into their
  // fields instead of copied; every conversion and failure line is as above.
  void apply(M& model, Json&& dictionary, model_mapping::NullRule rule) const {
    if (!dictionary.is_object()) return;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
      Json& value = it.value();
      if (value.is_null() && rule == model_mapping::NullRule::Drop) continue;
      auto found = members_.find(std::string_view(it.key()));
      if (found == members_.end()) continue;
      const bool ok = std::visit([&](auto member) { return take(model.*member, value); }, found->second);
      if (!ok) model_mapping::reportFailure(modelName_, it.key(), value);
    }
  }

 private:
  static bool assign(model_mapping::Text& field, const Json& v) { return model_mapping::assignText(field, v); }
  static bool assign(int64_t& field, const Json& v) { return model_mapping::assignInt64(field, v); }
  static bool assign(int32_t& field, const Json& v) { return model_mapping::assignInt32(field, v); }
  static bool assign(bool& field, const Json& v) { return model_mapping::assignBool(field, v); }
  static bool assign(double& field, const Json& v) { return model_mapping::assignDouble(field, v); }
  static bool assign(Json& field, const Json& v) {
    field = v;
    return true;
  }
  template <class F>
  static bool take(F& field, Json& v) {
    return assign(field, v);
  }
  static bool take(model_mapping::Text& field, Json& v) {
    if (!v.is_string()) return assign(field, v);
    field = std::move(v.get_ref<std::string&>());
    return true;
  }
  static bool take(Json& field, Json& v) {
    field = std::move(v);
    return true;
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const char* modelName_;
  std::unordered_map<std::string, Member, Hash, std::equal_to<>> members_;
};

// The base of every server model: built from a dictionary by field name, null values dropped, keys
// the model lacks skipped, texts and numbers converted to the field's type. A subclass lists its
// fields in fields() and may override initWithDictionary to build nested models after the base.
class BaseModel {
 public:
  virtual ~BaseModel() = default;

  // Fills the fields from the dictionary (anything but an object leaves the model as it is).
  virtual void initWithDictionary(const Json& dictionary) { mapFields(dictionary, model_mapping::NullRule::Drop); }

  // A new model of class M built from the dictionary.
  template <class M>
  static std::shared_ptr<M> make(const Json& dictionary) {
    auto model = std::make_shared<M>();
    model->initWithDictionary(dictionary);
    return model;
  }

 protected:
  // The generic mapping over this model's own field table.
  virtual void mapFields(const Json& dictionary, model_mapping::NullRule rule) = 0;
};

// Builds a model from a dictionary: the "model class" a reader is given.
using ModelClass = std::shared_ptr<BaseModel> (*)(const Json& dictionary);

template <class M>
ModelClass modelClass() {
  return [](const Json& dictionary) -> std::shared_ptr<BaseModel> { return BaseModel::make<M>(dictionary); };
}

// The same from a dictionary the reader gives up: a model with initWithDictionary(Json&&) moves
// what it keeps.
using ModelTaker = std::shared_ptr<BaseModel> (*)(Json&& dictionary);

template <class M>
ModelTaker modelTaker() {
  return [](Json&& dictionary) -> std::shared_ptr<BaseModel> {
    auto model = std::make_shared<M>();
    model->initWithDictionary(std::move(dictionary));
    return model;
  };
}

// Builds models of class M from the dictionaries of an array, in order, skipping elements that
// are not dictionaries.
template <class M>
std::vector<std::shared_ptr<M>> modelsFromArray(const Json& array) {
  std::vector<std::shared_ptr<M>> out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  for (const auto& element : array)
    if (element.is_object()) out.push_back(BaseModel::make<M>(element));
  return out;
}

// The same from an array the caller gives up: a model that can take its dictionary over (it has
// initWithDictionary(Json&&)) moves what it keeps instead of copying it.
template <class M>
std::vector<std::shared_ptr<M>> modelsFromArray(Json&& array) {
  std::vector<std::shared_ptr<M>> out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  for (auto& element : array)
    if (element.is_object()) {
      auto model = std::make_shared<M>();
      model->initWithDictionary(std::move(element));
      out.push_back(std::move(model));
    }
  return out;
}

// Declares the field-table hook of a model class; its .cpp defines fields().
#define TV_MODEL_FIELDS(M)                                                        \
 public:                                                                          \
  static const ModelFields<M>& fields();                                          \
                                                                                  \
 protected:                                                                       \
  void mapFields(const Json& dictionary, model_mapping::NullRule rule) override { \
    fields().apply(*this, dictionary, rule);                                      \
  }                                                                               \
  void takeFields(Json&& dictionary, model_mapping::NullRule rule) {              \
    fields().apply(*this, std::move(dictionary), rule);                           \
  }                                                                               \
                                                                                  \
 public:
