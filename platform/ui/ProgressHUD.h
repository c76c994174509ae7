#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/ui/Color.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The one progress HUD all screens of the application share: a spinner (with or without a status line), or an error
// or success display that goes by itself after a while (0.06 s per character + 0.5 s, from 5 s to
// 8 s). A status longer than kMostStatusLength UTF-16 units is cut on a character and ends in "…".
// Every display is also kept in a history, for tests and the shell.
class ProgressHUD {
 public:
  enum class Display { None, Spinner, Error, Success };
  enum Style { StyleLight = 0, StyleDark = 1, StyleCustom = 2 };
  struct Record {
    Display display;
    std::string status;
    Color foreground;
  };
  static constexpr double kMinimumDismissInterval = 5;
  static constexpr double kMaximumDismissInterval = 8;
  // About ten lines of the HUD's box.
  static constexpr size_t kMostStatusLength = 120;
  static constexpr size_t kHistoryLimit = 200;

  static ProgressHUD& shared();

  void show(std::optional<std::string> status = std::nullopt);
  void showError(const std::string& status);
  void showSuccess(const std::string& status);
  void dismiss();

  bool isVisible() const { return display_ != Display::None; }
  Display display() const { return display_; }
  const std::string& status() const { return status_; }
  int defaultStyle() const { return style_; }
  void setDefaultStyle(int style) { style_ = style; }
  const Color& backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& c) { background_ = c; }
  const Color& foregroundColor() const { return foreground_; }
  void setForegroundColor(const Color& c) { foreground_ = c; }
  const std::vector<Record>& history() const { return history_; }
  // "HUD spinner \"加载中\"" or empty when hidden.
  std::string describe() const;

 private:
  void showDisplay(Display display, std::string status);
  Display display_ = Display::None;
  std::string status_;
  int style_ = StyleLight;
  Color background_ = Color::white(), foreground_ = Color::black();
  std::vector<Record> history_;
  uint64_t generation_ = 0;
  // A display's timer that comes after the HUD ended does nothing.
  foundation::AliveToken<ProgressHUD> alive_{this};
};

}  // namespace ui
