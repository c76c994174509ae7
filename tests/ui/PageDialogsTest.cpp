// A page's dialogs without the engine: each case is what the page asks and what the person does, and
// what the person is shown and the page is answered, in order.
#include "platform/ui/PageDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace page_dialogs_test {
namespace {

using Answer = ui::PageDialogs::Answer;

// Shows nothing itself: it records what it is asked, and keeps each panel's answer for the person.
struct FakePage : ui::PageDialogs::Page {
  // What showsPanels() answers. With false, a case expects no "show" entry at all, just "plain"
  // and "answer" ones.
  bool panels = true;
  // One log for showing, closing, asking plainly and answering, so a case checks the order across
  // these calls and not just that each came.
  std::vector<std::string> seen;
  // Entries stay after use, so a Person step can call an answer a second time, after its panel was
  // closed, or after the PageDialogs is gone.
  std::map<uint64_t, ui::PageDialogs::Answered> answers;
  bool showsPanels() const override { return panels; }
  std::function<void()> showPanel(const ui::PageDialogs::Dialog& d, ui::PageDialogs::Answered answered) override {
    // showPanel gets no id of its own, so it is read back from the message, where check() put it.
    // A message that is not a number would make stoull throw.
    const uint64_t id = std::stoull(d.message);
    // The prompt is tested before confirm because check() sets confirm for a prompt too. In the
    // other order prompt(1, "默认") would be logged as "show 1 confirm".
    seen.push_back("show " + d.message +
                   (d.prompt    ? " prompt=" + *d.prompt
                    : d.confirm ? " confirm"
                                : " alert") +
                   (d.offerStop ? " +stop" : "") + (d.host.empty() ? "" : " @" + d.host));
    answers[id] = std::move(answered);
    // Closing just logs and leaves answers[id] in place, which is what lets a case answer a panel
    // that was already taken down.
    return [this, id] { seen.push_back("close " + std::to_string(id)); };
  }
  bool askPlainly(const ui::PageDialogs::Dialog& d) override {
    seen.push_back("plain " + d.message);
    // Yes to everything, so the log shows what is made of it: a confirm turns it into "answer 2
    // yes", an alert still gives "answer 1 no".
    return true;
  }
  void answer(uint64_t dialog, bool confirmed, const std::string& text) override {
    // Empty text adds nothing, so a prompt confirmed with an empty text reads the same as a plain
    // yes.
    seen.push_back("answer " + std::to_string(dialog) + (confirmed ? " yes" : " no") +
                   (text.empty() ? "" : " " + text));
  }
};

// One event of a case. The fields after kind have defaults, so a step gives just those that
// check() reads for its kind.
struct Step {
  enum class Kind { Alert, Confirm, Prompt, Person, Touch, Leave, Close, End } kind;
  uint64_t id = 0;
  Answer answer = Answer::Dismissed;
  // For a Prompt the text the page proposes, for a Person step the text typed.
  std::string text = {};
};
// Dialogs of one case need different ids: asking again with the same one would replace the stored
// answer of the first.
Step alert(uint64_t id) { return {Step::Kind::Alert, id}; }
Step confirm(uint64_t id) { return {Step::Kind::Confirm, id}; }
Step prompt(uint64_t id, std::string text) { return {Step::Kind::Prompt, id, Answer::Dismissed, std::move(text)}; }
// The person answers dialog `id`'s panel (again, where it was answered before).
Step person(uint64_t id, Answer answer, std::string text = {}) {
  return {Step::Kind::Person, id, answer, std::move(text)};
}
Step touch() { return {Step::Kind::Touch}; }
// The page is left (another load, a back): the view's pageLeft.
Step leave() { return {Step::Kind::Leave}; }
// The view goes: its panels are closed, then the dialogs go.
Step close() { return {Step::Kind::Close}; }
// Destroys the PageDialogs. Only Person steps may follow, as they go through the page's stored
// answers; the other kinds would use an empty optional.
Step end() { return {Step::Kind::End}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> seen;
  // Last, so that cases with panels can leave it out.
  bool panels = true;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePage page;
    page.panels = c.panels;
    // Optional so that End can destroy it in mid-case while the page and its stored answers live
    // on. Declared after the page it refers to, so it also goes first when a case ends.
    std::optional<ui::PageDialogs> dialogs(std::in_place, page);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Kind::Alert:
        case Step::Kind::Confirm:
        case Step::Kind::Prompt: {
          ui::PageDialogs::Dialog d;
          d.message = std::to_string(s.id);
          d.host = "h:81";
          // True for a prompt as well; what sets a prompt apart is its text, set on the next line.
          d.confirm = s.kind != Step::Kind::Alert;
          if (s.kind == Step::Kind::Prompt) d.prompt = s.text;
          dialogs->ask(s.id, d);
          break;
        }
        case Step::Kind::Person:
          // Without this check the lookup below would insert an empty answer and call it. A
          // failure here leaves check(), so the cases after it do not run.
          ASSERT_TRUE(page.answers.count(s.id)) << "no panel of dialog " << s.id;
          // Called where it is stored rather than moved out, so that a later step can call the
          // same answer again.
          page.answers[s.id](s.answer, s.text);
          break;
        case Step::Kind::Touch: dialogs->personTouched(); break;
        case Step::Kind::Leave: dialogs->pageLeft(); break;
        case Step::Kind::Close: dialogs->closePanels(); break;
        case Step::Kind::End: dialogs.reset(); break;
      }
    }
    // Compared while the PageDialogs still exists, unless the case had an End step; so what its
    // destruction logs counts just in cases with End.
    EXPECT_EQ(page.seen, c.seen);
  }
}

// The stop is offered on a dialog that follows another with no touch between. In the last case the
// touch clears the row after 1, so 2 comes without "+stop" and 3, following 2, has it, though 2
// was already answered.
TEST(PageDialogsTableTest, EachAnswerReachesItsOwnDialogOnce) {
  check({
      {"an alert answered, and its panel answered again",
       {alert(1), person(1, Answer::Dismissed), person(1, Answer::Confirmed)},
       {"show 1 alert @h:81", "answer 1 no"}},
      {"a prompt confirmed answers the text typed",
       {prompt(1, "默认"), person(1, Answer::Confirmed, "答案")},
       {"show 1 prompt=默认 @h:81", "answer 1 yes 答案"}},
      {"a second dialog while one is up offers the stop, and each answer reaches its own",
       {alert(1), confirm(2), person(2, Answer::Confirmed), person(1, Answer::Dismissed)},
       {"show 1 alert @h:81", "show 2 confirm +stop @h:81", "answer 2 yes", "answer 1 no"}},
      {"a touch between dialogs starts the row anew",
       {alert(1), person(1, Answer::Dismissed), touch(), alert(2), person(2, Answer::Dismissed), alert(3)},
       {"show 1 alert @h:81", "answer 1 no", "show 2 alert @h:81", "answer 2 no", "show 3 alert +stop @h:81"}},
  });
}

// Stopping at dialog 2 answers 3 and 4 with no and no panel, yet leaves panel 1 up for its own
// answer. Leaving logs each "close" before its "answer", in the order asked. With Left, dialog 2
// is answered first and gets no "close", since its own panel gave the answer; only panel 1 is
// closed.
TEST(PageDialogsTableTest, StoppedOrLeftThePageIsAnsweredAtOnceUntilItIsLeft) {
  check({
      {"stopped: the page's next dialogs are answered at once, until it is left",
       {alert(1), alert(2), person(2, Answer::StopDialogs), confirm(3), prompt(4, "x"), person(1, Answer::Dismissed),
        leave(), alert(5)},
       {"show 1 alert @h:81", "show 2 alert +stop @h:81", "answer 2 no", "answer 3 no", "answer 4 no", "answer 1 no",
        "show 5 alert @h:81"}},
      {"leaving the page takes its panels down answered as dismissed, and a late answer goes nowhere",
       {alert(1), confirm(2), leave(), person(2, Answer::Confirmed), alert(3)},
       {"show 1 alert @h:81", "show 2 confirm +stop @h:81", "close 1", "answer 1 no", "close 2", "answer 2 no",
        "show 3 alert @h:81"}},
      {"a back over one panel leaves the page: the others go, and the page asks nothing more",
       {alert(1), confirm(2), person(2, Answer::Left), alert(3), leave(), alert(4)},
       {"show 1 alert @h:81", "show 2 confirm +stop @h:81", "answer 2 no", "close 1", "answer 1 no", "answer 3 no",
        "show 4 alert @h:81"}},
      {"the view going closes its panels and answers nothing, then or later",
       {alert(1), confirm(2), close(), end(), person(1, Answer::Confirmed), person(2, Answer::Confirmed)},
       {"show 1 alert @h:81", "show 2 confirm +stop @h:81", "close 1", "close 2"}},
  });
}

// The prompt has no "plain 3" entry: it is answered no without the plain hook being asked.
TEST(PageDialogsTableTest, WithoutPanelsAlertsAndConfirmsGoToThePlainHooksAndPromptsAnswerNull) {
  check({
      {"no panels",
       {alert(1), confirm(2), prompt(3, "x")},
       {"plain 1", "answer 1 no", "plain 2", "answer 2 yes", "answer 3 no"},
       false},
  });
}

}  // namespace
}  // namespace page_dialogs_test
