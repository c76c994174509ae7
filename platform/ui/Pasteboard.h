#pragma once

#include <string>

namespace ui {

// The general pasteboard: the last text copied. Main thread only.
class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  const std::string& string() const { return string_; }
  void setString(std::string text) { string_ = std::move(text); }

 private:
  std::string string_;
};

}  // namespace ui
