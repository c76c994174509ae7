#pragma once

#include <functional>
#include <optional>
#include <string>

// The desktop window (`tvapp --window`) is a library of its own, libtvapp_window.so, on SDL2 and the
// drawing library, loaded only when a window is asked for: `tvapp --help` and the shell load
// neither. The window shows the phone screen drawn by the renderer, redrawn when it changed (at most
// at the display's rate), and turns the mouse and the keyboard into touches, text and the device's
// buttons (window/WindowInput.h). It works from the main run loop: nothing here blocks it.
namespace window {

struct WindowOptions {
  // Pixels per screen point of the picture (the window is made smaller when the display is).
  double scale = 2;
  std::string title = "tvapp";
};

// Opens the window; the reason when it cannot (no display, no window library). `onClose` runs on
// the main loop when the person closes the window.
[[nodiscard]] std::optional<std::string> openWindow(const WindowOptions& options, std::function<void()> onClose);
// Closes the window (harmless when none is open).
void closeWindow();
bool isWindowOpen();

}  // namespace window

// The library's entries, looked up by these names after loading.
extern "C" bool tvapp_window_open(const window::WindowOptions* options, const std::function<void()>* onClose,
                                  std::string* problem);
extern "C" void tvapp_window_close();
