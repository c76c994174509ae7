#include "platform/foundation/Json.h"

#include "platform/foundation/Text.h"

#include <cmath>

namespace foundation {

std::optional<Json> parseJson(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string toCompactJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string toPrettyJson(const Json& value) {
  return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

std::string jsonText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get_ref<const std::string&>();
    case Json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float: {
      double d = value.get<double>();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return std::to_string(static_cast<int64_t>(d));
      return toCompactJson(value);
    }
    case Json::value_t::null: return "";
    default: return toCompactJson(value);
  }
}

namespace {
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}
}  // namespace

std::string jsonString(const Json& object, std::string_view key, std::string_view fallback) {
  const Json* v = member(object, key);
  if (!v || v->is_object() || v->is_array()) return std::string(fallback);
  return jsonText(*v);
}

int64_t jsonInt(const Json& object, std::string_view key, int64_t fallback) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
  if (v->is_number()) return v->get<int64_t>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return integerValue(v->get_ref<const std::string&>());
  return fallback;
}

double jsonDouble(const Json& object, std::string_view key, double fallback) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return doubleValue(v->get_ref<const std::string&>());
  return fallback;
}

bool jsonBool(const Json& object, std::string_view key, bool fallback) {
  const Json* v = member(object, key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) return boolValue(v->get_ref<const std::string&>());
  return fallback;
}

}  // namespace foundation
