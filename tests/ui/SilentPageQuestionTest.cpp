// The question about a page that stopped answering, without the engine: each case is what the
// engine tells and what the person does, on the program's (virtual) clock, and after each step
// whether the question is up and whether the page was ended.
#include "platform/ui/SilentPageQuestion.h"

#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace silent_page_test {
namespace {

constexpr const char* kTitle = "网页没有响应";

struct FakePage : ui::SilentPageQuestion::Page {
  bool inSight = true;
  std::string host;
  int ended = 0;
  bool pageInSight() const override { return inSight; }
  std::string pageHost() const override { return host; }
  std::string pageAddress() const override { return "http://" + host + "/page"; }
  void endPage() override { ++ended; }
};

struct Case {
  const char* name;
  std::string host;
  // Steps: "silent" and "answers" (what the engine tells), "wait N" (seconds of the clock), "tap B"
  // (a button of the question), "return" (its default button, as Return presses it), "hide" and
  // "show" (the page leaves the screen or comes back), "gone" (its process ended).
  std::vector<std::string> steps;
  // After each step: "?" where the question is up, "-" where not, and "E" for every end of the page.
  std::string seen;
  // The question's text, where the case looks at it.
  std::string message = {};
};

const Case kCases[] = {
    {"asked only after the whole grace, and ended only by the person's tap",
     "127.0.0.1:8080",
     {"silent", "wait 14.9", "wait 0.1", "tap 结束网页", "wait 60"},
     "- - ? -E -E",
     "127.0.0.1:8080 的网页没有响应。可以等待它响应，或结束此网页。"},
    {"a page answering again within the grace is never asked about",
     "",
     {"silent", "wait 10", "answers", "wait 60"},
     "- - - -"},
    {"a page answering again takes the question down, and ends nothing",
     "",
     {"silent", "wait 15", "answers", "wait 60"},
     "- ? - -",
     "此网页没有响应。可以等待它响应，或结束此网页。"},
    {"waiting asks again after another whole grace",
     "n",
     {"silent", "wait 15", "tap 等待", "wait 14.9", "wait 0.1", "return"},
     "- ? - - ? -"},
    {"Return waits, never ends the page", "n", {"silent", "wait 15", "return", "wait 15"}, "- ? - ?"},
    {"the engine saying so again neither restarts the grace nor asks twice",
     "n",
     {"silent", "wait 10", "silent", "wait 5", "silent", "wait 15", "tap 等待"},
     "- - - ? ? ? -"},
    {"a page out of sight is asked about a grace after it is shown again, not at once",
     "n",
     {"hide", "silent", "wait 15", "show", "wait 14.9", "wait 0.2"},
     "- - - - - ?"},
    {"a page whose process ended is not asked about, nor is its question left up",
     "n",
     {"silent", "gone", "wait 60", "silent", "wait 15", "gone", "wait 60"},
     "- - - - ? - -"},
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  testing_support::UiSandbox sandbox;
  FakePage page;
  page.host = c.host;
  ui::SilentPageQuestion question(page);
  auto up = [] {
    auto alert = ui::AlertView::frontAlert();
    return alert && alert->isVisible() && alert->title() == kTitle ? alert : nullptr;
  };
  std::string seen;
  for (const std::string& step : c.steps) {
    std::istringstream words(step);
    std::string verb, arg;
    words >> verb >> arg;
    if (verb == "silent" || verb == "answers") {
      question.answering(verb == "answers");
    } else if (verb == "wait") {
      sandbox.advance(std::stod(arg));
    } else if (verb == "tap") {
      ASSERT_TRUE(sandbox.driver.tapAlertButton(arg)) << step;
    } else if (verb == "return") {
      auto alert = up();
      ASSERT_TRUE(alert) << step;
      ASSERT_TRUE(sandbox.driver.tapAlertButton(alert->defaultButtonIndex())) << step;
    } else if (verb == "hide" || verb == "show") {
      page.inSight = verb == "show";
    } else if (verb == "gone") {
      question.forget();
    } else {
      FAIL() << "no such step: " << step;
    }
    sandbox.advance(0);
    if (!seen.empty()) seen += ' ';
    seen += up() ? "?" : "-";
    seen += std::string(static_cast<size_t>(page.ended), 'E');
    if (auto alert = up(); alert && !c.message.empty()) {
      EXPECT_EQ(alert->message(), c.message) << step;
    }
    EXPECT_EQ(question.asking(), up() != nullptr) << step;
  }
  EXPECT_EQ(seen, c.seen);
}

TEST(SilentPageQuestionTest, AskedAfterTheGraceGoneWhenThePageAnswersEndedOnlyByTheTap) {
  for (const Case& c : kCases) check(c);
}

}  // namespace
}  // namespace silent_page_test
