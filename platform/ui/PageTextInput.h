#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/TextInput.h"
#include "platform/webengine/WebEngine.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace ui {

// Typing into the page's focused field: typed text, Backspace and Return, an input method's
// composition and the desktop's editing keys go to the page as the person gives them, each the
// person's input on the page on show (the engine holds them until the page has taken a click made
// before them). The page's fields hold the text, with their own caret and selection: nothing is
// edited here. Copy and cut hand the page's selection to the general pasteboard (a password field
// gives nothing away); paste types the pasteboard in.
class PageTextInput {
 public:
  // What typing needs of the page.
  class Page {
   public:
    virtual ~Page() = default;
    // Whether a page takes the desktop's editing keys (the engine's page is there).
    virtual bool takesEditing() const = 0;
    // The person's tap or key on the page on show.
    virtual void personsInput() = 0;
    virtual void typeText(const std::string& text) = 0;
    // The composition shown in the page's field (empty: none), `characters` into it.
    virtual void compose(const std::string& text, size_t characters) = 0;
    virtual void key(webengine::Key key, bool shift) = 0;
    // Runs a script in the page; its value comes on the main loop.
    virtual void evaluate(const std::string& script, webengine::ScriptDone done) = 0;
  };

  explicit PageTextInput(Page& page) : page_(page) {}

  void insertText(const std::string& text);
  // An input method's composition in the page's focused field (empty: none), `cursor` UTF-16 units
  // into it; false where none was under way to end.
  bool compose(const std::string& text, size_t cursor);
  void deleteBackward();
  void pressReturn();
  // One of the desktop's editing keys; false where the page takes none, or there was nothing to paste.
  bool edit(EditKey edit, bool shift);

  // Where the page's caret is in the field being edited (the view's points), as the page last told;
  // none before it has.
  const std::optional<Rect>& caret() const { return caret_; }
  void setCaret(const Rect& caret) { caret_ = caret; }

 private:
  Page& page_;
  std::optional<Rect> caret_;
  // An input method's composition is under way in the page's field.
  bool composing_ = false;
};

}  // namespace ui
