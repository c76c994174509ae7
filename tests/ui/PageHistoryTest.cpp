// A web view's history without the engine: each case is what the engine tells, step by step, and
// what the person then finds: the pages kept (the one on show, those our back skips), and where each
// of our backs lands until none is left.
#include "platform/ui/PageHistory.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using ui::PageHistory;

namespace page_history_test {
namespace {

// Our pages are on "n" (news), "m" (more news); pages from elsewhere on "o" and "p".
struct Step {
  enum class Kind {
    Open,           // the program loads the address
    Commit,         // the main frame's load has its page: the program's load, or a step of the page's own
    Moved,          // the main frame moved within its document
    Frame,          // a frame inside the page stepped
    Failed,         // the page's own step failed before its page came
    CrossedOnStep,  // a step of the page loaded anew in a view of the other kind
    CrossedOnAnswer,
    Tap,        // the person's tap on the page on show
    PageStep,   // the page's own history.go(delta), and the engine's answer
    Back,       // our back, and the engine's answer
    BackAsked,  // our back, the engine's answer to come
    Refused,    // the step under way refused (by the delegate, or by the person)
  };
  Kind kind;
  std::string url = {};
  uint64_t item = 0;
  bool program = false, gesture = false, redirected = false, added = false;
  int delta = 0;
};

Step open(const std::string& url) { return {Step::Kind::Open, url}; }
// The program's load has its page.
Step loaded(const std::string& url, uint64_t item, bool redirected = false) {
  Step s{Step::Kind::Commit, url, item};
  s.program = true;
  s.redirected = redirected;
  return s;
}
// A step of the page's own has its page: a tapped link (a gesture) or the page's script alone.
Step stepped(const std::string& url, uint64_t item, bool gesture) {
  Step s{Step::Kind::Commit, url, item};
  s.gesture = gesture;
  return s;
}
Step moved(const std::string& url, uint64_t item, bool added) {
  Step s{Step::Kind::Moved, url, item};
  s.added = added;
  return s;
}
Step frame(uint64_t item) { return {Step::Kind::Frame, "", item}; }
Step failed(const std::string& url, bool gesture, bool program = false) {
  Step s{Step::Kind::Failed, url};
  s.gesture = gesture;
  s.program = program;
  return s;
}
// A tapped step (or one the program's own load's redirect made) across kinds.
Step crossedOnStep(const std::string& url, bool redirectOfProgramLoad = false) {
  Step s{Step::Kind::CrossedOnStep, url};
  s.program = redirectOfProgramLoad;
  s.gesture = !redirectOfProgramLoad;
  return s;
}
// The page's own script stepped, and a redirect of that step went across kinds: no gesture behind.
Step crossedUntapped(const std::string& url) { return {Step::Kind::CrossedOnStep, url}; }
Step crossedOnAnswer(const std::string& url, bool program, bool gesture) {
  Step s{Step::Kind::CrossedOnAnswer, url};
  s.program = program;
  s.gesture = gesture;
  return s;
}
Step tap() { return {Step::Kind::Tap}; }
Step pageStep(int delta) {
  Step s{Step::Kind::PageStep};
  s.delta = delta;
  return s;
}
Step back() { return {Step::Kind::Back}; }
Step backAsked() { return {Step::Kind::BackAsked}; }
Step refused() { return {Step::Kind::Refused}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  // The pages kept, in order: the one on show starred, one our back skips marked "~".
  std::string pages;
  // Where each of our backs lands, until none is left and the screen would go.
  std::vector<std::string> backs;
};

uint64_t nextItem = 1000;

// What the engine tells when the program steps to the page on show: its page (the step it held),
// or a page loaded anew where it held none.
void engineShowsStepped(PageHistory& h) {
  const auto& e = h.current();
  h.committed(e.request.url, webengine::MainLoad{true, false, 0, false}, e.item ? e.item : ++nextItem);
}

void run(PageHistory& h, const Step& s) {
  switch (s.kind) {
    case Step::Kind::Open: {
      PageHistory::Entry e;
      e.request.url = s.url;
      h.open(e);
      break;
    }
    case Step::Kind::Commit:
      h.committed(s.url, webengine::MainLoad{s.program, s.redirected, 0, s.gesture}, s.item);
      break;
    case Step::Kind::Moved: h.movedInDocument(s.url, s.added, s.item); break;
    case Step::Kind::Frame: h.frameStepped(s.item); break;
    case Step::Kind::Failed: h.failedStep(s.url, webengine::MainLoad{s.program, false, 0, s.gesture}); break;
    case Step::Kind::CrossedOnStep: h.crossedOnStep(ui::WebRequest{s.url}, s.program, s.gesture); break;
    case Step::Kind::CrossedOnAnswer:
      h.crossedOnAnswer(s.url, webengine::MainLoad{s.program, false, 0, s.gesture});
      break;
    case Step::Kind::Tap: h.personsInput(); break;
    case Step::Kind::PageStep:
      ASSERT_TRUE(h.stepTo(h.pageAskedTarget(s.delta))) << h.describe();
      engineShowsStepped(h);
      break;
    case Step::Kind::Back:
      ASSERT_TRUE(h.stepTo(h.backTarget())) << h.describe();
      engineShowsStepped(h);
      break;
    case Step::Kind::BackAsked: ASSERT_TRUE(h.stepTo(h.backTarget())) << h.describe(); break;
    case Step::Kind::Refused: h.stepRefused(); break;
  }
}

std::string pagesOf(const PageHistory& h) {
  std::string out;
  for (size_t i = 0; i < h.size(); ++i) {
    const auto& e = h.at(i);
    if (!out.empty()) out += " ";
    if (int(i) == h.index()) out += "*";
    out += e.written() ? "html" : e.request.url;
    if (e.skippable) out += "~";
  }
  return out;
}

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageHistory h;
    for (const auto& s : c.steps) {
      run(h, s);
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(pagesOf(h), c.pages) << h.describe();
    std::vector<std::string> backs;
    for (int i = 0; i < 20 && h.backTarget() >= 0; ++i) {
      h.stepTo(h.backTarget());
      engineShowsStepped(h);
      backs.push_back(h.current().request.url);
    }
    EXPECT_EQ(backs, c.backs) << h.describe();
  }
}

TEST(PageHistoryTableTest, RedirectsAndPagesSendingThemselvesOnAreOnePageEach) {
  check({
      {"a load the server redirected", {open("n"), loaded("m", 1, true)}, "*m", {}},
      {"a load the engine writes its own way", {open("N"), loaded("n", 1)}, "*N", {}},
      {"a pushed page sending itself on while it loads", {open("o"), loaded("o", 1), stepped("p", 1, false)}, "*p", {}},
      {"a tapped link to a page sending itself on while it loads",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), stepped("p", 2, false)},
       "n *p",
       {"n"}},
      {"the program's load after a back drops the pages forward",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), back(), open("m"), loaded("m", 3)},
       "n *m",
       {"n"}},
      {"a page sending itself on after a while, untouched, is skipped",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), stepped("p", 3, false)},
       "n o~ *p",
       {"n"}},
      {"a page sending itself on after the person touched it is kept",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, false)},
       "n o *p",
       {"o", "n"}},
      {"a link to the address on show, or the page's own reload",
       {open("n"), loaded("n", 1), tap(), stepped("n", 2, true)},
       "*n",
       {}},
      {"a chain of tapped links",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), tap(),
        stepped("o", 4, true)},
       "n o p *o",
       {"p", "o", "n"}},
      {"a frame's step is no page", {open("o"), loaded("o", 1), frame(2), frame(3)}, "*o", {}},
  });
}

TEST(PageHistoryTableTest, StepsWithinADocumentArePagesOurBackSkipsUnlessTapped) {
  check({
      {"the page's pushState with no tap",
       {open("o"), loaded("o", 1), moved("o/1", 2, true), moved("o/2", 3, true)},
       "o~ o/1~ *o/2",
       {}},
      {"a tapped fragment and a tapped pushState",
       {open("o"), loaded("o", 1), tap(), moved("o#a", 2, true), tap(), moved("o/1", 3, true)},
       "o o#a *o/1",
       {"o#a", "o"}},
      {"the page's replaceState changes the page on show",
       {open("o"), loaded("o", 1), moved("o?x", 1, false), tap(), moved("o/1", 2, true)},
       "o?x *o/1",
       {"o?x"}},
      {"a page the program wrote is one page wherever its reader is",
       {{Step::Kind::Open, ""}, loaded("", 1), tap(), moved("about:blank#a", 2, true)},
       "*html",
       {}},
      {"the page's replaceState told with a new step is still the page on show, found by that step",
       {open("o"), loaded("o", 1), moved("o?x", 5, false), tap(), moved("o/1", 6, true), moved("o?x", 5, false)},
       "*o?x o/1",
       {}},
      {"the page's own back within its document lands on its step",
       {open("o"), loaded("o", 1), tap(), moved("o/1", 2, true), tap(), moved("o/2", 3, true), pageStep(-1),
        moved("o/1", 2, false)},
       "o *o/1 o/2",
       {"o"}},
  });
}

TEST(PageHistoryTableTest, AStepAcrossKindsIsANewPageWhateverTheViewKeptAsideShows) {
  check({
      {"ours, a stranger's, the same page of ours again (its view kept aside reuses its step)",
       {open("n"), loaded("n", 1), tap(), crossedOnStep("o"), loaded("o", 2), tap(), crossedOnStep("n"),
        loaded("n", 1)},
       "n o *n",
       {"o", "n"}},
      {"ours, a stranger's, another page of ours",
       {open("n"), loaded("n", 1), tap(), crossedOnStep("o"), loaded("o", 2), tap(), crossedOnStep("m"),
        loaded("m", 3)},
       "n o *m",
       {"o", "n"}},
      {"a stranger's, ours, the same stranger's page again",
       {open("o"), loaded("o", 1), tap(), crossedOnStep("n"), loaded("n", 2), tap(), crossedOnStep("o"),
        loaded("o", 3)},
       "o n *o",
       {"n", "o"}},
      {"back across and on again",
       {open("n"), loaded("n", 1), tap(), crossedOnStep("o"), loaded("o", 2), back(), tap(), crossedOnStep("o"),
        loaded("o", 4)},
       "n *o",
       {"n"}},
      {"the program's load redirected to the other kind is the page it made",
       {open("n"), crossedOnStep("o", true), loaded("o", 1)},
       "*o",
       {}},
      {"the program's load answered at the other kind is the page it made",
       {open("n"), crossedOnAnswer("o", true, false), loaded("o", 1)},
       "*o",
       {}},
      {"the program's load answered at the other kind at its own address",
       {open("o"), crossedOnAnswer("o", true, false), loaded("o", 1)},
       "*o",
       {}},
      {"the page's script stepping across, untouched, is skipped",
       {open("n"), loaded("n", 1), crossedOnAnswer("o", false, false), loaded("o", 2)},
       "n~ *o",
       {}},
      {"a tapped link answered at the other kind",
       {open("n"), loaded("n", 1), tap(), crossedOnAnswer("o", false, true), loaded("o", 2)},
       "n *o",
       {"n"}},
      {"a stranger's page forwarding itself, untouched, through a redirect to ours, is skipped",
       {open("n"), loaded("n", 1), tap(), crossedOnStep("o"), loaded("o", 2), crossedUntapped("m"), loaded("m", 3)},
       "n o~ *m",
       {"n"}},
      {"ours forwarding itself, untouched, through a redirect to a stranger's, is skipped",
       {open("o"), loaded("o", 1), tap(), crossedOnStep("n"), loaded("n", 2), crossedUntapped("p"), loaded("p", 3)},
       "o n~ *p",
       {"o"}},
      {"a forwarding page the person touched is kept",
       {open("n"), loaded("n", 1), tap(), crossedOnStep("o"), loaded("o", 2), tap(), crossedUntapped("m"),
        loaded("m", 3)},
       "n o *m",
       {"o", "n"}},
  });
}

TEST(PageHistoryTableTest, FailedStepsAndStepsOfThePagesOwn) {
  check({
      {"a tapped link that failed is the page on show",
       {open("n"), loaded("n", 1), tap(), failed("o", true)},
       "n *o",
       {"n"}},
      {"the program's load that failed stays its page", {open("n"), failed("n", false, true)}, "*n", {}},
      {"the page failing its own address again is no new page",
       {open("o"), loaded("o", 1), failed("o", false)},
       "*o",
       {}},
      {"a page that takes the same failing step each time it is come back to",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), failed("p", false), back(), failed("p", false)},
       "n *o p",
       {"n"}},
      {"the page's own back lands on the page before, skipping none",
       {open("o"), loaded("o", 1), moved("o/1", 2, true), moved("o/2", 3, true), pageStep(-1)},
       "o~ *o/1~ o/2",
       {}},
      {"the page's own go(-2) and forward()",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), pageStep(-2),
        pageStep(1)},
       "n *o p",
       {"n"}},
      {"our back skips what the page's own back would not",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), stepped("p", 3, false), back()},
       "*n o~ p",
       {}},
      {"a back refused before its page came leaves the person where they were",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), backAsked(), refused()},
       "n o *p",
       {"o", "n"}},
      {"two backs at once, the second refused: the person is where they were before the first",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), backAsked(), backAsked(),
        refused()},
       "n o *p",
       {"o", "n"}},
      {"a form's answer stepped back to, refused after the engine showed its address",
       {open("n"), loaded("n", 1), tap(), stepped("v", 2, true), tap(), stepped("o", 3, true), backAsked(),
        moved("v", 2, false), refused(), moved("o", 3, false)},
       "n v *o",
       {"v", "n"}},
      {"the page stepping on by itself while our back waits for the person: after the page they were on",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), backAsked(),
        stepped("q", 4, false)},
       "n o p~ *q",
       {"o", "n"}},
      {"the page's own pushState while our back waits for the person",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), backAsked(),
        moved("p/1", 4, true)},
       "n o p~ *p/1",
       {"o", "n"}},
      {"the engine back on a step it had",
       {open("n"), loaded("n", 1), tap(), stepped("o", 2, true), tap(), stepped("p", 3, true), moved("o", 2, false)},
       "n *o p",
       {"n"}},
  });
}

TEST(PageHistoryTableTest, OutOfRangeStepsChangeNothing) {
  PageHistory h;
  EXPECT_EQ(h.backTarget(), -1);
  EXPECT_EQ(h.pageAskedTarget(-1), -1);
  EXPECT_FALSE(h.stepTo(0));
  h.committed("o", webengine::MainLoad{}, 1);
  h.movedInDocument("o#a", true, 2);
  h.failedStep("o", webengine::MainLoad{});
  EXPECT_TRUE(h.empty());
  run(h, open("o"));
  EXPECT_EQ(h.pageAskedTarget(100), -1);
  EXPECT_EQ(h.pageAskedTarget(-100), -1);
  EXPECT_EQ(h.pageAskedTarget(std::numeric_limits<int>::min()), -1);
  EXPECT_FALSE(h.stepTo(0));
  EXPECT_FALSE(h.stepTo(5));
}

}  // namespace
}  // namespace page_history_test
