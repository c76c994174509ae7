/*
 * Measures text by laying it out with pango and reading the extents back, drawing nothing. Both
 * public functions clean the text, build a layout with the same font settings and convert pango's
 * units to points. One measures a single unwrapped line; the other adds wrapping and line height,
 * then takes the widest line and the total height.
 */
#include "platform/render/TextWidth.h"

#include "platform/render/FontMap.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace render {

namespace {

// Keeps the width within an int once scaled: 1e6 × 1024 is about 1.02e9, under the limit of about
// 2.15e9.
constexpr double kMaxMeasuredExtent = 1e6;

// Valid UTF-8 without NULs, as pango wants it: invalid bytes become U+FFFD.
std::string validText(std::string_view text) {
  std::string utf8(text);
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr) ||
      utf8.find('\0') != std::string::npos) {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    // The assignment copies up to the first NUL, which loses nothing because the repaired text has
    // none inside; the glib buffer is then freed.
    utf8 = valid;
    g_free(valid);
  }
  return utf8;
}

// NaN, infinite, zero and negative sizes become 17; sizes above 1000 are cut to 1000.
double measuredFontSize(const Font& font) {
  return std::isfinite(font.size) && font.size > 0 ? std::min(font.size, 1000.0) : 17;
}

// A layout of the text in the font with the canvas's own settings: glyphs at exact positions and
// unhinted metrics, so sizes do not depend on scale or position.
PangoLayout* newLayout(const std::string& utf8, const Font& font, PangoContext*& context) {
  // The caller owns both the context and the returned layout, and must unref each.
  context = pango_font_map_create_context(detail::threadFontMap());
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);

  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.familyList().c_str());
  pango_font_description_set_absolute_size(desc, measuredFontSize(font) * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  return layout;
}

}  // namespace

double textLineWidth(std::string_view text, const Font& font) {
  if (text.empty()) return 0;
  std::string utf8 = validText(text);
  // Keeps the text on one line: "a\nb" is measured as "a b".
  std::replace(utf8.begin(), utf8.end(), '\n', ' ');
  PangoContext* context = nullptr;
  PangoLayout* layout = newLayout(utf8, font, context);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  g_object_unref(context);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

ui::Size textSize(std::string_view text, const Font& font, double maxWidth, LineBreakMode lineBreakMode,
                  double lineHeightMultiple) {
  // An empty layout would still report one line's height, so empty text is answered here.
  if (text.empty()) return {0, 0};
  const std::string utf8 = validText(text);
  PangoContext* context = nullptr;
  PangoLayout* layout = newLayout(utf8, font, context);
  // The rules drawText sets the text by.
  if (std::isfinite(maxWidth) && maxWidth > 0)
    pango_layout_set_width(layout, static_cast<int>(std::min(maxWidth, kMaxMeasuredExtent) * PANGO_SCALE));
  pango_layout_set_wrap(layout, lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attrs = pango_attr_list_new();
  // At size 17 and multiple 1.2 a line is 20.4 points, passed as 20889 units; a multiple of 0
  // keeps the face's own height.
  if (std::isfinite(lineHeightMultiple) && lineHeightMultiple > 0)
    pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(static_cast<int>(
                                      measuredFontSize(font) * std::min(lineHeightMultiple, 10.0) * PANGO_SCALE)));
  // Hyphens added where a word is split would widen the line.
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  double width = 0;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_iter_get_line_readonly(iter), nullptr, &logical);
    width = std::max(width, static_cast<double>(logical.width) / PANGO_SCALE);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double height = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
  g_object_unref(layout);
  g_object_unref(context);
  return {width, height};
}

}  // namespace render
