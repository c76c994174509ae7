// The news home when its channel request fails or stalls: the area under the bar says why with a
// way to try again (a tap or a pull), the screen keeps answering while the reply is held, and a
// retry that succeeds brings the tabs.
#include "NewsFixture.h"

#include "support/ReplyGate.h"
#include "support/SpoiledReplies.h"

#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "view/common/BaseViewController.h"
#include "view/news/NewsCenterController.h"

#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <mutex>
#include <optional>

namespace news_test {
namespace {

using testing_support::ReplyGate;

// Two channels, as the server sends them.
station::Reply channels() {
  return station::Reply::ok(
      {{"children", Json::array({{{"catid", "12"}, {"catname", "本地"}, {"itv_other", nullptr}},
                                 {{"catid", "13"}, {"catname", "社会"}, {"itv_other", nullptr}}})}});
}

class NewsHomeFailureTest : public NewsWorld {
 protected:
  void SetUp() override {
    NewsWorld::SetUp();
    station.addAction("mob", kCategoryAction, [this](const station::Request&) {
      std::optional<station::Reply> spoiled;
      ReplyGate* held = nullptr;
      {
        std::lock_guard lock(mutex);
        spoiled = reply;
        held = gate;
      }
      if (held) held->wait();
      return spoiled ? *spoiled : channels();
    });
  }
  void spoil(std::optional<station::Reply> next) {
    std::lock_guard lock(mutex);
    reply = std::move(next);
  }
  void holdWith(ReplyGate* next) {
    std::lock_guard lock(mutex);
    gate = next;
  }

  std::shared_ptr<NewsCenterController> openHome() {
    auto home = std::make_shared<NewsCenterController>();
    home->setMenu(BaseModel::make<MenuModel>(Json{{"name", "新闻"}, {"type_value", "11;0"}}));
    nav = showInNavigation(home);
    return home;
  }
  // The failure state's text as drawn: the sentence above the retry line.
  ui::Label* findReload() { return dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText)); }

  std::mutex mutex;
  std::optional<station::Reply> reply;
  ReplyGate* gate = nullptr;
};

TEST_F(NewsHomeFailureTest, EveryFailureSaysWhyUnderTheBarAndATapBringsTheTabs) {
  struct Case {
    std::string name;
    station::Reply reply;
    std::string reads;  // empty: a transport failure, whose wording is the request layer's
  };
  std::vector<Case> cases;
  for (const auto& s : testing_support::spoiledReplies()) cases.push_back({s.name, s.reply, s.reads});
  station::Reply serverError = station::Reply::failure(1, "x");
  serverError.status = 500;
  cases.push_back({"status 500", serverError, ""});
  station::Reply missing = station::Reply::failure(1, "x");
  missing.status = 404;
  cases.push_back({"status 404", missing, ""});
  station::Reply empty;
  empty.raw = "";
  cases.push_back({"empty body", empty, ResponseModel::kUnreadableText});
  station::Reply cut;
  cut.raw = R"({"code":0,"message":"成功","data":{"children":[{"catid":"12","catn)";
  cases.push_back({"cut body", cut, ResponseModel::kUnreadableText});
  cases.push_back({"data null", station::Reply::ok(nullptr), ResponseModel::kUnreadableText});
  cases.push_back({"a readable refusal", station::Reply::failure(4, "栏目不存在"), "栏目不存在"});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spoil(c.reply);
    auto home = openHome();
    settle();
    EXPECT_EQ(home->tabCount(), 0u);
    ui::Label* label = findReload();
    ASSERT_TRUE(label) << sb.driver.dump();
    const std::string sentence = home->loadFailureText();
    EXPECT_FALSE(sentence.empty());
    EXPECT_TRUE(sb.driver.isShowing(sentence)) << sentence;
    if (!c.reads.empty()) {
      EXPECT_EQ(sentence, c.reads);
    }
    EXPECT_EQ(sentence.find("成功"), std::string::npos);
    // The failure lies under the bar, in sight, and takes the finger where it is drawn.
    const ui::Rect drawn = label->convertRectToView(label->bounds(), nullptr);
    EXPECT_GE(drawn.minY(), 64);
    EXPECT_LE(drawn.maxY(), ui::Screen::mainBounds().height());

    spoil(std::nullopt);
    {
      // Where the message is drawn: the whole failure area takes the tap.
      const ui::Rect drawnAt = label->convertRectToView(label->bounds(), nullptr);
      ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
    }
    settle();
    EXPECT_GE(home->tabCount(), 2u);
    EXPECT_EQ(findReload(), nullptr);
    EXPECT_FALSE(home->isShowingLoadFailure());
    EXPECT_TRUE(sb.driver.find("本地"));
  }
}

TEST_F(NewsHomeFailureTest, APullDownOnTheFailureAsksAgain) {
  spoil(station::Reply::failure(4, "栏目不存在"));
  auto home = openHome();
  settle();
  ASSERT_TRUE(findReload());
  const size_t before = requests(kCategoryAction).size();
  // A second failure keeps the state and its retry.
  auto* scroll = dynamic_cast<ui::ScrollView*>(sb.driver.findTag(BaseViewController::kLoadFailureScrollTag));
  ASSERT_TRUE(scroll);
  ASSERT_TRUE(sb.driver.drag(scroll, 0, 200));
  settle();
  EXPECT_EQ(requests(kCategoryAction).size(), before + 1);
  ASSERT_TRUE(findReload());
  spoil(std::nullopt);
  ASSERT_TRUE(sb.driver.drag(scroll, 0, 200));
  settle();
  EXPECT_EQ(requests(kCategoryAction).size(), before + 2);
  EXPECT_GE(home->tabCount(), 2u);
  EXPECT_EQ(findReload(), nullptr);
}

TEST_F(NewsHomeFailureTest, AHeldReplyLeavesTheScreenAnsweringAndTheTabsComeWithIt) {
  ReplyGate gate;
  holdWith(&gate);
  auto home = openHome();
  // The screen is up while the station still holds the reply: nothing waited for it.
  ASSERT_TRUE(sb.loop.runUntil([&] { return gate.waiting() == 1; }, 10));
  EXPECT_EQ(MobService::sharedInstance().requestsInFlight(), 1u);
  EXPECT_EQ(home->tabCount(), 0u);
  // It takes a finger meanwhile: the title in the bar answers its tap.
  int titleTaps = 0;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kTouchNewsTitleNotification, [&](const foundation::Notification&) { ++titleTaps; });
  EXPECT_TRUE(sb.driver.tapTag(NewsCenterController::kTitleImageTag));
  EXPECT_EQ(titleTaps, 1);
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(home->loadingBGView() && !home->loadingBGView()->isHidden());
  EXPECT_EQ(findReload(), nullptr);
  gate.open();
  settle();
  holdWith(nullptr);
  EXPECT_GE(home->tabCount(), 2u);
  EXPECT_FALSE(home->loadingBGView());
}

// A spinner that stood still would read as a program that hangs: photographed twice while the
// reply is held, it stands at two angles.
TEST_F(NewsHomeFailureTest, TheSpinnerTurnsWhileTheReplyIsHeld) {
  ReplyGate gate;
  holdWith(&gate);
  auto home = openHome();
  ASSERT_TRUE(sb.loop.runUntil([&] { return gate.waiting() == 1; }, 10));
  ui::View* spinner = sb.driver.findTag(BaseViewController::kLoadingSpinnerTag);
  ASSERT_TRUE(spinner);
  const ui::Rect area = spinner->convertRectToView(spinner->bounds(), nullptr);
  render::RenderOptions options;
  options.statusBar = false;
  auto photograph = [&] {
    const render::Canvas canvas = render::ViewRenderer(options).renderWindow(*sb.window);
    const double s = canvas.scale();
    std::vector<render::Color> pixels;
    for (int y = int(area.minY() * s); y < int(std::ceil(area.maxY() * s)); ++y)
      for (int x = int(area.minX() * s); x < int(std::ceil(area.maxX() * s)); ++x) pixels.push_back(canvas.pixel(x, y));
    return pixels;
  };
  const auto first = photograph();
  sb.advance(0.3);  // not a whole quarter turn: a symmetric picture would look the same
  const auto second = photograph();
  ASSERT_EQ(first.size(), second.size());
  int differing = 0;
  for (size_t i = 0; i < first.size(); ++i)
    if (!first[i].isCloseForTesting(second[i], 16)) ++differing;
  EXPECT_GT(differing, 20) << "the spinner has turned";
  gate.open();
  settle();
  holdWith(nullptr);
  EXPECT_FALSE(home->loadingBGView());
}

TEST_F(NewsHomeFailureTest, AFailedRefreshOverTabsKeepsThem) {
  auto home = openHome();
  settle();
  ASSERT_GE(home->tabCount(), 2u);
  spoil(station::Reply::failure(4, "栏目不存在"));
  foundation::NotificationCenter::defaultCenter().post(notifications::kUpdateRssMenuNotification);
  settle();
  EXPECT_EQ(requests(kCategoryAction).size(), 2u);
  EXPECT_GE(home->tabCount(), 2u);
  EXPECT_EQ(findReload(), nullptr);
}

}  // namespace
}  // namespace news_test
