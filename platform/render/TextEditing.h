#pragma once

#include "platform/render/TextStyle.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>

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

// How the input's text is drawn while it is edited in the window: its caret, its selection and
// the composition (which `shown` then holds at the caret). None when the window shows no editing
// or the input is not the one edited.
std::optional<TextEditing> textEditingOf(const ui::TextInput& input, std::string& shown);

}  // namespace render
