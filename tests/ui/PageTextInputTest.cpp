// Typing into a page's field without the engine: each case is what the person types, composes and
// presses, and what reaches the page, in order ("input" where it counts as the person's input on
// the page, "(refused)" where the step did nothing).
#include "platform/ui/PageTextInput.h"

#include "platform/ui/Pasteboard.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace page_text_input_test {
namespace {

using ui::EditKey;

// Reads as many words as the key's number plus one, so the first key takes one read and gives
// "Backspace". The words must keep the enum's order, and a key added there needs its word here:
// past the end the reads fail and the name stays "Redo".
std::string nameOf(webengine::Key key) {
  // In the order of webengine::Key.
  std::istringstream names(
      "Backspace Return Tab Delete Left Right Up Down Home End SelectAll WordLeft WordRight DeleteWordBackward "
      "DeleteWordForward Undo Redo");
  std::string name;
  for (int i = 0; i <= static_cast<int>(key); ++i) names >> name;
  return name;
}

struct FakePage : ui::PageTextInput::Page {
  // False stands for a page without the engine: editing keys are then refused, while typed text
  // and Backspace still arrive.
  bool engine = true;
  std::vector<std::string> seen;
  // Holds the script's callback until a PageAnswers step, so a case can act between the request
  // and its answer. There is one slot; a second script replaces the callback of the first.
  webengine::ScriptDone pending;
  bool takesEditing() const override { return engine; }
  void personsInput() override { seen.push_back("input"); }
  void typeText(const std::string& text) override { seen.push_back("type " + text); }
  void compose(const std::string& text, size_t characters) override {
    // Logs the caret as it was handed to the page, in characters, which can differ from the UTF-16
    // cursor the step gave.
    seen.push_back("compose " + text + "@" + std::to_string(characters));
  }
  void key(webengine::Key key, bool shift) override { seen.push_back("key " + nameOf(key) + (shift ? "+shift" : "")); }
  void evaluate(const std::string& script, webengine::ScriptDone done) override {
    // A cut is told from a copy by the delete command in its script. If that command were worded
    // differently, cuts would be logged as "script copy".
    seen.push_back(script.find("execCommand('delete')") != std::string::npos ? "script cut" : "script copy");
    pending = std::move(done);
  }
};

// The text is what is typed or composed, what the pasteboard is set to, or the selection the page
// answers with, depending on kind.
struct Step {
  enum class Kind { Type, Compose, Backspace, Return, Edit, Clipboard, PageAnswers, Peek } kind;
  std::string text = {};
  // Caret of a Compose step, in UTF-16 units from the start of its text.
  size_t cursor = 0;
  EditKey edit = EditKey::Left;
  bool shift = false, ok = true;
};
Step type(std::string text) { return {Step::Kind::Type, std::move(text)}; }
Step compose(std::string text, size_t cursor) { return {Step::Kind::Compose, std::move(text), cursor}; }
Step backspace() { return {Step::Kind::Backspace}; }
Step returnKey() { return {Step::Kind::Return}; }
// The empty text and the 0 just fill the places before the key.
Step edit(EditKey key, bool shift = false) { return {Step::Kind::Edit, {}, 0, key, shift}; }
Step clipboard(std::string text) { return {Step::Kind::Clipboard, std::move(text)}; }
// The page answers the script of a copy or a cut with its selection (`ok` false: the script failed).
Step pageAnswers(std::string selection, bool ok = true) {
  Step s{Step::Kind::PageAnswers, std::move(selection)};
  s.ok = ok;
  return s;
}
// What the pasteboard holds, into what is seen.
Step peek() { return {Step::Kind::Peek}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> seen;
  bool engine = true;
};

// Page and input are new for each case, but the pasteboard is shared, so a case that depends on
// its content sets it first with clipboard().
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePage page;
    page.engine = c.engine;
    ui::PageTextInput input(page);
    for (const Step& s : c.steps) {
      // Only compose() and edit() report whether they did anything; the other steps leave this
      // true.
      bool done = true;
      switch (s.kind) {
        case Step::Kind::Type: input.insertText(s.text); break;
        case Step::Kind::Compose: done = input.compose(s.text, s.cursor); break;
        case Step::Kind::Backspace: input.deleteBackward(); break;
        case Step::Kind::Return: input.pressReturn(); break;
        case Step::Kind::Edit: done = input.edit(s.edit, s.shift); break;
        case Step::Kind::Clipboard: ui::Pasteboard::generalPasteboard().setString(s.text); break;
        case Step::Kind::PageAnswers:
          ASSERT_TRUE(page.pending) << "no script was sent";
          // The slot is emptied before the callback runs, so each script is answered once and a
          // second PageAnswers without a new script fails the check above.
          std::exchange(page.pending, nullptr)(s.ok, s.text);
          break;
        case Step::Kind::Peek: page.seen.push_back("pasteboard " + ui::Pasteboard::generalPasteboard().string()); break;
      }
      // Comes after what the step itself logged: pasting an empty pasteboard gives "input" and
      // then "(refused)", while a key refused for lack of the engine gives "(refused)" alone.
      if (!done) page.seen.push_back("(refused)");
    }
    EXPECT_EQ(page.seen, c.seen);
  }
  // Leaves no text of these cases behind for whatever uses the pasteboard next.
  ui::Pasteboard::generalPasteboard().setString("");
}

// In "你a😀b" the emoji takes two UTF-16 units, so caret 4 lies after three characters and gives @3.
// Caret 1 in "😀b" falls inside the pair and counts the emoji whole, @1; caret 9 in "ab" is held to
// the end, @2. Composing logs no "input", typing does.
TEST(PageTextInputTableTest, TextKeysAndCompositionsReachThePageInTheOrderGiven) {
  check({
      {"typing, keys and a composition in between, each key the person's input",
       {compose("ni", 2), compose("你", 1), type("你"), backspace(), returnKey(), edit(EditKey::Left, true),
        edit(EditKey::SelectAll, true), edit(EditKey::WordRight)},
       {"compose ni@2", "compose 你@1", "input", "type 你", "input", "key Backspace", "input", "key Return", "input",
        "key Left+shift", "input", "key SelectAll", "input", "key WordRight"}},
      {"a composition ends once: by an empty one while under way, or by the text typed",
       {compose("", 0), compose("a", 1), type("啊"), compose("", 0), compose("b", 1), compose("", 0), compose("", 0)},
       {"(refused)", "compose a@1", "input", "type 啊", "(refused)", "compose b@1", "compose @0", "(refused)"}},
      {"the caret counts UTF-16 units into the composition, the page characters",
       {compose("你a😀b", 4), compose("😀b", 1), compose("ab", 9)},
       {"compose 你a😀b@3", "compose 😀b@1", "compose ab@2"}},
  });
}

// Copy and cut log "input" and send a script; the pasteboard changes only once the page answers.
// The empty selection and the failed script with "x" both leave "旧", and only the answer "选中"
// replaces it.
TEST(PageTextInputTableTest, TheClipboardKeysGoThroughThePagesSelection) {
  check({
      {"paste types the pasteboard in; an empty one pastes nothing",
       {clipboard("剪贴"), edit(EditKey::Paste), clipboard(""), edit(EditKey::Paste)},
       {"input", "input", "type 剪贴", "input", "(refused)"}},
      {"copy and cut hand the page's selection over; nothing selected, or a failed script, leaves the pasteboard",
       {clipboard("旧"), edit(EditKey::Copy), pageAnswers(""), peek(), edit(EditKey::Cut), pageAnswers("x", false),
        peek(), edit(EditKey::Cut), pageAnswers("选中"), peek()},
       {"input", "script copy", "pasteboard 旧", "input", "script cut", "pasteboard 旧", "input", "script cut",
        "pasteboard 选中"}},
      {"without the engine's page no editing key is taken, while typing still counts as input",
       {clipboard("剪贴"), edit(EditKey::Paste), edit(EditKey::Left), type("a"), backspace()},
       {"(refused)", "(refused)", "input", "type a", "input", "key Backspace"},
       false},
  });
}

}  // namespace
}  // namespace page_text_input_test
