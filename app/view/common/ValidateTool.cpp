#include "view/common/ValidateTool.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Alert.h"

#include <algorithm>
#include <string>

// Every check here is a single pass over the text: what a user types (or pastes) can be long, and
// a backtracking matcher on it would take time and stack in proportion to its length.
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <class Predicate>
bool allOf(std::string_view text, Predicate predicate) {
  for (char c : text)
    if (!predicate(c)) return false;
  return true;
}

// One way a mobile or fixed-line number may be written: a few leading characters, each a digit of
// a set ("d" stands for any digit, "[...]" for the digits listed, with ranges), then only digits,
// from `minRest` to `maxRest` of them.
struct NumberShape {
  const char* lead;
  size_t minRest, maxRest;
};

// The numbering plan's prefixes: mobile operators' blocks, then fixed lines with their area code.
// Each group stands for one of the plan's rules and lists its alternatives.
constexpr NumberShape kNumberShapes[] = {
    // 1(3[0-9]|5[0-35-9]|8[025-9]) and eight digits
    {"13d", 8, 8},
    {"15[0-35-9]", 8, 8},
    {"18[025-9]", 8, 8},
    // 1(34[0-8]|(3[5-9]|5[017-9]|8[278])d) and seven digits
    {"134[0-8]", 7, 7},
    {"13[5-9]d", 7, 7},
    {"15[017-9]d", 7, 7},
    {"18[278]d", 7, 7},
    // 1(3[0-2]|5[256]|8[56]) and eight digits
    {"13[0-2]", 8, 8},
    {"15[256]", 8, 8},
    {"18[56]", 8, 8},
    // 1((33|53|8[09])[0-9]|349) and seven digits
    {"133d", 7, 7},
    {"153d", 7, 7},
    {"18[09]d", 7, 7},
    {"1349", 7, 7},
    // 0(10|2[0-5789]|ddd) and seven or eight digits
    {"010", 7, 8},
    {"02[0-5789]", 7, 8},
    {"0ddd", 7, 8},
    // 170[095] and seven digits; 17[678] and eight digits
    {"170[095]", 7, 7},
    {"17[678]", 8, 8},
};

// Whether a digit belongs to the class written at `spec` (advanced past it).
bool digitInClass(char digit, const char*& spec) {
  if (*spec == 'd') {
    ++spec;
    return isDigit(digit);
  }
  if (*spec != '[') return *spec++ == digit;
  bool found = false;
  for (++spec; *spec && *spec != ']'; ++spec) {
    if (spec[1] == '-' && spec[2] && spec[2] != ']') {
      found = found || (digit >= spec[0] && digit <= spec[2]);
      spec += 2;
    } else {
      found = found || digit == *spec;
    }
  }
  if (*spec == ']') ++spec;
  return found;
}

bool matchesShape(std::string_view text, const NumberShape& shape) {
  const char* spec = shape.lead;
  size_t i = 0;
  for (; *spec; ++i)
    if (i >= text.size() || !digitInClass(text[i], spec)) return false;
  size_t rest = text.size() - i;
  return rest >= shape.minRest && rest <= shape.maxRest && allOf(text.substr(i), isDigit);
}

// The characters a user may not type into names and texts the servers store, sorted for lookup.
const std::u32string& specialCharacters() {
  static const std::u32string set = [] {
    std::u32string s = foundation::toUtf32("~￥#&*<>《》()[]{}【】^@/￡¤￥|§¨「」『』￠￢￣~@#￥&*（）——+|《》$_€");
    std::sort(s.begin(), s.end());
    return s;
  }();
  return set;
}

bool isEmailPart(std::string_view part) {
  for (const std::string& piece : foundation::split(part, ".")) {
    if (piece.empty()) return false;
    for (char32_t c : foundation::toUtf32(piece))
      if (!foundation::isAlphanumeric(c) && c != U'_' && c != U'-') return false;
  }
  return true;
}

bool isMailboxCharacter(char c) {
  return isLetter(c) || isDigit(c) || std::string_view("._%+-").find(c) != std::string_view::npos;
}
bool isHostCharacter(char c) { return isLetter(c) || isDigit(c) || c == '.' || c == '-'; }
}  // namespace

bool ValidateTool::isMobileNumber(std::string_view text) {
  for (const auto& shape : kNumberShapes)
    if (matchesShape(text, shape)) return true;
  return false;
}

bool ValidateTool::isIncludeSpecialCharact(std::string_view text) {
  const std::u32string& set = specialCharacters();
  for (char32_t c : foundation::toUtf32(text))
    if (std::binary_search(set.begin(), set.end(), c)) return true;
  return false;
}

bool ValidateTool::isLegalString(std::string_view text) {
  if (!isIncludeSpecialCharact(text)) return true;
  ui::AlertView::make("", "输入字符包含非法字符", nullptr, std::string("确定"))->show();
  return false;
}

bool ValidateTool::validateEmail(std::string_view text) {
  if (text.find('@') == std::string_view::npos || text.find('.') == std::string_view::npos) return false;
  size_t at = text.find('@');
  return isEmailPart(text.substr(0, at)) && isEmailPart(text.substr(at + 1));
}

bool ValidateTool::isValidateEmail(std::string_view text) {
  // A mailbox of letters, digits and "._%+-", an "@", then a host of letters, digits, "." and "-"
  // ending in "." and a top-level domain of two to four letters. The mailbox cannot hold an "@"
  // and the domain cannot hold a ".", so the text splits at its first "@" and its last ".".
  size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view mailbox = text.substr(0, at), host = text.substr(at + 1);
  size_t dot = host.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view domain = host.substr(dot + 1);
  return allOf(mailbox, isMailboxCharacter) && allOf(host.substr(0, dot), isHostCharacter) && domain.size() >= 2 &&
         domain.size() <= 4 && allOf(domain, isLetter);
}

bool ValidateTool::isCharacter(std::string_view text) { return !text.empty() && allOf(text, isLetter); }

bool ValidateTool::isNumber(std::string_view text) { return !text.empty() && allOf(text, isDigit); }

bool ValidateTool::isNumberAndCharacter(std::string_view text) {
  // Exactly two runs: letters then digits, or digits then letters.
  if (text.empty()) return false;
  bool firstIsLetter = isLetter(text[0]);
  if (!firstIsLetter && !isDigit(text[0])) return false;
  auto inFirst = [&](char c) { return firstIsLetter ? isLetter(c) : isDigit(c); };
  auto inSecond = [&](char c) { return firstIsLetter ? isDigit(c) : isLetter(c); };
  size_t i = 0;
  while (i < text.size() && inFirst(text[i])) ++i;
  return i < text.size() && allOf(text.substr(i), inSecond);
}
