// Typing into the page's focused field.
#include "platform/ui/PageTextInput.h"

#include "platform/ui/Pasteboard.h"

namespace ui {

// Committed text ends a composition: the flag drops before the text goes in, so a later empty
// compose() returns false instead of asking the page to clear one. Paste comes through here too.
void PageTextInput::insertText(const std::string& text) {
  page_.personsInput();
  composing_ = false;
  page_.typeText(text);
}

bool PageTextInput::compose(const std::string& text, size_t cursor) {
  // An empty composition matters only when it ends one under way; otherwise the page is left
  // alone.
  if (text.empty() && !composing_) return false;
  composing_ = !text.empty();
  // The caret counts UTF-16 units; the engine counts characters.
  size_t characters = 0, units = 0;
  // Steps over whole UTF-8 sequences, taking each length from the lead byte; a four-byte one is
  // two UTF-16 units. For a letter, an emoji and a letter with cursor 3, units go 1, then 3, and
  // the loop stops with characters at 2. A cursor past the end stops at the end of the text.
  for (size_t i = 0; i < text.size() && units < cursor; ++characters) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  page_.compose(text, characters);
  return true;
}

void PageTextInput::deleteBackward() {
  page_.personsInput();
  page_.key(webengine::Key::Backspace, false);
}

void PageTextInput::pressReturn() {
  page_.personsInput();
  page_.key(webengine::Key::Return, false);
}

bool PageTextInput::edit(EditKey edit, bool shift) {
  // Tested before personsInput(), so a refused key does not count as the person's input.
  if (!page_.takesEditing()) return false;
  page_.personsInput();
  using Key = webengine::Key;
  switch (edit) {
    case EditKey::Left: page_.key(Key::Left, shift); return true;
    case EditKey::Right: page_.key(Key::Right, shift); return true;
    case EditKey::Up: page_.key(Key::Up, shift); return true;
    case EditKey::Down: page_.key(Key::Down, shift); return true;
    case EditKey::Home: page_.key(Key::Home, shift); return true;
    case EditKey::End: page_.key(Key::End, shift); return true;
    case EditKey::Delete: page_.key(Key::Delete, shift); return true;
    case EditKey::Tab: page_.key(Key::Tab, shift); return true;
    case EditKey::SelectAll: page_.key(Key::SelectAll, false); return true;
    case EditKey::WordLeft: page_.key(Key::WordLeft, shift); return true;
    case EditKey::WordRight: page_.key(Key::WordRight, shift); return true;
    case EditKey::DeleteWordBackward: page_.key(Key::DeleteWordBackward, false); return true;
    case EditKey::DeleteWordForward: page_.key(Key::DeleteWordForward, false); return true;
    case EditKey::Undo: page_.key(Key::Undo, false); return true;
    case EditKey::Redo: page_.key(Key::Redo, false); return true;
    case EditKey::Paste: {
      const std::string text = Pasteboard::generalPasteboard().string();
      if (text.empty()) return false;
      insertText(text);
      return true;
    }
    case EditKey::Copy:
    case EditKey::Cut: break;
  }
  // The selection as the page holds it: a field's own, else the document's; a cut deletes it
  // where it is, with the input events a deletion makes.
  const bool cut = edit == EditKey::Cut;
  // Reading and deleting happen in one script run, so a cut removes the same selection it returns.
  // With nothing selected, or in a password field, t never gets text and nothing is deleted.
  const std::string script = std::string(
                                 "(function(){var e=document.activeElement,t='';"
                                 "if(e&&e.type==='password')return '';"
                                 "if(e&&typeof e.selectionStart==='number'&&e.value!==undefined)"
                                 "t=e.value.substring(e.selectionStart,e.selectionEnd);"
                                 "else t=String(window.getSelection()||'');") +
                             (cut ? "if(t)document.execCommand('delete');" : "") + "return t;})()";
  // The answer comes through a callback, so the true below means the page was asked, not that text
  // was copied. A failed or empty answer keeps the pasteboard's earlier text.
  page_.evaluate(script, [](bool ok, const std::string& text) {
    if (ok && !text.empty()) Pasteboard::generalPasteboard().setString(text);
  });
  return true;
}

}  // namespace ui
