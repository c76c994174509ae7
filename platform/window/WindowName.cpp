// Compiled on its own (not batched with the window's other sources): Xlib's headers define macros
// such as None and Bool that must not reach other files.
#include "platform/window/WindowName.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>

namespace window {

void setX11NameInUtf8(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The Xlib SDL has loaded: the window library does not link it, so a Wayland-only desktop needs
  // none.
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  auto intern = reinterpret_cast<decltype(&XInternAtom)>(::dlsym(xlib, "XInternAtom"));
  auto change = reinterpret_cast<decltype(&XChangeProperty)>(::dlsym(xlib, "XChangeProperty"));
  auto flush = reinterpret_cast<decltype(&XFlush)>(::dlsym(xlib, "XFlush"));
  if (intern && change && flush) {
    Display* display = info.info.x11.display;
    const Atom utf8 = intern(display, "UTF8_STRING", False);
    change(display, info.info.x11.window, XA_WM_NAME, utf8, 8, PropModeReplace,
           reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    flush(display);
  }
  ::dlclose(xlib);
}

}  // namespace window
