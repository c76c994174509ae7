/*
 * Colours and fonts are kept as an append-only list of runs laid over one text, and a query scans
 * that list, so overlapping ranges need no merging.
 */
#include "platform/ui/AttributedString.h"

#include "platform/foundation/Text.h"

namespace ui {

size_t AttributedString::length() const { return foundation::utf16Length(text_); }

void AttributedString::addColor(const Color& color, size_t location, size_t length) {
  runs_.push_back(Run{location, length, color, std::nullopt});
}

void AttributedString::addFont(const Font& font, size_t location, size_t length) {
  runs_.push_back(Run{location, length, std::nullopt, font});
}

std::optional<Color> AttributedString::colorAtForTesting(size_t index) const {
  std::optional<Color> out;
  // With red added at 0 for 5 units and then blue at 3 for 2, index 4 matches both and ends up
  // blue, because the scan runs on to the last match.
  for (const auto& r : runs_)
    if (r.color && index >= r.location && index < r.location + r.length) out = r.color;
  return out;
}

std::optional<Font> AttributedString::fontAt(size_t index) const {
  std::optional<Font> out;
  // A run that carries only a colour is passed over, so it can't hide a font from an earlier run.
  for (const auto& r : runs_)
    if (r.font && index >= r.location && index < r.location + r.length) out = r.font;
  return out;
}

std::string AttributedString::substring(size_t location, size_t length) const {
  return foundation::utf16Substring(text_, location, length);
}

}  // namespace ui
