// The live television and radio channel lists when their request fails: the list says why with a
// way to try again, never a blank white page, and the retry (a tap on the message or a pull)
// brings the channels; a refresh that fails over channels on show keeps them.
#include "RadioWorld.h"

#include "support/SpoiledReplies.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/RadioStationViewController.h"
#include "view/media/ZhiBoViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <optional>

namespace radio_test {
namespace {

// Runs the same failure checks over the live television list and the radio list. The screens()
// table hides their differences behind functions, so a test body never names a controller. A test
// sets the answer first, then opens the screen and settles, because the request takes whatever
// answer is in place when it is served. The television answer lives in tvReply under the world's
// mutex, and the radio answer goes through the world's own setters.
class ChannelListFailureTest : public RadioWorld {
 protected:
  void SetUp() override {
    RadioWorld::SetUp();
    // The handler copies tvReply at each request, so changing the member is enough to change the
    // next answer without registering the action again. The lock pairs with the one in the
    // television entry's answer function.
    station.addAction("mob", ZhiBoViewController::kLiveAction, [this](const station::Request&) {
      std::lock_guard lock(mutex);
      return tvReply;
    });
  }

  // One list screen: how it is opened, how its reply is spoiled and mended, and what it lists.
  struct Screen {
    const char* name;
    std::function<std::shared_ptr<BaseViewController>(ChannelListFailureTest&)> open;
    // No value means the good reply, a value means the spoiled one; the tests mend a screen by
    // passing std::nullopt.
    std::function<void(ChannelListFailureTest&, std::optional<station::Reply>)> answer;
    std::function<size_t(BaseViewController&)> rows;
    std::function<ui::ScrollView*(BaseViewController&)> table;
    const char* action;
  };
  static std::vector<Screen> screens() {
    return {
        {"live television",
         [](ChannelListFailureTest& t) -> std::shared_ptr<BaseViewController> {
           auto list = std::make_shared<ZhiBoViewController>();
           list->setDictInfo({{"name", "电视直播"}, {"type_value", "30"}});
           list->setNav(t.nav.get());
           t.push(list);
           return list;
         },
         [](ChannelListFailureTest& t, std::optional<station::Reply> reply) {
           std::lock_guard lock(t.mutex);
           t.tvReply = reply ? *reply : goodTvReply();
         },
         [](BaseViewController& s) { return dynamic_cast<ZhiBoViewController&>(s).lists().size(); },
         [](BaseViewController& s) -> ui::ScrollView* { return dynamic_cast<ZhiBoViewController&>(s).tableView(); },
         ZhiBoViewController::kLiveAction},
        {"radio",
         [](ChannelListFailureTest& t) -> std::shared_ptr<BaseViewController> {
           auto list = std::make_shared<RadioStationViewController>();
           list->setDictInfo({{"name", "广播直播"}, {"type_value", "31"}});
           list->setNav(t.nav.get());
           t.push(list);
           return list;
         },
         [](ChannelListFailureTest& t, std::optional<station::Reply> reply) {
           // The good radio answer holds one station, to match the one television channel, so both
           // screens can be held to a count of 1 after a retry.
           if (reply)
             t.setRadioReply(*reply);
           else
             t.setStations(Json::array({stationRecord("11", "新闻广播", kNewsLive, Json::array())}));
         },
         [](BaseViewController& s) { return dynamic_cast<RadioStationViewController&>(s).lists().size(); },
         [](BaseViewController& s) -> ui::ScrollView* {
           return dynamic_cast<RadioStationViewController&>(s).tableVIew();
         },
         kRadioAction},
    };
  }
  static station::Reply goodTvReply() {
    // One group with one channel in it: the row count after a good answer is 1.
    return station::Reply::ok(
        {{"lists", Json::array({{{"data", Json::array({{{"id", "5001"}, {"title", "新闻综合频道"}}})}}})}});
  }
  // Null when nothing shows the reload text and also when what shows it is not a label, so a null
  // result is read as "no failure message".
  ui::Label* reloadLabel() { return dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText)); }

  station::Reply tvReply = goodTvReply();
};

TEST_F(ChannelListFailureTest, AFailedListSaysWhyAndARetryBringsTheChannels) {
  // An empty third field means that no exact wording is expected for that case; the sentence must
  // then merely exist and be on screen.
  std::vector<testing_support::SpoiledReply> cases = testing_support::spoiledReplies();
  station::Reply serverError = station::Reply::failure(1, "x");
  // The reply starts as an ordinary refusal and gets its HTTP status afterwards, which adds a
  // failure of the transport kind to the list.
  serverError.status = 500;
  cases.push_back({"status 500", serverError, ""});
  cases.push_back({"a readable refusal", station::Reply::failure(4, "频道不存在"), "频道不存在"});
  for (const auto& screen : screens()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(screen.name) + ": " + c.name);
      screen.answer(*this, c.reply);
      auto list = screen.open(*this);
      settle();
      EXPECT_EQ(screen.rows(*list), 0u);
      ui::Label* label = reloadLabel();
      // A fatal check, since the label is dereferenced further down to find where to tap.
      ASSERT_TRUE(label) << sb.driver.dump();
      const std::string sentence = list->loadFailureText();
      EXPECT_FALSE(sentence.empty());
      EXPECT_TRUE(sb.driver.isShowing(sentence)) << sentence;
      if (!c.reads.empty()) {
        EXPECT_EQ(sentence, c.reads);
      }
      // 成功 means "success". Such a word over an empty list would contradict the failure, whatever
      // text the spoiled reply carried.
      EXPECT_EQ(sentence.find("成功"), std::string::npos);

      // Counted after the failed load, because the loop does not clear the record between cases.
      // With 3 requests on record the tap must make it 4, neither 3 (tap ignored) nor 5 (sent
      // twice).
      const size_t asked = requests(screen.action).size();
      screen.answer(*this, std::nullopt);
      {
        // Where the message is drawn: the whole failure area takes the tap.
        const ui::Rect drawnAt = label->convertRectToView(label->bounds(), nullptr);
        ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
      }
      settle();
      EXPECT_EQ(requests(screen.action).size(), asked + 1);
      EXPECT_EQ(screen.rows(*list), 1u);
      EXPECT_EQ(reloadLabel(), nullptr);
      // Back to the root, with the queued work run, so that the next case does not find this
      // case's screen still on the stack.
      nav->popToRootViewController(false);
      sb.loop.drain();
    }
  }
}

TEST_F(ChannelListFailureTest, APullOnTheFailureRetriesAndAFailedRefreshKeepsTheChannels) {
  for (const auto& screen : screens()) {
    SCOPED_TRACE(screen.name);
    screen.answer(*this, station::Reply::failure(4, "频道不存在"));
    auto list = screen.open(*this);
    settle();
    // The failure area has a scroll view of its own, found by tag; the list's table, used further
    // down, is reached through screen.table instead.
    auto* scroll = dynamic_cast<ui::ScrollView*>(sb.driver.findTag(BaseViewController::kLoadFailureScrollTag));
    ASSERT_TRUE(scroll);
    // Mended before the drag, as the pull itself sends the request.
    screen.answer(*this, std::nullopt);
    ASSERT_TRUE(sb.driver.drag(scroll, 0, 200));
    settle();
    EXPECT_EQ(screen.rows(*list), 1u);
    EXPECT_EQ(reloadLabel(), nullptr);
    // The list's own pull over channels on show: the refresh fails, the channels stay.
    screen.answer(*this, station::Reply::failure(4, "频道不存在"));
    // Both the failed opening and the first retry are already on record here, so the difference is
    // the refresh alone.
    const size_t asked = requests(screen.action).size();
    ASSERT_TRUE(sb.driver.drag(screen.table(*list), 0, 200));
    settle();
    EXPECT_EQ(requests(screen.action).size(), asked + 1);
    // The one channel from the retry must survive the refusal, and the next check makes sure that
    // no failure message is laid over it.
    EXPECT_EQ(screen.rows(*list), 1u);
    EXPECT_EQ(reloadLabel(), nullptr);
    nav->popToRootViewController(false);
    sb.loop.drain();
  }
}

}  // namespace
}  // namespace radio_test
