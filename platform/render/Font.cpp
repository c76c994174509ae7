/*
 * Turns a Font into what Pango needs: a weight, a family list with fallbacks, and, for one
 * character, the face that would draw it. The lookup uses the calling thread's own font map.
 */
#include "platform/render/Font.h"

#include "platform/foundation/Text.h"

#include "platform/render/FontMap.h"

namespace render {

namespace detail {

PangoFontMap* threadFontMap() {
  struct Holder {
    PangoFontMap* map = pango_cairo_font_map_new();
    ~Holder() { g_object_unref(map); }
  };
  // Callers borrow this pointer and must not unref it; Holder gives up the reference when the
  // thread ends.
  thread_local Holder holder;
  return holder.map;
}

}  // namespace detail

bool Font::isBold() const {
  if (bold) return true;
  std::string lower = foundation::toLower(family);
  return lower.find("bold") != std::string::npos || lower.find("heavy") != std::string::npos ||
         lower.find("black") != std::string::npos;
}

std::string Font::familyList() const {
  if (family.empty()) return kSystemFontFamilies;
  // A face name ("Helvetica-Bold") names its family before the dash; commas would split the list.
  std::string name = family.substr(0, family.find('-'));
  // "Helvetica-Bold" becomes "Helvetica" followed by the system families. The weight isn't lost,
  // as isBold reads the full name.
  name = foundation::replaceAll(name, ",", "");
  name = foundation::trim(name);
  // A name such as "-Bold" has nothing before its dash, and would otherwise put an empty entry at
  // the head of the list.
  if (name.empty()) return kSystemFontFamilies;
  return name + ", " + kSystemFontFamilies;
}

std::string faceFamilyFor(const Font& font, std::string_view text) {
  // g_utf8_get_char needs valid UTF-8, so this check must come first.
  if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return {};
  gunichar character = g_utf8_get_char(text.data());
  PangoFontMap* map = detail::threadFontMap();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.familyList().c_str());
  pango_font_description_set_absolute_size(desc, (font.size > 0 ? font.size : 17) * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  std::string family;
  if (PangoFontset* fontset = pango_font_map_load_fontset(map, context, desc, pango_language_from_string("zh-cn"))) {
    if (PangoFont* face = pango_fontset_get_font(fontset, character)) {
      // A face without the character is what the font system falls back to for boxes.
      if (pango_font_has_char(face, character)) {
        // The family name belongs to this description, so it is copied into the string before the
        // description is freed.
        PangoFontDescription* described = pango_font_describe(face);
        if (const char* name = pango_font_description_get_family(described)) family = name;
        pango_font_description_free(described);
      }
      g_object_unref(face);
    }
    g_object_unref(fontset);
  }
  pango_font_description_free(desc);
  g_object_unref(context);
  return family;
}

}  // namespace render
