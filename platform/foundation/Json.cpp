#include "platform/foundation/Json.h"
#include "platform/foundation/JsonList.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <limits>

namespace foundation {

namespace {

// Counts how deep the arrays and objects of the text nest as the parser reads them, in the same
// pass: a text that nests deeper than kMaxJsonDepth stops the reading at that depth (its tree would
// take a deep recursion to free).
class Nesting {
 public:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }
  void shallower() { --depth_; }
  bool tooDeep() const { return tooDeep_; }

 private:
  size_t depth_ = 0;
  bool tooDeep_ = false;
};

// Refuses text that nests too deep (logged, as every refusal of outside JSON).
Error refuseDeepNesting() {
  const std::string reason = "the JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  log::error(reason + "; it is refused");
  return Error{ErrorKind::Malformed, reason};
}

// The parser's own words for why the text is not JSON: where it stopped and why.
Error notJson(const std::string& fault) {
  return Error{ErrorKind::Malformed, fault.empty() ? "the text is not JSON" : fault};
}

// The library's own builder of a value, stopped where the text nests too deep.
class DomBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit DomBuilder(Json& result) : json_sax_dom_parser(result, /*allow_exceptions_=*/false) {}
  bool start_object(std::size_t n) { return nesting.deeper() && json_sax_dom_parser::start_object(n); }
  bool start_array(std::size_t n) { return nesting.deeper() && json_sax_dom_parser::start_array(n); }
  bool end_object() {
    nesting.shallower();
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    nesting.shallower();
    return json_sax_dom_parser::end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
    fault = ex.what();
    return json_sax_dom_parser::parse_error(position, token, ex);
  }
  Nesting nesting;
  std::string fault;
};

// Builds the value from the parser's events as the library's own builder does, but hands each
// element of the array at the path out instead of adding it. Texts and keys are moved out of the
// parser's buffer, which it clears before every token.
class HandingOutBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  HandingOutBuilder(const std::vector<JsonPathStep>& path, const std::function<void(Json&&)>& element)
      : path_(path), element_(element) {}

  Json& root() { return root_; }

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(number_integer_t value) { return scalar(value); }
  bool number_unsigned(number_unsigned_t value) { return scalar(value); }
  bool number_float(number_float_t value, const string_t&) { return scalar(value); }
  bool string(string_t& value) { return scalar(std::move(value)); }
  bool binary(binary_t& value) { return scalar(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return nesting.deeper() && open(Json::object()); }
  bool start_array(std::size_t) { return nesting.deeper() && open(Json::array()); }
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  Nesting nesting;
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    fault = ex.what();
    return false;
  }
  std::string fault;

 private:
  // An open array or object: where it is, whether it lies on the path, whether it belongs to an
  // element being read for handing out, and how many elements it has (arrays).
  struct Frame {
    Json* value;
    bool onPath;
    bool inElement;
    size_t count = 0;
  };

  // Whether the next value of the innermost open container is an element to hand out.
  bool nextIsElement() const {
    const Frame& parent = frames_.back();
    return parent.onPath && !parent.inElement && frames_.size() - 1 == path_.size() && parent.value->is_array();
  }

  // Whether the next value of the innermost open container lies on the way to the array.
  bool nextOnPath() const {
    const Frame& parent = frames_.back();
    const size_t depth = frames_.size() - 1;
    if (!parent.onPath || parent.inElement || depth >= path_.size()) return false;
    const JsonPathStep& step = path_[depth];
    if (parent.value->is_array()) return std::holds_alternative<size_t>(step) && std::get<size_t>(step) == parent.count;
    return std::holds_alternative<std::string>(step) && std::get<std::string>(step) == key_;
  }

  // Places a value where the parser has got to; answers where it went.
  Json* place(Json&& value, bool element) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& parent = frames_.back();
    if (parent.value->is_array()) ++parent.count;
    if (element) {
      pending_ = std::move(value);
      return &pending_;
    }
    if (parent.value->is_array()) {
      parent.value->push_back(std::move(value));
      return &parent.value->back();
    }
    Json& slot = (*parent.value)[std::move(key_)];
    slot = std::move(value);
    return &slot;
  }

  bool scalar(Json&& value) {
    const bool element = !frames_.empty() && nextIsElement();
    place(std::move(value), element);
    if (element) element_(std::move(pending_));
    return true;
  }

  bool open(Json&& container) {
    const bool root = frames_.empty();
    const bool element = !root && nextIsElement();
    const bool onPath = root || nextOnPath();
    const bool inElement = element || (!root && frames_.back().inElement);
    Json* at = place(std::move(container), element);
    frames_.push_back(Frame{at, onPath, inElement});
    return true;
  }

  bool close() {
    nesting.shallower();
    const bool wasInElement = frames_.back().inElement;
    frames_.pop_back();
    // An element is read once its outermost array or object closes.
    if (wasInElement && !frames_.back().inElement) element_(std::move(pending_));
    return true;
  }

  const std::vector<JsonPathStep>& path_;
  const std::function<void(Json&&)>& element_;
  Json root_;
  Json pending_;
  std::string key_;
  std::vector<Frame> frames_;
};

}  // namespace

Result<Json> parseJson(std::string_view text) {
  Json value;
  DomBuilder builder(value);
  if (Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, /*strict=*/true))
    return value;
  return builder.nesting.tooDeep() ? refuseDeepNesting() : notJson(builder.fault);
}

Result<Json> parseJsonHandingOut(std::string_view text, const std::vector<JsonPathStep>& path,
                                 const std::function<void(Json&& element)>& element) {
  HandingOutBuilder builder(path, element);
  if (Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, /*strict=*/true))
    return std::move(builder.root());
  return builder.nesting.tooDeep() ? refuseDeepNesting() : notJson(builder.fault);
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
