/*
 * Checks how the text-message helper keeps a daily count of messages, warns at a limit and hands a
 * message to the system composer. Making a helper compares the stored day with the clock and may
 * restart the count or show the warning. Sending presents a composer, and the result given to it
 * is what changes the count. The count and its day live in the standard user defaults, outside any
 * one helper, so each test clears both before and after itself. The clock and the stored values
 * have to be set before the helper is made, because the day is checked at that moment.
 */
#include "platform/device/MessageComposer.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "support/AlertTaps.h"
#include "support/UiSandbox.h"
#include "view/common/MessageSendHelper.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace {

// A day start (midnight UTC) in the test's virtual time.
constexpr int64_t kDayStart = 1699920000;
// The day cases add whole multiples of 86400 to this value and expect midnights back, which holds
// only if it is a midnight itself: 19675 * 86400 = 1699920000.
static_assert(kDayStart % 86400 == 0);

class MessageSendHelperTest : public ::testing::Test {
 protected:
  testing_support::UiSandbox ui;
  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();

  // One hour into the day, so a stored kDayStart counts as today and making a helper leaves the
  // stored count alone. The half second keeps the time fractional, as a real clock's is.
  void SetUp() override {
    forget();
    ui.clock.setWallTime(static_cast<double>(kDayStart) + 3600.5);
    ui.window->setRootViewController(screen);
  }
  void TearDown() override { forget(); }
  // Removes the keys instead of writing zeros, so that a test can start from a count that was
  // never stored.
  static void forget() {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.removeObjectForKey("SomeDayZeorTime");
    defaults.removeObjectForKey("SentMessageNum");
  }
  // Without a day start the stored day is left as it is, not removed; a caller that wants none
  // must call forget() first.
  static void store(std::optional<int64_t> dayStart, int64_t count) {
    auto& defaults = foundation::UserDefaults::standard();
    if (dayStart) defaults.setInteger("SomeDayZeorTime", *dayStart);
    defaults.setInteger("SentMessageNum", count);
  }
  static int64_t count() { return foundation::UserDefaults::standard().integerForKey("SentMessageNum"); }
  static int64_t dayStart() { return foundation::UserDefaults::standard().integerForKey("SomeDayZeorTime"); }
  // Looks at the front alert only, so an old warning still on screen would pass for a new one.
  // Tests that loop over cases close the alerts first.
  static bool warned() {
    auto alert = ui::AlertView::frontAlert();
    return alert && alert->message() == MessageSendHelper::limitWarningText();
  }

  std::shared_ptr<MessageSendHelper> helperFor(std::vector<std::string> recipients) {
    auto helper = MessageSendHelper::create();
    helper->setRecipients(std::move(recipients));
    helper->setBody("我正在用维尔莫拉新闻，邀请你一起来看：http://127.0.0.1:18080/");
    return helper;
  }
};

// The day restarts only when more than 86400 whole seconds have passed since the stored start. At
// 86400.9 the time is cut to 86400 and the count of 25 stays; at 86401 it drops to 0. The new
// start is the midnight of the current day, not the moment of the check: a week and 5000 seconds
// later gives exactly 7 * 86400 after the old start. A clock set back gives a negative difference
// and restarts nothing.
TEST_F(MessageSendHelperTest, TheCountingDayRestartsOnlyAfterAWholeDay) {
  struct Case {
    const char* name;
    std::optional<int64_t> stored;
    double now;
    int64_t count, dayStart;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"same day", kDayStart, kDayStart + 3600.0, 25, kDayStart},
           {"exactly one day later", kDayStart, kDayStart + 86400.0, 25, kDayStart},
           {"a day and a fraction", kDayStart, kDayStart + 86400.9, 25, kDayStart},  // whole seconds
           {"a day and a second", kDayStart, kDayStart + 86401.0, 0, kDayStart + 86400},
           {"a week later", kDayStart, kDayStart + 7 * 86400.0 + 5000, 0, kDayStart + 7 * 86400},
           {"never counted", std::nullopt, kDayStart + 5000.0, 0, kDayStart},
           {"clock set back", kDayStart, kDayStart - 50000.0, 25, kDayStart},
       }) {
    SCOPED_TRACE(c.name);
    forget();
    store(c.stored, 25);
    ui.clock.setWallTime(c.now);
    foundation::log::ScopedCapture log;
    auto helper = MessageSendHelper::create();
    EXPECT_EQ(count(), c.count);
    EXPECT_EQ(dayStart(), c.dayStart);
    auto now = static_cast<int64_t>(c.now);
    // The logged midnight comes from the current time even when the stored day is kept: with the
    // clock set back by 50000 seconds it is kDayStart - 86400, while the stored start stays
    // kDayStart.
    EXPECT_TRUE(log.contains("now = " + std::to_string(now) + ";zerotime = " + std::to_string(now - now % 86400)));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  }
}

TEST_F(MessageSendHelperTest, WarnsAtMakingWhenTheLimitIsReached) {
  // 39 is the last count without a warning and 40 the first with one. The alert of the last round,
  // 55, stays up for the text checks after the loop.
  for (int64_t stored : {39, 40, 55}) {
    testing_support::closeAlerts();
    store(kDayStart, stored);
    MessageSendHelper::create();
    EXPECT_EQ(warned(), stored >= 40) << stored;
  }
  auto alert = ui::AlertView::frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "您今天已经发送超过40条短信，再发送类似短信将有被运营商锁卡的风险，请酌情使用!");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"好的"});
}

TEST_F(MessageSendHelperTest, ComposerCarriesTheMessage) {
  auto helper = helperFor({"13800000001", "13800000002"});
  helper->sendOnSender(screen.get());
  auto composer = device::MessageComposer::presented();
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->recipients(), (std::vector<std::string>{"13800000001", "13800000002"}));
  EXPECT_EQ(composer->body(), helper->body());
  EXPECT_TRUE(composer->userAttachmentsDisabledForTesting());
  EXPECT_TRUE(composer->wasAnimatedForTesting());
}

// Each answer adds the number of recipients, not one per message, and a failed sending counts like
// a sent one. With three recipients 38 becomes 41 and passes the limit, 37 becomes exactly 40 and
// already warns, and 10 becomes 13 without a warning.
TEST_F(MessageSendHelperTest, SentAndFailedCountTheRecipientsCancelledChangesNothing) {
  using Result = device::MessageComposer::Result;
  struct Case {
    Result result;
    int64_t before, after;
    bool warning;
  };
  for (auto c : std::initializer_list<Case>{{Result::Sent, 38, 41, true},
                                            {Result::Failed, 38, 41, true},
                                            {Result::Cancelled, 38, 38, false},
                                            {Result::Sent, 10, 13, false},
                                            {Result::Sent, 37, 40, true}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.result)) + " from " + std::to_string(c.before));
    // A warning left by the case before would make warned() true for the cancelled case, which
    // expects none.
    testing_support::closeAlerts();
    store(kDayStart, c.before);
    auto helper = helperFor({"13800000001", "13800000002", "13800000003"});
    helper->sendOnSender(screen.get());
    auto composer = device::MessageComposer::presented();
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(composer->finish(c.result));
    ui.loop.drain();
    EXPECT_EQ(count(), c.after);
    EXPECT_EQ(warned(), c.warning);
    // The composer goes in every case, animated.
    EXPECT_FALSE(composer->isPresented());
    EXPECT_TRUE(composer->wasAnimatedForTesting());
    // A new count is on disk, not only in memory.
    if (c.after != c.before) {
      // A second object on the same path reads the file afresh, so it sees the new count only if
      // that was written out.
      foundation::UserDefaults reread(foundation::UserDefaults::standard().path());
      EXPECT_EQ(reread.integerForKey("SentMessageNum"), c.after);
    }
  }
}

TEST_F(MessageSendHelperTest, AnswerIsCountedAfterTheCallerLetGoOfTheHelper) {
  store(kDayStart, 5);
  // The only pointer the test has to the helper is a temporary that ends with this statement,
  // before the composer is answered. The count can go from 5 to 7 only if something else keeps the
  // helper's work alive until then.
  helperFor({"13800000001", "13800000002"})->sendOnSender(screen.get());
  auto composer = device::MessageComposer::presented();
  ASSERT_NE(composer, nullptr);
  ASSERT_TRUE(composer->finish(device::MessageComposer::Result::Sent));
  ui.loop.drain();
  EXPECT_EQ(count(), 7);
}

TEST_F(MessageSendHelperTest, DeviceThatCannotSendOnlyTellsTheUser) {
  device::MessageComposer::setCanSendTextForTesting(false);
  store(kDayStart, 3);
  auto helper = helperFor({"13800000001"});
  helper->sendOnSender(screen.get());
  EXPECT_EQ(device::MessageComposer::presented(), nullptr);
  auto alert = ui::AlertView::frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "您的设备不能发送信息");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"好的"});
  // The stored count of 3 is far below the limit, so no warning joins this notice, and nothing is
  // counted because no composer came up.
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(count(), 3);
}

}  // namespace
