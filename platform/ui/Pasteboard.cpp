#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

const std::string& Pasteboard::string() const {
  // Another program may have copied since: the system's clipboard is read each time.
  if (system_.read)
    if (auto text = system_.read()) string_ = std::move(*text);
  return string_;
}

void Pasteboard::setString(std::string text) {
  string_ = std::move(text);
  if (system_.write) system_.write(string_);
}

}  // namespace ui
