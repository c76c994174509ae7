#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// Text with per-range colour and font and a paragraph line spacing. Ranges count UTF-16 units, as
// the platform's text ranges do.
class AttributedString {
 public:
  struct Run {
    size_t location = 0, length = 0;
    std::optional<Color> color;
    std::optional<Font> font;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text) : text_(std::move(text)) {}

  const std::string& string() const { return text_; }
  size_t length() const;
  void addColor(const Color& color, size_t location, size_t length);
  void addFont(const Font& font, size_t location, size_t length);
  void setLineSpacing(double spacing) { lineSpacing_ = spacing; }
  double lineSpacing() const { return lineSpacing_; }
  const std::vector<Run>& runs() const { return runs_; }
  // The colour / font in force at a character (the last run covering it wins).
  std::optional<Color> colorAtForTesting(size_t index) const;
  std::optional<Font> fontAt(size_t index) const;
  // The text of a range.
  std::string substring(size_t location, size_t length) const;

 private:
  std::string text_;
  std::vector<Run> runs_;
  double lineSpacing_ = 0;
};

}  // namespace ui
