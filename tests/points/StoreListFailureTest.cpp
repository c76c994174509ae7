// A store list whose first page could not be had says why and asks again.
#include "PointsFixture.h"
#include "support/SpoiledReplies.h"

#include "view/common/BaseViewController.h"
#include "view/store/StoreListController.h"
#include "view/store/StroeViewController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"

#include <functional>
#include <mutex>
#include <optional>

namespace points_test {
namespace {

// Serves the store lists a spoiled first page, then a good one, and checks that the page explains
// the failure and recovers by a tap. The station's award/lists handler gives whatever answer()
// last set, or a list of one item when nothing is set. A test therefore sets the reply before it
// opens the page, and clears it before the tap that asks again. The same steps run on both list
// pages, and a last test keeps a truly empty list apart from a failure.
class StoreListFailureTest : public PointsWorld {
 protected:
  // The base class goes first, since the handler is added to the station it provides.
  void SetUp() override {
    PointsWorld::SetUp();
    station.addAction("fun", "award/lists", [this](const station::Request&) {
      // The handler and the test both touch spoiled, so each takes the lock, which also covers the
      // copy being returned.
      std::lock_guard lock(mutex);
      if (spoiled) return *spoiled;
      return station::Reply::ok(Json::array({{{"fa_id", "301"}, {"fa_title", "保温杯"}, {"fa_gold", "20"}}}));
    });
  }
  // std::nullopt brings back the good list with its single item.
  void answer(std::optional<station::Reply> reply) {
    std::lock_guard lock(mutex);
    spoiled = std::move(reply);
  }
  std::mutex mutex;
  std::optional<station::Reply> spoiled;
};

TEST_F(StoreListFailureTest, AFailedFirstPageSaysWhyAndATapBringsTheItems) {
  std::vector<testing_support::SpoiledReply> cases = testing_support::failedAndSpoiledReplies();
  // A `data` that is no list is no page, whatever it is instead: never an empty store.
  for (const Json& shape : {Json(42), Json{{"fa_id", "301"}, {"fa_title", "保温杯"}}, Json{{"lists", Json::array()}}})
    cases.push_back({"data " + shape.dump(), station::Reply::ok(shape), ResponseModel::kUnreadableText});
  // The store's lists: a tab of the store centre, and the store page under its banner.
  struct Screen {
    const char* name;
    std::function<std::shared_ptr<BaseViewController>()> open;
    // Each page type is cast to itself here, so that the loop below can count rows while holding
    // only the base type.
    std::function<size_t(BaseViewController&)> rows;
  };
  const std::vector<Screen> screens = {
      {"store list",
       [] {
         auto list = std::make_shared<StoreListController>();
         list->setStoreType(0);
         return list;
       },
       [](BaseViewController& page) { return dynamic_cast<StoreListController&>(page).datas().size(); }},
      {"store page", [] { return std::make_shared<StroeViewController>(); },
       [](BaseViewController& page) { return dynamic_cast<StroeViewController&>(page).datas().size(); }},
  };
  for (const auto& screen : screens) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(screen.name) + ": " + c.name);
      answer(c.reply);
      // Requests pile up over all screens and cases, so each pass counts from where the last one
      // ended.
      const size_t before = requests("award/lists").size();
      auto page = screen.open();
      showInNavigation(page);
      waitFor("award/lists", before + 1);
      EXPECT_EQ(screen.rows(*page), 0u);
      const std::string sentence = page->loadFailureText();
      EXPECT_FALSE(sentence.empty()) << sb.driver.dump();
      // Some cases name no exact sentence; for those it is enough that the page says something.
      if (!c.reads.empty()) {
        EXPECT_EQ(sentence, c.reads);
      }
      EXPECT_TRUE(sb.driver.isShowing(sentence)) << sentence;
      // The reason belongs on the page itself, so no alert may come up as well.
      EXPECT_EQ(sb.driver.alert(), nullptr);
      auto* reload = dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText));
      ASSERT_TRUE(reload) << sb.driver.dump();

      // Cleared before the tap, so that the second request gets the good list.
      answer(std::nullopt);
      // Converting to a null view gives window coordinates, and the tap lands in the middle of the
      // words, where a finger would.
      const ui::Rect drawnAt = reload->convertRectToView(reload->bounds(), nullptr);
      ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
      // The failed load was request before + 1, so the retry is before + 2.
      waitFor("award/lists", before + 2);
      EXPECT_EQ(screen.rows(*page), 1u);
      EXPECT_EQ(page->loadFailureText(), "");
      EXPECT_EQ(sb.driver.find(BaseViewController::kReloadText), nullptr);
      EXPECT_TRUE(sb.driver.isShowing("保温杯"));
    }
  }
}

// A store with nothing in it is an empty list, not a failure: no sentence and no retry.
TEST_F(StoreListFailureTest, ATrulyEmptyListStaysEmpty) {
  // An empty array is still a list, unlike the object around an empty list above, so it counts as
  // a good page with 0 rows.
  answer(station::Reply::ok(Json::array()));
  auto page = std::make_shared<StoreListController>();
  page->setStoreType(0);
  const size_t before = requests("award/lists").size();
  showInNavigation(page);
  waitFor("award/lists", before + 1);
  EXPECT_TRUE(page->datas().empty());
  EXPECT_EQ(page->loadFailureText(), "");
  EXPECT_EQ(sb.driver.find(BaseViewController::kReloadText), nullptr) << sb.driver.dump();
  EXPECT_EQ(sb.driver.alert(), nullptr);
}

}  // namespace
}  // namespace points_test
