#include "platform/render/TextWidth.h"

#include "platform/render/FontMap.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace render {

double textLineWidth(std::string_view text, const Font& font) {
  if (text.empty()) return 0;
  std::string utf8(text);
  std::replace(utf8.begin(), utf8.end(), '\n', ' ');
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr) ||
      utf8.find('\0') != std::string::npos) {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    utf8 = valid;
    g_free(valid);
  }
  PangoContext* context = pango_font_map_create_context(detail::threadFontMap());
  // Glyphs at their exact positions: at scale 2 whole-point rounding shows as uneven spacing.
  pango_context_set_round_glyph_positions(context, FALSE);
  // The canvas's own settings: unhinted metrics, so widths do not depend on scale or position.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);

  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.familyList().c_str());
  double size = std::isfinite(font.size) && font.size > 0 ? std::min(font.size, 1000.0) : 17;
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  g_object_unref(context);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace render
