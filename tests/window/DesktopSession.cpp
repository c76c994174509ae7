// The X server's side of the desktop session; Xlib's macros stay in this file.
#include "window/DesktopSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop_session {

// Opens its own connection for each call. An empty result means the display did not open or no
// image came back; width and height may already be set by then, so callers test the vector.
std::vector<uint8_t> XServer::capture(unsigned long windowId, int& width, int& height) const {
  std::vector<uint8_t> rgba;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return rgba;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, windowId, &attributes)) {
    width = attributes.width;
    height = attributes.height;
    if (XImage* image = XGetImage(d, windowId, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap)) {
      auto channel = [](unsigned long pixel, unsigned long mask) {
        // The mask's trailing zeros give the shift: pixel 0x123456 with mask 0xff00 leaves 0x3400,
        // shifted by 8 to 0x34. A zero mask is answered first because __builtin_ctzl(0) is
        // undefined.
        return uint8_t(mask ? (pixel & mask) >> __builtin_ctzl(mask) : 0);
      };
      rgba.resize(size_t(width) * height * 4);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          // Rows are packed without padding: at width 300, x 2, y 1 starts at byte 1208.
          uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
          out[0] = channel(p, image->red_mask);
          out[1] = channel(p, image->green_mask);
          out[2] = channel(p, image->blue_mask);
          out[3] = 255;
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(d);
  return rgba;
}

void XServer::askToClose(unsigned long windowId) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = windowId;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers this to the client that created the window;
  // nothing here waits for it to close.
  XSendEvent(d, windowId, False, NoEventMask, &event);
  XFlush(d);
  XCloseDisplay(d);
}

}  // namespace desktop_session
