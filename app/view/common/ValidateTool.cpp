#include "view/common/ValidateTool.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <mutex>
#include <regex>
#include <vector>

namespace {
// Whole-text matching. The patterns are ASCII, so ECMAScript over the UTF-8 bytes reads them as the
// platform's engine does; "\d" here means the ASCII digits only.
bool matchesWhole(std::string_view text, const std::regex& pattern) {
  return std::regex_match(text.begin(), text.end(), pattern);
}

const std::vector<std::regex>& mobilePatterns() {
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> list;
    for (const char* p : {R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)",  // any mobile operator
                          R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
                          R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
                          R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
                          R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)",  // fixed lines with their area code
                          R"(^170([095])\d{7}$)",
                          R"(^17([678])\d{8}$)"})
      list.emplace_back(p, std::regex::ECMAScript | std::regex::optimize);
    return list;
  }();
  return patterns;
}

// The characters a user may not type into names and texts the servers store.
const std::u32string& specialCharacters() {
  static const std::u32string set = foundation::toUtf32(
      "~￥#&*<>《》()[]{}【】^@/￡¤￥|§¨「」『』￠￢￣~@#￥&*（）——+|《》$_€");
  return set;
}

std::mutex presenterMutex;
ValidateTool::AlertPresenter& presenter() {
  static ValidateTool::AlertPresenter instance;
  return instance;
}

bool isEmailPart(std::string_view part) {
  for (const std::string& piece : foundation::split(part, ".")) {
    if (piece.empty()) return false;
    for (char32_t c : foundation::toUtf32(piece))
      if (!foundation::isAlphanumeric(c) && c != U'_' && c != U'-') return false;
  }
  return true;
}
}  // namespace

bool ValidateTool::isMobileNumber(std::string_view text) {
  for (const auto& pattern : mobilePatterns())
    if (matchesWhole(text, pattern)) return true;
  return false;
}

bool ValidateTool::isIncludeSpecialCharact(std::string_view text) {
  const std::u32string& set = specialCharacters();
  for (char32_t c : foundation::toUtf32(text))
    if (set.find(c) != std::u32string::npos) return true;
  return false;
}

bool ValidateTool::isLegalString(std::string_view text) {
  if (!isIncludeSpecialCharact(text)) return true;
  static const std::string kMessage = "输入字符包含非法字符";
  AlertPresenter show;
  {
    std::lock_guard lock(presenterMutex);
    show = presenter();
  }
  if (show)
    show(kMessage, "确定");
  else
    foundation::log::info(kMessage);
  return false;
}

bool ValidateTool::validateEmail(std::string_view text) {
  if (text.find('@') == std::string_view::npos || text.find('.') == std::string_view::npos) return false;
  size_t at = text.find('@');
  return isEmailPart(text.substr(0, at)) && isEmailPart(text.substr(at + 1));
}

bool ValidateTool::isValidateEmail(std::string_view text) {
  static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
  return matchesWhole(text, pattern);
}

bool ValidateTool::isCharacter(std::string_view text) {
  static const std::regex pattern("[A-Za-z]+");
  return matchesWhole(text, pattern);
}

bool ValidateTool::isNumber(std::string_view text) {
  static const std::regex pattern("[0-9]+");
  return matchesWhole(text, pattern);
}

bool ValidateTool::isNumberAndCharacter(std::string_view text) {
  static const std::regex pattern("([A-Za-z]+[0-9]+)|([0-9]+[A-Za-z]+)");
  return matchesWhole(text, pattern);
}

void ValidateTool::setAlertPresenter(AlertPresenter alertPresenter) {
  std::lock_guard lock(presenterMutex);
  presenter() = std::move(alertPresenter);
}
