// windowshot DISPLAY WINDOW-ID FILE.png: writes what an X window shows now to a PNG, so a picture
// of the program's window is made from the program itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Masks out one colour and shifts it down by the mask's trailing zeros: pixel 0x123456 with mask
// 0xff0000 gives 0x12. A zero mask yields 0 without reaching __builtin_ctzl, whose result is
// undefined for 0.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  return uint8_t(mask ? (pixel & mask) >> __builtin_ctzl(mask) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: windowshot DISPLAY WINDOW-ID FILE.png\n");
    // Status 2 marks wrong usage; failures at run time return 1.
    return 2;
  }
  Display* display = XOpenDisplay(argv[1]);
  if (!display) {
    std::fprintf(stderr, "windowshot: cannot open the display %s\n", argv[1]);
    return 1;
  }
  // Base 0 accepts the ID in decimal or as 0x hexadecimal.
  const Window window = std::strtoul(argv[2], nullptr, 0);
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  // If the attributes can't be read, image stays null, so one check below covers both failures.
  if (XGetWindowAttributes(display, window, &attributes))
    image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "windowshot: no picture of the window %s\n", argv[2]);
    XCloseDisplay(display);
    return 1;
  }
  const int width = attributes.width, height = attributes.height;
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // XGetPixel hides the image's byte order and bits per pixel, leaving just the masks to
      // apply.
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &rgb[(size_t(y) * width + x) * 3];
      out[0] = channel(p, image->red_mask);
      out[1] = channel(p, image->green_mask);
      out[2] = channel(p, image->blue_mask);
    }
  // rgb holds its own copy of the pixels, so the X resources can go before the file is written.
  XDestroyImage(image);
  XCloseDisplay(display);
  if (!stbi_write_png(argv[3], width, height, 3, rgb.data(), width * 3)) {
    std::fprintf(stderr, "windowshot: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
