#pragma once

#include <string>
#include <string_view>

namespace render {

// A font as the renderer takes it. An empty family is the system font. Chinese text always finds a
// CJK face: every family is asked for with the CJK family and the generic sans-serif behind it, so a
// named Latin face ("Arial") still draws Chinese characters, and a machine without the CJK package
// still draws something.
struct Font {
  std::string family;  // empty: the system font
  double size = 17;    // points
  bool bold = false;

  static Font system(double size, bool bold = false) { return Font{{}, size, bold}; }
  static Font named(std::string family, double size, bool bold = false) { return Font{std::move(family), size, bold}; }

  // Whether glyphs are drawn bold: the flag, or a face name that says so ("Helvetica-Bold").
  bool isBold() const;
  // The comma-separated family list handed to the font system.
  std::string familyList() const;

  bool operator==(const Font&) const = default;
};

// The family of the face the font system picks to draw the first character of `text` (whether
// Chinese text finds a CJK face on this machine); empty when it finds none.
std::string faceFamilyFor(const Font& font, std::string_view text);

// The family list the system font stands for.
inline constexpr const char* kSystemFontFamilies = "Noto Sans CJK SC, Noto Sans, DejaVu Sans, sans-serif";

}  // namespace render
