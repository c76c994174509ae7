#pragma once

#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A font: the system font, its bold face, or a named face, at a point size.
struct Font {
  std::string name = "System";  // "System", "System-Bold" or a face name such as "Arial"
  double pointSize = 17;

  static Font systemFont(double size) { return {"System", size}; }
  static Font boldSystemFont(double size) { return {"System-Bold", size}; }
  static Font named(std::string name, double size) { return {std::move(name), size}; }

  bool isBold() const;
  // Line height of the deterministic text model: 1.2 × the point size.
  double lineHeight() const { return pointSize * 1.2; }
  bool operator==(const Font&) const = default;
  std::string description() const;  // "System 17", "System-Bold 20", "Arial 15"
};

// The one text measurer. Text is laid out by a deterministic model so that layouts computed in
// code and the sizes tests expect agree on every machine, and the renderer sets every wrapped text
// on the lines this model breaks it into, so a box sized by the model holds the lines drawn:
// - advance per character, as a fraction of the point size: CJK ideographs, kana, Hangul and
//   full-width forms 1.0 in every weight (the CJK faces draw each in one em square, bold ones too);
//   ASCII digits 0.55; ASCII upper-case letters 0.65; other ASCII letters 0.5; the space 0.25;
//   other ASCII punctuation 0.3; any other character 0.6; bold faces ×1.05 for all but the
//   full-width forms;
// - a line is 1.2 × the point size high; lines are separated by the paragraph's line spacing;
// - text breaks at "\n" and wraps by words: after a run of spaces (which stay at the end of the
//   line and take no room there) and on either side of a full-width character, except before
//   closing and after opening punctuation; a word wider than the line is broken before the
//   character that would overflow it (a line holds at least one character);
// - sizes are not rounded.
class TextMeasurer {
 public:
  static double advance(char32_t c, const Font& font);
  // Width of one line (no wrapping; "\n" is measured as nothing).
  static double lineWidth(std::string_view text, const Font& font);
  // One line of a text laid out for a width: its bytes [start, start + length) without the "\n"
  // that ends it (spaces the line wrapped after are included), the width it takes (those spaces
  // not counted), and whether it ends where the text wrapped rather than at a "\n" or the end.
  struct Line {
    size_t start = 0;
    size_t length = 0;
    double width = 0;
    bool wrapped = false;
  };
  static std::vector<Line> layoutLines(std::string_view text, const Font& font, double maxWidth);
  // The lines the text breaks into for a width (≤ 0: unlimited), without the spaces a line wrapped
  // after.
  static std::vector<std::string> lines(std::string_view text, const Font& font, double maxWidth);
  // Bounding size for a width and a height (≤ 0: unlimited). With a height limit, only whole lines
  // that fit are counted (at least one): the last visible line is truncated.
  static Size boundingSize(std::string_view text, const Font& font, double maxWidth, double maxHeight = 0,
                           double lineSpacing = 0);
  // Single-line size of the text.
  static Size size(std::string_view text, const Font& font);
};

}  // namespace ui
