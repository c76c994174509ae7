#pragma once

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"

#include <string>

// Interface-file names of the screens that the framework and the program open by name
// (ui::Nib::instantiateController), without including the area that holds them; each such screen
// registers itself under its name.
namespace screen_names {
inline constexpr const char* kLogin = "LoginController";
inline constexpr const char* kUserCenter = "UserCenterController";
inline constexpr const char* kMyShots = "MyShotViewController";
inline constexpr const char* kPrizeCentre = "PrizeCenerController";
}  // namespace screen_names

// A new screen from the interface file of that name, for a screen of another area opened without
// knowing its class; null, with a log line, when the file is not registered.
inline ui::ViewControllerRef screenNamed(const char* interfaceFile) {
  auto screen = ui::Nib::instantiateController(interfaceFile);
  if (!screen) foundation::log::error(std::string("no screen from interface file ") + interfaceFile);
  return screen;
}
