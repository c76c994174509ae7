#pragma once

// The desktop's program for telephone numbers: the program a person chose for tel: addresses
// (xdg-utils' x-scheme-handler/tel) takes the number a page or the hotline asks to dial. The window
// installs it as the application's dialer, as it installs the clipboard.
#include "platform/ui/Application.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace window {

class DesktopDialer {
 public:
  // The programs that name the desktop's handler of an address scheme and hand an address to it,
  // found on the search path (tests name programs of their own).
  struct Programs {
    std::string query = "xdg-mime";
    std::string open = "xdg-open";
    // How long the opener is waited for: it hands the number on and ends; one that runs on is the
    // handler itself, which took it.
    std::chrono::steady_clock::duration openBound = std::chrono::seconds(5);
  };
  DesktopDialer();
  explicit DesktopDialer(Programs programs);
  // Waits for the dials still under way.
  ~DesktopDialer();
  DesktopDialer(const DesktopDialer&) = delete;
  DesktopDialer& operator=(const DesktopDialer&) = delete;

  // The address the desktop is handed for a tel: address ("tel:" and the number as a dialer takes
  // it, foundation::telephoneNumber: its digits with a leading "+", the separators it is written
  // with left out); none where the number is anything else, so no other text ever reaches the
  // desktop's programs.
  static std::optional<std::string> desktopAddress(std::string_view address);

  // Hands the number to the desktop's handler, when it has one, off the main thread (the programs
  // read the desktop's settings from disk); `done` is told once, on the main loop, whether a
  // program took it (Opened), the desktop has none (NoProgram), or its program failed or the
  // number is none it takes (Failed).
  void dial(const std::string& address, std::function<void(ui::OpenResult)> done);

 private:
  struct Work;
  Programs programs_;
  std::shared_ptr<Work> work_;
};

}  // namespace window
