#include "platform/foundation/Json.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <limits>

namespace foundation {

namespace {

// Whether the arrays and objects of the text nest deeper than `limit`; brackets inside strings do
// not count. Malformed text is left to the parser.
bool nestsDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error) {
  if (nestsDeeperThan(text, kMaxJsonDepth)) {
    const std::string reason = "the JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    log::error(reason + "; it is refused");
    if (error) *error = reason;
    return std::nullopt;
  }
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) return value;
  if (error) {
    // Parsed again only to name the fault; the parser says where it stopped and why.
    try {
      [[maybe_unused]] const Json reparsed = Json::parse(text.begin(), text.end());
      *error = "the text is not JSON";
    } catch (const Json::exception& e) {
      *error = e.what();
    }
  }
  return std::nullopt;
}

std::string toCompactJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string toPrettyJson(const Json& value) { return value.dump(4, ' ', false, Json::error_handler_t::replace); }

std::string jsonText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get_ref<const std::string&>();
    case Json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      if (std::isfinite(d) && d == std::floor(d)) return integerText(d);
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
  if (v->is_number_float()) {
    // Casting a double outside the 64-bit range is undefined; such numbers are held at the ends.
    const double d = v->get<double>();
    if (std::isnan(d)) return fallback;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(u);
  }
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
