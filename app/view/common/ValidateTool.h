#pragma once

#include <functional>
#include <string>
#include <string_view>

// Checks of what a user typed. Patterns must match the whole text.
class ValidateTool {
 public:
  static bool isMobileNumber(std::string_view text);
  // Whether the text holds at least one character of the special set.
  static bool isIncludeSpecialCharact(std::string_view text);
  // No character of the special set; otherwise the alert "输入字符包含非法字符" is shown.
  static bool isLegalString(std::string_view text);
  // Structural check: an "@" and a ".", and the parts before and after the first "@" made of
  // non-empty "."-separated pieces of letters, digits (any script), "_" and "-".
  static bool validateEmail(std::string_view text);
  static bool isValidateEmail(std::string_view text);
  static bool isCharacter(std::string_view text);
  static bool isNumber(std::string_view text);
  // Letters then digits, or digits then letters.
  static bool isNumberAndCharacter(std::string_view text);

  // The system alert of isLegalString (no title, the message, one button). The screen layer installs
  // the presenter; without one the message goes to the log.
  using AlertPresenter = std::function<void(const std::string& message, const std::string& button)>;
  static void setAlertPresenter(AlertPresenter presenter);
};
