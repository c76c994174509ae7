/*
 * Turns one JSON value into one model field of a given type and answers whether it fitted. Both
 * integer widths go through readInt64, so texts, flags and fractions convert alike for either. No
 * state is kept between calls, and a value that does not fit leaves its field as it was.
 */
#include "lib/DataCenter/BaseModel.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <limits>

namespace model_mapping {

namespace {

// A number as a 64-bit integer: fractions dropped, out-of-range values held at the ends.
int64_t toInt64(double d) {
  // NaN fails both range checks below and would reach the cast, where converting it is undefined.
  if (std::isnan(d)) return 0;
  // The bound is 2^63, one above the largest int64_t, which a double cannot hold exactly; hence
  // >=, as casting 2^63 itself would overflow. So 1e19 gives 9223372036854775807, while 2.9 gives
  // 2 and -2.9 gives -2.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Null, arrays and objects answer false and leave `out` unwritten, so callers that accept null
// must test for it first.
bool readInt64(const Json& value, int64_t& out) {
  switch (value.type()) {
    case Json::value_t::number_integer: out = value.get<int64_t>(); return true;
    case Json::value_t::number_unsigned: {
      uint64_t u = value.get<uint64_t>();
      out = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(u);
      return true;
    }
    case Json::value_t::number_float: out = toInt64(value.get<double>()); return true;
    case Json::value_t::boolean: out = value.get<bool>() ? 1 : 0; return true;
    case Json::value_t::string: out = foundation::integerValue(value.get_ref<const std::string&>()); return true;
    default: return false;
  }
}

}  // namespace

bool assignText(Text& field, const Json& value) {
  if (value.is_string()) {
    field = value.get<std::string>();
    return true;
  }
  if (value.is_null()) {
    field.reset();
    return true;
  }
  // A number or a flag where a text is declared keeps its value in text form ("12" for 12).
  if (value.is_number() || value.is_boolean()) {
    field = foundation::jsonText(value);
    return true;
  }
  return false;
}

bool assignInt64(int64_t& field, const Json& value) {
  if (value.is_null()) return true;  // a null never changes a number
  return readInt64(value, field);
}

// Narrows by way of 64 bits so that a large value is held at the end of the range instead of
// wrapping: 3000000000 becomes 2147483647, not a negative number.
bool assignInt32(int32_t& field, const Json& value) {
  if (value.is_null()) return true;
  int64_t wide = 0;
  if (!readInt64(value, wide)) return false;
  if (wide > std::numeric_limits<int32_t>::max()) wide = std::numeric_limits<int32_t>::max();
  if (wide < std::numeric_limits<int32_t>::min()) wide = std::numeric_limits<int32_t>::min();
  field = static_cast<int32_t>(wide);
  return true;
}

bool assignBool(bool& field, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: field = value.get<bool>(); return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    // Compared as a double, so 0.5 is true here although the integer fields would make it 0.
    case Json::value_t::number_float: field = value.get<double>() != 0; return true;
    case Json::value_t::string: field = foundation::boolValue(value.get_ref<const std::string&>()); return true;
    default: return false;
  }
}

bool assignDouble(double& field, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: field = value.get<bool>() ? 1 : 0; return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: field = value.get<double>(); return true;
    case Json::value_t::string: field = foundation::doubleValue(value.get_ref<const std::string&>()); return true;
    default: return false;
  }
}

// Names the value's JSON type only, never its content.
void reportFailure(std::string_view modelName, std::string_view key, const Json& value) {
  foundation::log::console("exception:[<" + std::string(modelName) + "> setValue:forKey:]: the value for the key " +
                           std::string(key) + " is a " + value.type_name() + " and does not fit the field");
}

}  // namespace model_mapping
