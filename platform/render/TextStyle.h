#pragma once

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace render {

// Values in the order the UI model's enumerations use, so they convert by number.
enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
// Where the lines sit in a box taller than they are: a label centres them, a text view starts at
// the top.
enum class VerticalAlignment { Top, Center, Bottom };

// A run of the text with its own colour and/or font. Location and length count UTF-16 units, as the
// UI model counts characters; a range reaching past the text is cut to it.
struct TextAttribute {
  size_t location = 0;
  size_t length = 0;
  std::optional<Color> color;
  std::optional<Font> font;
};

struct TextShadow {
  Color color = Color(0, 0, 0, 1.0 / 3);
  ui::Size offset{0, -1};
};

// A phone's system font sets lines about 1.2 × the font size apart.
inline constexpr double kDefaultLineHeightMultiple = 1.2;

// A text being edited, drawn with its caret, its selection and the input method's composition.
// Offsets count UTF-16 units of the text drawn.
struct TextEditing {
  size_t selectionStart = 0;
  size_t selectionLength = 0;  // 0: the caret at selectionStart
  // The caret is the selection's start (a selection grown leftwards, as Shift+Home grows it), not
  // its end: that end is kept in sight.
  bool caretAtStart = false;
  size_t caret() const { return caretAtStart ? selectionStart : selectionStart + selectionLength; }
  bool caretShown = true;  // the caret blinks
  Color caretColor = Color::rgb8(0, 122, 255);
  Color selectionColor = Color(0, 122.0 / 255, 1, 0.25);
  // The composition, underlined.
  size_t markedStart = 0;
  size_t markedLength = 0;
  // One line that scrolls sideways to keep the caret in sight (a text field), rather than lines
  // wrapped to the box's width (a text view).
  bool singleLine = false;
  // Lines wrapped in a box taller than what shows of it (a text view of one line with a second
  // line typed): the text moves up so that the caret's line stays in this height. 0: never moved.
  double visibleHeight = 0;
};

// How a text is drawn in its box. numberOfLines 0 means as many lines as the box holds; the last
// line shown is cut by the line-break mode (an ellipsis at the end for TruncateTail).
struct TextStyle {
  Font font;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  int numberOfLines = 1;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  VerticalAlignment verticalAlignment = VerticalAlignment::Center;
  double lineSpacing = 0;  // extra points between lines (paragraph line spacing)
  // The height of a line as a multiple of its font size, the measure the layout's boxes are made
  // with; 0 keeps the face's own, which for CJK faces is taller than a phone's system font.
  double lineHeightMultiple = kDefaultLineHeightMultiple;
  std::vector<TextAttribute> attributes;
  // Where the lines of a wrapped text start (byte offsets into the text, ascending), as the layout
  // that sized its box broke it: the text is set on exactly those lines (and at its own "\n"), never
  // wrapped anew by the face's widths. Empty: wrapped to the box's width by the face.
  std::vector<size_t> lineStarts;
  std::optional<TextShadow> shadow;
  // Drawn as a text being edited: nothing is cut or ellipsized (the box clips), an empty text
  // still shows its caret.
  std::optional<TextEditing> editing;
};

}  // namespace render
