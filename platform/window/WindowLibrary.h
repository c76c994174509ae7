#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}

// The desktop window (`tvapp --window`) is a library of its own, libtvapp_window.so, on SDL2 and the
// drawing library, loaded only when a window is asked for: `tvapp --help` and the shell load
// neither. The window shows the phone screen drawn by the renderer, redrawn when it changed (at most
// at the display's rate), and turns the mouse and the keyboard into touches, text and the device's
// buttons (window/WindowInput.h). It works from the main run loop: nothing here blocks it.
namespace window {

struct WindowOptions {
  // Pixels per screen point of the picture (the window is made smaller when the display is).
  double scale = 2;
  // The window's title and icon in the desktop's task bar (the edition's name and icon).
  std::string title = "tvapp";
  std::shared_ptr<ui::Image> icon;
  // The file that keeps the window's size and place for the next start; empty: not kept.
  std::string placeFile;
};

// Opens the window; the reason when it cannot (no display, a display that cannot be reached, no
// window library): a window that would be drawn where nobody sees it is never opened. `onClose` runs on
// the main loop when the person closes the window.
foundation::Result<void> openWindow(const WindowOptions& options, std::function<void()> onClose);
// Closes the window (harmless when none is open).
void closeWindow();
bool isWindowOpen();

}  // namespace window

// The library's entries, looked up by these names after loading.
extern "C" foundation::Result<void> tvapp_window_open(const window::WindowOptions* options,
                                                      const std::function<void()>* onClose);
extern "C" void tvapp_window_close();
