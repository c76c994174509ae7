#pragma once

#include "platform/render/Font.h"
#include "platform/render/TextStyle.h"
#include "platform/ui/Geometry.h"

#include <string_view>

namespace render {

// The width in points of a text set on one line in the font, as the canvas sets it (the faces the
// font system picks, unhinted metrics); line breaks in the text count as nothing.
double textLineWidth(std::string_view text, const Font& font);

// The size of a text as the canvas sets it in a box `maxWidth` points wide (≤ 0: no limit): broken
// into lines as drawText breaks them (at "\n", and by words, or by characters for CharWrap), each
// line `lineHeightMultiple` × the font size high. The width is that of the widest line, so a box
// of this size holds the whole text on the same lines.
ui::Size textSize(std::string_view text, const Font& font, double maxWidth,
                  LineBreakMode lineBreakMode = LineBreakMode::WordWrap,
                  double lineHeightMultiple = kDefaultLineHeightMultiple);

}  // namespace render
