#pragma once

// Interface-file names of the screens that the framework and the program open by name
// (ui::Nib::instantiateController), without including the area that holds them; each such screen
// registers itself under its name.
namespace screen_names {
inline constexpr const char* kLogin = "LoginController";
}  // namespace screen_names
