#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/JsonReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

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

// The field table of one model class M: key name → member. Its mapping (apply) is compiled once,
// beside the model's table (ModelFieldsMapping.h says how): every file that makes a model would
// otherwise compile it again, and with the sanitizers' checks in the test build.
template <class M>
class ModelFields {
 public:
  using Member = std::variant<model_mapping::Text M::*, int64_t M::*, int32_t M::*, bool M::*, double M::*, Json M::*>;
  struct Entry {
    const char* name;
    Member member;
  };

  ModelFields(const char* modelName, std::initializer_list<Entry> entries) : modelName_(modelName) {
    for (const auto& e : entries) members_.emplace(e.name, Field{e.member, members_.size()});
  }

  // Sets every field whose key appears in the dictionary; keys without a field are ignored. A value
  // that does not fit its field is reported on the console and skipped; the rest are still set.
  void apply(M& model, const Json& dictionary, model_mapping::NullRule rule) const;

  // The same from a dictionary the caller gives up: texts and raw values are moved into their
  // fields instead of copied; every conversion and failure line is as above.
  void apply(M& model, Json&& dictionary, model_mapping::NullRule rule) const;

  // Reads the object ahead straight from the text into the model, as apply() maps its dictionary
  // with nulls dropped: the same conversions, texts taken from the text at their own size. A key
  // without a field goes to `other(key)` (the model's own lists of models), which answers whether
  // it read the value; what nobody reads is read over. The reading stops (false) wherever the
  // mapping of the dictionary could come out otherwise or would write a failure line (a field's
  // key given twice, a value that does not fit its field): the caller then maps the dictionary.
  template <class Other>
  bool read(M& model, foundation::JsonReader& reader, Other&& other) const {
    if (!reader.enterObject()) return false;
    uint64_t seen = 0;  // fields by their place in the table
    std::string_view key;
    while (reader.nextMember(key)) {
      auto found = members_.find(key);
      if (found == members_.end()) {
        if (!other(key)) reader.skipValue();
        continue;
      }
      const size_t index = found->second.index;
      if (index >= 64 || (seen & (uint64_t{1} << index))) {
        reader.fail();
        break;
      }
      seen |= uint64_t{1} << index;
      if (reader.peek() == foundation::JsonReader::Kind::Null) {
        reader.skipValue();
        continue;
      }
      if (!std::visit([&](auto member) { return readInto(model.*member, reader); }, found->second.member)) {
        reader.fail();
        break;
      }
    }
    return !reader.failed();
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

  static bool readInto(model_mapping::Text& field, foundation::JsonReader& reader) {
    if (reader.peek() != foundation::JsonReader::Kind::String) return readScalar(field, reader);
    field.emplace();
    return reader.readString(*field);
  }
  static bool readInto(Json& field, foundation::JsonReader& reader) { return reader.readValue(field); }
  template <class F>
  static bool readInto(F& field, foundation::JsonReader& reader) {
    return readScalar(field, reader);
  }
  // A value that is no array or object converts as in the mapping; the others would not fit.
  template <class F>
  static bool readScalar(F& field, foundation::JsonReader& reader) {
    const auto kind = reader.peek();
    if (kind == foundation::JsonReader::Kind::Array || kind == foundation::JsonReader::Kind::Object) return false;
    Json value;
    return reader.readValue(value) && assign(field, value);
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Field {
    Member member;
    size_t index;
  };
  const char* modelName_;
  std::unordered_map<std::string, Field, Hash, std::equal_to<>> members_;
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

// Builds a model straight from the object ahead in JSON text (M::read): none when the reading
// stopped, and then the text is read again the dictionary's way.
using ModelReader = std::shared_ptr<BaseModel> (*)(foundation::JsonReader& reader);

// The same from a dictionary the reader gives up: a model with initWithDictionary(Json&&) moves
// what it keeps; a model with a reader of its own (M::read) can also be read straight from text.
struct ModelTaker {
  std::shared_ptr<BaseModel> (*take)(Json&& dictionary) = nullptr;
  ModelReader read = nullptr;
};

template <class M>
ModelTaker modelTaker() {
  ModelTaker taker;
  taker.take = [](Json&& dictionary) -> std::shared_ptr<BaseModel> {
    auto model = std::make_shared<M>();
    model->initWithDictionary(std::move(dictionary));
    return model;
  };
  if constexpr (requires(foundation::JsonReader & reader) { M::read(reader); })
    taker.read = [](foundation::JsonReader& reader) -> std::shared_ptr<BaseModel> { return M::read(reader); };
  return taker;
}

// Reads models of class M (M::read) from the array ahead, as modelsFromArray maps it: elements
// that are not objects are read over, and anything but an array gives none. Stops the reader, and
// answers none, where a model's reading stops.
template <class M>
std::vector<std::shared_ptr<M>> readModels(foundation::JsonReader& reader) {
  std::vector<std::shared_ptr<M>> out;
  if (reader.peek() != foundation::JsonReader::Kind::Array) {
    reader.skipValue();
    return out;
  }
  reader.enterArray();
  while (reader.nextElement()) {
    if (reader.peek() != foundation::JsonReader::Kind::Object) {
      reader.skipValue();
      continue;
    }
    auto model = M::read(reader);
    if (!model) return {};
    out.push_back(std::move(model));
  }
  if (reader.failed()) return {};
  return out;
}

// Reads a model of class M straight from the object ahead with its one list of models under `key`
// (read as readModels reads it); none where the reading stopped. The list given twice is left to
// the dictionary's mapping, which keeps the last.
template <class M, class Child>
std::shared_ptr<M> readModelWithList(foundation::JsonReader& reader, std::string_view key,
                                     std::vector<std::shared_ptr<Child>> M::*list) {
  auto model = std::make_shared<M>();
  bool seen = false;
  const bool read = M::fields().read(*model, reader, [&](std::string_view name) {
    if (name != key) return false;
    if (seen) reader.fail();
    seen = true;
    (*model).*list = readModels<Child>(reader);
    return true;
  });
  return read ? model : nullptr;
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
