// Part of the platform library (not of the window library it loads).
#include "platform/window/WindowLibrary.h"

#include "platform/foundation/LibraryLoader.h"

namespace window {

namespace {

constexpr const char* kLibraryName = "libtvapp_window.so";
using OpenEntry = bool (*)(const WindowOptions*, const std::function<void()>*, std::string*);
using CloseEntry = void (*)();

CloseEntry closeEntry = nullptr;
bool open = false;

}  // namespace

std::optional<std::string> openWindow(const WindowOptions& options, std::function<void()> onClose) {
  std::string error;
  auto openEntry = reinterpret_cast<OpenEntry>(foundation::loadLibrarySymbol(kLibraryName, "tvapp_window_open", error));
  closeEntry = reinterpret_cast<CloseEntry>(foundation::loadLibrarySymbol(kLibraryName, "tvapp_window_close", error));
  if (!openEntry || !closeEntry) return "the window library cannot be loaded: " + error;
  std::string problem;
  if (!openEntry(&options, &onClose, &problem)) return problem;
  open = true;
  return std::nullopt;
}

void closeWindow() {
  if (!open || !closeEntry) return;
  open = false;
  closeEntry();
}

bool isWindowOpen() { return open; }

}  // namespace window
