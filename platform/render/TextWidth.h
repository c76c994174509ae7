#pragma once

#include "platform/render/Font.h"

#include <string_view>

namespace render {

// The width in points of a text set on one line in the font, as the canvas sets it (the faces the
// font system picks, unhinted metrics); line breaks in the text count as nothing.
double textLineWidth(std::string_view text, const Font& font);

}  // namespace render
