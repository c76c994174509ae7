#include "lib/DataCenter/ResponseModel.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <cstdlib>

namespace {

// The code of a failed call when the envelope's own code cannot be read as a number.
constexpr int64_t kUnreadableCode = 1;

// Whether a text is a number as a whole (blanks around it allowed): "0", " 20004", "-1", "0.0".
bool isNumericText(const std::string& text) {
  std::string trimmed = foundation::trim(text);
  if (trimmed.empty()) return false;
  const char* begin = trimmed.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (end != begin + trimmed.size() || !std::isfinite(value)) return false;
  // strtod also reads "inf", "nan" and hexadecimal forms; a code is written in decimal digits.
  for (char c : trimmed)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return false;
  return true;
}

// The envelope's code. A number or a numeric text reads as that number; anything else (an array,
// an object, a flag, a text that is not a number) is a failure, never a success: reading it as 0
// would let a malformed reply pass as a successful call.
int64_t readCode(const Json& value, int64_t current) {
  if (value.is_null()) return current;
  if (value.is_number() || (value.is_string() && isNumericText(value.get_ref<const std::string&>()))) {
    int64_t code = current;
    model_mapping::assignInt64(code, value);
    return code;
  }
  foundation::log::error("the reply's code is not a number (" + std::string(value.type_name()) +
                         "); the call counts as failed");
  return kUnreadableCode;
}

}  // namespace

void ResponseModel::initWithDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("code"); it != dictionary.end()) code_ = readCode(*it, code_);
  if (auto it = dictionary.find("state"); it != dictionary.end()) model_mapping::assignBool(state_, *it);
  if (auto it = dictionary.find("data"); it != dictionary.end()) data_ = *it;
  if (auto it = dictionary.find("message"); it != dictionary.end()) {
    // An object or a list is nothing a person could read: it counts as no message.
    if (it->is_null() || it->is_object() || it->is_array())
      message_.reset();
    else
      message_ = foundation::jsonText(*it);
  }
}

namespace {
bool isBlank(const std::optional<std::string>& text) { return !text || foundation::trim(*text).empty(); }
}  // namespace

void ResponseModel::fillFailureMessage() {
  if (code_ != 0 && isBlank(message_)) message_ = kNoReasonText;
}

std::string ResponseModel::failureText() const {
  if (code_ == 0) return kUnreadableText;
  return isBlank(message_) ? std::string(kNoReasonText) : *message_;
}

std::string ResponseModel::refusalText() const {
  if (code_ != 0) {
    if (data_.is_object())
      if (auto it = data_.find("message"); it != data_.end() && it->is_string() && !isBlank(it->get<std::string>()))
        return it->get<std::string>();
    if (data_.is_string() && !isBlank(data_.get<std::string>())) return data_.get<std::string>();
  }
  return failureText();
}

std::string ResponseModel::replyText() const {
  if (data_.is_object())
    if (auto it = data_.find("message"); it != data_.end() && it->is_string() && !isBlank(it->get<std::string>()))
      return it->get<std::string>();
  return message_.value_or("");
}

void ResponseModel::initWithDictionary(Json&& dictionary) {
  if (!dictionary.is_object()) return;
  Json data;
  if (auto it = dictionary.find("data"); it != dictionary.end()) {
    data = std::move(*it);
    *it = nullptr;
  }
  initWithDictionary(static_cast<const Json&>(dictionary));
  data_ = std::move(data);
}

void ResponseModel::setData(Json data) {
  data_ = std::move(data);
  model_.reset();
  models_.reset();
}
