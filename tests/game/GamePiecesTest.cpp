// The game's parts on their own: the preset string, the result alert's layouts, the animation, the
// channel chooser's fetching, the ticker's timing and the game page's preset hand-over.
#include "GameFixture.h"

#include "lib/DataCenter/models/store/GameChannelModel.h"
#include "program/MainViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/SingleWebController.h"
#include "view/common/WebController.h"
#include "view/store/CycleNoticeView.h"
#include "view/store/GameChannelView.h"
#include "view/store/GameResultAlertlView.h"
#include "view/store/GameShakeAnimationView.h"

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

namespace game_test {
namespace {

// Each part is driven directly: a test builds a view or controller, gives the station a reply for
// the action it will ask for, moves the loop by hand and reads the part's state. The numbers given
// to waitFor are running totals for an action, so a second fetch is awaited as 2. The last two
// tests go wider, checking the order in which the menu closes and its pages open, and how
// notifications reach the one game page that the main screen keeps.
class GamePiecesTest : public GameWorld {};

// The string is cut at ";;" into id, short code, name and type, in that order. "7;;FM" has no
// third or fourth piece, so name and type stay nullopt, and a channel without a type is not a
// radio. A fifth piece, the "x" of the first case, changes none of the four fields.
TEST(GamePresetTest, ThePresetStringNamesAChannel) {
  struct Case {
    const char* preset;
    std::optional<std::string> id, shortCode, name, type;
    bool radio;
  };
  const Case cases[] = {
      {"7;;FM;;Music;;1;;x", "7", "FM", "Music", "1", true},
      {"7;;FM", "7", "FM", std::nullopt, std::nullopt, false},
      {"3;;TV3;;影视娱乐;;0", "3", "TV3", "影视娱乐", "0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    auto channel = GameChannelModel::fromPreset(c.preset);
    EXPECT_EQ(channel->fc_id, c.id);
    EXPECT_EQ(channel->fc_short, c.shortCode);
    EXPECT_EQ(channel->fc_name, c.name);
    EXPECT_EQ(channel->fc_type, c.type);
    EXPECT_EQ(channel->isRadio(), c.radio);
  }
}

TEST_F(GamePiecesTest, TheAlertSwitchesBetweenItsLayouts) {
  auto alert = GameResultAlertlView::loadFromNib();
  ASSERT_TRUE(alert);
  // The frame is taken before the first show, because the one-button layout moves the submit
  // button. It is compared again below to prove that the two-button layout puts the button back.
  const ui::Rect laidOut = alert->submitFrame();
  // No second title and an empty one must both give the one-button layout.
  for (const std::optional<std::string>& second : {std::optional<std::string>(), std::optional<std::string>("")}) {
    alert->show("t", "c", "好的", second, GameResultAlertlView::Picture());
    EXPECT_TRUE(alert->cancelBtn->isHidden());
    EXPECT_FALSE(alert->cancelBtn->isEnabled());
    // The lone button is centred at its laid-out width: in a box 280 wide, a button 120 wide would
    // start at x = 80.
    EXPECT_EQ(alert->submitBtn->frame().x(), (alert->bgView->frame().width() - laidOut.width()) / 2);
    EXPECT_EQ(alert->submitBtn->currentTitleColor(), ui::Color::rgb255(0, 45, 143));
    EXPECT_TRUE(alert->imgView->isHidden());
    alert->hide(false);
  }
  // This show follows two one-button shows on the same alert, so the checks below also prove that
  // the position, colours, second button and picture left by those are undone.
  alert->show("t", "c", "继续摇奖", std::string("查看奖品"), std::string("http://127.0.0.1:1/p.png"));
  EXPECT_EQ(alert->submitBtn->frame(), laidOut);
  EXPECT_EQ(alert->submitBtn->backgroundColor(), ui::Color::rgb255(219, 51, 54));
  EXPECT_EQ(alert->submitBtn->currentTitleColor(), ui::Color::white());
  EXPECT_FALSE(alert->cancelBtn->isHidden());
  EXPECT_EQ(alert->cancelBtn->currentTitle(), "查看奖品");
  EXPECT_FALSE(alert->imgView->isHidden());
  EXPECT_EQ(alert->imgView->url(), "http://127.0.0.1:1/p.png");
  // The alert places itself on the window; the test never adds it. Tapping the second button must
  // take it off again.
  EXPECT_EQ(alert->superview(), sb.window.get());
  ASSERT_TRUE(sb.driver.tap("查看奖品"));
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(GamePiecesTest, TheAnimationLoopsEightFramesAndStopsOnTheFirst) {
  auto view = GameShakeAnimationView::initWithFrame(ui::Rect(0, 0, 100, 100));
  sb.window->addSubview(view);
  view->startAnimation();
  // A second start while running must not add a second timer, or the frames would advance at
  // double speed.
  view->startAnimation();
  EXPECT_EQ(sb.loop.scheduledTimersForTesting(), 1u);
  // One tick comes each 0.03 s and the index starts at 1, so seven ticks reach 8. The extra 0.001
  // keeps the seventh tick inside the step despite floating-point rounding.
  sb.loop.advance(0.03 * 7 + 0.001);
  EXPECT_EQ(view->index(), 8);
  // The eighth tick wraps from 8 to 1; the index never becomes 0 or 9 here.
  sb.loop.advance(0.03);
  EXPECT_EQ(view->index(), 1);
  view->stopAnimation();
  EXPECT_FALSE(view->isAnimating());
  // Stopping a view that has already stopped must leave it on its first frame.
  view->stopAnimation();
  EXPECT_EQ(view->index(), 1);
  view->removeFromSuperview();
}

// The chooser fetches on show until isLoad is true, so the request count tells which shows went to
// the station: the first fails, the second loads and the third sends nothing.
TEST_F(GamePiecesTest, TheChooserFetchesUntilOneFetchSucceeds) {
  auto chooser = GameChannelView::loadFromNib();
  ASSERT_TRUE(chooser);
  station.addAction("fun", GameChannelView::kAction,
                    [](const station::Request&) { return station::Reply::failure(2, "稍后再试"); });
  chooser->show(false);
  waitFor(GameChannelView::kAction, 1);
  // A failed fetch leaves the chooser unloaded, which is what makes the next show ask again. The
  // failure's message is not put in an alert.
  EXPECT_FALSE(chooser->isLoad());
  EXPECT_EQ(alertText(), "");
  chooser->hideSelf();
  // A reply without the radio list still loads.
  station.addAction("fun", GameChannelView::kAction, [](const station::Request&) {
    return station::Reply::ok({{"tv", Json::array({{{"fc_id", "1"}, {"fc_short", "TV1"}, {"fc_name", "新闻综合"}}})}});
  });
  chooser->show(false);
  // The total is 2 because the failed request is counted too.
  waitFor(GameChannelView::kAction, 2);
  EXPECT_TRUE(chooser->isLoad());
  EXPECT_EQ(chooser->tvChannels().size(), 1u);
  EXPECT_TRUE(chooser->fmChannels().empty());
  EXPECT_TRUE(sb.driver.isShowing("TV1"));
  // Inside the box is not outside it.
  const ui::Rect box = chooser->borderView->frame();
  // The point lies 5 above the bottom edge of the box and midway across it, so this tap must not
  // close the chooser.
  ASSERT_TRUE(sb.driver.tapAt(ui::Point{box.midX(), box.maxY() - 5}));
  EXPECT_EQ(chooser->superview(), sb.window.get());
  chooser->hideSelf();
  chooser->show(false);
  sb.loop.advance(0.5);
  // Half a second after the third show the total is still 2: a loaded chooser shows the lists it
  // has.
  EXPECT_EQ(requests(GameChannelView::kAction).size(), 2u);
  // The corner of the window is outside the box, and a tap there closes the chooser.
  ASSERT_TRUE(sb.driver.tapAt(ui::Point{5, 5}));
  EXPECT_EQ(chooser->superview(), nullptr);
}

TEST_F(GamePiecesTest, TheTickerScrollsTwoShortTitlesInTwoSeconds) {
  station.addAction("fun", CycleNoticeView::kGeneralAction, [](const station::Request&) {
    return station::Reply::ok(Json::array({{{"fra_title", "a"}}, {{"fra_title", "b"}}}));
  });
  auto ticker = CycleNoticeView::initWithFrame(ui::Rect(105, 0, 270, 30));
  sb.window->addSubview(ticker);
  // Before any text the restart does nothing.
  foundation::NotificationCenter::defaultCenter().post(notifications::kAddCycNoticeNotification);
  EXPECT_EQ(ticker->cycleLabel()->layer().animationForKeyForTesting(CycleNoticeView::kAnimationKey), nullptr);
  ticker->loadWithRoom(std::string());
  waitFor(CycleNoticeView::kGeneralAction, 1);
  // Four spaces follow each title, the last one included, so the end of the text keeps a gap as
  // well.
  EXPECT_EQ(ticker->noticeStr(), "a    b    ");
  auto animation = ticker->cycleLabel()->layer().animationForKeyForTesting(CycleNoticeView::kAnimationKey);
  ASSERT_NE(animation, nullptr);
  EXPECT_DOUBLE_EQ(animation->duration, 2.0);
  EXPECT_EQ(animation->timingFunction, "linear");
  ticker->removeFromSuperview();
}

// A preset set before the view exists is only stored. Loading the view then applies it, which is
// why the channel is already chosen when the page appears and the chooser stays away.
TEST_F(GamePiecesTest, APresetBeforeTheFirstLoadWaitsAndOpensNoChooser) {
  auto page = std::make_shared<GameCenterController>();
  page->setSwitchValue(std::string(kGoldPreset));
  EXPECT_FALSE(page->isLoadView());
  EXPECT_EQ(page->switchValue(), kGoldPreset);
  showInNavigation(page);
  waitFor(CycleNoticeView::kGeneralAction, 1);
  EXPECT_TRUE(page->isLoadView());
  auto shakeView = page->gameShakeView();
  ASSERT_TRUE(shakeView);
  EXPECT_EQ(shakeView->currentChannel->text(), "FM音乐广播");
  EXPECT_EQ(shakeView->fmChannelView->superview(), shakeView->channelNoticeView.get());
  EXPECT_EQ(shakeView->gameChannelView()->superview(), nullptr);
  // Applying a preset plays no cue, whereas picking a channel in the chooser below plays "into".
  EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "");
  // A later jump without a preset opens the chooser; a TV pick brings the TV panel to the front.
  page->reloadGameCenterView(std::nullopt);
  waitFor(GameChannelView::kAction, 1);
  EXPECT_EQ(shakeView->gameChannelView()->superview(), sb.window.get());
  ASSERT_TRUE(sb.driver.tap("TV2"));
  EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "into");
  EXPECT_EQ(shakeView->currentChannel->text(), "TV2经济生活");
  EXPECT_EQ(shakeView->channelModel()->fc_id, "2");
  // The last subview is drawn in front. The radio panel stays in the same parent behind it, so
  // switching kinds reorders the panels and removes neither.
  EXPECT_EQ(shakeView->channelNoticeView->subviews().back(), shakeView->tvChannelView);
  EXPECT_EQ(shakeView->fmChannelView->superview(), shakeView->channelNoticeView.get());
}

TEST_F(GamePiecesTest, TheMenuClosesBeforeItsPagesOpen) {
  auto page = openGamePage();
  page->showMenu();
  EXPECT_TRUE(page->isShowMenu());
  EXPECT_TRUE(page->ruleBtn->isEnabled());
  EXPECT_EQ(page->menuView->frame().origin.x, GameCenterController::kMenuLeft);
  EXPECT_EQ(page->menuView->frame().origin.y, GameCenterController::kMenuTop);
  ASSERT_TRUE(sb.driver.tap("游戏规则"));
  // The menu closes and the page is pushed over loop time, so both are checked after this step.
  sb.loop.advance(0.5);
  EXPECT_FALSE(page->isShowMenu());
  EXPECT_FALSE(page->ruleBtn->isEnabled());
  auto* rules = dynamic_cast<SingleWebController*>(nav->topViewController());
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->catid(), "911");
  EXPECT_EQ(rules->singleId(), "142");
  nav->popViewController(false);
  sb.loop.advance(0.5);

  page->showMenu();
  ASSERT_TRUE(sb.driver.tap("商家加入"));
  sb.loop.advance(0.5);
  auto* form = dynamic_cast<WebController*>(nav->topViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->titStr(), "商家加入");
  const std::string expected = GameCenterController::merchantFormUrl() + "&tmp=";
  // This must be an ASSERT: if the address were shorter than the prefix, the substr on the next
  // line would throw. What follows the prefix is the time, compared as a number.
  ASSERT_EQ(form->url().substr(0, expected.size()), expected);
  EXPECT_EQ(foundation::integerValue(form->url().substr(expected.size())), NetService::getNowDate());
}

TEST_F(GamePiecesTest, TheMainScreenKeepsOneGamePageAndHandsItEachPreset) {
  auto main = std::make_shared<MainViewController>();
  // The main screen is root for a moment, then the container takes its place. The local shared_ptr
  // keeps it alive to answer the notifications posted below.
  sb.window->setRootViewController(main);
  sb.loop.drain();
  auto root = std::make_shared<BaseViewController>();
  auto centre = std::make_shared<PzNavigationController>(root);
  auto container =
      ui::SideMenuContainerViewController::containerWithCenter(centre, std::make_shared<BaseViewController>(), nullptr);
  // The lambda holds its own reference to the container, so the container lives as long as this
  // source is set.
  SideMenuAccess::setSource([container]() -> std::shared_ptr<ui::SideMenuControl> { return container; });
  sb.window->setRootViewController(container);
  sb.loop.drain();

  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(notifications::kGameCenterNotification, kGoldPreset);
  sb.loop.advance(0.5);
  settle();
  auto page = main->gameCenter();
  ASSERT_TRUE(page);
  EXPECT_EQ(centre->topViewController(), page.get());
  EXPECT_EQ(page->gameShakeView()->currentChannel->text(), "FM音乐广播");

  center.post(notifications::kGameCenterNotification, "3;;TV3;;影视娱乐;;0");
  sb.loop.advance(0.5);
  EXPECT_EQ(main->gameCenter(), page);
  // The root screen and the game page make two. A second preset must reach the page already there,
  // not push another.
  EXPECT_EQ(centre->viewControllers().size(), 2u);
  EXPECT_EQ(page->gameShakeView()->currentChannel->text(), "TV3影视娱乐");

  // Left under another screen, the page comes back to the top and is in the stack once.
  centre->pushViewController(std::make_shared<BaseViewController>(), false);
  sb.loop.advance(0.5);
  center.post(notifications::kGameCenterNotification, kGoldPreset);
  sb.loop.advance(0.5);
  EXPECT_EQ(centre->topViewController(), page.get());
  // The stack goes from root, page, cover to root, cover, page. Popping back to the page would
  // leave 2 and pushing it again without taking it out would give 4, so 3 shows that it was moved.
  EXPECT_EQ(centre->viewControllers().size(), 3u);
  size_t copies = 0;
  for (const auto& screen : centre->viewControllers()) copies += screen == page ? 1 : 0;
  EXPECT_EQ(copies, 1u);
}

}  // namespace
}  // namespace game_test
