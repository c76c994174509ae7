/*
 * Supplies helper functions for text, colours and pixel pictures used by the chat views. The
 * functions keep no state; the picture functions leave their source alone and write into a fresh
 * buffer of four bytes per pixel, or ask the source for a resizable version. Null pictures give
 * null, except in kq_imageAsCircle, which can draw an outline without one. Pictures without pixels
 * are passed along rather than indexed.
 */
#include "view/chat/KqMessagesView.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

std::string kq_stringByTrimingWhitespace(const std::string& text) { return foundation::trim(text); }

unsigned kq_numberOfLines(const std::string& text) {
  // An empty text gives 2 and "a\nb" gives 3; a break at the very end counts like the others.
  return static_cast<unsigned>(std::count(text.begin(), text.end(), '\n')) + 2;
}

ui::Color kq_backgroundColorClassic() { return ui::Color::rgba(0.859, 0.886, 0.929); }
ui::Color kq_messagesTimestampColorClassic() { return ui::Color::rgba(0.533, 0.573, 0.647); }
// Hue is a fraction of the full circle, hence the degrees divided by 360.
ui::Color kq_bubbleGreenColor() { return kq_colorWithHSB(130.0 / 360, 0.68, 0.80); }
ui::Color kq_bubbleBlueColor() { return kq_colorWithHSB(210.0 / 360, 0.94, 1.0); }
ui::Color kq_bubbleLightGrayColor() { return kq_colorWithHSB(240.0 / 360, 0.02, 0.92); }

ui::Color kq_darkenColorWithValue(const ui::Color& color, double value) {
  // The floor at 0 keeps a dark channel from going negative: 0.1 lowered by 0.3 gives 0.
  auto lower = [value](double c) { return std::max(c - value, 0.0); };
  return ui::Color::rgba(lower(color.red), lower(color.green), lower(color.blue), color.alpha);
}

// Splits the colour circle into six sectors and blends within one. The bubble green, hue 130/360,
// gives h = 2.17, sector 2 and f = 0.17; with saturation 0.68 and brightness 0.80 that makes p =
// 0.256 and t = 0.347, so the result is (0.256, 0.8, 0.347).
ui::Color kq_colorWithHSB(double hue, double saturation, double brightness, double alpha) {
  // The remainder makes hue 1.0 the same as 0. fmod keeps the sign, so the hue must not be
  // negative.
  double h = std::fmod(hue, 1.0) * 6;
  int sector = static_cast<int>(std::floor(h));
  double f = h - sector;
  double p = brightness * (1 - saturation);
  double q = brightness * (1 - saturation * f);
  double t = brightness * (1 - saturation * (1 - f));
  double v = brightness;
  switch (sector % 6) {
    case 0: return ui::Color::rgba(v, t, p, alpha);
    case 1: return ui::Color::rgba(q, v, p, alpha);
    case 2: return ui::Color::rgba(p, v, t, alpha);
    case 3: return ui::Color::rgba(p, q, v, alpha);
    case 4: return ui::Color::rgba(t, p, v, alpha);
    default: return ui::Color::rgba(v, p, q, alpha);
  }
}

ui::ImageRef kq_imageFlippedHorizontal(const ui::ImageRef& image) {
  if (!image) return nullptr;
  const auto& src = image->rgba();
  int w = image->pixelWidth(), h = image->pixelHeight();
  // A picture without pixels (a missing resource) stays what it was.
  if (src.empty()) return image->resizableImageWithCapInsets(image->capInsets());
  std::vector<uint8_t> out(src.size());
  // Within each row, pixel x moves to w - 1 - x with its four bytes kept in order. In a row of 3
  // pixels, 0 and 2 change places and 1 stays.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::copy_n(&src[(static_cast<size_t>(y) * w + x) * 4], 4, &out[(static_cast<size_t>(y) * w + (w - 1 - x)) * 4]);
  return ui::Image::withPixels(w, h, std::move(out), image->scale(), image->name());
}

ui::ImageRef kq_stretchableImageWithCapInsets(const ui::ImageRef& image, ui::EdgeInsets capInsets) {
  if (!image) return nullptr;
  return image->resizableImageWithCapInsets(capInsets);
}

namespace {
// Clamping comes before the cast, which would otherwise wrap: 1.2 becomes 255, not 306 cut down to
// 50.
uint8_t kqByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}  // namespace

ui::ImageRef kq_imageMaskWithColor(const ui::ImageRef& image, const ui::Color& color) {
  if (!image) return nullptr;
  const auto& src = image->rgba();
  if (src.empty()) return image->resizableImageWithCapInsets(image->capInsets());
  std::vector<uint8_t> out(src.size());
  for (size_t i = 0; i < src.size(); i += 4) {
    out[i] = kqByte(color.red);
    out[i + 1] = kqByte(color.green);
    out[i + 2] = kqByte(color.blue);
    // The source's alpha carries the shape and is scaled by the colour's own: 128 under a colour
    // of alpha 0.5 gives 64.
    out[i + 3] = static_cast<uint8_t>(std::lround(src[i + 3] * std::clamp(color.alpha, 0.0, 1.0)));
  }
  return ui::Image::withPixels(image->pixelWidth(), image->pixelHeight(), std::move(out), image->scale(),
                               image->name());
}

ui::ImageRef kq_imageAsCircle(const ui::ImageRef& image, bool circle, double diameter,
                              const std::optional<ui::Color>& borderColor, double borderWidth, ui::Size shadowOffset) {
  (void)shadowOffset;  // nothing draws shadows in this model; the offset only shifts a soft edge
  double inset = 0.1 * diameter;
  double scale = ui::Screen::scale();
  // For diameter 50 at scale 2 the inset is 5 points and the side 110 pixels. The drawing square
  // then runs from 10 to 100, with its centre at 55 and a radius of 45.
  int side = static_cast<int>(std::lround((diameter + inset) * scale));
  // A diameter of zero or less leaves no pixels to draw, so there is no picture.
  if (side <= 0) return nullptr;
  std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4, 0);
  // The drawing square R = (i, i, d − i, d − i), in pixels.
  double r0 = inset * scale, rSide = (diameter - inset) * scale;
  double cx = r0 + rSide / 2, cy = r0 + rSide / 2, radius = rSide / 2;
  // The right and lower edges are exclusive, so neighbouring pixels are not counted twice and the
  // source position below stays within the picture.
  auto inR = [&](double x, double y) {
    if (x < r0 || y < r0 || x >= r0 + rSide || y >= r0 + rSide) return false;
    if (!circle) return true;
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
  };
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &out[(static_cast<size_t>(y) * side + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  };
  bool border = borderColor && borderWidth != 0;
  const std::vector<uint8_t>* src = image ? &image->rgba() : nullptr;
  int sw = image ? image->pixelWidth() : 0, sh = image ? image->pixelHeight() : 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // A pixel is judged by its centre, which keeps the circle symmetric.
      double px = x + 0.5, py = y + 0.5;
      if (!inR(px, py)) {
        // The outline's outer half lies outside R.
        if (border) {
          // The distance by which the pixel lies outside the shape; for the square it is the
          // largest overshoot past a side. A border of width 2 at scale 2 colours pixels up to 2
          // pixels out.
          double d = circle ? std::hypot(px - cx, py - cy) - radius
                            : std::max(std::max(r0 - px, px - r0 - rSide), std::max(r0 - py, py - r0 - rSide));
          if (d <= borderWidth * scale / 2)
            put(x, y, kqByte(borderColor->red), kqByte(borderColor->green), kqByte(borderColor->blue),
                kqByte(borderColor->alpha));
        }
        continue;
      }
      if (border) put(x, y, 0, 0, 0, 255);  // the outline is filled with the default fill colour first
      if (src && !src->empty()) {
        // Takes the nearest source pixel: with a source 200 wide and the numbers above, px 55.5
        // reads column 101. Width and height are scaled separately, so a picture that is not
        // square is stretched to fill the square.
        int sx = std::clamp(static_cast<int>((px - r0) / rSide * sw), 0, sw - 1);
        int sy = std::clamp(static_cast<int>((py - r0) / rSide * sh), 0, sh - 1);
        const uint8_t* s = &(*src)[(static_cast<size_t>(sy) * sw + sx) * 4];
        // A pixel that is not fully transparent replaces what is there, without blending. Under a
        // fully transparent one the black fill stays visible when there is a border.
        if (s[3] > 0) put(x, y, s[0], s[1], s[2], s[3]);
      }
    }
  }
  return ui::Image::withPixels(side, side, std::move(out), scale, image ? image->name() : std::string());
}
