#pragma once

#include "platform/ui/Geometry.h"

#include <cstddef>

namespace ui {
class TextInput;
}

// The text being edited as a person sees it in the window: its caret, its selection and the input
// method's composition. Screen pictures of the shell show none of them (a caret blinks, and a
// picture taken at any moment should not depend on when), the window turns them on.
namespace render {

void setShowsTextEditing(bool shows);
bool showsTextEditing();
// The blinking caret's phase: shown or not in this frame.
void setCaretShown(bool shown);
bool caretShown();

// The caret's place (UTF-16 units) for a point in a text field's or text view's bounds, as the
// drawers lay its text out.
size_t textOffsetAt(const ui::TextInput& input, ui::Point pointInBounds);

}  // namespace render
