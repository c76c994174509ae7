/*
 * Draws shapes, images and text into an in-memory cairo surface and gives the pixels back as PNG,
 * RGBA or premultiplied ARGB. The cairo context is scaled once, so callers work in points, and
 * transforms and clips last until the restore that matches the enclosing save or beginLayer. Text
 * is made valid UTF-8, laid out by pango, measured for the lines that fit, then cut or ellipsized
 * and painted; hit testing builds its layout with the same helper. Rectangles that are not finite
 * are turned away before they reach cairo, because a cairo context that has entered an error state
 * ignores later drawing.
 */
#include "platform/render/Canvas.h"

#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"

#include <cairo.h>
#include "platform/render/FontMap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace render {

namespace {

// Cairo refuses image surfaces past this many pixels a side; a canvas is also kept below a
// quarter of a gigabyte.
constexpr int kMaxPixelSide = 32767;
// At four bytes a pixel this is 256 MiB. A canvas of 8192 by 8192 pixels is exactly at the limit
// and is still allowed.
constexpr double kMaxCanvasPixels = 64.0 * 1024 * 1024;
// Text boxes wider or lines further apart than this are treated as this (pango counts in int).
constexpr double kMaxTextExtent = 1e6;
// A blurred shadow's mask is kept below this many pixels; a larger shadow is drawn unblurred.
constexpr double kMaxShadowMaskPixels = 4096.0 * 4096.0;

bool finite(double v) { return std::isfinite(v); }
bool finite(const ui::Rect& r) { return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height()); }

// The same rectangle with a non-negative size.
ui::Rect normalized(const ui::Rect& r) {
  return ui::Rect(r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY());
}

// Adds the shape to the current path without starting a new one, so callers clear the path first
// and strokeBorder can put two shapes into one path. The radius is held to half the shorter side:
// a 100 by 20 box asked for a radius of 15 gets 10. A radius that is not finite gives square
// corners.
void roundedRectPath(cairo_t* cr, const ui::Rect& rect, double radius) {
  ui::Rect r = normalized(rect);
  double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  radius = finite(radius) ? std::clamp(radius, 0.0, std::min(w, h) / 2) : 0;
  if (radius <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Without a new sub-path, cairo_arc would draw a line from the previous current point to the
  // start of the first arc. The four arcs run clockwise from the top right corner, and cairo adds
  // the straight edges between them itself.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void setSource(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0),
                        std::clamp(c.a, 0.0, 1.0));
}

// Straight RGBA bytes to cairo's premultiplied native-endian ARGB.
cairo_surface_t* surfaceOfImage(const ui::Image& image) {
  const auto& rgba = image.rgba();
  int w = image.pixelWidth(), h = image.pixelHeight();
  // A null result tells callers to draw the missing-image box. The last test keeps the loop below
  // from reading past a buffer shorter than the stated size. A surface that is returned belongs to
  // the caller, who must destroy it.
  if (w <= 0 || h <= 0 || w > kMaxPixelSide || h > kMaxPixelSide || rgba.size() < static_cast<size_t>(w) * h * 4)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo needs a flush before its pixels are touched directly and mark_dirty afterwards; without
  // the second it may go on using stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const uint8_t* src = rgba.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, src += 4) {
      uint32_t a = src[3];
      // Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A channel
      // of 255 gives exactly the alpha, so no channel exceeds it, as premultiplied pixels require.
      auto premultiply = [a](uint32_t v) { return (v * a + 127) / 255; };
      row[x] = a << 24 | premultiply(src[0]) << 16 | premultiply(src[1]) << 8 | premultiply(src[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Undoes the premultiplication, with a loss at low alpha, where few levels are left. The 100
// stored for 200 at alpha 128 comes back as (25500 + 64) / 128 = 199. Alpha 0 keeps no colour at
// all and is answered before the division. The cap at 255 covers a channel larger than its alpha.
Color unpremultiplied(uint32_t argb) {
  int a = static_cast<int>(argb >> 24);
  if (a == 0) return Color::clear();
  auto channel = [a](uint32_t v) { return std::min(255, static_cast<int>((v * 255 + a / 2) / a)); };
  return Color::rgb8(channel((argb >> 16) & 0xFF), channel((argb >> 8) & 0xFF), channel(argb & 0xFF), a);
}

// One pass of a box blur of radius r over `count` samples `step` apart (outside counts as empty).
void boxBlurLine(uint8_t* data, int count, int step, int r, std::vector<uint8_t>& scratch) {
  // Works from a copy because the results overwrite the samples, and the sliding sum must later
  // subtract their old values.
  scratch.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) scratch[static_cast<size_t>(i)] = data[static_cast<ptrdiff_t>(i) * step];
  int window = 2 * r + 1;
  int sum = 0;
  // The sum starts with the first r samples, as the window would stand just before index 0. Each
  // step then adds the sample entering on the right and subtracts the one leaving on the left, so
  // the cost does not grow with r. The divisor stays 2r + 1 at the ends too, which makes the edges
  // fade. With r = 1, the samples 0, 90, 0 become 30, 30, 30.
  for (int i = 0; i < std::min(r, count); ++i) sum += scratch[static_cast<size_t>(i)];
  for (int i = 0; i < count; ++i) {
    if (i + r < count) sum += scratch[static_cast<size_t>(i + r)];
    if (i - r - 1 >= 0) sum -= scratch[static_cast<size_t>(i - r - 1)];
    data[static_cast<ptrdiff_t>(i) * step] = static_cast<uint8_t>((sum + window / 2) / window);
  }
}

// Three box passes each way approximate a Gaussian of standard deviation sigma (pixels).
void blurAlpha(cairo_surface_t* mask, double sigma) {
  // A sigma below half a pixel rounds to 0 and leaves the mask sharp. Three boxes of radius r have
  // a combined variance of r(r + 1), so a sigma of 4 spreads by about 4.5 pixels. The mask must
  // have one byte per pixel, since each byte is blurred as one sample.
  int r = static_cast<int>(std::lround(sigma));
  if (r <= 0) return;
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  int stride = cairo_image_surface_get_stride(mask);
  std::vector<uint8_t> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) boxBlurLine(data + static_cast<ptrdiff_t>(y) * stride, w, 1, r, scratch);
    // Down a column the samples are a stride apart, not a width, because cairo may pad its rows.
    for (int x = 0; x < w; ++x) boxBlurLine(data + x, h, stride, r, scratch);
  }
  cairo_surface_mark_dirty(mask);
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Byte offset in UTF-8 `text` of every UTF-16 index 0…length (an index inside a surrogate pair
// maps to the start of its character).
std::vector<size_t> utf16ToByteOffsets(const std::string& text) {
  // The result has one entry per UTF-16 unit plus one for the end, so it is not empty even for
  // empty text, and its entries do not decrease, which lets callers search it backwards with
  // lower_bound. For a letter, a three-byte Chinese character and a four-byte emoji it holds 0, 1,
  // 4, 4, 8.
  std::vector<size_t> offsets;
  offsets.reserve(text.size() + 1);
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, and a byte that cannot lead a character counts as one. The
    // limit on the next line keeps a character cut off at the end of the text from running past
    // it.
    size_t bytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    bytes = std::min(bytes, text.size() - i);
    offsets.push_back(i);
    if (bytes == 4) offsets.push_back(i);  // the low surrogate
    i += bytes;
  }
  offsets.push_back(text.size());
  return offsets;
}

// The caller frees the result. The absolute size is in the units of the canvas, so it does not
// depend on a screen resolution. Sizes that are not finite or not positive become 17 and large
// ones stop at 1000; fontSize must keep the same rule, because line heights and the fitting of
// lines are worked out from it.
PangoFontDescription* fontDescription(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.familyList().c_str());
  double size = finite(font.size) && font.size > 0 ? std::min(font.size, 1000.0) : 17;
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return desc;
}

double fontSize(const Font& font) { return finite(font.size) && font.size > 0 ? std::min(font.size, 1000.0) : 17; }

guint16 to16(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

}  // namespace

// Finds where an image goes in its bounds; the result may reach outside them, and it is up to the
// caller to clip. A 200 by 100 image in a 100 by 100 box is scaled by 0.5 for ScaleAspectFit,
// giving 100 by 50 placed 25 down, and by 1 for ScaleAspectFill, giving 200 by 100 starting 50
// left of the box.
ui::Rect imageRect(ui::Size imageSize, const ui::Rect& bounds, ContentMode mode) {
  ui::Rect b = normalized(bounds);
  double iw = imageSize.width, ih = imageSize.height;
  // Written as a negated comparison so that a NaN size is caught along with zero and negative
  // ones.
  if (!(iw > 0) || !(ih > 0)) return b;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      double sx = b.width() / iw, sy = b.height() / ih;
      double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      double w = iw * s, h = ih * s;
      return ui::Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
    }
    default: break;
  }
  // The remaining modes keep the image's own size. Both axes start centred, and each case moves
  // just the axis it pins to an edge, so a mode without a case stays centred.
  double x = b.midX() - iw / 2, y = b.midY() - ih / 2;
  switch (mode) {
    case ContentMode::Top: y = b.minY(); break;
    case ContentMode::Bottom: y = b.maxY() - ih; break;
    case ContentMode::Left: x = b.minX(); break;
    case ContentMode::Right: x = b.maxX() - iw; break;
    case ContentMode::TopLeft:
      x = b.minX();
      y = b.minY();
      break;
    case ContentMode::TopRight:
      x = b.maxX() - iw;
      y = b.minY();
      break;
    case ContentMode::BottomLeft:
      x = b.minX();
      y = b.maxY() - ih;
      break;
    case ContentMode::BottomRight:
      x = b.maxX() - iw;
      y = b.maxY() - ih;
      break;
    default: break;
  }
  return ui::Rect(x, y, iw, ih);
}

// Holds the cairo and pango objects a canvas owns, together with its open levels and the texts it
// has recorded. Pointers start as null and the destructor skips those never made.
struct Canvas::Impl {
  double width = 0, height = 0, scale = 1;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoContext* pango = nullptr;
  // One entry per open level: the alpha of an opacity group, or a negative value for a plain save.
  std::vector<double> levels;
  std::vector<CutText> cuts;
  bool recordsTexts = false;
  std::vector<DrawnText> drawn;
  bool showsMissingImages = true;

  ~Impl() {
    if (pango) g_object_unref(pango);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // Where a rectangle of the current coordinates lands on the canvas, in canvas points (the
  // bounding box of its corners).
  ui::Rect onCanvas(const ui::Rect& r) const {
    // All four corners are transformed because a rotation can make any of them the outermost.
    // Cairo answers in pixels, hence the division by the scale.
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double x1 = *std::min_element(xs, xs + 4), x2 = *std::max_element(xs, xs + 4);
    const double y1 = *std::min_element(ys, ys + 4), y2 = *std::max_element(ys, ys + 4);
    return {x1 / scale, y1 / scale, (x2 - x1) / scale, (y2 - y1) / scale};
  }

  // Draws a laid-out text's glyph outlines in one colour (text shadows).
  void fillLayoutPath(PangoLayout* layout, double x, double y, const Color& color) {
    // The outlines carry no colours of their own, so coloured runs of the text still cast a shadow
    // in the single colour given.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    setSource(cr, color);
    cairo_fill(cr);
    cairo_restore(cr);
  }
};

Canvas::Canvas(double width, double height, double scale) : impl_(std::make_unique<Impl>()) {
  impl_->width = finite(width) && width > 0 ? width : 0;
  impl_->height = finite(height) && height > 0 ? height : 0;
  impl_->scale = finite(scale) && scale > 0 ? scale : 1;
  auto pixels = [this](double points) {
    // The small subtraction absorbs floating-point noise: a product of 121.00000000000001 stays
    // 121 pixels instead of becoming 122. The lower bound of 1 means a canvas of zero size still
    // has a pixel to draw into.
    double p = std::ceil(points * impl_->scale - 1e-9);
    return static_cast<int>(std::clamp(p, 1.0, static_cast<double>(kMaxPixelSide)));
  };
  int pw = pixels(impl_->width), ph = pixels(impl_->height);
  if (static_cast<double>(pw) * ph > kMaxCanvasPixels) {
    foundation::log::error("render: a canvas of " + std::to_string(pw) + "x" + std::to_string(ph) +
                           " pixels is too large; drawing into one pixel instead");
    // Only the surface shrinks; width() and height() go on answering the size asked for.
    pw = ph = 1;
  }
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  impl_->cr = cairo_create(impl_->surface);
  if (cairo_status(impl_->cr) != CAIRO_STATUS_SUCCESS)
    foundation::log::error(std::string("render: cannot create a canvas: ") +
                           cairo_status_to_string(cairo_status(impl_->cr)));
  cairo_scale(impl_->cr, impl_->scale, impl_->scale);

  impl_->pango = pango_font_map_create_context(detail::threadFontMap());
  // Glyphs at their exact positions: at scale 2 whole-point rounding shows as uneven spacing.
  pango_context_set_round_glyph_positions(impl_->pango, FALSE);
  static std::once_flag fontCheck;
  std::call_once(fontCheck, [] {
    if (faceFamilyFor(Font::system(17), "\u4e2d").empty())
      foundation::log::error(
          "render: no font with Chinese characters found (package fonts-noto-cjk); "
          "Chinese text draws as boxes");
  });
  // Unhinted metrics: a text lays out the same at every scale and position.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(impl_->pango, options);
  cairo_font_options_destroy(options);
}

Canvas Canvas::forScreenForTesting() {
  const auto& screen = device::Device::current().screen();
  return Canvas(screen.width, screen.height, screen.scale);
}

Canvas::~Canvas() = default;
// A moved-from canvas has lost its Impl, so it may only be destroyed or assigned to.
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;

double Canvas::width() const { return impl_->width; }
double Canvas::height() const { return impl_->height; }
double Canvas::scale() const { return impl_->scale; }
int Canvas::pixelWidth() const { return cairo_image_surface_get_width(impl_->surface); }
int Canvas::pixelHeight() const { return cairo_image_surface_get_height(impl_->surface); }

// A fresh context ignores the clip and transform in force, so the whole surface is covered. The
// source operator replaces pixels, alpha included, where the default would blend and make a clear
// colour do nothing. Inside an open layer this paints the surface beneath the layer, not the
// layer.
void Canvas::clear(Color color) {
  cairo_t* cr = cairo_create(impl_->surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setSource(cr, color);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void Canvas::save() {
  cairo_save(impl_->cr);
  impl_->levels.push_back(-1);
}

// Collects what follows in a separate group that restore blends as one picture: two overlapping
// opaque squares at alpha 0.5 do not show through each other. Full opacity needs no group and
// becomes a plain save. An alpha of 0 still opens a level, so the caller's restore has its match.
void Canvas::beginLayer(double alpha) {
  alpha = finite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  if (alpha >= 1) {
    save();
    return;
  }
  cairo_push_group(impl_->cr);
  impl_->levels.push_back(alpha);
}

void Canvas::restore() {
  // A restore without a save would put the cairo context in an error state, so it is ignored.
  if (impl_->levels.empty()) return;
  double alpha = impl_->levels.back();
  impl_->levels.pop_back();
  if (alpha < 0) {
    cairo_restore(impl_->cr);
    return;
  }
  // Pushing the group also saved the drawing state, so popping it brings back the outer transform
  // and clip, and the blend on the next line obeys that clip.
  cairo_pop_group_to_source(impl_->cr);
  cairo_paint_with_alpha(impl_->cr, alpha);
}

int Canvas::depth() const { return static_cast<int>(impl_->levels.size()); }

void Canvas::translate(double dx, double dy) {
  if (finite(dx) && finite(dy)) cairo_translate(impl_->cr, dx, dy);
}

// Maps x to a·x + c·y + tx and y to b·x + d·y + ty. The new transform applies to coordinates
// before the ones already in force, so later calls act inside earlier ones.
void Canvas::concat(double a, double b, double c, double d, double tx, double ty) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, a, b, c, d, tx, ty);
  cairo_matrix_t inverse = m;
  // A singular or non-finite transform would put cairo in a lasting error state; it draws nothing
  // visible anyway.
  if (!finite(a) || !finite(b) || !finite(c) || !finite(d) || !finite(tx) || !finite(ty) ||
      cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
    return;
  cairo_transform(impl_->cr, &m);
}

void Canvas::rotate(double radians) {
  if (finite(radians)) cairo_rotate(impl_->cr, radians);
}

// Goes through concat for its check, since a factor of 0 cannot be inverted and would put the
// context in error.
void Canvas::scaleBy(double sx, double sy) { concat(sx, 0, 0, sy, 0, 0); }

// The new clip is intersected with the current one, so it can only narrow the area until the
// enclosing level is restored. A rectangle that is not finite gives an empty clip: what follows is
// hidden rather than drawn unclipped.
void Canvas::clip(const ui::Rect& rect, double cornerRadius) {
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  if (finite(rect))
    roundedRectPath(cr, rect, cornerRadius);
  else
    cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
}

bool Canvas::isVisible(const ui::Rect& rect) const {
  if (!finite(rect)) return false;
  ui::Rect r = normalized(rect);
  double x1, y1, x2, y2;
  // Cairo gives the clip's bounding box in the current coordinates, so it compares directly with
  // the rectangle. Under a rounded or rotated clip the answer can therefore be true for something
  // hidden behind a corner. Rectangles that merely touch the edge do not count as visible.
  cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
  if (x2 <= x1 || y2 <= y1) return false;
  return r.minX() < x2 && x1 < r.maxX() && r.minY() < y2 && y1 < r.maxY() && r.width() > 0 && r.height() > 0;
}

void Canvas::fillRect(const ui::Rect& rect, Color color, double cornerRadius) {
  if (color.isClear() || !finite(rect) || rect.isEmpty()) return;
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  roundedRectPath(cr, rect, cornerRadius);
  setSource(cr, color);
  cairo_fill(cr);
}

// The border lies wholly inside the rectangle, whereas a cairo stroke would be centred on its
// edge. Subtracting the width from the inner radius keeps the band even round the corners: a
// radius of 8 and a width of 2 give 6 inside. When the width leaves no inner shape, the whole
// rectangle is filled.
void Canvas::strokeBorder(const ui::Rect& rect, double width, Color color, double cornerRadius) {
  if (color.isClear() || !finite(rect) || !finite(width) || width <= 0) return;
  ui::Rect outer = normalized(rect);
  if (outer.isEmpty()) return;
  double radius = finite(cornerRadius) ? std::max(cornerRadius, 0.0) : 0;
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  roundedRectPath(cr, outer, radius);
  ui::Rect inner = outer.insetBy(width, width);
  // The band between the outer shape and the shape inset by the width, as a layer's border is.
  if (!inner.isEmpty()) roundedRectPath(cr, inner, std::max(radius - width, 0.0));
  // Both shapes run the same way round, so the winding rule would fill the middle too; even-odd
  // leaves it open. The rule is part of the context's state and must be put back for later fills.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  setSource(cr, color);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void Canvas::drawShadow(const ui::Rect& rect, const Shadow& shadow, double cornerRadius) {
  if (shadow.color.isClear() || !finite(rect) || rect.isEmpty() || !finite(shadow.offset.width) ||
      !finite(shadow.offset.height))
    return;
  ui::Rect shape = normalized(rect).offsetBy(shadow.offset.width, shadow.offset.height);
  double blur = finite(shadow.radius) ? std::max(shadow.radius, 0.0) : 0;
  double sigma = blur / 2;  // a layer's shadow radius spans about two standard deviations
  cairo_t* cr = impl_->cr;
  // Leaves room for the blur to fade out: a shadow radius of 10 has a sigma of 5 and a margin of
  // 16 points on each side.
  double margin = std::ceil(sigma * 3) + 1;
  ui::Rect area = shape.insetBy(-margin, -margin);
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  // The mask covers only the part of the shadow inside the clip, which keeps it small for a large
  // shape that is mostly out of view.
  double x1 = std::max(area.minX(), cx1), y1 = std::max(area.minY(), cy1);
  double x2 = std::min(area.maxX(), cx2), y2 = std::min(area.maxY(), cy2);
  if (x2 <= x1 || y2 <= y1) return;
  double s = impl_->scale;
  // The mask sits on whole pixels of the area so its blur does not shift with the position.
  double mx = std::floor(x1 * s) / s, my = std::floor(y1 * s) / s;
  int mw = static_cast<int>(std::ceil((x2 - mx) * s)), mh = static_cast<int>(std::ceil((y2 - my) * s));
  if (sigma <= 0 || static_cast<double>(mw) * mh > kMaxShadowMaskPixels) {
    fillRect(shape, shadow.color, cornerRadius);
    return;
  }
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
  cairo_t* mcr = cairo_create(mask);
  cairo_scale(mcr, s, s);
  // Moves the mask's top left pixel to the point (mx, my), so the shape can be drawn in the same
  // coordinates as on the canvas.
  cairo_translate(mcr, -mx, -my);
  roundedRectPath(mcr, shape, cornerRadius);
  cairo_set_source_rgba(mcr, 0, 0, 0, 1);
  cairo_fill(mcr);
  cairo_destroy(mcr);
  // Sigma is in points while the blur counts pixels, so a sigma of 5 at scale 2 blurs by 10.
  blurAlpha(mask, sigma * s);
  // Tells cairo that the mask has s pixels to a point, so it is laid down at its proper size. The
  // mask supplies coverage alone; the colour comes from the source set on the next line.
  cairo_surface_set_device_scale(mask, s, s);
  setSource(cr, shadow.color);
  cairo_mask_surface(cr, mask, mx, my);
  cairo_surface_destroy(mask);
}

void Canvas::drawImage(const ui::Image& image, const ui::Rect& rect, ContentMode mode, double alpha) {
  if (!finite(rect)) return;
  alpha = finite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  if (alpha <= 0) return;
  cairo_surface_t* surface = image.isEmpty() ? nullptr : surfaceOfImage(image);
  if (!surface) {
    drawMissingImage(rect, image.name());
    return;
  }
  // A picture with caps stretches between them when it fills its box (bubbles, framed buttons).
  if (mode == ContentMode::ScaleToFill && image.capInsets() != ui::EdgeInsets{}) {
    // The surface is released here because drawImageResizable makes its own from the image.
    cairo_surface_destroy(surface);
    drawImageResizable(image, rect, image.capInsets(), alpha);
    return;
  }
  ui::Rect dst = imageRect(image.size(), rect, mode);
  if (!dst.isEmpty()) {
    cairo_t* cr = impl_->cr;
    int pw = image.pixelWidth(), ph = image.pixelHeight();
    cairo_save(cr);
    cairo_translate(cr, dst.x(), dst.y());
    // After this scaling one unit is one image pixel: 40 pixels shown 20 points wide give a factor
    // of 0.5.
    cairo_scale(cr, dst.width() / pw, dst.height() / ph);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Edge pixels are repeated outward so a scaled image keeps hard edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The clip is needed because a padded pattern repeats its edge pixels without end, and the
    // paint would otherwise spread them over everything the outer clip allows.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
  cairo_surface_destroy(surface);
}

// Cuts the image into three rows and three columns at the caps. Corners keep their size, edges
// stretch along one direction and the centre along both. A 30-point wide image with caps of 10,
// drawn 100 wide, gets columns of 10, 80 and 10.
void Canvas::drawImageResizable(const ui::Image& image, const ui::Rect& rect, const ui::EdgeInsets& capInsets,
                                double alpha) {
  if (!finite(rect)) return;
  alpha = finite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  if (alpha <= 0) return;
  cairo_surface_t* surface = image.isEmpty() ? nullptr : surfaceOfImage(image);
  if (!surface) {
    drawMissingImage(rect, image.name());
    return;
  }
  ui::Rect dst = normalized(rect);
  double s = image.scale();
  double iw = image.pixelWidth() / s, ih = image.pixelHeight() / s;
  auto cap = [](double v, double limit) { return finite(v) ? std::clamp(v, 0.0, limit) : 0.0; };
  // The left and top caps are served first, and the opposite ones get at most what remains: with
  // an image 30 wide, caps of 20 and 20 become 20 and 10. This keeps the source columns and rows
  // from overlapping.
  double left = cap(capInsets.left, iw), right = cap(capInsets.right, iw - left);
  double top = cap(capInsets.top, ih), bottom = cap(capInsets.bottom, ih - top);
  // Caps wider or taller than the destination shrink in proportion.
  double fx = left + right > dst.width() ? dst.width() / (left + right) : 1;
  double fy = top + bottom > dst.height() ? dst.height() / (top + bottom) : 1;
  const double srcX[] = {0, left, iw - right, iw}, srcY[] = {0, top, ih - bottom, ih};
  // Inner seams on whole pixels, so neighbouring pieces do not both half-cover one pixel.
  auto snap = [this](double v) { return std::round(v * impl_->scale) / impl_->scale; };
  const double dstX[] = {dst.minX(), snap(dst.minX() + left * fx), snap(dst.maxX() - right * fx), dst.maxX()};
  const double dstY[] = {dst.minY(), snap(dst.minY() + top * fy), snap(dst.maxY() - bottom * fy), dst.maxY()};
  cairo_t* cr = impl_->cr;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
      double dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
      // Caps that use up the image or the box leave pieces without size; scaling by them would
      // divide by zero or put the context in error.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      cairo_save(cr);
      cairo_new_path(cr);
      cairo_rectangle(cr, dstX[col], dstY[row], dw, dh);
      cairo_clip(cr);
      cairo_translate(cr, dstX[col], dstY[row]);
      cairo_scale(cr, dw / (sw * s), dh / (sh * s));
      // Each piece samples only its own pixels, so a stretched edge does not blur into the corner.
      cairo_surface_t* piece =
          cairo_surface_create_for_rectangle(surface, srcX[col] * s, srcY[row] * s, sw * s, sh * s);
      cairo_set_source_surface(cr, piece, 0, 0);
      // The pattern set as the source holds its own reference, so the piece lives until that
      // source is replaced.
      cairo_surface_destroy(piece);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
    }
  }
  cairo_surface_destroy(surface);
}

// Uses only the image's alpha: the tint is painted through it and the picture's own colours are
// lost. The placement follows imageRect as in drawImage, but caps are not considered.
void Canvas::drawImageTinted(const ui::Image& image, const ui::Rect& rect, ContentMode mode, Color tint) {
  if (!finite(rect)) return;
  cairo_surface_t* surface = image.isEmpty() ? nullptr : surfaceOfImage(image);
  if (!surface) {
    drawMissingImage(rect, image.name());
    return;
  }
  ui::Rect dst = imageRect(image.size(), rect, mode);
  if (!dst.isEmpty() && !tint.isClear()) {
    cairo_t* cr = impl_->cr;
    int pw = image.pixelWidth(), ph = image.pixelHeight();
    cairo_save(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / pw, dst.height() / ph);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    setSource(cr, tint);
    // The mask pattern is padded outward as well, so the clip set above is what limits the tint to
    // the image.
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
  }
  cairo_surface_destroy(surface);
}

void Canvas::setShowsMissingImages(bool shows) { impl_->showsMissingImages = shows; }

// Stands in for an image that could not be turned into a surface: a grey box with a border and,
// when there is one, the name. The name goes through drawText, so one that does not fit is
// recorded among the cut texts like any other.
void Canvas::drawMissingImage(const ui::Rect& rect, std::string_view name) {
  if (!impl_->showsMissingImages || !finite(rect) || rect.isEmpty()) return;
  ui::Rect r = normalized(rect);
  fillRect(r, Color::rgb8(222, 222, 226));
  strokeBorder(r, std::min(1.0, std::min(r.width(), r.height()) / 2), Color::rgb8(160, 160, 168));
  if (name.empty()) return;
  TextStyle style;
  // The text size follows the box within 6 to 12: a box 60 wide and 30 high gives min(10, 10) =
  // 10.
  style.font = Font::system(std::clamp(std::min(r.height() / 3, r.width() / 6), 6.0, 12.0));
  style.color = Color::rgb8(96, 96, 104);
  style.alignment = TextAlignment::Center;
  style.numberOfLines = 0;
  style.lineBreakMode = LineBreakMode::CharWrap;
  drawText(name, r.insetBy(std::min(2.0, r.width() / 4), std::min(2.0, r.height() / 4)), style);
}

namespace {

// Pango wants valid UTF-8: invalid bytes become U+FFFD.
std::string validUtf8(std::string_view text) {
  // The explicit search catches zero bytes, which would end the text early wherever it is handled
  // as a C string. A replaced byte grows to three, so byte offsets into the given text need not
  // fit the result.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
      text.find('\0') == std::string_view::npos)
    return std::string(text);
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out = valid;
  g_free(valid);
  return out;
}

// The layout of a text in a box as drawText sets it (before any cut).
PangoLayout* textLayout(PangoContext* pango, const std::string& utf8, const ui::Rect& b, const TextStyle& style) {
  // The caller releases the layout. Drawing and hit testing both build theirs here, so a change to
  // wrapping, fonts or spacing reaches both.
  PangoLayout* layout = pango_layout_new(pango);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoFontDescription* desc = fontDescription(style.font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  const bool oneLine = style.editing && style.editing->singleLine;
  // A width of -1 turns wrapping off for a single edited line. Otherwise the limit keeps the
  // product within an int: 1e6 points times 1024 units is about 1.02 billion.
  pango_layout_set_width(layout, oneLine ? -1 : static_cast<int>(std::min(b.width(), kMaxTextExtent) * PANGO_SCALE));
  pango_layout_set_wrap(layout,
                        style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  switch (style.alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    // Falls through so that lines which are not stretched, such as the last of a paragraph, sit at
    // the left.
    case TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); [[fallthrough]];
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
  }
  if (finite(style.lineSpacing) && style.lineSpacing > 0)
    pango_layout_set_spacing(layout, static_cast<int>(std::min(style.lineSpacing, kMaxTextExtent) * PANGO_SCALE));

  PangoAttrList* attrs = pango_attr_list_new();
  bool fixedLineHeight = finite(style.lineHeightMultiple) && style.lineHeightMultiple > 0;
  // Gives a range a fixed line height, the font size times the multiple: 17 points at 1.5 make
  // 25.5. The list takes ownership of what is inserted. Runs with a font of their own get a
  // separate height further down, worked out from that font's size.
  auto lineHeightAttr = [&](const Font& font, guint start, guint end) {
    if (!fixedLineHeight) return;
    PangoAttribute* a = pango_attr_line_height_new_absolute(
        static_cast<int>(fontSize(font) * std::min(style.lineHeightMultiple, 10.0) * PANGO_SCALE));
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(attrs, a);
  };
  lineHeightAttr(style.font, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
  // A phone breaks a long word without adding a hyphen.
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  std::vector<size_t> offsets;
  // Styles count in UTF-16 units and pango in bytes; the table is built only when there is
  // something to convert.
  if (!style.attributes.empty() || style.editing) offsets = utf16ToByteOffsets(utf8);
  const size_t units = offsets.empty() ? 0 : offsets.size() - 1;
  if (!style.attributes.empty()) {
    for (const auto& attribute : style.attributes) {
      if (attribute.location >= units || attribute.length == 0) continue;
      auto start = static_cast<guint>(offsets[attribute.location]);
      // Limiting the length before adding it avoids overflow: with 10 units, a location of 4 and
      // the largest possible length, the sum is 14 and the end becomes 10.
      auto end = static_cast<guint>(offsets[std::min(units, attribute.location + std::min(attribute.length, units))]);
      if (end <= start) continue;
      auto insert = [&](PangoAttribute* a) {
        a->start_index = start;
        a->end_index = end;
        pango_attr_list_insert(attrs, a);
      };
      if (attribute.color) {
        const Color& c = *attribute.color;
        insert(pango_attr_foreground_new(to16(c.r), to16(c.g), to16(c.b)));
        // Pango reads an alpha of 0 as "not set"; the smallest real alpha is invisible anyway.
        insert(pango_attr_foreground_alpha_new(std::max<guint16>(to16(c.a), 1)));
      }
      if (attribute.font) {
        PangoFontDescription* runDesc = fontDescription(*attribute.font);
        insert(pango_attr_font_desc_new(runDesc));
        pango_font_description_free(runDesc);
        lineHeightAttr(*attribute.font, start, end);
      }
    }
  }
  if (style.editing && style.editing->markedLength > 0 && style.editing->markedStart < units) {
    PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    a->start_index = static_cast<guint>(offsets[style.editing->markedStart]);
    a->end_index =
        static_cast<guint>(offsets[std::min(units, style.editing->markedStart + style.editing->markedLength)]);
    // Underlines the marked range of an edited text, cut off at the text's end.
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return layout;
}

// The byte index of a UTF-16 offset in a text (its end past the text).
int byteIndex(const std::string& utf8, size_t units) {
  // The table has at least one entry, so the subtraction cannot wrap even for empty text. An
  // offset past the end gives the byte length.
  const std::vector<size_t> offsets = utf16ToByteOffsets(utf8);
  return static_cast<int>(offsets[std::min(units, offsets.size() - 1)]);
}

// Where the layout of an edited text starts in its box: placed as the alignment says, and a single
// line longer than the box moved sideways so that the caret stays in it.
ui::Point editedTextOrigin(PangoLayout* layout, const std::string& utf8, const ui::Rect& b, const TextStyle& style) {
  // No scroll position is stored: the shift is worked out from the caret each time, so drawText
  // and textOffsetAt agree on where the text lies as long as they get the same style.
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double height = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
  double y = b.y();
  if (style.verticalAlignment == VerticalAlignment::Center)
    y += (b.height() - height) / 2;
  else if (style.verticalAlignment == VerticalAlignment::Bottom)
    y += b.height() - height;
  double x = b.x();
  if (style.editing->singleLine) {
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    // An unwrapped layout has no width for pango to align in, so centring and right alignment are
    // done by hand here.
    if (width <= b.width()) {
      if (style.alignment == TextAlignment::Center)
        x += (b.width() - width) / 2;
      else if (style.alignment == TextAlignment::Right)
        x += b.width() - width;
    } else {
      PangoRectangle caret;
      const TextEditing& e = *style.editing;
      pango_layout_get_cursor_pos(layout, byteIndex(utf8, e.caret()), &caret, nullptr);
      const double caretX = static_cast<double>(caret.x) / PANGO_SCALE;
      // The caret's side stays in the box, a point from its edge.
      x += std::min(0.0, b.width() - 1 - caretX);
    }
  } else if (style.editing->visibleHeight > 0) {
    PangoRectangle caret;
    const TextEditing& e = *style.editing;
    pango_layout_get_cursor_pos(layout, byteIndex(utf8, e.caret()), &caret, nullptr);
    const double caretBottom = y - b.y() + static_cast<double>(caret.y + caret.height) / PANGO_SCALE;
    // Moves the text up just far enough: a caret ending at 120 with 100 visible shifts it by 20,
    // and one already in view shifts nothing.
    y += std::min(0.0, e.visibleHeight - caretBottom);
  }
  return {x, y};
}

// How wide the caret of an edited text is drawn, in points.
constexpr double kCaretWidth = 2;

// Paints in three layers, selection, then text, then caret, all clipped to the box because a long
// text may be moved partly out of it.
void drawEditedText(cairo_t* cr, PangoLayout* layout, const std::string& utf8, const ui::Rect& b,
                    const TextStyle& style) {
  const TextEditing& e = *style.editing;
  const ui::Point origin = editedTextOrigin(layout, utf8, b, style);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
  cairo_clip(cr);
  if (e.selectionLength > 0) {
    // The selection lies behind the text, line by line: the whole range, whichever end the caret
    // is at (a selection grown leftwards has it at the start).
    const int from = byteIndex(utf8, e.selectionStart);
    const int to = byteIndex(utf8, e.selectionStart + e.selectionLength);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      int* ranges = nullptr;
      int count = 0;
      // One selection can cover several separate stretches of a line when left-to-right and
      // right-to-left text mix, so pango returns pairs of start and end. They are in pango units,
      // and the array must be freed.
      pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
      for (int i = 0; i < count; ++i) {
        const double x0 = static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
        const double x1 = static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
        cairo_rectangle(cr, origin.x + x0, origin.y + static_cast<double>(logical.y) / PANGO_SCALE, x1 - x0,
                        static_cast<double>(logical.height) / PANGO_SCALE);
      }
      g_free(ranges);
      setSource(cr, e.selectionColor);
      cairo_fill(cr);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, origin.x, origin.y);
  setSource(cr, style.color);
  pango_cairo_show_layout(cr, layout);
  // The caret shows only when nothing is selected. At the right edge it is pulled in by its own
  // width, as the clip would otherwise cut it off: in a 200-wide box it starts at 198 at the
  // latest.
  if (e.selectionLength == 0 && e.caretShown) {
    PangoRectangle caret;
    pango_layout_get_cursor_pos(layout, byteIndex(utf8, e.selectionStart), &caret, nullptr);
    const double x = origin.x + static_cast<double>(caret.x) / PANGO_SCALE;
    cairo_new_path(cr);
    cairo_rectangle(cr, std::min(x, b.maxX() - kCaretWidth), origin.y + static_cast<double>(caret.y) / PANGO_SCALE,
                    kCaretWidth, static_cast<double>(caret.height) / PANGO_SCALE);
    setSource(cr, e.caretColor);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// How many lines to show and how far the last of them reaches, measured from the top of the
// layout.
struct FittedLines {
  int shown = 0;
  int bottom = 0;  // pango units
};

// Lines that fit: their bottom inside the box (a tenth of the font size spare, as the layout's own
// measure may round), at least one, at most numberOfLines.
FittedLines linesThatFit(PangoLayout* layout, const ui::Rect& b, const TextStyle& style) {
  const int maxLines = style.numberOfLines > 0 ? style.numberOfLines : INT32_MAX;
  const double spare = fontSize(style.font) / 10;
  FittedLines fit;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    int bottom = logical.y + logical.height;
    // The first line is accepted untested, so a box too low for even one line still shows it. With
    // a 17-point font the spare is 1.7: in a box 40 high, lines ending at 20.5, 41 and 61.5 give
    // two, since 41 is within 41.7.
    if (fit.shown > 0 &&
        (fit.shown >= maxLines || bottom > (std::min(b.height(), kMaxTextExtent) + spare) * PANGO_SCALE))
      break;
    ++fit.shown;
    fit.bottom = bottom;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return fit;
}

// A text cut to the lines that fit ends its last one with an ellipsis where the style's line break
// mode truncates. False for a mode that cuts the lines off without one.
bool ellipsizeLastLine(PangoLayout* layout, const std::string& utf8, const TextStyle& style, FittedLines fit) {
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  switch (style.lineBreakMode) {
    case LineBreakMode::TruncateHead: ellipsize = PANGO_ELLIPSIZE_START; break;
    case LineBreakMode::TruncateMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
    case LineBreakMode::TruncateTail: ellipsize = PANGO_ELLIPSIZE_END; break;
    default: break;
  }
  if (ellipsize == PANGO_ELLIPSIZE_NONE) return false;
  // A positive height keeps the lines that fit in it and ends the last with the ellipsis.
  pango_layout_set_ellipsize(layout, ellipsize);
  // The extra quarter of a point leaves room for rounding, so the last line that fits is not
  // dropped.
  pango_layout_set_height(layout, fit.bottom + PANGO_SCALE / 4);
  if (ellipsize == PANGO_ELLIPSIZE_END && !pango_layout_is_ellipsized(layout)) {
    // The text left out starts after a line break, where pango adds no ellipsis: the shown text
    // gets one, as a label ends a cut text.
    PangoLayoutLine* last =
        pango_layout_get_line_readonly(layout, std::min(fit.shown, pango_layout_get_line_count(layout)) - 1);
    if (last) {
      // The shown text is a prefix of the full one, so attribute ranges already set on the layout
      // still point at the right bytes. Trailing breaks are removed first, or the ellipsis would
      // land on a line of its own.
      std::string shortened = utf8.substr(0, static_cast<size_t>(last->start_index + last->length));
      while (!shortened.empty() && (shortened.back() == '\n' || shortened.back() == '\r')) shortened.pop_back();
      shortened += "\u2026";
      pango_layout_set_text(layout, shortened.data(), static_cast<int>(shortened.size()));
    }
  }
  return true;
}

// A text set on the lines its layout measured: a line break where each wrapped line starts (the
// space the line wrapped after becomes the break; otherwise one is inserted), and the attributes'
// ranges moved past the inserted ones. `inserted` gets the byte offsets, in the result, of the
// breaks inserted.
std::string setOnLines(const std::string& utf8, const std::vector<size_t>& lineStarts,
                       std::vector<TextAttribute>& attributes, std::vector<size_t>& inserted) {
  std::string out;
  out.reserve(utf8.size() + lineStarts.size());
  std::vector<size_t> insertedUnits;  // UTF-16 offsets in the original text where a break went in
  const std::vector<size_t> offsets = attributes.empty() ? std::vector<size_t>() : utf16ToByteOffsets(utf8);
  // Everything before this offset has been copied to the result. Line starts must come in rising
  // order, as one at or before it is skipped.
  size_t copied = 0;
  for (size_t start : lineStarts) {
    // Skipping a start of 0 also keeps the index start - 1 valid. A line that already follows a
    // break needs no second one.
    if (start <= copied || start >= utf8.size() || utf8[start - 1] == '\n') continue;
    // Only at a character's first byte.
    if ((static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) continue;
    out.append(utf8, copied, start - copied);
    copied = start;
    // Replacing the space keeps the length, so nothing has to shift. "ab cd" with a line start at
    // 3 becomes two lines of the same five bytes in total.
    if (out.back() == ' ') {
      out.back() = '\n';
      continue;
    }
    inserted.push_back(out.size());
    out.push_back('\n');
    if (!offsets.empty())
      insertedUnits.push_back(
          static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), start) - offsets.begin()));
  }
  out.append(utf8, copied, std::string::npos);
  for (auto& attribute : attributes) {
    // In "abcd" broken at 2, a range at 2 of length 2 moves to 3 and keeps its length, while one
    // covering all four units grows to 5 to take in the break. A range ending at 2 does not grow,
    // because the break comes after it.
    size_t location = attribute.location, end = attribute.location + attribute.length;
    if (end < location) end = std::numeric_limits<size_t>::max();  // a range reaching past any text
    size_t shiftStart = 0, shiftEnd = 0;
    for (size_t unit : insertedUnits) {
      if (unit <= location) ++shiftStart;
      if (unit < end) ++shiftEnd;
    }
    attribute.location = location + shiftStart;
    attribute.length =
        end == std::numeric_limits<size_t>::max() ? attribute.length : (end + shiftEnd) - attribute.location;
  }
  return out;
}

}  // namespace

// Lays out the text, decides which lines show and paints them in the box. An edited text takes its
// own path and is neither cut nor recorded. For the rest, the cut must be settled before the
// height is measured, since vertical alignment works with the lines shown and not with the whole
// text.
void Canvas::drawText(std::string_view text, const ui::Rect& box, const TextStyle& given) {
  if ((text.empty() && !given.editing) || !finite(box) || box.isEmpty()) return;
  ui::Rect b = normalized(box);
  cairo_t* cr = impl_->cr;
  const std::string original = validUtf8(text);
  std::string utf8 = original;
  // The lines the layout measured (offsets into the text as given, so only while it reads as is).
  std::optional<TextStyle> onLines;
  std::vector<size_t> inserted;
  if (!given.editing && !given.lineStarts.empty() && original == text) {
    onLines = given;
    utf8 = setOnLines(original, given.lineStarts, onLines->attributes, inserted);
  }
  const TextStyle& style = onLines ? *onLines : given;
  // A byte offset of the text drawn as one of the text given.
  auto originalOffset = [&](size_t drawn) {
    // Takes off one for each inserted break that lies before the offset: with a break inserted at
    // 2, offset 3 of the drawn text is offset 2 of the given one.
    return drawn - static_cast<size_t>(std::lower_bound(inserted.begin(), inserted.end(), drawn) - inserted.begin());
  };
  // Brings the pango context in line with the current transform before anything is measured.
  pango_cairo_update_context(cr, impl_->pango);
  PangoLayout* layout = textLayout(impl_->pango, utf8, b, style);
  if (style.editing) {
    drawEditedText(cr, layout, utf8, b, style);
    g_object_unref(layout);
    return;
  }

  const FittedLines fit = linesThatFit(layout, b, style);
  const int shown = fit.shown, shownBottom = fit.bottom;
  bool cut = shown < pango_layout_get_line_count(layout);
  // Checked against the caller's clip, before the text's own clip is set, so a cut text that is
  // out of view is not recorded.
  const bool seen = cut && isVisible(b);
  if (cut && ellipsizeLastLine(layout, utf8, style, fit)) {
    // The layout itself now ends where it should, so from here on it is measured and painted
    // whole, without the extra clip.
    cut = false;
    if (seen) impl_->cuts.push_back({original, {}, impl_->onCanvas(b), true, {}});
  }
  if (cut && seen) {
    PangoLayoutLine* last = pango_layout_get_line_readonly(layout, shown - 1);
    std::string part = last ? original.substr(0, originalOffset(static_cast<size_t>(last->start_index + last->length)))
                            : std::string();
    impl_->cuts.push_back({original, std::move(part), impl_->onCanvas(b), false, {}});
  }
  double textHeight = cut ? static_cast<double>(shownBottom) / PANGO_SCALE : 0;
  if (!cut) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    textHeight = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
  }

  double y = b.y();
  // A text 20 high in a box of 40 starts 10 down when centred. One taller than the box gets a
  // negative offset and is clipped at both ends.
  if (style.verticalAlignment == VerticalAlignment::Center)
    y += (b.height() - textHeight) / 2;
  else if (style.verticalAlignment == VerticalAlignment::Bottom)
    y += b.height() - textHeight;

  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
  cairo_clip(cr);
  if (cut) {
    // Lines past the last one shown are clipped off rather than ellipsized.
    cairo_rectangle(cr, b.x(), y, b.width(), textHeight);
    cairo_clip(cr);
  }
  // The shadow is painted first, so the text covers it, and it is clipped to the box just like the
  // text.
  if (style.shadow && !style.shadow->color.isClear() && finite(style.shadow->offset.width) &&
      finite(style.shadow->offset.height))
    impl_->fillLayoutPath(layout, b.x() + style.shadow->offset.width, y + style.shadow->offset.height,
                          style.shadow->color);
  cairo_new_path(cr);
  cairo_move_to(cr, b.x(), y);
  setSource(cr, style.color);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  if (impl_->recordsTexts)
    impl_->drawn.push_back({original, impl_->onCanvas(b), impl_->onCanvas(ui::Rect(b.x(), y, b.width(), textHeight)),
                            cut ? shown : pango_layout_get_line_count(layout)});
  g_object_unref(layout);
}

// Finds the UTF-16 offset of the text boundary nearest a point, which is given in the same
// coordinates as the box. Empty text or an empty box gives 0.
size_t Canvas::textOffsetAt(std::string_view text, const ui::Rect& box, const TextStyle& style, ui::Point point) {
  if (text.empty() || !finite(box) || box.isEmpty()) return 0;
  const ui::Rect b = normalized(box);
  const std::string utf8 = validUtf8(text);
  pango_cairo_update_context(impl_->cr, impl_->pango);
  PangoLayout* layout = textLayout(impl_->pango, utf8, b, style);
  ui::Point origin = b.origin;
  if (style.editing) origin = editedTextOrigin(layout, utf8, b, style);
  int index = 0, trailing = 0;
  // For a point outside the text pango gives the closest position, so the result is usable there
  // too.
  pango_layout_xy_to_index(layout, static_cast<int>((point.x - origin.x) * PANGO_SCALE),
                           static_cast<int>((point.y - origin.y) * PANGO_SCALE), &index, &trailing);
  // Past the middle of a character: the boundary after it.
  const char* at = utf8.c_str() + index;
  // Trailing counts characters, which can be more than one where several make up a single cursor
  // step, so the walk goes character by character and stops at the end of the text.
  for (int i = 0; i < trailing && *at; ++i) at = g_utf8_next_char(at);
  const size_t byte = static_cast<size_t>(at - utf8.c_str());
  g_object_unref(layout);
  const std::vector<size_t> offsets = utf16ToByteOffsets(utf8);
  // Turns the byte back into units by searching the table; for a character with two entries this
  // finds the first.
  return static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
}

std::vector<CutText>& Canvas::cutTexts() { return impl_->cuts; }
void Canvas::setRecordsTexts(bool records) { impl_->recordsTexts = records; }
const std::vector<DrawnText>& Canvas::drawnTexts() const { return impl_->drawn; }
const std::vector<CutText>& Canvas::cutTexts() const { return impl_->cuts; }

// Like the other readers of the surface, it does not see what was drawn in a layer that is still
// open; that arrives with the layer's restore. On failure the partly written bytes are dropped and
// the result is empty.
std::string Canvas::pngData() const {
  std::string out;
  cairo_surface_flush(impl_->surface);
  if (cairo_surface_write_to_png_stream(impl_->surface, appendToString, &out) != CAIRO_STATUS_SUCCESS) {
    foundation::log::error("render: PNG encoding failed");
    out.clear();
  }
  return out;
}

bool Canvas::writePng(const std::string& path) const {
  cairo_surface_flush(impl_->surface);
  cairo_status_t status = cairo_surface_write_to_png(impl_->surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    foundation::log::error("render: cannot write " + path + ": " + cairo_status_to_string(status));
    return false;
  }
  return true;
}

// Takes pixel coordinates, not points, and answers clear outside the surface. The stored value is
// premultiplied, so a faint colour comes back slightly rounded.
Color Canvas::pixel(int px, int py) const {
  if (px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) return Color::clear();
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  int stride = cairo_image_surface_get_stride(impl_->surface);
  uint32_t argb;
  std::memcpy(&argb, data + static_cast<size_t>(py) * stride + static_cast<size_t>(px) * 4, 4);
  return unpremultiplied(argb);
}

Color Canvas::pixelAtPointForTesting(double x, double y) const {
  if (!finite(x) || !finite(y)) return Color::clear();
  // Rounding down keeps points just left of or above the canvas outside: -0.2 becomes -1, where a
  // plain cast would read pixel 0. At scale 2, a point at 1.7 reads pixel 3.
  return pixel(static_cast<int>(std::floor(x * impl_->scale)), static_cast<int>(std::floor(y * impl_->scale)));
}

std::vector<uint8_t> Canvas::rgba() const {
  int w = pixelWidth(), h = pixelHeight();
  // Rows are packed without padding from the top down, four bytes a pixel with straight alpha, so
  // the result's stride is the width times 4 whatever the surface's is.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  int stride = cairo_image_surface_get_stride(impl_->surface);
  uint8_t* dst = out.data();
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x, dst += 4) {
      uint32_t argb;
      std::memcpy(&argb, row + static_cast<size_t>(x) * 4, 4);
      Color c = unpremultiplied(argb);
      dst[0] = static_cast<uint8_t>(c.red8());
      dst[1] = static_cast<uint8_t>(c.green8());
      dst[2] = static_cast<uint8_t>(c.blue8());
      dst[3] = static_cast<uint8_t>(c.alpha8());
    }
  }
  return out;
}

// Hands out the canvas's own pixels without copying: the pointer must not outlive the canvas, and
// later drawing changes what it shows. Rows lie stride bytes apart, which can be more than four
// times the width.
const uint8_t* Canvas::premultipliedArgb(int& stride) const {
  cairo_surface_flush(impl_->surface);
  stride = cairo_image_surface_get_stride(impl_->surface);
  return cairo_image_surface_get_data(impl_->surface);
}

}  // namespace render
