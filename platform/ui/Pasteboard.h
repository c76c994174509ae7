#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ui {

// The general pasteboard: the last text copied. Main thread only.
//
// On the desktop it is the system's clipboard: the window installs a reader and a writer, so what
// the application copies can be pasted elsewhere and the other way round. Without them (the shell,
// tests) it keeps the text itself.
class Pasteboard {
 public:
  struct System {
    // The clipboard's text; none when the clipboard holds no text.
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
  };

  static Pasteboard& generalPasteboard();
  const std::string& string() const;
  void setString(std::string text);
  // Installs (or, with an empty System, removes) the system's clipboard.
  void setSystem(System system) { system_ = std::move(system); }

 private:
  mutable std::string string_;
  System system_;
};

}  // namespace ui
