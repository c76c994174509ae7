/*
 * Checks the sleep timer sheet together with the audio service behind it. Tests open the sheet for
 * a station, tap rows or the header switch through the sandbox driver, and then read the stored
 * choice, the "timedPlay" notifications and whether playback goes on. The stored choice is a row
 * index and a station title, and a row counts as active only when the title matches the sheet's.
 */
#include "AudioWorld.h"
#include "view/media/timingTableViewCell.h"
#include "view/media/timingView.h"

#include "platform/device/Device.h"

#include <gtest/gtest.h>

namespace media_app_test {

namespace {

// The title is set before showing, since it decides whether the stored row is marked. Returns null
// if the interface file gives no sheet.
std::shared_ptr<timingView> openSheet(const std::string& station) {
  auto sheet = timingView::loadFromNib();
  if (!sheet) return nullptr;
  sheet->setTitle(station);
  sheet->show(false);
  return sheet;
}

// The button's tag carries its state, so the search tries the on tag first and then the off tag.
// The result is null when neither is found.
ui::Button* headerSwitch(AudioWorld& world) {
  if (auto* on = world.sandbox.driver.findTag(timingView::kSwitchOnTag)) return dynamic_cast<ui::Button*>(on);
  return dynamic_cast<ui::Button*>(world.sandbox.driver.findTag(timingView::kSwitchOffTag));
}

// Also false when the table has no cell for the row, so a false result alone does not prove that
// the mark is hidden.
bool checkShown(timingView& sheet, int64_t row) {
  auto* cell = dynamic_cast<timingTableViewCell*>(sheet.tableView()->cellForRowAtIndexPath({0, row}));
  return cell && cell->imgeView() && !cell->imgeView()->isHidden();
}

}  // namespace

// Row 2 is the third choice, 30 minutes. The test follows it from the tap through the stored
// values to the pause, which comes after 1800 s and not at 1799 s.
TEST(TimingView, ChoosingARowStoresItAndSetsTheSleepTimer) {
  AudioWorld world;
  world.start(kRadioUrl);
  world.advance(1.0);
  auto sheet = openSheet("交通广播");
  ASSERT_TRUE(sheet);
  auto& driver = world.sandbox.driver;
  EXPECT_TRUE(driver.isShowing("定时停止播放"));
  for (auto text : {"10分钟后", "20分钟后", "30分钟后", "60分钟后", "90分钟后"}) EXPECT_TRUE(driver.isShowing(text));
  EXPECT_EQ(headerSwitch(world)->tag(), timingView::kSwitchOffTag);
  EXPECT_EQ(headerSwitch(world)->currentBackgroundImage()->name(), "off.png");

  ASSERT_TRUE(driver.tap("30分钟后"));
  auto& defaults = foundation::UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("hahahaha"), "2");
  EXPECT_EQ(defaults.stringForKey("hatitle"), "交通广播");
  EXPECT_EQ(sheet->superview(), nullptr);  // closed
  EXPECT_EQ(world.timedPlay, (std::vector<std::string>{"1"}));
  world.advance(30 * 60 - 1);
  EXPECT_TRUE(AudioService::sharedInstance().isPlaying());
  world.advance(1);
  EXPECT_FALSE(AudioService::sharedInstance().isPlaying());
  EXPECT_EQ(world.timedPlay, (std::vector<std::string>{"1", "0"}));

  // The expiry removed the stored choice: the next sheet shows no active row.
  auto again = openSheet("交通广播");
  EXPECT_EQ(headerSwitch(world)->tag(), timingView::kSwitchOffTag);
  EXPECT_FALSE(checkShown(*again, 2));
}

TEST(TimingView, TheActiveRowShowsOnlyForItsStationAndStaysWhenChosenAgain) {
  AudioWorld world;
  world.start(kRadioUrl);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setString("hahahaha", "3");
  defaults.setString("hatitle", "交通广播");

  auto other = openSheet("音乐广播");
  // One flag per row, "1" for the active one. The stored title belongs to another station, so all
  // five stay "0" although a row is stored.
  EXPECT_EQ(other->mutableArr(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  EXPECT_EQ(headerSwitch(world)->currentBackgroundImage()->name(), "off.png");
  ASSERT_TRUE(world.sandbox.driver.tap(headerSwitch(world)));  // off: nothing happens
  EXPECT_TRUE(other->superview());
  EXPECT_EQ(defaults.stringForKey("hatitle"), "交通广播");
  // Closed before the next sheet opens, because the driver looks up tags and texts on the screen
  // and not within one sheet.
  other->hide(false);

  auto sheet = openSheet("交通广播");
  EXPECT_EQ(sheet->mutableArr(), (std::vector<std::string>{"0", "0", "0", "1", "0"}));
  EXPECT_TRUE(checkShown(*sheet, 3));
  EXPECT_FALSE(checkShown(*sheet, 0));
  EXPECT_EQ(headerSwitch(world)->tag(), timingView::kSwitchOnTag);
  EXPECT_EQ(headerSwitch(world)->currentBackgroundImage()->name(), "on.png");
  ASSERT_TRUE(world.sandbox.driver.tap("60分钟后"));  // the active row: nothing restarts
  EXPECT_TRUE(sheet->superview());
  // The choice was written straight to the defaults and tapping the active row sets no timer, so
  // no notification may appear.
  EXPECT_TRUE(world.timedPlay.empty());
}

TEST(TimingView, TheSwitchTurnsARunningTimerOff) {
  AudioWorld world;
  world.start(kRadioUrl);
  world.advance(1.0);
  auto sheet = openSheet("交通广播");
  ASSERT_TRUE(world.sandbox.driver.tap("10分钟后"));
  // Choosing a row closed the first sheet; a new one is needed to find the switch turned on.
  sheet = openSheet("交通广播");
  ASSERT_TRUE(world.sandbox.driver.tap(headerSwitch(world)));
  EXPECT_EQ(sheet->superview(), nullptr);
  auto& defaults = foundation::UserDefaults::standard();
  EXPECT_FALSE(defaults.hasKey("hahahaha"));
  EXPECT_FALSE(defaults.hasKey("hatitle"));
  // 660 s is past the 600 s of the chosen row, so a timer still running would have paused playback
  // by now.
  world.advance(11 * 60);
  EXPECT_TRUE(AudioService::sharedInstance().isPlaying());  // the timer was cancelled
  EXPECT_EQ(world.timedPlay, (std::vector<std::string>{"1"}));
}

TEST(TimingView, TheBackgroundClosesTheSheetAndABadStoredRowMarksNothing) {
  AudioWorld world;
  auto& defaults = foundation::UserDefaults::standard();
  // The rows run from 0 to 4. An index outside them must be ignored, not used to set a flag.
  defaults.setString("hahahaha", "9");
  defaults.setString("hatitle", "交通广播");
  auto sheet = openSheet("交通广播");
  EXPECT_EQ(sheet->mutableArr(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  ASSERT_TRUE(world.sandbox.driver.tapAt({5, 5}));
  EXPECT_EQ(sheet->superview(), nullptr);
}

// The height is chosen when the sheet is built: 200 on a 480-point screen, 240 on 568 and above in
// these cases. The constraint and the laid-out frame are both checked, as one could change without
// the other.
TEST(TimingView, TheListIsShorterOnTheSmallestScreenClass) {
  struct Case {
    double height;
    double tableHeight;
  };
  for (auto c : std::vector<Case>{{480, 200}, {568, 240}, {667, 240}}) {
    AudioWorld world;
    // Has to come before openSheet, which works out the height from the current screen.
    device::Device::current().setScreenForTesting({320, c.height, 2});
    auto sheet = openSheet("交通广播");
    EXPECT_EQ(sheet->tableHeightConstraint(), c.tableHeight) << c.height;
    EXPECT_EQ(sheet->tableView()->frame().height(), c.tableHeight) << c.height;
  }
}

}  // namespace media_app_test
