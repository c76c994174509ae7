// Part of the platform library (not of the window library it loads).
#include "platform/window/WindowLibrary.h"

#include "platform/foundation/LibraryLoader.h"

namespace window {

namespace {

constexpr const char* kLibraryName = "libtvapp_window.so";
using OpenEntry = foundation::Result<void> (*)(const WindowOptions*, const std::function<void()>*);
using CloseEntry = void (*)();

// Library bindings: the process's, as the loaded library is.
CloseEntry closeEntry = nullptr;
// The process's, as the one desktop window is.
bool open = false;

}  // namespace

foundation::Result<void> openWindow(const WindowOptions& options, std::function<void()> onClose) {
  auto openEntry = foundation::loadLibrarySymbol(kLibraryName, "tvapp_window_open");
  auto closing = foundation::loadLibrarySymbol(kLibraryName, "tvapp_window_close");
  closeEntry = closing ? reinterpret_cast<CloseEntry>(*closing) : nullptr;
  if (!openEntry || !closing)
    return foundation::Error{"the window library cannot be loaded: " + (closing ? openEntry.error() : closing.error())};
  if (auto opened = reinterpret_cast<OpenEntry>(*openEntry)(&options, &onClose); !opened) return opened;
  open = true;
  return {};
}

void closeWindow() {
  if (!open || !closeEntry) return;
  open = false;
  closeEntry();
}

bool isWindowOpen() { return open; }

}  // namespace window
