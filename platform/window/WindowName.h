#pragma once

#include <string>

struct SDL_Window;

namespace window {

// The window's name as X11 keeps it in WM_NAME: SDL writes it there in the locale's encoding
// (Latin-1 in the C locale, so a Chinese name reaches a window manager that reads only WM_NAME as
// mojibake); this writes it in UTF-8, as _NET_WM_NAME holds it. Nothing on another window system.
void setX11NameInUtf8(SDL_Window* window, const std::string& title);

}  // namespace window
