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
  static foundation::LibraryEntry<OpenEntry> opening(kLibraryName, "tvapp_window_open");
  static foundation::LibraryEntry<CloseEntry> closing(kLibraryName, "tvapp_window_close");
  auto openEntry = opening.get();
  auto closed = closing.get();
  closeEntry = closed ? *closed : nullptr;
  if (!openEntry || !closed)
    return foundation::Error{"the window library cannot be loaded: " + (closed ? openEntry.error() : closed.error())};
  if (auto opened = (*openEntry)(&options, &onClose); !opened) return opened;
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
