#pragma once

#include <string_view>

// Checks of what a user typed; each rule must hold for the whole text. The checks scan the text
// without recursion, in time proportional to its length, so text of any length is safe. Main
// thread (isLegalString shows an alert).
class ValidateTool {
 public:
  static bool isMobileNumber(std::string_view text);
  // Whether the text holds at least one character of the special set.
  static bool isIncludeSpecialCharact(std::string_view text);
  // No character of the special set; otherwise the system alert "输入字符包含非法字符" (no title, one
  // button "确定") is shown.
  static bool isLegalString(std::string_view text);
  // Structural check: an "@" and a ".", and the parts before and after the first "@" made of
  // non-empty "."-separated pieces of letters, digits (any script), "_" and "-".
  static bool validateEmail(std::string_view text);
  static bool isValidateEmail(std::string_view text);
  static bool isCharacter(std::string_view text);
  static bool isNumber(std::string_view text);
  // Letters then digits, or digits then letters.
  static bool isNumberAndCharacter(std::string_view text);
};
