/*
 * Turns a page's snapshot into the picture the program gets: it picks a size within the pixel
 * budget, reads the page's content size from a script's answer, copies a cairo surface into RGBA
 * bytes, and finds the small patch that hides the caret. Only isNew keeps anything between calls:
 * the last frame it accepted, its content size and the time. The other functions work from their
 * arguments alone.
 */
#include "platform/webengine/FrameCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace webengine {

namespace {

// The largest picture a page sends (a tall article body at the screen's scale).
constexpr double kMaxFramePixels = 24'000'000;
constexpr int kMaxWindowPixels = 32000;

}  // namespace

// A 1000 by 20000 page at scale 2 would need 80 million pixels; three divisions by 1.25 bring the
// scale to 1.024, and the picture to 1024 by 20480. The scale used is returned with the size,
// since it may be lower than the one asked for.
FrameCapture::DrawnSize FrameCapture::drawnSize(double width, double height, double scale) {
  // Never a picture larger than the program can hold: a very tall page view is drawn at a smaller
  // scale.
  while (width * height * scale * scale > kMaxFramePixels && scale > 0.25) scale /= 1.25;
  // The lower bound keeps a page of no width or height at one pixel.
  const int w = std::clamp(int(std::lround(width * scale)), 1, kMaxWindowPixels);
  const int h = std::clamp(int(std::lround(height * scale)), 1, kMaxWindowPixels);
  return {scale, w, h};
}

const char* const FrameCapture::kContentSizeScript =
    "[Math.max(document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0),"
    " Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0)]"
    ".join(',')";

// Reads the "width,height" text that kContentSizeScript yields; a null answer or text that does
// not parse leaves zeros.
std::pair<double, double> FrameCapture::contentSizeOf(JSCValue* answer) {
  double cw = 0, ch = 0;
  if (answer) {
    gchar* text = jsc_value_to_string(answer);
    if (text) std::sscanf(text, "%lf,%lf", &cw, &ch);
    g_free(text);
  }
  return {cw, ch};
}

// Takes over the snapshot and destroys it, so the caller must not use it afterwards.
std::shared_ptr<Frame> FrameCapture::pictureOf(cairo_surface_t* snapshot, double scale) {
  cairo_surface_flush(snapshot);
  auto frame = std::make_shared<Frame>();
  cairo_surface_t* image = cairo_surface_map_to_image(snapshot, nullptr);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  frame->width = w;
  frame->height = h;
  frame->scale = scale;
  frame->rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h && pixels; ++y) {
    // Rows are found by the stride, which may be longer than the width times four.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
    uint8_t* out = frame->rgba.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      // Premultiplied ARGB; a page is opaque, so the colours are as they are.
      const uint32_t p = row[x];
      // Shifts work on the whole value, whatever the machine's byte order: 0xFF112233 gives 11,
      // 22, 33, then full alpha.
      out[0] = uint8_t(p >> 16);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p);
      out[3] = 255;
      out += 4;
    }
  }
  cairo_surface_unmap_image(snapshot, image);
  cairo_surface_destroy(snapshot);
  return frame;
}

// Compares the page drawn with and without its caret, and boxes the pixels that differ. A
// difference reaching beyond the caret's surroundings means something else changed too, so no
// patch is given.
std::optional<Frame::CaretHidden> FrameCapture::caretHiddenOf(const Frame& shown, const Frame& bare, Area caret) {
  if (shown.width != bare.width || shown.height != bare.height || shown.rgba.size() != bare.rgba.size())
    return std::nullopt;
  int left = shown.width, top = shown.height, right = -1, bottom = -1;
  for (int y = 0; y < shown.height; ++y) {
    const size_t row = size_t(y) * size_t(shown.width) * 4;
    for (int x = 0; x < shown.width; ++x) {
      const size_t at = row + size_t(x) * 4;
      if (shown.rgba[at] == bare.rgba[at] && shown.rgba[at + 1] == bare.rgba[at + 1] &&
          shown.rgba[at + 2] == bare.rgba[at + 2])
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // No pixel differed, so the box was never opened.
  if (right < 0) return std::nullopt;
  // The caret is drawn about its told place (a line a pixel or two wide beside it, smoothed).
  const int margin = std::max(3, int(std::ceil(2 * shown.scale)));
  // At scale 2 the margin is 4: a caret at x 100 with no width allows columns 96 to 104.
  if (left < caret.x - margin || right >= caret.x + std::max(caret.width, 1) + margin || top < caret.y - margin ||
      bottom >= caret.y + std::max(caret.height, 1) + margin)
    return std::nullopt;
  Frame::CaretHidden hidden;
  hidden.x = left;
  hidden.y = top;
  hidden.width = right - left + 1;
  hidden.height = bottom - top + 1;
  hidden.rgba.reserve(size_t(hidden.width) * size_t(hidden.height) * 4);
  for (int y = top; y <= bottom; ++y) {
    // The patch comes from the bare picture: laid at its x and y, it covers the caret.
    const auto from = bare.rgba.begin() + std::ptrdiff_t((size_t(y) * size_t(bare.width) + size_t(left)) * 4);
    hidden.rgba.insert(hidden.rgba.end(), from, from + std::ptrdiff_t(hidden.width) * 4);
  }
  return hidden;
}

// The first frame is always new. An unchanged one leaves lastChange_ alone, so that holds the time
// of the last real change.
bool FrameCapture::isNew(const std::shared_ptr<const Frame>& frame, double contentWidth, double contentHeight) {
  const bool same = lastFrame_ && lastFrame_->document == frame->document && lastFrame_->width == frame->width &&
                    lastFrame_->height == frame->height && lastFrame_->rgba == frame->rgba &&
                    lastFrame_->caretHidden.has_value() == frame->caretHidden.has_value() &&
                    contentWidth == lastContentW_ && contentHeight == lastContentH_;
  if (same) return false;
  lastFrame_ = frame;
  lastContentW_ = contentWidth;
  lastContentH_ = contentHeight;
  lastChange_ = Clock::now();
  return true;
}

}  // namespace webengine
