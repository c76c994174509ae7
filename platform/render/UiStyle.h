#pragma once

#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/TextStyle.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>
#include <string_view>
#include <vector>

// The UI model's look (colours, fonts, alignments, content modes, attributed text) as the renderer
// takes it. The enumerations share their order, so they convert by number.
namespace render {

Color toColor(const ui::Color& color);
// "System" and "System-Bold" are the system font; any other name is a face name.
Font toFont(const ui::Font& font);
TextAlignment toAlignment(ui::TextAlignment alignment);
LineBreakMode toLineBreakMode(ui::LineBreakMode mode);
ContentMode toContentMode(ui::ContentMode mode);
// The runs of an attributed string as text attributes (same UTF-16 ranges).
std::vector<TextAttribute> toAttributes(const ui::AttributedString& text);

// Fills a rectangle with a colour of the UI model: a plain colour, or a pattern colour tiling its
// image from the rectangle's top left corner (a missing pattern picture shows as a neutral box).
void fillColor(Canvas& canvas, const ui::Rect& rect, const ui::Color& color, double cornerRadius = 0);

// How a label draws its text: font (shrunk when the label adjusts its font size to the width and
// the model's measure says the text is too wide), colour, alignment, lines, line-break mode,
// attributed runs and line spacing, shadow. Lines are centred vertically, as a label centres them.
TextStyle labelTextStyle(const ui::Label& label);
// One line of text that the layout measured to fit its box is set in full: where the face draws it
// wider than the model's measure, the fonts shrink by the difference (a few per cent) rather than
// the text being cut with an ellipsis the screen would not show. Text the layout found too wide is
// left to be cut as the platform cuts it.
void fitMeasuredLine(TextStyle& style, std::string_view text, const ui::Font& modelFont, double boxWidth);

// A text the layout measured in `modelFont` for a box `boxWidth` wide is set as it measured it: on
// one line (fitMeasuredLine) when it measured one, else on the lines the model breaks it into
// (TextStyle::lineStarts), the fonts shrunk by the few per cent a line drawn in the face would
// overflow the box by. A style of one line is left to fitMeasuredLine.
void fitMeasuredText(TextStyle& style, std::string_view text, const ui::Font& modelFont, double boxWidth);

// The text a label shows (its attributed text's characters when it has one).
const std::string& labelText(const ui::Label& label);

}  // namespace render
